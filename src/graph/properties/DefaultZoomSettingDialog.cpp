/*
 * Edits two times of day in time pickers and keeps them as CPreciseTime values. SetRange only
 * stores its values, so it has to run before OnInitDialog copies them into the pickers. After that
 * a change in either picker goes back into Start and End through OnTimeChange.
 */
#include "graph/properties/DefaultZoomSettingDialog.h"

#include "graph/TimeRangePickers.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

CPreciseTime OnDefaultDay(const QTime& time)
{
    // Anything below a second is dropped: 07:30:15.400 becomes 1980-01-01 07:30:15.
    return CPreciseTime(1980, 1, 1, time.hour(), time.minute(), time.second());
}

}  // namespace

CDefaultZoomSettingDialog::CDefaultZoomSettingDialog(QWidget* parent) : CSmallDialog(parent)
{
    setObjectName(QString::number(IDD_DEFAULT_ZOOM));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    StartLabel = new QLabel(this);
    StartLabel->setObjectName(QString::number(IDC_DEFAULT_ZOOM_START_LABEL));
    StartTime = MakeTimePicker(this, IDC_DEFAULT_ZOOM_START);
    EndLabel = new QLabel(this);
    EndLabel->setObjectName(QString::number(IDC_DEFAULT_ZOOM_END_LABEL));
    EndTime = MakeTimePicker(this, IDC_DEFAULT_ZOOM_END);
    grid->addWidget(StartLabel, 0, 0);
    grid->addWidget(StartTime, 0, 1);
    grid->addWidget(EndLabel, 1, 0);
    grid->addWidget(EndTime, 1, 1);
    layout->addLayout(grid);
    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Cancel = buttons.Cancel;
    layout->addLayout(buttons.Row);

    for (QTimeEdit* edit : {StartTime, EndTime})
        connect(edit, &QTimeEdit::timeChanged, this, [this] { OnTimeChange(); });
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDefaultZoomSettingDialog::SetRange(const CPreciseTime& start, const CPreciseTime& end)
{
    Start = start;
    End = end;
}

void CDefaultZoomSettingDialog::OnInitDialog()
{
    setWindowTitle("Default zoom setting");
    StartLabel->setText("Start");
    EndLabel->setText("End");
    Ok->setText("Set");
    Cancel->setText("Cancel");
    // setTime emits timeChanged. Without the flag, filling StartTime would run OnTimeChange, which
    // would overwrite End with the time EndTime still shows, and that time would then be filled in
    // as the end.
    Filling = true;
    StartTime->setTime(PickerTime(Start));
    EndTime->setTime(PickerTime(End));
    Filling = false;
}

void CDefaultZoomSettingDialog::OnTimeChange()
{
    if (Filling)
        return;
    Start = OnDefaultDay(StartTime->time());
    End = OnDefaultDay(EndTime->time());
}
