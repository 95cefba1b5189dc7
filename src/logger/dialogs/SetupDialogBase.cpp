/*
 * Creates the controls two modal set-up dialogs share, connects them to handlers that a derived
 * dialog mostly supplies, and runs the dialog. The control pointers stay null until
 * BuildCommonControls has run, so captions, rows and handlers all depend on that call coming
 * first. DoModal lets the derived OnInitDialog fill the controls before anything is shown, then
 * enters the modal loop. Both ways out go through EndDialog, which leaves its code in Result as
 * well as in Qt, so an end during opening is noticed too.
 */
#include "logger/dialogs/SetupDialogBase.h"

#include "core/CommonHelpers.h"
#include "logger/dialogs/SetupShared.h"
#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

// The model pointer is stored, not copied, and SetCommonCaptions reads it later, so the string has
// to outlive the dialog.
CSetupDialogBase::CSetupDialogBase(int templateId, const char* model, QWidget* parent) : QDialog(parent), Model(model)
{
    setObjectName(QString::number(templateId));
    Focus = new CFocusWatcher(this);
}

CSetupDialogBase::~CSetupDialogBase() = default;

// Qt's default Tab order follows the order in which the controls are made, so moving a line here
// can move a stop for the keyboard.
void CSetupDialogBase::BuildCommonControls()
{
    using namespace setupid;
    InfoGroup = MakeControl<QGroupBox>(this, INFO_GROUP);
    CommentLabel = MakeControl<QLabel>(this, COMMENT_LABEL);
    CommentBox = MakeControl<QLineEdit>(this, COMMENT);
    CommentBox->setMinimumWidth(220);
    FirmwareLabel = MakeControl<QLabel>(this, FIRMWARE_LABEL);
    FirmwareText = MakeControl<QLabel>(this, FIRMWARE);
    SerialLabel = MakeControl<QLabel>(this, SERIAL_LABEL);
    SerialText = MakeControl<QLabel>(this, SERIAL);
    BatteryLabel = MakeControl<QLabel>(this, BATTERY_LABEL);
    SetupGroup = MakeControl<QGroupBox>(this, SETUP_GROUP);
    UnitLabel = MakeControl<QLabel>(this, UNIT_LABEL);
    CelsiusRadio = MakeControl<QRadioButton>(this, CELSIUS);
    FahrenheitRadio = MakeControl<QRadioButton>(this, FAHRENHEIT);
    // The group keeps the two unit radios exclusive between themselves, apart from other radio
    // buttons placed on the same dialog.
    UnitGroup = new QButtonGroup(this);
    UnitGroup->addButton(CelsiusRadio);
    UnitGroup->addButton(FahrenheitRadio);
    LowLabel = MakeControl<QLabel>(this, LOW_LABEL);
    HighLabel = MakeControl<QLabel>(this, HIGH_LABEL);
    CancelAlarmLevelsButton = MakeControl<QPushButton>(this, CANCEL_ALARM_LEVELS);
    // Push buttons in a QDialog are auto-default from the start, and Enter would press the one
    // with the focus. Switching this off here and on Cancel leaves Enter to Send Setup.
    CancelAlarmLevelsButton->setAutoDefault(false);
    IntervalLabel = MakeControl<QLabel>(this, INTERVAL_LABEL);
    IntervalPicker = MakeControl<QTimeEdit>(this, INTERVAL);
    IntervalPicker->setDisplayFormat("HH:mm:ss");
    RecordingLabel = MakeControl<QLabel>(this, RECORDING_LABEL);
    RecordingTimeText = MakeControl<QLabel>(this, RECORDING_TIME);
    TimerRunBox = MakeControl<QCheckBox>(this, TIMER_RUN);
    TimerDatePicker = MakeControl<QDateEdit>(this, TIMER_DATE);
    TimerDatePicker->setCalendarPopup(true);
    TimerDatePicker->setDisplayFormat("dd/MM/yyyy");
    TimerDatePicker->setMinimumWidth(TimerDatePicker->fontMetrics().horizontalAdvance("00/00/00000") + 40);
    TimerTimePicker = MakeControl<QTimeEdit>(this, TIMER_TIME);
    TimerTimePicker->setDisplayFormat("HH:mm:ss");
    CyclicRunBox = MakeControl<QCheckBox>(this, CYCLIC_RUN);
    PushToRunBox = MakeControl<QCheckBox>(this, PUSH_TO_RUN);
    SendSetupButton = MakeControl<QPushButton>(this, SEND_SETUP);
    SendSetupButton->setDefault(true);
    CancelButton = MakeControl<QPushButton>(this, CANCEL);
    CancelButton->setAutoDefault(false);

    // QCheckBox and QRadioButton emit clicked for the user's action but not for setChecked, so
    // code that sets a box must call the handler itself. timeChanged also fires when code sets the
    // time, which is why such places block the picker's signals.
    connect(TimerRunBox, &QCheckBox::clicked, this, [this] { OnTimerRun(); });
    connect(PushToRunBox, &QCheckBox::clicked, this, [this] { OnPushToRun(); });
    connect(CelsiusRadio, &QRadioButton::clicked, this, [this] { OnCelsius(); });
    connect(FahrenheitRadio, &QRadioButton::clicked, this, [this] { OnFahrenheit(); });
    connect(IntervalPicker, &QTimeEdit::timeChanged, this, [this] { OnIntervalChanged(); });
    connect(CancelAlarmLevelsButton, &QPushButton::clicked, this, [this] { OnCancelAlarmLevels(); });
    connect(SendSetupButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    Focus->Watch(CommentBox, nullptr, [this] { OnCommentKillFocus(); });
}

void CSetupDialogBase::SetCommonCaptions()
{
    const QString model = QString::fromLatin1(Model);
    setWindowTitle("Setup");
    InfoGroup->setTitle(model + " info");
    CommentLabel->setText("Comment: ");
    FirmwareLabel->setText(model + " firmware version: ");
    SerialLabel->setText("S/N:");
    BatteryLabel->setText("Battery level:");
    SetupGroup->setTitle("Setup");
    UnitLabel->setText("Temperature unit:");
    CelsiusRadio->setText("\u00B0C");
    FahrenheitRadio->setText("\u00B0F");
    LowLabel->setText("Low");
    HighLabel->setText("High");
    CancelAlarmLevelsButton->setText("Cancel alarm levels");
    IntervalLabel->setText("Interval  (hh:mm:ss):");
    RecordingLabel->setText("Recording time:");
    TimerRunBox->setText("Timer run");
    CyclicRunBox->setText("Cyclic run");
    PushToRunBox->setText("Push to Run mode");
    SendSetupButton->setText("Send Setup");
    CancelButton->setText("Cancel");
}

// The row is returned without a parent, so the caller has to add it to a layout. The same holds
// for TimerRow.
QHBoxLayout* CSetupDialogBase::UnitRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(CelsiusRadio);
    row->addWidget(FahrenheitRadio);
    row->addStretch(1);
    return row;
}

