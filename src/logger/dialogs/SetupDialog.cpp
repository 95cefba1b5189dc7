// The set-up dialog of the main logger: its controls, its opening, the real-time readings
// it shows while open, and what it reads of the engine. The run-mode, interval, ID and
// daily-download rules are in SetupDialogRules.cpp, the alarm levels in
// SetupDialogAlarms.cpp, Send Setup and the saved setup in SetupDialogSend.cpp.
#include "logger/dialogs/SetupDialog.h"

#include "core/CommonHelpers.h"
#include "logger/Tarsenix.h"
#include "logger/dialogs/SetupShared.h"
#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"
#include "storage/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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

#include <cmath>
#include <cstdio>

namespace {

// fromStdString reads the bytes as UTF-8, so sensor names and logger comments must already be in
// that encoding when they get here.
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Passes exactly one double to the format, so the format must hold one floating-point conversion
// and nothing else that takes an argument. A result longer than 63 characters is cut, because
// snprintf keeps the last byte of the buffer for the terminator.
std::string Printf(const char* format, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

} // namespace

// The order matters. BuildControls lays out widgets it does not create itself, such as InfoGroup,
// UnitLabel and SendSetupButton, so the common controls come first. ConnectHandlers and
// SetCaptions then dereference the pointers that both steps have filled.
CSetupDialog::CSetupDialog(QWidget* parent) : CSetupDialogBase(IDD_SETUP, "Tarsenix", parent)
{
    BuildCommonControls();
    BuildControls();
    ConnectHandlers();
    SetCaptions();
}

CSetupDialog::~CSetupDialog() = default;

// ---------------------------------------------------------------- controls

void CSetupDialog::BuildControls()
{
    using namespace setupid;

    // Tarsenix info.
    LoggerBattery = new CBatteryGauge(0.0, 4.0, 2.6, "V", 2, InfoGroup);
    // The two gauges are made directly and not through MakeControl, so each gets its id as
    // objectName by hand.
    LoggerBattery->setObjectName(QString::number(BATTERY));
    auto* info = new QGridLayout(InfoGroup);
    const std::pair<QWidget*, QWidget*> infoRows[] = {{CommentLabel, CommentBox},
                                                     {FirmwareLabel, FirmwareText},
                                                     {SerialLabel, SerialText},
                                                     {BatteryLabel, LoggerBattery}};
    // The bound has to stay equal to the number of pairs in infoRows; a fifth pair would not be
    // shown unless it is raised too.
    for (int row = 0; row < 4; ++row) {
        info->addWidget(infoRows[row].first, row, 0);
        info->addWidget(infoRows[row].second, row, 1);
    }

    // Cradle info.
    CradleGroup = MakeControl<QGroupBox>(this, CRADLE_GROUP);
    auto* cradle = new QGridLayout(CradleGroup);
    IdLabel = MakeControl<QLabel>(CradleGroup, ID_LABEL);
    IdBox = MakeControl<QLineEdit>(CradleGroup, ID);
    IdBox->setMaximumWidth(70);
    CradleFirmwareLabel = MakeControl<QLabel>(CradleGroup, CRADLE_FIRMWARE_LABEL);
    CradleFirmwareText = MakeControl<QLabel>(CradleGroup, CRADLE_FIRMWARE);
    CradleBatteryLabel = MakeControl<QLabel>(CradleGroup, CRADLE_BATTERY_LABEL);
    CradleBattery = new CBatteryGauge(0.0, 4.0, 2.6, "V", 2, CradleGroup);
    CradleBattery->setObjectName(QString::number(CRADLE_BATTERY));
    cradle->addWidget(IdLabel, 0, 0);
    cradle->addWidget(IdBox, 0, 1, Qt::AlignLeft);
    cradle->addWidget(CradleFirmwareLabel, 1, 0);
    cradle->addWidget(CradleFirmwareText, 1, 1);
    cradle->addWidget(CradleBatteryLabel, 2, 0);
    cradle->addWidget(CradleBattery, 2, 1);

    // Setup.
    auto* setup = new QGridLayout(SetupGroup);
    TemperatureBox = MakeControl<QCheckBox>(SetupGroup, TEMPERATURE);
    HumidityBox = MakeControl<QCheckBox>(SetupGroup, HUMIDITY);
    ExternalBox = MakeControl<QCheckBox>(SetupGroup, EXTERNAL);
    TemperatureReading = MakeControl<QLabel>(SetupGroup, TEMPERATURE_READING);
    HumidityReading = MakeControl<QLabel>(SetupGroup, HUMIDITY_READING);
    ExternalReading = MakeControl<QLabel>(SetupGroup, EXTERNAL_READING);
    ExternalTypeList = MakeControl<QComboBox>(SetupGroup, EXTERNAL_TYPE);
    ExternalTypeList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CradleContactBox = MakeControl<QCheckBox>(SetupGroup, CRADLE_CONTACT);
    DailyDownloadBox = MakeControl<QCheckBox>(SetupGroup, DAILY_DOWNLOAD);
    TransmissionPicker = MakeControl<QTimeEdit>(SetupGroup, TRANSMISSION_TIME);
    TransmissionPicker->setDisplayFormat("HH:mm");
    TransmissionLabel = MakeControl<QLabel>(SetupGroup, TRANSMISSION_LABEL);

    auto* dailyRow = new QHBoxLayout;
    dailyRow->addWidget(TransmissionPicker);
    dailyRow->addWidget(TransmissionLabel);
    dailyRow->addStretch(1);
    setup->addWidget(TemperatureBox, 0, 0);
    setup->addWidget(TemperatureReading, 0, 1);
    setup->addWidget(HumidityBox, 1, 0);
    setup->addWidget(HumidityReading, 1, 1);
    setup->addWidget(ExternalBox, 2, 0);
    setup->addWidget(ExternalReading, 2, 1);
    setup->addWidget(ExternalTypeList, 3, 0, 1, 2);
    setup->addWidget(CradleContactBox, 4, 0, 1, 2);
    setup->addWidget(UnitLabel, 5, 0);
    setup->addLayout(UnitRow(), 5, 1);
    setup->addWidget(IntervalLabel, 6, 0);
    setup->addWidget(IntervalPicker, 6, 1, Qt::AlignLeft);
    setup->addWidget(RecordingLabel, 7, 0);
    setup->addWidget(RecordingTimeText, 7, 1);
    setup->addWidget(TimerRunBox, 8, 0);
    setup->addLayout(TimerRow(), 8, 1);
    setup->addWidget(CyclicRunBox, 9, 0, 1, 2);
    setup->addWidget(PushToRunBox, 10, 0, 1, 2);
    setup->addWidget(DailyDownloadBox, 11, 0);
    setup->addLayout(dailyRow, 11, 1);
    // The empty row 12 takes the spare height, which keeps the rows above it packed at the top. A
    // new row has to go before it, and the stretch has to move down with it.
    setup->setRowStretch(12, 1);

    // Alarm levels.
    AlarmGroup = MakeControl<QGroupBox>(this, ALARM_GROUP);
    auto* alarms = new QGridLayout(AlarmGroup);
    TemperatureAlarmLabel = MakeControl<QLabel>(AlarmGroup, TEMPERATURE_ALARM_LABEL);
    HumidityAlarmLabel = MakeControl<QLabel>(AlarmGroup, HUMIDITY_ALARM_LABEL);
    ExternalAlarmLabel = MakeControl<QLabel>(AlarmGroup, EXTERNAL_ALARM_LABEL);
    // The place in this array is the alarm index, so the order must match the ALARM_ constants.
    // The layout below and OnInitDialog pick boxes through those constants, and the focus handlers
    // get the bare index. Swapping two ids would give a box the wrong objectName for its row.
    const int boxIds[SETUP_ALARM_COUNT] = {EXTERNAL_LOW, EXTERNAL_HIGH, HUMIDITY_LOW,
                                           HUMIDITY_HIGH, TEMPERATURE_LOW, TEMPERATURE_HIGH};
    for (int i = 0; i < SETUP_ALARM_COUNT; ++i) {
        AlarmBoxes[i] = MakeControl<QLineEdit>(AlarmGroup, boxIds[i]);
        AlarmBoxes[i]->setMaximumWidth(90);
    }
    ExternalContactAlarmList = MakeControl<QComboBox>(AlarmGroup, EXTERNAL_CONTACT_ALARM);
    CradleContactLabel = MakeControl<QLabel>(AlarmGroup, CRADLE_CONTACT_LABEL);
    CradleContactAlarmList = MakeControl<QComboBox>(AlarmGroup, CRADLE_CONTACT_ALARM);
    alarms->addWidget(LowLabel, 0, 1, Qt::AlignHCenter);
    alarms->addWidget(HighLabel, 0, 2, Qt::AlignHCenter);
    alarms->addWidget(TemperatureAlarmLabel, 1, 0);
    alarms->addWidget(AlarmBoxes[ALARM_TEMPERATURE_LOW], 1, 1);
    alarms->addWidget(AlarmBoxes[ALARM_TEMPERATURE_HIGH], 1, 2);
    alarms->addWidget(HumidityAlarmLabel, 2, 0);
    alarms->addWidget(AlarmBoxes[ALARM_HUMIDITY_LOW], 2, 1);
    alarms->addWidget(AlarmBoxes[ALARM_HUMIDITY_HIGH], 2, 2);
    alarms->addWidget(ExternalAlarmLabel, 3, 0);
    alarms->addWidget(AlarmBoxes[ALARM_EXTERNAL_LOW], 3, 1);
    alarms->addWidget(AlarmBoxes[ALARM_EXTERNAL_HIGH], 3, 2);
    // The list occupies the same two cells as the external low and high boxes, so they must not be
    // visible together. ResetControls starts each opening through ShowExternalContactList(false).
    alarms->addWidget(ExternalContactAlarmList, 3, 1, 1, 2);
    alarms->addWidget(CradleContactLabel, 4, 0);
    alarms->addWidget(CradleContactAlarmList, 4, 1, 1, 2);
    alarms->addWidget(CancelAlarmLevelsButton, 5, 0, 1, 3);
    alarms->setRowStretch(6, 1);

    // Cradle alarm settings.
    CradleAlarmGroup = MakeControl<QGroupBox>(this, CRADLE_ALARM_GROUP);
    auto* cradleAlarms = new QGridLayout(CradleAlarmGroup);
    WorkdayLabel = MakeControl<QLabel>(CradleAlarmGroup, WORKDAY_LABEL);
    FromLabel = MakeControl<QLabel>(CradleAlarmGroup, FROM_LABEL);
    WorkdayFromPicker = MakeControl<QTimeEdit>(CradleAlarmGroup, WORKDAY_FROM);
    WorkdayFromPicker->setDisplayFormat("HH:mm");
    ToLabel = MakeControl<QLabel>(CradleAlarmGroup, TO_LABEL);
    WorkdayToPicker = MakeControl<QTimeEdit>(CradleAlarmGroup, WORKDAY_TO);
    WorkdayToPicker->setDisplayFormat("HH:mm");
    DelayLabel = MakeControl<QLabel>(CradleAlarmGroup, DELAY_LABEL);
    DelayUnitLabel = MakeControl<QLabel>(CradleAlarmGroup, DELAY_UNIT_LABEL);
    AlarmDelayList = MakeControl<QComboBox>(CradleAlarmGroup, ALARM_DELAY);
    DurationLabel = MakeControl<QLabel>(CradleAlarmGroup, DURATION_LABEL);
    AlarmDurationList = MakeControl<QComboBox>(CradleAlarmGroup, ALARM_DURATION);
    AlarmDurationList->setMaxVisibleItems(12);
    DurationUnitLabel = MakeControl<QLabel>(CradleAlarmGroup, DURATION_UNIT_LABEL);
    DailyDownloadSettingsButton = MakeControl<QPushButton>(CradleAlarmGroup, DAILY_DOWNLOAD_SETTINGS);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then press
    // it while the user is only finishing an entry in a box. The save and load buttons below are
    // treated the same way.
    DailyDownloadSettingsButton->setAutoDefault(false);
    cradleAlarms->addWidget(WorkdayLabel, 0, 0);
    cradleAlarms->addWidget(FromLabel, 0, 1, Qt::AlignRight);
    cradleAlarms->addWidget(WorkdayFromPicker, 0, 2);
    cradleAlarms->addWidget(ToLabel, 1, 1, Qt::AlignRight);
    cradleAlarms->addWidget(WorkdayToPicker, 1, 2);
    cradleAlarms->addWidget(DelayLabel, 2, 0);
    cradleAlarms->addWidget(AlarmDelayList, 2, 1, 1, 2);
    cradleAlarms->addWidget(DelayUnitLabel, 2, 3);
    cradleAlarms->addWidget(DurationLabel, 3, 0);
    cradleAlarms->addWidget(AlarmDurationList, 3, 1, 1, 2);
    cradleAlarms->addWidget(DurationUnitLabel, 3, 3);
    cradleAlarms->addWidget(DailyDownloadSettingsButton, 4, 0, 1, 4);

    // Buttons.
    SaveSetupButton = MakeControl<QPushButton>(this, SAVE_SETUP);
    LoadSetupButton = MakeControl<QPushButton>(this, LOAD_SETUP);
    SaveSetupButton->setAutoDefault(false);
    LoadSetupButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveSetupButton);
    buttons->addWidget(LoadSetupButton);
    buttons->addStretch(1);
    buttons->addWidget(SendSetupButton);
    buttons->addWidget(CancelButton);

