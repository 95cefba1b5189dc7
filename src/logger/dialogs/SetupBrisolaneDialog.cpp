/*
 * Shows a logger's status as editable set-up values and, on OK, queues a stop command followed by
 * a set-up command built from them. Alarm levels pass through ReadAlarmBox, which limits them to
 * the range of the current Unit, rewrites the box and stores both the number and the two bytes
 * sent later. Unit must therefore be right before a box is read. OnOK queues nothing until
 * validation and the question about clearing the memory have both passed. Without an engine,
 * OnInitDialog sets only the captions.
 */
#include "logger/dialogs/SetupBrisolaneDialog.h"

#include "core/CommonHelpers.h"
#include "logger/CommandParameters.h"
#include "logger/LoggerPackets.h"
#include "logger/Tarsenix.h"
#include "logger/dialogs/SetupDialog.h"
#include "logger/dialogs/SetupShared.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace command_codes;

namespace {

// One lower limit serves both units, since -40 is the same temperature in Celsius and Fahrenheit.
// The upper limits also agree: 80 x 9 / 5 + 32 = 176.
constexpr double LOWEST_LEVEL = -40.0;
constexpr double HIGHEST_CELSIUS = 80.0;
constexpr double HIGHEST_FAHRENHEIT = 176.0;

} // namespace

CSetupBrisolaneDialog::CSetupBrisolaneDialog(QWidget* parent)
    : CSetupDialogBase(IDD_SETUP_BRISOLANE, "Brisolane", parent)
{
    // The order matters: BuildControls places the common controls in its layouts, so they must
    // exist by then, and the captions need the controls of both steps.
    BuildCommonControls();
    BuildControls();
    SetCaptions();
}

CSetupBrisolaneDialog::~CSetupBrisolaneDialog() = default;