QHBoxLayout* CSetupDialogBase::TimerRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(TimerDatePicker);
    row->addWidget(TimerTimePicker);
    row->addStretch(1);
    return row;
}

// ---------------------------------------------------------------- shared rules

bool CSetupDialogBase::RefuseTimerWithPushToRun(bool quiet)
{
    // TRUE comes back only when both boxes were checked. setChecked emits no click, so clearing
    // Timer run does not re-enter OnTimerRun.
    if (!TimerRunBox->isChecked() || !PushToRunBox->isChecked())
        return false;
    TimerRunBox->setChecked(false);
    if (!quiet)
        ShowMessage(TEXT_TIMER_AND_PUSH_TO_RUN, MSG_TYPE_OK);
    return true;
}

void CSetupDialogBase::OnPushToRun()
{
    // The box just clicked gives way: Push to Run is cleared here, Timer run in
    // RefuseTimerWithPushToRun.
    if (TimerRunBox->isChecked() && PushToRunBox->isChecked()) {
        PushToRunBox->setChecked(false);
        ShowMessage(TEXT_TIMER_AND_PUSH_TO_RUN, MSG_TYPE_OK);
    }
}

void CSetupDialogBase::OnCommentKillFocus()
{
    Comment = CommentBox->text().toStdString();
    if (!ValidateLoggerName(Comment))
        ShowMessage(TEXT_COMMENT_CHARACTERS, MSG_TYPE_OK);
}

// ---------------------------------------------------------------- the modal run

int CSetupDialogBase::DoModal()
{
    // Cleared on each run, so a code left by an earlier run cannot be taken for an end during
    // opening. IDOK and IDCANCEL are both nonzero, which lets 0 mean that the dialog is still
    // open.
    Result = 0;
    OnInitDialog();
    if (Result != 0)
        return Result;   // the opening itself ended the dialog
    return RunModal(*this) == IDOK ? IDOK : IDCANCEL;
}

void CSetupDialogBase::EndDialog(int result)
{
    Result = result;
    done(result);
}

void CSetupDialogBase::OnCancel()
{
    EndDialog(IDCANCEL);
}

// QDialog::reject would finish with its own code 0 and pass by OnCancel. This way a derived
// OnCancel also sees Escape.
void CSetupDialogBase::reject()
{
    OnCancel();
}
