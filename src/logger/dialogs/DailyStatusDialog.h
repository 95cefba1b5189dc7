#pragma once
// The daily status table, shown after a daily-download project file was opened: one row per
// configured logger ID (those whose serial number is not -1) with what the file holds for
// it. A data set of that ID gives its serial number, comment, "OK" or a red "NOK" for its
// alarm levels, its battery level and "OK"; an ID without data gives a red row with its
// stored serial number and name, "---", "---" and "NOK". Modal; it changes nothing.
//
// Controls by objectName: the table "1252" (six columns, the headings in its header) and
// the button "1" OK.
#include "logger/dialogs/LoggerDialog.h"

#include <QColor>

class CDataTreeList;
class CSettings;
class QTableWidget;

constexpr int IDD_DAILY_STATUS = 193;
constexpr int IDC_DAILY_STATUS_TABLE = 1252;
constexpr int DAILY_STATUS_COLUMNS = 6;

class CDailyStatusDialog : public CLoggerDialog {
    Q_OBJECT
public:
    CDailyStatusDialog(const CDataTreeList& dataTree, const CSettings& settings, QWidget* parent = nullptr);

    // The colour of a cell that reports a fault.
    static QColor FaultColour() { return QColor(255, 0, 0); }

    // The headings, then the rows.
    void OnInitDialog() override;
    void FillTable();

    QTableWidget* Table = nullptr;   // 1252
    QPushButton* OkButton = nullptr;

private:
    void BuildControls();
    void SetCell(int row, int column, const std::string& text, bool fault);

    const CDataTreeList& DataTree;
    const CSettings& Settings;
};