    auto* left = new QVBoxLayout;
    left->addWidget(InfoGroup);
    left->addWidget(CradleGroup);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(AlarmGroup);
    right->addWidget(CradleAlarmGroup);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(SetupGroup);
    columns->addLayout(right);
    // The layouts above were created without a parent. Setting this one on the dialog and adding
    // the others to it hands them all over to Qt, which deletes them with the dialog.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // The pickers' ranges and forms.
    {
        // Setting a range moves a time that lies outside it and emits timeChanged; a fresh picker
        // at 00:00:00 would jump to 00:00:10. The blocker keeps that from being taken for a change
        // by the user.
        const QSignalBlocker block(IntervalPicker);
        IntervalPicker->setTimeRange(QTime(0, 0, 10), QTime(2, 0, 0));
    }
    // The cradle contact alarm choices.
    CradleContactAlarmList->addItems({"No alarm", "Close", "Open"});
    // Reserves room for a wide reading in the current font, so that the columns do not shift when
    // live values replace the placeholder.
    for (QLabel* reading : {TemperatureReading, HumidityReading, ExternalReading})
        reading->setMinimumWidth(fontMetrics().horizontalAdvance("-888.88 \u00B0F") + 8);
}

void CSetupDialog::ConnectHandlers()
{
    // The check boxes use clicked and the lists use activated, which Qt emits for user actions but
    // not for setChecked or setCurrentIndex. OnInitDialog can therefore fill them without starting
    // the handlers, and has to call a handler itself where its effect is wanted. The transmission
    // picker differs: timeChanged also fires when code sets a new time.
    connect(CyclicRunBox, &QCheckBox::clicked, this, [this] { OnCyclicRun(); });
    connect(TemperatureBox, &QCheckBox::clicked, this, [this] { OnTemperature(); });
    connect(HumidityBox, &QCheckBox::clicked, this, [this] { OnHumidity(); });
    connect(ExternalBox, &QCheckBox::clicked, this, [this] { OnExternal(); });
    connect(TransmissionPicker, &QTimeEdit::timeChanged, this, [this] { OnTransmissionTimeChanged(); });
    connect(CradleContactBox, &QCheckBox::clicked, this, [this] { OnCradleContact(); });
    connect(DailyDownloadBox, &QCheckBox::clicked, this, [this] { OnDailyDownload(); });
    connect(DailyDownloadSettingsButton, &QPushButton::clicked, this, [this] { OnDailyDownloadSettings(); });
    connect(ExternalTypeList, &QComboBox::activated, this, [this] { OnExternalTypeChanged(); });
    connect(ExternalContactAlarmList, &QComboBox::activated, this, [this] { OnExternalContactAlarm(); });
    connect(SaveSetupButton, &QPushButton::clicked, this, [this] { OnSaveSetup(); });
    connect(LoadSetupButton, &QPushButton::clicked, this, [this] { OnLoadSetup(); });

    // The second argument runs when the box gains focus and the third when it loses it; the ID box
    // needs only the latter. In the loop below the index is captured by value, because the loop
    // variable is gone by the time a handler runs.
    Focus->Watch(IdBox, nullptr, [this] { OnIdKillFocus(); });
    for (int i = 0; i < SETUP_ALARM_COUNT; ++i)
        Focus->Watch(AlarmBoxes[i], [this, i] { OnAlarmGotFocus(i); }, [this, i] { OnAlarmKillFocus(i); });
}

