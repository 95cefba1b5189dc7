/*
 * Lets the user correct the date and time a plot begins with. The constructor reads the start out
 * of the plot into a date and a time, keeps a second copy of both and builds the controls empty;
 * OnInitDialog then fills the controls, and OnOK reads them back and compares them with that copy.
 * The plot is taken as const, so the result leaves through NewStartTime.
 */
#include "app/DateFix.h"

#include "core/DataTree.h"
#include "storage/OwnTimes.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

DateFix::DateFix(const CDataTreeBranch& plot, QWidget* parent) : CSmallDialog(parent)
{
    setObjectName(QString::number(IDD_DATE_FIX));
    const CPreciseTime& start = OwnStartTime(plot);
    CurrentStampText = QString("%1%2").arg("The current time/date stamp is: ",
                                           QString::fromStdString(start.Format(1, false)));
    InstructionText = QString("%1").arg("Use the time field and calendar below to reset the time/date stamp.");
    PreciseTimeFields fields;
    // IsValid is asked first, so GetFields runs only on a start that holds a time. If either says
    // no, both members take the fallback and the calendar still gets a valid date.
    if (start.IsValid() && start.GetFields(fields)) {
        Date = QDate(fields.Year, fields.Month, fields.Day);
        Time = QTime(fields.Hour, fields.Minute, fields.Second);
    } else {
        Date = QDate(1970, 1, 1);  // a start that is no time: the beginning of time values
        Time = QTime(0, 0, 0);
    }
    // OnOK overwrites Date and Time with what the controls hold, so the values to compare with
    // need a copy of their own.
    OpeningDate = Date;
    OpeningTime = Time;

    auto* layout = new QVBoxLayout(this);
    Stamp = new QLineEdit(this);
    Stamp->setObjectName(QString::number(IDC_DATE_FIX_STAMP));
    Stamp->setReadOnly(true);
    Instruction = new QLineEdit(this);
    Instruction->setObjectName(QString::number(IDC_DATE_FIX_INSTRUCTION));
    Instruction->setReadOnly(true);
    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QString::number(IDC_DATE_FIX_CALENDAR));
    Calendar->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    TimeField = new QTimeEdit(this);
    TimeField->setObjectName(QString::number(IDC_DATE_FIX_TIME));
    TimeField->setDisplayFormat("HH:mm:ss");
    layout->addWidget(Stamp);
    layout->addWidget(Instruction);
    layout->addWidget(Calendar);
    layout->addWidget(TimeField, 0, Qt::AlignLeft);
    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Cancel = buttons.Cancel;
    layout->addLayout(buttons.Row);
    connect(Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void DateFix::OnInitDialog()
{
    setWindowTitle("Reset logger session time and date");
    Ok->setText("OK");
    Cancel->setText("Cancel");
    Stamp->setText(CurrentStampText);
    // setText leaves the cursor at the end, which would scroll a long text to its tail.
    Stamp->setCursorPosition(0);
    Instruction->setText(InstructionText);
    Instruction->setCursorPosition(0);
    // Both texts are read in full.
    const int textWidth = std::max(Stamp->fontMetrics().horizontalAdvance(CurrentStampText),
                                   Instruction->fontMetrics().horizontalAdvance(InstructionText));
    Stamp->setMinimumWidth(textWidth + 16);
    Calendar->setSelectedDate(Date);
    TimeField->setTime(Time);
}

// Date and Time carry no fractions of a second, so writing them back unchanged would cut a
// fraction off the start. Leaving through reject avoids that, and NewStartTime is then not set.
void DateFix::OnOK()
{
    Date = Calendar->selectedDate();
    Time = TimeField->time();
    if (Date == OpeningDate && Time == OpeningTime) {
        reject();  // nothing was changed
        return;
    }
    NewStartTime.SetDateTime(Date.year(), Date.month(), Date.day(), Time.hour(), Time.minute(), Time.second());
    accept();
}