void CSetupBrisolaneDialog::BuildControls()
{
    using namespace brisolaneid;
    Battery = new CBatteryGauge(0.0, 100.0, 20.0, "%", 0, this);
    Battery->setObjectName(QString::number(BATTERY));
    TemperatureLabel = MakeControl<QLabel>(this, TEMPERATURE_LABEL);
    LowAlarmBox = MakeControl<QLineEdit>(this, LOW_ALARM);
    HighAlarmBox = MakeControl<QLineEdit>(this, HIGH_ALARM);
    LowAlarmBox->setMaximumWidth(90);
    HighAlarmBox->setMaximumWidth(90);
    {
        // Setting the range can move the picker's value, and the blocker keeps that from being
        // signalled as a change. The limits, one second to two hours, match the 1 to 7200 used in
        // OnInitDialog.
        const QSignalBlocker block(IntervalPicker);
        IntervalPicker->setTimeRange(QTime(0, 0, 1), QTime(2, 0, 0));
    }

    auto* info = new QGridLayout(InfoGroup);
    const std::pair<QWidget*, QWidget*> infoRows[] = {
        {CommentLabel, CommentBox}, {SerialLabel, SerialText}, {FirmwareLabel, FirmwareText}, {BatteryLabel, Battery}};
    for (int row = 0; row < 4; ++row) {
        info->addWidget(infoRows[row].first, row, 0);
        info->addWidget(infoRows[row].second, row, 1);
    }
    // The empty row below takes the spare height, which keeps the four filled rows together at the
    // top.
    info->setRowStretch(4, 1);

    auto* setup = new QGridLayout(SetupGroup);
    setup->addWidget(UnitLabel, 0, 0);
    setup->addLayout(UnitRow(), 0, 1, 1, 2);
    setup->addWidget(LowLabel, 1, 1, Qt::AlignHCenter);
    setup->addWidget(HighLabel, 1, 2, Qt::AlignHCenter);
    setup->addWidget(TemperatureLabel, 2, 0);
    setup->addWidget(LowAlarmBox, 2, 1);
    setup->addWidget(HighAlarmBox, 2, 2);
    setup->addWidget(CancelAlarmLevelsButton, 3, 1, 1, 2);
    setup->addWidget(IntervalLabel, 4, 0);
    setup->addWidget(IntervalPicker, 4, 1, 1, 2, Qt::AlignLeft);
    setup->addWidget(RecordingLabel, 5, 0);
    setup->addWidget(RecordingTimeText, 5, 1, 1, 2);
    setup->addWidget(TimerRunBox, 6, 0);
    setup->addLayout(TimerRow(), 6, 1, 1, 2);
    setup->addWidget(CyclicRunBox, 7, 0, 1, 3);
    setup->addWidget(PushToRunBox, 8, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SendSetupButton);
    buttons->addWidget(CancelButton);
    auto* columns = new QHBoxLayout;
    columns->addWidget(InfoGroup);
    columns->addWidget(SetupGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    Focus->Watch(LowAlarmBox, nullptr, [this] { OnLowAlarmKillFocus(); });
    Focus->Watch(HighAlarmBox, nullptr, [this] { OnHighAlarmKillFocus(); });
}

void CSetupBrisolaneDialog::SetCaptions()
{
    SetCommonCaptions();
    TemperatureLabel->setText("Temperature");
}

// ---------------------------------------------------------------- opening

void CSetupBrisolaneDialog::OnInitDialog()
{
    SetCaptions();
    if (Logger == nullptr)
        return;
    const LoggerStatusInfo& status = Status();
    if (status.LoggingState == LOGGING_WAITING && ShowMessage(TEXT_SMALL_LOGGER_WAITING, MSG_TYPE_YES_NO) != IDYES)
        EndDialog(IDCANCEL);

    char firmware[48];
    // Only code 8 is shown as 8K; other codes show 16K. Version 2 with code 8 reads "v2.00  8K".
    std::snprintf(firmware, sizeof firmware, status.MemoryCode == 8 ? "v%.2f  8K" : "v%.2f  16K",
                  status.FirmwareVersion);
    FirmwareText->setText(firmware);
    SerialText->setText(QString::number(status.SerialNumber));

    PushToRunBox->setChecked(false);
    PushToRunBox->setEnabled(true);
    (status.Celsius ? CelsiusRadio : FahrenheitRadio)->setChecked(true);
    CyclicRunBox->setChecked(status.LoggingState == LOGGING_CYCLIC);
    // 1 is Celsius and 2 Fahrenheit. It has to be set before the alarm boxes are read below,
    // because ClampLevel takes its upper limit from it.
    Unit = status.Celsius ? 1 : 2;

    CommentBox->setMaxLength(32);
    // Only firmware exactly 2.0 with BrisolaneMode clear opens with an empty comment; otherwise
    // the reported one is shown without its outer blanks.
    const bool noComment = status.FirmwareVersion == 2.0 && !status.BrisolaneMode;
    CommentBox->setText(noComment ? QString() : QString::fromStdString(TrimBlanks(status.Comment)));

    TimerRunBox->setChecked(false);
    SetPickedDateTime(TimerDatePicker, TimerTimePicker, CPreciseTime::GetCurrentTime());
    // Called directly so that the date and time pickers match the unticked box from the start.
    // Push to run is still unticked here; its reported state is set at the very end.
    OnTimerRun();

    Battery->SetSlidePointerValue(static_cast<float>(status.BatteryPercent));
    Battery->SetSlidePointerColor(1, GAUGE_GREEN);
    Battery->SetSlidePointerColor(3, GAUGE_RED);

    // A logger run by an earlier program version reports a negative interval: it is set up
    // afresh from the shortest one.
    int interval = static_cast<short>(status.Interval);
    // The cast to 16 signed bits makes a reported 65535 read as -1. Such a value becomes 0 here
    // and then one second through the clamp below.
    if (interval < 0) {
        ShowMessage(TEXT_PRIOR_VERSION, MSG_TYPE_OK);
        interval = 0;
    }
    {
        const QSignalBlocker block(IntervalPicker);
        SetPickerSeconds(IntervalPicker, std::clamp(interval, 1, 7200));
    }

    LowAlarmBox->setText(QString::fromStdString(FormatNumber(status.LowAlarmInUnit, 2)));
    HighAlarmBox->setText(QString::fromStdString(FormatNumber(status.HighAlarmInUnit, 2)));
    // Reading the boxes back limits the reported levels and fills the numbers and bytes, so they
    // are set even if the user never touches the boxes.
    ReadAlarmBox(HighAlarmBox);
    ReadAlarmBox(LowAlarmBox);
    UpdateRecordingTime();
    PushToRunBox->setChecked(status.PushToRun != 0);
}

void CSetupBrisolaneDialog::UpdateRecordingTime()
{
    if (Logger == nullptr)
        return;
    IntervalSeconds = static_cast<short>(PickerSeconds(IntervalPicker));
    // Samples times seconds per sample gives the time until the memory is full: 8000 samples at 10
    // seconds make 80000 seconds.
    const long long span = static_cast<long long>(MemorySamples()) * IntervalSeconds;
    RecordingTimeText->setText(QString::fromStdString(FormatRecordingTime(span)));
}

void CSetupBrisolaneDialog::OnIntervalChanged()
{
    UpdateRecordingTime();
}

// ---------------------------------------------------------------- alarm levels

double CSetupBrisolaneDialog::ClampLevel(double value) const
{
    // An entry of 200 becomes 176 in Fahrenheit and 80 in Celsius; -50 becomes -40 in both.
    return std::clamp(value, LOWEST_LEVEL, Unit == 2 ? HIGHEST_FAHRENHEIT : HIGHEST_CELSIUS);
}

void CSetupBrisolaneDialog::ReadAlarmBox(QLineEdit* box)
{
    const double v = ClampLevel(ReadEditNumber(box));
    // A box other than LowAlarmBox counts as the high one, here and in the assignment at the end.
    BYTE* bytes = box == LowAlarmBox ? LowAlarmBytes : HighAlarmBytes;
    EncodeHundredths(static_cast<float>(v), bytes[0], bytes[1]);
    box->setText(QString::fromStdString(FormatNumber(v, 2)));
    (box == LowAlarmBox ? LowAlarm : HighAlarm) = v;
}

void CSetupBrisolaneDialog::OnLowAlarmKillFocus()
{
    ReadAlarmBox(LowAlarmBox);
}

void CSetupBrisolaneDialog::OnHighAlarmKillFocus()
{
    ReadAlarmBox(HighAlarmBox);
}

// Takes the target unit and assumes the boxes still hold the other one, so it must run before the
// user can enter values in the new unit. Only the texts change: the stored numbers and bytes
// follow at the next ReadAlarmBox, which ValidateSetup runs before anything is sent.
void CSetupBrisolaneDialog::ConvertBoxes(BYTE unit)
{
    for (QLineEdit* box : {LowAlarmBox, HighAlarmBox}) {
        const double v = ReadEditNumber(box);
        // 25 Celsius becomes 77 Fahrenheit, and 77 goes back to 25.
        const double converted = unit == 2 ? CelsiusToFahrenheit(v) : (v - 32.0) * 5.0 / 9.0;
        box->setText(QString::fromStdString(FormatNumber(converted, 2)));
    }
}

void CSetupBrisolaneDialog::OnCelsius()
{
    // Converting twice would spoil the values: 25, already Celsius, would turn into -3.89.
    if (Unit == 1)
        return;
    ConvertBoxes(1);
    Unit = 1;
}

void CSetupBrisolaneDialog::OnFahrenheit()
{
    if (Unit == 2)
        return;
    ConvertBoxes(2);
    Unit = 2;
}

void CSetupBrisolaneDialog::OnCancelAlarmLevels()
{
    // Cancelling means moving both levels to the ends of the unit's range; OnOK sets no separate
    // flag for it.
    if (Unit == 2) {
        HighAlarmBox->setText(QString::fromStdString(FormatNumber(HIGHEST_FAHRENHEIT, 3)));
        LowAlarmBox->setText(QString::fromStdString(FormatNumber(LOWEST_LEVEL, 3)));
    } else {
        HighAlarmBox->setText("80");
        LowAlarmBox->setText("-40");
    }
    // Changing the text alone would leave the old levels in the stored numbers and bytes.
    ReadAlarmBox(HighAlarmBox);
    ReadAlarmBox(LowAlarmBox);
}

// ---------------------------------------------------------------- run modes

void CSetupBrisolaneDialog::OnTimerRun()
{
    // The refusal is asked for first, and the pickers open only when it is not given and the box
    // is still ticked afterwards.
    const bool on = !RefuseTimerWithPushToRun(false) && TimerRunBox->isChecked();
    TimerDatePicker->setEnabled(on);
    TimerTimePicker->setEnabled(on);
}

// ---------------------------------------------------------------- Send Setup

BOOL CSetupBrisolaneDialog::ValidateSetup()
{
    ReadAlarmBox(HighAlarmBox);
    ReadAlarmBox(LowAlarmBox);
    // Equal levels pass; only a low level above the high one is refused.
    if (LowAlarm > HighAlarm) {
        ShowMessage(TEXT_LOW_ABOVE_HIGH, MSG_TYPE_OK);
        return FALSE;
    }
    Comment = CommentBox->text().toStdString();
    // The check gets a copy, so Comment keeps the typed text whatever the call does to its
    // argument.
    std::string padded = Comment;
    if (!ValidateLoggerName(padded)) {
        ShowMessage(TEXT_COMMENT_CHARACTERS, MSG_TYPE_OK);
        return FALSE;
    }
    // The picked time matters only with the timer ticked; a past time in disabled pickers does not
    // block the set-up.
    if (TimerRunBox->isChecked() && TimerStartHasPassed(PickedDateTime(TimerDatePicker, TimerTimePicker))) {
        ShowMessage(TEXT_TIMER_INVALID, MSG_TYPE_OK);
        return FALSE;
    }
    return TRUE;
}

void CSetupBrisolaneDialog::OnOK()
{
    // Comes before the validation, so a value changed by finishing the focused edit is still
    // checked.
    Focus->FinishEditing(focusWidget());
    if (!ValidateSetup())
        return;
    if (ShowMessage(TEXT_CLEAR_SMALL_MEMORY, MSG_TYPE_YES_NO) != IDYES)
        return;
    IntervalSeconds = static_cast<short>(PickerSeconds(IntervalPicker));
    // The order of the requests is status, stop, then set-up, so the stop is queued ahead of the
    // new settings.
    Logger->AddGetStatus();
    CommandParametersStruct record;
    record.SetupFlags = 0;
    record.CommandCode = CMD_STOP;
    // The same record is filled further and added again below, so AddCommand must not keep a
    // reference to it.
    Logger->AddCommand(record);

    Comment = CommentBox->text().toStdString();
    if (!Comment.empty()) {
        // The result was already checked in ValidateSetup. This call works on Comment itself, so
        // any change it makes to the text reaches the record.
        ValidateLoggerName(Comment);
        record.Text = Comment;
    }
    record.Values[0] = static_cast<WORD>(IntervalSeconds);
    // The first byte is the high one: 9 and 196 give 9 x 256 + 196 = 2500.
    record.Values[5] = static_cast<WORD>(LowAlarmBytes[0] * 256 + LowAlarmBytes[1]);
    record.Values[6] = static_cast<WORD>(HighAlarmBytes[0] * 256 + HighAlarmBytes[1]);
    record.Time = TimerRunBox->isChecked() ? PickedDateTime(TimerDatePicker, TimerTimePicker)
                                           : CPreciseTime::GetCurrentTime();
    // The level words are taken in the unit on display, so this flag has to agree with the boxes.
    if (FahrenheitRadio->isChecked())
        record.SetupFlags |= SETUP_FLAG_FAHRENHEIT;
    if (TimerRunBox->isChecked())
        record.SetupFlags |= SETUP_FLAG_TIMER_RUN;
    if (CyclicRunBox->isChecked())
        record.SetupFlags |= SETUP_FLAG_CYCLIC;
    if (PushToRunBox->isChecked())
        record.SetupFlags |= SETUP_FLAG_PUSH_TO_RUN;
    // Both echo values are passed back just as the status reports them.
    record.SetupEchoNibble = Status().SetupEchoNibble;
    record.SetupEchoFlag = Status().SetupEchoFlag;
    record.CommandCode = CMD_SETUP_BRISOLANE;
    Logger->AddCommand(record);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- what the dialog reads of the engine

const LoggerStatusInfo& CSetupBrisolaneDialog::Status() const
{
    // Dereferences Logger, so the engine must be set before this is called; the same holds for
    // MemorySamples.
    return Logger->LoggerStatus();
}

WORD CSetupBrisolaneDialog::MemorySamples() const
{
    return Logger->BrisolaneMemorySize();
}