void CSetupDialog::SetCaptions()
{
    // Runs in the constructor and again at each opening, so it also puts the three readings back
    // to the not-available text before any new value arrives.
    SetCommonCaptions();
    CradleGroup->setTitle("Cradle Info");
    IdLabel->setText("ID (1 - 200):");
    CradleFirmwareLabel->setText("Cradle firmware version:");
    CradleBatteryLabel->setText("Battery Level:");
    TemperatureBox->setText("Temperature");
    HumidityBox->setText("Humidity");
    ExternalBox->setText("External");
    for (QLabel* reading : {TemperatureReading, HumidityReading, ExternalReading})
        reading->setText(TEXT_NOT_AVAILABLE);
    CradleContactBox->setText("Cradle contact");
    DailyDownloadBox->setText("Daily download");
    TransmissionLabel->setText("(Transmission time)");
    AlarmGroup->setTitle("Alarm levels");
    TemperatureAlarmLabel->setText("Temperature");
    HumidityAlarmLabel->setText("Humidity");
    ExternalAlarmLabel->setText("External");
    CradleContactLabel->setText("Cradle contact");
    CradleAlarmGroup->setTitle("Cradle Alarm settings");
    WorkdayLabel->setText("Workday");
    FromLabel->setText("From:");
    ToLabel->setText("To:");
    DelayLabel->setText("Alarm delay");
    DelayUnitLabel->setText("(hh:mm:ss)");
    DurationLabel->setText("Alarm duration");
    DurationUnitLabel->setText("(mm:ss)");
    SaveSetupButton->setText("Save Setup");
    LoadSetupButton->setText("Load Setup");
    DailyDownloadSettingsButton->setText("Daily download");
}

