#pragma once
// "Reset logger session time and date": replaces the start date and time of a plot whose
// logger clock was wrong. It shows the plot's own start (month-day-year with the time),
// a calendar for the date and a time field for the time of day. OK with the date and the
// time as they opened closes as Cancel; otherwise the dialog ends with OK and NewStartTime
// holds the new start (the date of the calendar, the time of the field, no fractions of
// a second). The caller applies it.
//
// Controls by objectName: the read-only lines "1282" (the current stamp) and "1284" (the
// instruction), the calendar "1164", the time field "1328", the buttons "1" OK and
// "2" Cancel.
#include "app/SmallDialog.h"
#include "core/PreciseTime.h"

#include <QDate>
#include <QString>
#include <QTime>

class CDataTreeBranch;
class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QTimeEdit;

constexpr int IDD_DATE_FIX = 233;
constexpr int IDC_DATE_FIX_STAMP = 1282;
constexpr int IDC_DATE_FIX_INSTRUCTION = 1284;
constexpr int IDC_DATE_FIX_CALENDAR = 1164;
constexpr int IDC_DATE_FIX_TIME = 1328;

class DateFix : public CSmallDialog {
    Q_OBJECT
public:
    // The plot's own start (not the aligned one the table may show) is the one edited.
    explicit DateFix(const CDataTreeBranch& plot, QWidget* parent = nullptr);

    QString InstructionText;
    QString CurrentStampText;
    QDate Date;                  // the calendar's selection; starts as the plot's start
    QTime Time;                  // the time field's value; starts as the plot's start
    CPreciseTime NewStartTime;   // after OK

    void OnInitDialog() override;
    void OnOK();

    QLineEdit* Stamp = nullptr;           // 1282
    QLineEdit* Instruction = nullptr;     // 1284
    QCalendarWidget* Calendar = nullptr;  // 1164
    QTimeEdit* TimeField = nullptr;       // 1328
    QPushButton* Ok = nullptr;            // 1
    QPushButton* Cancel = nullptr;        // 2

private:
    QDate OpeningDate;
    QTime OpeningTime;
};
