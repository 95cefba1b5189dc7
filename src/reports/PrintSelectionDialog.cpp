/*
 * Lets the user choose graph or table and, for the table, a time range, which Print turns into row
 * indices. The constructor builds the controls without texts; OnInitDialog fills them once, from
 * DoModal or the first setVisible(true), so SetGraphView has to run before that for the pickers to
 * start at the graph's range. A user's edit of a picker goes through OnRangeChanged, which brings
 * it back into that range, while changes made from code are masked by the Setting flag. The choice
 * stays in the public members, where the caller reads it after DoModal.
 */
#include "reports/PrintSelectionDialog.h"

#include "graph/GraphView.h"
#include "graph/TimeRangePickers.h"
#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Clamped before the cast: a row beyond the int range becomes INT_MAX or INT_MIN instead of
// wrapping to an unrelated row.
int ToRow(std::int64_t row)
{
    return static_cast<int>(std::clamp<std::int64_t>(row, INT_MIN, INT_MAX));
}

// Whole seconds from a to b, truncated toward zero.
std::int64_t WholeSeconds(const CPreciseTime& a, const CPreciseTime& b)
{
    return (b.Ticks - a.Ticks) / PRECISE_TICKS_PER_SECOND;
}

}  // namespace

// With a start of 10:00:00 and an interval of 60, a From of 10:05:30 is 330 seconds and gives row
// 5, a To of 10:10:00 gives row 10. A time 90 seconds before the start gives row -1.
void ComputePrintRows(const CPreciseTime& start, WORD intervalSeconds, const CPreciseTime& from,
                      const CPreciseTime& to, int* firstIndex, int* lastIndex, BYTE* allRows)
{
    *firstIndex = 0;
    *lastIndex = 0;
    *allRows = TRUE;
    // The results already say "all rows", so this return leaves a complete answer; it also keeps a
    // zero interval out of the divisions below.
    if (intervalSeconds == 0 || !start.IsValid() || !from.IsValid() || !to.IsValid())
        return;
    *firstIndex = ToRow(WholeSeconds(start, from) / intervalSeconds);
    *lastIndex = ToRow(WholeSeconds(start, to) / intervalSeconds);
    *allRows = FALSE;
}

CPrintSelectionDialog::CPrintSelectionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD_PRINT_SELECTION));
    BuildControls();
}