void CSetupDialog::ResetControls()
{
    // Clears what an earlier opening left behind. OnInitDialog mostly disables controls to suit
    // the logger and cradle it finds, so without this a box greyed for one device would stay grey
    // for the next. It must run before those rules are applied, as it enables every child widget,
    // nested ones included.
    for (QWidget* control : findChildren<QWidget*>())
        control->setEnabled(true);
    for (QCheckBox* box : {TimerRunBox, CyclicRunBox, PushToRunBox, DailyDownloadBox, CradleContactBox})
        box->setChecked(false);
    ShowExternalContactList(false);
    CradleContactAlarmList->setCurrentIndex(0);
    for (CBatteryGauge* gauge : {LoggerBattery, CradleBattery}) {
        gauge->SetSlidePointerColor(1, GAUGE_GREEN);
        gauge->SetSlidePointerColor(3, GAUGE_RED);
    }
    // Forgets the alarm texts remembered from the previous opening, so that the new levels are not
    // compared with stale ones.
    for (auto& shown : ShownAlarmText)
        shown.reset();
}

// ---------------------------------------------------------------- opening

int CSetupDialog::DoModal()
{
    // Returns only after the dialog has closed. Clearing ShowReadings then makes
    // UpdateAlarmLevelTexts return at once, so a status that arrives later no longer writes into
    // the closed dialog; OnInitDialog sets it again.
    const int result = CSetupDialogBase::DoModal();
    ShowReadings = 0;
    return result;
}

void CSetupDialog::OnInitDialog()
{
    // Without a logger only the captions are set. Otherwise the controls are reset, filled from
    // the logger and cradle records, brought in line by calling their handlers, and only at the
    // end are the alarm levels read back and the unit switched. Later steps read controls filled
    // by earlier ones, so steps should not be moved freely.
    SetCaptions();
    if (Logger == nullptr)
        return;
    ResetControls();
    ShowReadings = 1;
    // Marks the time in which code, not the user, changes the controls. It is cleared as the very
    // last step, after the final handler call.
    Initializing = 1;
    TransmissionTimeChanged = 0;
    // Levels are shown and read in Celsius first, whatever unit the logger uses. Until the switch
    // near the end, Unit can thus differ from the radio button that is already checked.
    Unit = 1;
    CradleAlarmDelay = Cradle().AlarmDelay;
    CradleAlarmDurationIndex = Cradle().AlarmDuration;

    const LoggerStatusInfo& status = Status();
    // The version splits the loggers into three bands. Below 6.0 there is no firmware text, serial
    // number or live reading. From 6.0 to below 10.0 the number is shown as it is, so 6.1 gives
    // "v.6.1". From 10.0 it holds ten times the shown version, so 15 gives "Pro v.1.5".
    const double v = Firmware();
    // The logger block.
    if (v < 6.0) {
        FirmwareText->setText(TEXT_NOT_AVAILABLE);
        SerialText->setText(TEXT_NOT_AVAILABLE);
        for (QLabel* text : {TemperatureReading, HumidityReading, ExternalReading, FirmwareText, SerialText})
            text->setEnabled(false);
        CelsiusRadio->setChecked(true);
        // The older command list sends no push to run.
        PushToRunBox->setEnabled(false);
    } else {
        if (status.LoggingState == LOGGING_WAITING) {
            const char* question = status.BrisolaneMode ? TEXT_SMALL_LOGGER_WAITING : TEXT_LOGGER_WAITING;
            // Answering No ends the dialog with IDCANCEL, but this method does not return here:
            // the remaining controls are still filled, so the code below cannot assume that the
            // user agreed.
            if (ShowMessage(question, MSG_TYPE_YES_NO) != IDYES)
                EndDialog(IDCANCEL);
        }
        if (v < 10.0) {
            // Push to run needs version 10.0 or higher; the check at the end of this method
            // applies the same limit before it ticks the box.
            PushToRunBox->setEnabled(false);
            std::string text = Printf("v.%.1f", v);
            if (status.RFirmware)
                text += " R";
            FirmwareText->setText(Text(text));
        } else {
            FirmwareText->setText(Text(Printf("Pro v.%.1f", v / 10.0)));
        }
        SerialText->setText(QString::number(status.SerialNumber));
        (status.Celsius ? CelsiusRadio : FahrenheitRadio)->setChecked(true);
        CyclicRunBox->setChecked(status.LoggingState == LOGGING_CYCLIC);
    }

    // The ID, normalised as when the user leaves its box.
    const BYTE cradleId = Cradle().CradleId;
    // Values from 201 to 255 lie above the range named in the label and appear as dashes instead
    // of a number.
    IdBox->setText(cradleId >= 201 ? QString("---") : QString::number(cradleId));
    OnIdKillFocus();

    // The cradle block.
    const bool cradleFound = CradleFound();
    const BYTE model = Cradle().CradleModel;
    // Three levels of cradle are told apart. Model 2 and up gets the contact and daily download
    // controls. Model 1 loses the contact controls and starts with the transmission picker off.
    // Model 0 or no cradle also loses the alarm and workday settings, and with no cradle the ID
    // and battery are greyed as well.
    if (cradleFound && model >= 2) {
        ShowDailyDownload();
        const CradleStatusInfo& c = Cradle();
        // Alarm off gives 0; alarm on gives 1 (Close) for a nonzero state and 2 (Open) for zero.
        CradleContactAlarmList->setCurrentIndex(c.CradleContactAlarmOn ? (c.CradleContactAlarmState ? 1 : 2) : 0);
        CradleContactBox->setChecked(c.CradleContactOn != 0);
        CradleContactAlarmList->setEnabled(c.CradleContactOn != 0);
    } else {
        // The casts give the braced list a single element type; without them the range-for could
        // not deduce one from different widget classes.
        for (QWidget* control : {static_cast<QWidget*>(CradleContactBox), static_cast<QWidget*>(CradleContactLabel),
                                 static_cast<QWidget*>(CradleContactAlarmList)})
            control->setEnabled(false);
        if (cradleFound && model == 1) {
            TransmissionPicker->setEnabled(false);   // until the Daily download box is checked
        } else {
            for (QWidget* control : {static_cast<QWidget*>(AlarmDelayList), static_cast<QWidget*>(AlarmDurationList),
                                     static_cast<QWidget*>(WorkdayFromPicker), static_cast<QWidget*>(WorkdayToPicker)})
                control->setEnabled(false);
            if (!cradleFound) {
                for (QWidget* control :
                     {static_cast<QWidget*>(IdBox), static_cast<QWidget*>(CradleGroup), static_cast<QWidget*>(IdLabel),
                      static_cast<QWidget*>(CradleBatteryLabel), static_cast<QWidget*>(CradleBattery)})
                    control->setEnabled(false);
                CradleBattery->SetSlidePointerColor(1, GAUGE_GREY);
                CradleBattery->SetSlidePointerColor(3, GAUGE_GREY);
            }
            for (QWidget* control :
                 {static_cast<QWidget*>(WorkdayLabel), static_cast<QWidget*>(FromLabel), static_cast<QWidget*>(ToLabel),
                  static_cast<QWidget*>(DelayLabel), static_cast<QWidget*>(DurationLabel),
                  static_cast<QWidget*>(DurationUnitLabel), static_cast<QWidget*>(DelayUnitLabel),
                  static_cast<QWidget*>(CradleAlarmGroup), static_cast<QWidget*>(TransmissionLabel),
                  static_cast<QWidget*>(DailyDownloadSettingsButton), static_cast<QWidget*>(DailyDownloadBox),
                  static_cast<QWidget*>(TransmissionPicker)})
                control->setEnabled(false);
        }
    }

    // The cradle's firmware.
    if (cradleFound) {
        const BYTE byte = Cradle().CradleFirmware;
        // The firmware byte holds tenths and is used only from model 4 and above 40: model 4 with
        // byte 41 shows "v.4.1", while byte 40 falls back to the model number and shows "v.4".
        CradleFirmwareText->setText(model >= 4 && byte > 40 ? Text(Printf("v.%.1f", byte / 10.0))
                                                             : QString("v.%1").arg(model));
    } else {
        CradleFirmwareText->setText(TEXT_NOT_AVAILABLE);
        CradleFirmwareText->setEnabled(false);
        CradleFirmwareLabel->setEnabled(false);
    }

    // Workday hours (the pickers show 00:00 to 23:59).
    {
        const CradleStatusInfo& c = Cradle();
        const QSignalBlocker blockFrom(WorkdayFromPicker);
        const QSignalBlocker blockTo(WorkdayToPicker);
        SetPickerHourMinute(WorkdayFromPicker, c.WorkdayFromHour, c.WorkdayFromMinute);
        SetPickerHourMinute(WorkdayToPicker, c.WorkdayToHour, c.WorkdayToMinute);
    }

    // Comment and channels.
    CommentBox->setMaxLength(32);
    // Version 2.0 gets an empty comment whatever the status holds. For the others, QLineEdit cuts
    // the text at the 32 characters set above.
    CommentBox->setText(v == 2.0 ? QString() : Text(TrimBlanks(status.Comment)));
    TemperatureBox->setChecked(status.TemperatureOn != 0);
    if (!status.HumidityAvailable) {
        HumidityBox->setChecked(false);
        HumidityBox->setEnabled(false);
    } else {
        HumidityBox->setChecked(status.HumidityOn != 0);
    }
    ExternalBox->setChecked(status.ExternalOn != 0);
    for (QLabel* reading : {TemperatureReading, HumidityReading, ExternalReading})
        reading->setText(TEXT_NOT_AVAILABLE);

    // The timer pickers show the current date and time, disabled until Timer run is checked.
    {
        const CPreciseTime now = CPreciseTime::GetCurrentTime();
        SetPickedDateTime(TimerDatePicker, TimerTimePicker, now);
    }
    // Clearing the box in ResetControls emitted no clicked signal, so the handler is called here
    // to set the pickers to match the unchecked box.
    OnTimerRun();

    ShowBatteryLevels();
    InitIntervalPicker();
    FillExternalTypes();
    ShowAlarmLevels();
    // setChecked does not start these handlers, so they are called by hand to bring whatever
    // depends on the three channels in line. The boxes must have their final state by now.
    OnTemperature();
    OnHumidity();
    OnExternal();
    UpdateRecordingTime();
    FillAlarmDurations();

    ReadExternalAlarm(AlarmBoxes[ALARM_EXTERNAL_HIGH], &AlarmRaw[ALARM_EXTERNAL_HIGH]);
    OnExternalTypeChanged();
    if (status.ExternalSensorType == SENSOR_EXTERNAL_CONTACT) {
        // Works on two separate levels: a 0 in the fourth selects entry 2, a 1 in the first
        // selects entry 1. If both hold, entry 1 wins because it is set last. The count checks
        // keep the index inside a shorter list, and the handler is called because setCurrentIndex
        // does not emit activated.
        if (status.AlarmLevels[3] == 0.0f && ExternalContactAlarmList->count() > 2)
            ExternalContactAlarmList->setCurrentIndex(2);
        if (status.AlarmLevels[0] == 1.0f && ExternalContactAlarmList->count() > 1)
            ExternalContactAlarmList->setCurrentIndex(1);
        OnExternalContactAlarm();
    }
    ReadAllAlarms();
    OnIdKillFocus();

    if (v >= 6.0) {
        // Must follow ReadAllAlarms, so that the levels are taken while the boxes still hold
        // Celsius. Only then does the unit change and are the texts rewritten. Loggers below 6.0
        // stay in Celsius, matching the radio button chosen for them.
        Unit = status.Celsius ? 1 : 2;
        if (Unit == 2)
            ConvertAlarmTexts(2);
    }
    // All three conditions must hold: version 10.0 or higher, the logger's own flag, and the
    // external channel checked. It stands after the external handlers because it reads the box in
    // its final state.
    PushToRunBox->setChecked(v >= 10.0 && status.PushToRun && ExternalBox->isChecked());
    Initializing = 0;
}