void CPrintSelectionDialog::BuildControls()
{
    auto name = [](QWidget* widget, int id) { widget->setObjectName(QString::number(id)); };
    auto* layout = new QVBoxLayout(this);

    GraphButton = new QRadioButton(this);
    name(GraphButton, IDC_PRINT_GRAPH);
    TableButton = new QRadioButton(this);
    name(TableButton, IDC_PRINT_TABLE);
    layout->addWidget(GraphButton);
    layout->addWidget(TableButton);

    RangeGroup = new QGroupBox(this);
    name(RangeGroup, IDC_PRINT_RANGE_GROUP);
    auto* grid = new QGridLayout(RangeGroup);
    AllDataBox = new QCheckBox(RangeGroup);
    name(AllDataBox, IDC_PRINT_ALL_DATA);
    grid->addWidget(AllDataBox, 0, 0, 1, 4);

    auto makeDate = [&](int id) { return MakeDatePicker(RangeGroup, id); };
    auto makeTime = [&](int id) { return MakeTimePicker(RangeGroup, id); };
    FromLabel = new QLabel(RangeGroup);
    name(FromLabel, IDC_PRINT_FROM_LABEL);
    FromDate = makeDate(IDC_PRINT_FROM_DATE);
    FromTimeEdit = makeTime(IDC_PRINT_FROM_TIME);
    ToLabel = new QLabel(RangeGroup);
    name(ToLabel, IDC_PRINT_TO_LABEL);
    ToDate = makeDate(IDC_PRINT_TO_DATE);
    ToTimeEdit = makeTime(IDC_PRINT_TO_TIME);
    grid->addWidget(FromLabel, 1, 0);
    grid->addWidget(FromDate, 1, 1);
    grid->addWidget(ToLabel, 1, 2);
    grid->addWidget(ToDate, 1, 3);
    grid->addWidget(FromTimeEdit, 2, 1);
    grid->addWidget(ToTimeEdit, 2, 3);
    layout->addWidget(RangeGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    PrintButton = new QPushButton(this);
    name(PrintButton, IDC_PRINT_BUTTON);
    PrintButton->setDefault(true);
    CancelButton = new QPushButton(this);
    name(CancelButton, IDCANCEL);
    buttons->addWidget(PrintButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // clicked comes from the user and not from setChecked, so OnInitDialog can check the buttons
    // without running these handlers.
    connect(GraphButton, &QRadioButton::clicked, this, [this] { OnGraphClicked(); });
    connect(TableButton, &QRadioButton::clicked, this, [this] { OnTableClicked(); });
    connect(AllDataBox, &QCheckBox::clicked, this, [this] { OnAllDataClicked(); });
    // Unlike clicked, dateTimeChanged is also emitted when code sets a picker; OnRangeChanged
    // relies on Setting to tell the two apart. The casts give the list one element type.
    for (QDateTimeEdit* edit : {static_cast<QDateTimeEdit*>(FromDate), static_cast<QDateTimeEdit*>(FromTimeEdit)})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { OnRangeChanged(TRUE); });
    for (QDateTimeEdit* edit : {static_cast<QDateTimeEdit*>(ToDate), static_cast<QDateTimeEdit*>(ToTimeEdit)})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { OnRangeChanged(FALSE); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CPrintSelectionDialog::OnInitDialog()
{
    // Set first, so that a setVisible(true) during the steps below would not start them again.
    Initialised = true;
    setWindowTitle("Print options");
    GraphButton->setText("Graph");
    TableButton->setText("Table");
    RangeGroup->setTitle("Report data selection");
    AllDataBox->setText("Print all data:");
    FromLabel->setText("From:");
    ToLabel->setText("To:");
    PrintButton->setText("Print");
    CancelButton->setText("Cancel");

    // No click handler runs for these checks, so PrintTable and the enabled state of the pickers
    // are set here by hand to match them.
    TableButton->setChecked(true);
    PrintTable = TRUE;
    InitRangePickers();
    AllDataBox->setChecked(true);
    AllDataBox->setEnabled(true);
    EnablePickers(false);
}

BOOL CPrintSelectionDialog::GetRange(CPreciseTime& minimum, CPreciseTime& maximum) const
{
    return GraphView ? GraphView->GetVisibleTimeRange(minimum, maximum) : FALSE;
}

void CPrintSelectionDialog::InitRangePickers()
{
    CPreciseTime minimum;
    CPreciseTime maximum;
    // Both ends get the same instant, read once, so From and To start out equal.
    if (!GetRange(minimum, maximum)) {
        // The pickers keep the current date and time.
        const CPreciseTime now = CPreciseTime::GetCurrentTime();
        SetFromTime(now);
        SetToTime(now);
        return;
    }
    SetFromTime(minimum);
    SetToTime(maximum);
}

CPreciseTime CPrintSelectionDialog::FromTime() const
{
    return PickerDateTime(FromDate->date(), FromTimeEdit->time());
}

CPreciseTime CPrintSelectionDialog::ToTime() const
{
    return PickerDateTime(ToDate->date(), ToTimeEdit->time());
}

// Date and time are set one after the other; without Setting the first change would run
// OnRangeChanged on a new date with the old time. The flag's earlier value is put back rather than
// cleared, so a call made while it is set leaves it set. An invalid time leaves the pickers alone.
void CPrintSelectionDialog::SetFromTime(const CPreciseTime& time)
{
    if (!time.IsValid())
        return;
    const bool was = Setting;
    Setting = true;
    FromDate->setDate(PickerDate(time));
    FromTimeEdit->setTime(PickerTime(time));
    Setting = was;
}

void CPrintSelectionDialog::SetToTime(const CPreciseTime& time)
{
    if (!time.IsValid())
        return;
    const bool was = Setting;
    Setting = true;
    ToDate->setDate(PickerDate(time));
    ToTimeEdit->setTime(PickerTime(time));
    Setting = was;
}

void CPrintSelectionDialog::EnablePickers(bool enable)
{
    for (QWidget* widget : {static_cast<QWidget*>(FromDate), static_cast<QWidget*>(FromTimeEdit),
                            static_cast<QWidget*>(ToDate), static_cast<QWidget*>(ToTimeEdit)})
        widget->setEnabled(enable);
}

void CPrintSelectionDialog::OnAllDataClicked()
{
    EnablePickers(!AllDataBox->isChecked());
}

// fromChanged tells KeepPickedRange which end the user edited. Just the ends it reports as moved
// are written back, through setters that do not trigger this method again. Without a plot there is
// no range to hold to, and the pickers stay as the user set them.
void CPrintSelectionDialog::OnRangeChanged(BOOL fromChanged)
{
    if (Setting)
        return;
    CPreciseTime minimum;
    CPreciseTime maximum;
    if (!GetRange(minimum, maximum))
        return;
    // The pickers show whole seconds: the range ends are compared as they show.
    const PickedRangeStruct range =
        KeepPickedRange(fromChanged, FromTime(), ToTime(), PickerShown(minimum), PickerShown(maximum));
    if (range.FromMoved)
        SetFromTime(range.From);
    if (range.ToMoved)
        SetToTime(range.To);
}

// The check box is disabled but keeps its state, from which OnTableClicked later restores the
// pickers. ComputeIndices does not look at PrintTable, so the indices follow that state for a
// graph too.
void CPrintSelectionDialog::OnGraphClicked()
{
    if (!GraphButton->isChecked())
        return;
    PrintTable = FALSE;
    TableButton->setChecked(false);
    AllDataBox->setEnabled(false);
    EnablePickers(false);
}

void CPrintSelectionDialog::OnTableClicked()
{
    if (!TableButton->isChecked())
        return;
    PrintTable = TRUE;
    GraphButton->setChecked(false);
    TableButton->setChecked(true);
    AllDataBox->setEnabled(true);
    EnablePickers(!AllDataBox->isChecked());
}

// "All rows" is set first and stands whenever there is no range or no plot to count from.
// Otherwise the rows are counted by the start and interval of the graph's first plot, whichever
// plots are shown beside it.
void CPrintSelectionDialog::ComputeIndices()
{
    FirstIndex = 0;
    LastIndex = 0;
    AllRows = TRUE;
    if (AllDataBox->isChecked())
        return;
    if (!GraphView || GraphView->PlotCount < 1 || !GraphView->Plots[0].Branch)
        return;
    const CDataTreeBranch& plot = *GraphView->Plots[0].Branch;
    ComputePrintRows(plot.StartTime, plot.IntervalSeconds, FromTime(), ToTime(), &FirstIndex, &LastIndex, &AllRows);
}

void CPrintSelectionDialog::OnPrint()
{
    // The indices have to be in the members before done ends the dialog, since the caller reads
    // them afterwards.
    ComputeIndices();
    done(IDOK);
}

void CPrintSelectionDialog::OnCancel()
{
    done(IDCANCEL);
}

// QDialog's own reject would end with QDialog::Rejected, which is 0, and not with IDCANCEL.
void CPrintSelectionDialog::reject()
{
    OnCancel();
}

// show, open and exec all come through here, so the texts are in place before the dialog is laid
// out and shown.
void CPrintSelectionDialog::setVisible(bool visible)
{
    if (visible && !Initialised)
        OnInitDialog();
    QDialog::setVisible(visible);
}

// A second call on the same object skips the set-up and shows the choices as they were left.
int CPrintSelectionDialog::DoModal()
{
    if (!Initialised)
        OnInitDialog();
    return RunModal(*this);
}