void CSetupDialog::ShowBatteryLevels()
{
    const bool cradleFound = CradleFound();
    // With a cradle present the logger's battery level comes from the cradle's record, otherwise
    // from the logger's own status. The cradle's gauge shows its supply voltage, or a grey 0 when
    // there is none.
    LoggerBattery->SetSlidePointerValue(cradleFound ? Cradle().BatteryLevel : Status().BatteryLevel);
    LoggerBattery->SetSlidePointerColor(1, GAUGE_GREEN);
    LoggerBattery->SetSlidePointerColor(3, GAUGE_RED);
    if (cradleFound) {
        CradleBattery->SetSlidePointerValue(Cradle().SupplyVoltage);
        CradleBattery->SetSlidePointerColor(1, GAUGE_GREEN);
        CradleBattery->SetSlidePointerColor(3, GAUGE_RED);
    } else {
        CradleBattery->SetSlidePointerValue(0.0f);
        CradleBattery->SetSlidePointerColor(1, GAUGE_GREY);
        CradleBattery->SetSlidePointerColor(3, GAUGE_GREY);
    }
}

void CSetupDialog::FillExternalTypes()
{
    const LoggerStatusInfo& status = Status();
    // The list and ExternalTypeCodes run in parallel: row n of one is described by entry n of the
    // other. They must be cleared and extended together, which is why rows are added only through
    // the lambda below; it returns the new row's index.
    ExternalTypeList->clear();
    ExternalTypeCodes.clear();
    int selection = 0;
    auto add = [&](BYTE code, const std::string& name) {
        ExternalTypeList->addItem(Text(name));
        ExternalTypeCodes.push_back(code);
        return static_cast<int>(ExternalTypeCodes.size()) - 1;
    };
    if (Firmware() == 2.0) {
        add(static_cast<BYTE>(SENSOR_EXTERNAL_TEMPERATURE), TypeRow(SENSOR_EXTERNAL_TEMPERATURE).Description);
    } else {
        const std::vector<BYTE> types = EngineSensorTypes();
        // The first entry of the engine's list is passed over. The limit of 200 rows keeps the
        // highest index at 199, which still fits the BYTE that stores the selection.
        for (std::size_t k = 1; k < types.size() && ExternalTypeCodes.size() < 200; ++k) {
            const BYTE type = types[k];
            if (type == SENSOR_EXTERNAL_CUSTOM) {
                // A custom sensor is selected as soon as it appears, but a later row that matches
                // the status replaces it, since the last assignment wins.
                selection = add(type, status.ExternalSensor.Name);
            } else if (type >= SENSOR_USER_DEFINED_FIRST) {
                // A code counts slots from SENSOR_USER_DEFINED_FIRST, so that constant plus 3
                // means slot 3. An unused slot gives a null sensor, and its row is still added
                // with an empty name.
                const DefinedSensorStruct* sensor = UserSensor(type - SENSOR_USER_DEFINED_FIRST);
                const int at = add(type, sensor ? sensor->Name : std::string());
                // A slot below 15 means that the logger runs with that user-defined sensor; from
                // 15 on it uses none, and the built-in type below decides instead.
                if (status.UserSensorSlot < 15 && status.UserSensorSlot == type - SENSOR_USER_DEFINED_FIRST)
                    selection = at;
            } else if (type >= SENSOR_EXTERNAL_TEMPERATURE) {
                // Codes below SENSOR_EXTERNAL_TEMPERATURE fit no branch and get no row. A built-in
                // type is selected if the logger uses it without a user slot, or if it is the
                // matched type, whatever the slot.
                const int at = add(type, TypeRow(type).Description);
                if ((status.UserSensorSlot >= 15 && type == status.ExternalSensorType) ||
                    type == status.MatchedExternalType)
                    selection = at;
            }
        }
    }
    // With no rows the list gets -1 while ExternalTypeIndex becomes 0, so that index alone does
    // not show that the list is empty; check ExternalTypeCodes, as UpdateAlarmLevelTexts does.
    ExternalTypeList->setCurrentIndex(ExternalTypeCodes.empty() ? -1 : selection);
    ExternalTypeIndex = static_cast<BYTE>(selection);
}

// ---------------------------------------------------------------- real-time readings

void CSetupDialog::UpdateAlarmLevelTexts()
{
    // Despite its name this method writes the live readings, not the alarm levels. It does nothing
    // without a logger, while the dialog is closed, or for versions below 6.0.
    if (Logger == nullptr || !ShowReadings || Firmware() < 6.0)
        return;
    ReadingsShown = 1;
    const LoggerStatusInfo& status = Status();
    // Follows the radio button and not the logger's own unit, so readings appear in the unit the
    // user has picked. They arrive in Celsius: 25 is shown as 25.00 or, converted, as 77.00.
    const bool celsius = CelsiusRadio->isChecked();
    auto temperatureText = [&](float reading) {
        return celsius ? FormatFixed(reading, 2) + " \u00B0C" : FormatFixed(CelsiusToFahrenheit(reading), 2) + " \u00B0F";
    };
    TemperatureReading->setText(status.TemperatureOn ? Text(temperatureText(status.RealTimeTemperature))
                                                     : QString(TEXT_NOT_AVAILABLE));
    HumidityReading->setText(status.HumidityOn ? Text(FormatFixed(status.RealTimeHumidity, 2) + " %")
                                               : QString(TEXT_NOT_AVAILABLE));

    const BYTE selected = SelectedExternalCode();
    const BYTE slot = status.UserSensorSlot;
    // The live value belongs to the sensor the logger is running with, while the user may already
    // have picked another in the list. With slot 3 only the code for user sensor 3 matches; with
    // slot 15 or higher the selected code must equal the logger's built-in type. Otherwise a value
    // would appear under the wrong sensor.
    const bool ownSensor = selected >= SENSOR_USER_DEFINED_FIRST
                               ? slot < 15 && selected - SENSOR_USER_DEFINED_FIRST == slot
                               : selected == status.ExternalSensorType && slot >= 15;
    if (!status.ExternalOn || !ownSensor || ExternalTypeCodes.empty()) {
        ExternalReading->setText(TEXT_NOT_AVAILABLE);
        return;
    }
    const float reading = status.RealTimeExternal;
    switch (status.ExternalSensorType) {
    case SENSOR_EXTERNAL_TEMPERATURE:
    case SENSOR_TEMPERATURE_MINUS10_10:
    case SENSOR_TEMPERATURE_MINUS100_120: ExternalReading->setText(Text(temperatureText(reading))); break;
    case SENSOR_EXTERNAL_CONTACT: {
        // A user-defined contact brings its own open and close texts; without one the texts come
        // from the type's row. A reading of exactly 0 means open, any other value close.
        const DefinedSensorStruct* sensor = slot < 15 ? UserSensor(slot) : nullptr;
        const std::string& open = sensor ? sensor->OpenText : TypeRow(SENSOR_EXTERNAL_CONTACT).OpenText;
        const std::string& close = sensor ? sensor->CloseText : TypeRow(SENSOR_EXTERNAL_CONTACT).CloseText;
        ExternalReading->setText(Text(reading == 0.0f ? open : close));
        break;
    }
    default: ExternalReading->setText(Text(FormatFixed(reading, 2))); break;
    }
}

// ---------------------------------------------------------------- what the dialog reads of the engine

const LoggerStatusInfo& CSetupDialog::Status() const
{
    // Hands out a reference into the engine and does not check Logger, as do the other readers
    // here. OnInitDialog and UpdateAlarmLevelTexts return early when it is null, and a new caller
    // must do likewise.
    return Logger->LoggerStatus();
}

const CradleStatusInfo& CSetupDialog::Cradle() const
{
    return Logger->CradleStatus();
}

bool CSetupDialog::CradleFound() const
{
    return Logger->CradleFound() != 0;
}

double CSetupDialog::Firmware() const
{
    return Status().FirmwareVersion;
}

std::vector<BYTE> CSetupDialog::EngineSensorTypes() const
{
    const std::vector<BYTE>& ids = Logger->SensorTypeIds();
    // Takes the smaller of the reported count and the vector's size, so a count larger than the
    // list cannot carry the copy past its end.
    const std::size_t count = std::min<std::size_t>(Logger->SensorTypeCount(), ids.size());
    return std::vector<BYTE>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count));
}

const DefinedSensorStruct* CSetupDialog::UserSensor(int slot) const
{
    const CSensorsDefinition& sensors = Logger->SensorsDefinition();
    // Null stands for an unused slot, so callers have to test the result before reading names or
    // texts.
    return sensors.SlotUsed(slot) ? sensors.GetSensor(slot) : nullptr;
}

const SensorTypeCalibrationStruct& CSetupDialog::TypeCalibration(BYTE type) const
{
    // Static, because the function returns a reference that must outlive the call. Types outside
    // the table get all zeros instead of reading past its end.
    static const SensorTypeCalibrationStruct none{0.0f, 0.0f, 0.0f, 0.0f};
    return type < SENSOR_TYPE_ROW_COUNT ? Logger->SensorCalibration().TypeCalibrations[type] : none;
}

float CSetupDialog::ToValue(BYTE type, WORD raw) const
{
    // The raw word is taken as signed: 0xFFF6 becomes -10, so readings below zero keep their sign.
    return Logger->ConvertRawToValue(type, static_cast<short>(raw), -1);
}

WORD CSetupDialog::ToRaw(BYTE type, double value) const
{
    return Logger->ConvertValueToRaw(type, value);
}

const SensorTypeStruct& CSetupDialog::TypeRow(BYTE type) const
{
    // Stands in when the settings are not loaded or the code lies outside the table. Its texts are
    // empty, so a caller shows a blank name rather than failing.
    static const SensorTypeStruct empty;
    return Settings != nullptr && type < SENSOR_TYPE_COUNT ? Settings->SensorTypes[type] : empty;
}
