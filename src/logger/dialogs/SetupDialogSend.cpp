// Send Setup: the checks, the one question, and the command list for the logger and its
// cradle in the order the logger's firmware (the combined set-up from 10.0, separate
// commands before) and the cradle's model need; the per-ID records it keeps in the
// settings; and Save Setup / Load Setup of the one saved setup.
//
// The dialog only appends: the document starts the whole list once the dialog has closed,
// so the copy kept for Resend holds every command of it.
#include "logger/dialogs/SetupDialog.h"

#include "core/CommonHelpers.h"
#include "logger/CommandParameters.h"
#include "logger/Tarsenix.h"
#include "logger/dialogs/SetupShared.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>

using namespace command_codes;

namespace {

// Works on a copy, so one record can be filled step by step while each command is a snapshot of it
// under its own code. Fields set later do not reach commands already built.
CommandParametersStruct WithCode(const CommandParametersStruct& record, BYTE code)
{
    CommandParametersStruct copy = record;
    copy.CommandCode = code;
    return copy;
}

// Hours and minutes fit a BYTE; the picker's seconds are dropped.
BYTE PickerHour(const QTimeEdit* picker) { return static_cast<BYTE>(picker->time().hour()); }
BYTE PickerMinute(const QTimeEdit* picker) { return static_cast<BYTE>(picker->time().minute()); }

} // namespace

// ---------------------------------------------------------------- checks

BOOL CSetupDialog::ValidateSetup()
{
    // The alarm boxes are read first so that AlarmRaw holds what they show when the commands are
    // built. The checks then stop at the first failure, with one message.
    ReadAllAlarms();
    Comment = CommentBox->text().toStdString();
    // The check gets a copy, so Comment stays as typed whatever the check does to its argument.
    std::string padded = Comment;
    if (!ValidateLoggerName(padded)) {
        ShowMessage(TEXT_COMMENT_CHARACTERS, MSG_TYPE_OK);
        return FALSE;
    }
    const BYTE sensors = CountSensors();
    if (sensors == 0) {
        ShowMessage(TEXT_NO_SENSOR, MSG_TYPE_OK);
        return FALSE;
    }
    // A start time in the past matters only while Timer run is checked.
    if (TimerRunBox->isChecked() && TimerStartHasPassed(PickedDateTime(TimerDatePicker, TimerTimePicker))) {
        ShowMessage(TEXT_TIMER_INVALID, MSG_TYPE_OK);
        return FALSE;
    }
    // Daily download needs at least 60 s of interval for each checked sensor: with three sensors
    // 180 s passes and 179 s is refused.
    if (DailyDownloadBox->isChecked() && PickerSeconds(IntervalPicker) < 60 * sensors) {
        ShowMessage(TEXT_DAILY_DOWNLOAD_INTERVAL, MSG_TYPE_OK);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- sensor byte and contact

BYTE CSetupDialog::BuildSensorByte()
{
    // Codes are packed from the front and unused places stay 0, so humidity alone gives its code
    // followed by two zeros. Besides returning the byte, the method changes the logger's user
    // sensor slot and saves the settings, so it is more than a query.
    BYTE types[3] = {0, 0, 0};
    int n = 0;
    if (TemperatureBox->isChecked())
        types[n++] = static_cast<BYTE>(SENSOR_TEMPERATURE);
    if (HumidityBox->isChecked())
        types[n++] = static_cast<BYTE>(SENSOR_HUMIDITY);
    // With no external types to choose from there is no code to send, and the checked box adds
    // nothing.
    if (ExternalBox->isChecked() && !ExternalTypeCodes.empty()) {
        const BYTE code = SelectedExternalCode();
        if (code < SENSOR_USER_DEFINED_FIRST) {
            // A built-in type releases the user sensor slot in both the logger and the settings,
            // each with its own constant for none.
            Logger->SetUserSensorSlot(CALIBRATION_NO_USER_SENSOR);
            if (Settings)
                Settings->SelectedUserSensorSlot = USER_SENSOR_SLOT_NONE_ALT;
            types[n++] = code;
        } else {
            // User-defined codes follow the built-in ones, so SENSOR_USER_DEFINED_FIRST itself is
            // slot 0.
            const BYTE slot = static_cast<BYTE>(code - SENSOR_USER_DEFINED_FIRST);
            if (Settings)
                Settings->SelectedUserSensorSlot = slot;
            Logger->SetUserSensorSlot(slot);
            const DefinedSensorStruct* sensor = UserSensor(slot);
            // Firmware from 10.0 gets the user-defined code itself. Older firmware gets the base
            // type the sensor builds on, or 0 when the slot holds no definition.
            types[n++] = Firmware() >= 10.0 ? code : static_cast<BYTE>(sensor ? sensor->BaseType : 0);
        }
    }
    if (Settings)
        Settings->Save();
    return Logger->SetupExternalSensors(types, TRUE);
}

BYTE CSetupDialog::GetCradleContactAlarm(BYTE* state) const
{
    // The return value holds the bits the older form adds to the alarm delay: 0x40 when an alarm
    // is chosen, plus 0x80 when its state is 1. With no choice it is 0, and state carries the
    // cradle's present value so that sending it changes nothing. The pointer is written on each
    // path and must not be null.
    const int choice = CradleContactBox->isChecked() ? CradleContactAlarmList->currentIndex() : 0;
    if (choice == 1) {
        *state = 1;
        return 0xC0;
    }
    if (choice == 2) {
        *state = 0;
        return 0x40;
    }
    *state = Cradle().CradleContactAlarmState;
    return 0;
}

// ---------------------------------------------------------------- Send Setup

void CSetupDialog::OnOK()
{
    // A box left with Enter has not lost its focus: its rule runs first.
    Focus->FinishEditing(focusWidget());
    // Nothing is queued before the checks pass and the question is answered with Yes, so a refusal
    // leaves the dialog open and the command list as it was.
    if (!ValidateSetup())
        return;
    const char* question = Status().BrisolaneMode ? TEXT_CLEAR_SMALL_MEMORY : TEXT_CLEAR_MEMORY;
    if (ShowMessage(question, MSG_TYPE_YES_NO) != IDYES)
        return;

    ShowReadings = 0;
    CommandParametersStruct record;
    // Both forms start from zero flags; the newer one only sets bits in them.
    record.SetupFlags = 0;
    // Read again here because both forms send IntervalSeconds, not the picker.
    IntervalSeconds = static_cast<WORD>(PickerSeconds(IntervalPicker));
    // These three commands go ahead of either form.
    Logger->AddCradleWakeUp();
    Logger->AddLookForCradle();
    Logger->AddGetStatus();
    if (Firmware() >= 10.0)
        AppendNewerForm(record);
    else
        AppendOlderForm(record);
    // Comes last, since it closes the dialog whose controls the forms have just read.
    EndDialog(IDOK);
}

void CSetupDialog::AppendCradleSettings(CommandParametersStruct& record)
{
    // Queued a second time, between the commands already added for the logger and those for the
    // cradle. The method only fills the record; the caller adds the commands that carry it.
    Logger->AddCradleWakeUp();
    Logger->AddLookForCradle();
    // The delay counts from 1 and the duration from 0. With nothing selected the index is -1,
    // which max turns into 0, so the delay is sent as 1 and the duration as 0.
    record.AlarmDelay = static_cast<BYTE>(std::max(0, AlarmDelayList->currentIndex()) + 1);
    record.AlarmDuration = static_cast<BYTE>(std::max(0, AlarmDurationList->currentIndex()));
    record.WorkdayFromHour = PickerHour(WorkdayFromPicker);
    record.WorkdayFromMinute = PickerMinute(WorkdayFromPicker);
    record.WorkdayToHour = PickerHour(WorkdayToPicker);
    record.WorkdayToMinute = PickerMinute(WorkdayToPicker);
}

void CSetupDialog::RecordCradleContact(CommandParametersStruct& record)
{
    const bool contact = CradleContactBox->isChecked();
    record.CradleContactOn = contact ? 1 : 0;
    LoggerIdStruct& id = Settings->LoggerIds[LoggerId];
    if (!contact) {
        id.DailyDownloadOn = 0;
        record.CradleContactAlarmOn = 0;
        // With the contact off, the cradle's present state is sent back unchanged.
        record.CradleContactAlarmState = Cradle().CradleContactAlarmState;
    } else {
        id.DailyDownloadOn = 1;
        BYTE state = 0;
        // Only zero or nonzero counts here, because the record has separate fields for the switch
        // and the state. The raw bits are for the delay byte in AppendOlderForm.
        record.CradleContactAlarmOn = GetCradleContactAlarm(&state) != 0 ? 1 : 0;
        record.CradleContactAlarmState = state;
    }
    Settings->Save();
}

// queueTime is true where the transmission time also needs a command of its own. Otherwise it
// travels only in the record, with the cradle's set-up command.
void CSetupDialog::RecordDailyDownload(CommandParametersStruct& record, bool queueTime)
{
    LoggerIdStruct& id = Settings->LoggerIds[LoggerId];
    if (DailyDownloadBox->isChecked()) {
        // The ID's record remembers which cradle uses it, by serial number and comment.
        id.SerialNumber = static_cast<std::int32_t>(Cradle().SerialNumber);
        id.Name = Cradle().Comment;
        record.DailyDownloadOn = 1;
        record.DailyDownloadHour = PickerHour(TransmissionPicker);
        record.DailyDownloadMinute = PickerMinute(TransmissionPicker);
        if (queueTime)
            Logger->AddDailyDownloadTime(record.DailyDownloadHour, record.DailyDownloadMinute);
    } else {
        record.DailyDownloadOn = 0;
        if (queueTime) {
            // A fresh record, so the reset carries none of the settings gathered so far.
            CommandParametersStruct reset;
            reset.CommandCode = CMD_RESET_DAILY_DOWNLOAD;
            Logger->AddCommand(reset);
        }
        // Switching daily download off frees the ID: serial number -1 and no name.
        id.SerialNumber = -1;
        id.Name.clear();
    }
    Settings->Save();
}

void CSetupDialog::AppendNewerForm(CommandParametersStruct& record)
{
    // Stop is copied from the record before any settings are in it. After this the settings gather
    // in one record, and no separate run command follows: timer, cyclic and push to run travel as
    // flags.
    Logger->AddCommand(WithCode(record, CMD_STOP));
    Comment = CommentBox->text().toStdString();
    // An empty comment leaves the record's text untouched. In the older form it also means that no
    // comment command is queued.
    if (!Comment.empty()) {
        ValidateLoggerName(Comment);
        record.Text = Comment;
    }
    record.Sensors = BuildSensorByte();
    // Values[0] is the interval, so alarm level i goes to Values[i + 1].
    record.Values[0] = IntervalSeconds;
    if (!CelsiusRadio->isChecked())
        record.SetupFlags |= SETUP_FLAG_FAHRENHEIT;
    for (int i = 0; i < SETUP_ALARM_COUNT; ++i)
        record.Values[i + 1] = AlarmRaw[i];
    if (TimerRunBox->isChecked()) {
        // The span is taken off the picked start only in this form. AppendOlderForm sends the
        // picked time as it is, so the two steps cannot simply be merged.
        record.Time = PickedDateTime(TimerDatePicker, TimerTimePicker) - CPreciseTimeSpan(0, 0, 0, 1);
        record.SetupFlags |= SETUP_FLAG_TIMER_RUN;
    }
    if (CyclicRunBox->isChecked())
        record.SetupFlags |= SETUP_FLAG_CYCLIC;
    if (PushToRunBox->isChecked())
        record.SetupFlags |= SETUP_FLAG_PUSH_TO_RUN;
    if (CradleFound()) {
        AppendCradleSettings(record);
        RecordCradleContact(record);
        // No separate time command: CMD_SETUP_CRADLE just below carries the hour and minute.
        RecordDailyDownload(record, false);
        record.SerialNumber = Status().SerialNumber;
        record.CradleId = LoggerId;
        Logger->AddCommand(WithCode(record, CMD_SETUP_CRADLE));
    }
    // The logger's own set-up closes the list, after the cradle's, and takes the record only once
    // all its fields are filled.
    Logger->AddCommand(WithCode(record, CMD_SET_SENSORS_AND_INTERVAL));
}

void CSetupDialog::AppendOlderForm(CommandParametersStruct& record)
{
    // Here each setting has its own command, and the record keeps growing between them. A field
    // must therefore be set before the first command that needs it.
    Logger->AddCommand(WithCode(record, CMD_WAKE_UP));
    Logger->AddCommand(WithCode(record, CMD_STOP));
    Comment = CommentBox->text().toStdString();
    if (!Comment.empty()) {
        ValidateLoggerName(Comment);
        record.Text = Comment;
        Logger->AddCommand(WithCode(record, CMD_SET_COMMENT));
    }
    record.Sensors = BuildSensorByte();
    record.Values[0] = IntervalSeconds;
    Logger->AddCommand(WithCode(record, CMD_SET_SENSORS_AND_INTERVAL));
    // The unit is a command of its own here, where the newer form uses a flag.
    Logger->AddCommand(WithCode(record, CelsiusRadio->isChecked() ? CMD_SET_CELSIUS : CMD_SET_FAHRENHEIT));
    for (int i = 0; i < SETUP_ALARM_COUNT; ++i)
        record.Values[i + 1] = AlarmRaw[i];
    Logger->AddCommand(WithCode(record, CMD_SET_ALARM_LEVELS));

    if (CradleFound()) {
        AppendCradleSettings(record);
        const BYTE model = Cradle().CradleModel;
        // Model 0 is set up like the logger, with separate commands for ID, comment, sensors with
        // interval, and alarm levels. From model 1 on, a single CMD_SETUP_CRADLE carries the
        // settings.
        if (model == 0) {
            Logger->AddSetCradleId(LoggerId);
            if (!Comment.empty())
                Logger->AddSetCradleComment(Comment);
            Logger->AddCommand(WithCode(record, CMD_SET_CRADLE_SENSORS_AND_INTERVAL));
            Logger->AddCommand(WithCode(record, CMD_SET_CRADLE_ALARM_LEVELS));
        } else {
            if (model >= 2) {
                BYTE state = 0;
                // The contact alarm shares the delay's byte. The delay is at most 16, below 0x40,
                // so adding cannot carry into the alarm bits: a delay of 3 with state 1 gives 3 +
                // 0xC0 = 0xC3. AppendCradleSettings must have set the delay before this.
                record.AlarmDelay = static_cast<BYTE>(record.AlarmDelay + GetCradleContactAlarm(&state));
                RecordCradleContact(record);
            }
            // Models 1 to 3 get the transmission time, or its reset, as a separate command ahead
            // of the set-up command; from model 4 on the record alone carries it.
            RecordDailyDownload(record, model < 4);
            record.SerialNumber = Status().SerialNumber;
            record.CradleId = LoggerId;
            Logger->AddCommand(WithCode(record, CMD_SETUP_CRADLE));
        }
    }

    // The run command comes last, when the settings are already in the list. A timer run that is
    // also cyclic takes two commands, the start time first.
    if (TimerRunBox->isChecked()) {
        record.Time = PickedDateTime(TimerDatePicker, TimerTimePicker);
        Logger->AddCommand(WithCode(record, CMD_TIMER_RUN));
        if (CyclicRunBox->isChecked())
            Logger->AddCommand(WithCode(record, CMD_TIMER_CYCLIC_RUN));
    } else {
        Logger->AddCommand(WithCode(record, CyclicRunBox->isChecked() ? CMD_CYCLIC_RUN : CMD_RUN));
    }
}

// ---------------------------------------------------------------- the saved setup

void CSetupDialog::BuildSetupRecord(LoggerSetupStruct* rec)
{
    // Alarm levels are saved as the texts shown, so they mean something only together with the
    // Celsius flag saved beside them.
    rec->Comment = CommentBox->text().toStdString();
    rec->TemperatureOn = TemperatureBox->isChecked() ? 1 : 0;
    rec->HumidityOn = HumidityBox->isChecked() ? 1 : 0;
    rec->ExternalOn = ExternalBox->isChecked() ? 1 : 0;
    rec->ExternalSensorType = SelectedExternalCode();
    rec->IntervalSeconds = static_cast<WORD>(PickerSeconds(IntervalPicker));
    rec->Celsius = CelsiusRadio->isChecked() ? 1 : 0;
    // For a contact sensor the high alarm holds the text chosen in the contact list, not a number.
    if (ExternalIsContact()) {
        rec->ExternalHighAlarm = ExternalContactAlarmList->currentText().toStdString();
    } else {
        rec->ExternalLowAlarm = AlarmBoxes[ALARM_EXTERNAL_LOW]->text().toStdString();
        rec->ExternalHighAlarm = AlarmBoxes[ALARM_EXTERNAL_HIGH]->text().toStdString();
    }
    rec->HumidityLowAlarm = AlarmBoxes[ALARM_HUMIDITY_LOW]->text().toStdString();
    rec->HumidityHighAlarm = AlarmBoxes[ALARM_HUMIDITY_HIGH]->text().toStdString();
    rec->TemperatureLowAlarm = AlarmBoxes[ALARM_TEMPERATURE_LOW]->text().toStdString();
    rec->TemperatureHighAlarm = AlarmBoxes[ALARM_TEMPERATURE_HIGH]->text().toStdString();
    // The low bytes of the raw words are kept as well, because loading a contact sensor restores
    // its alarm from these and not from the text.
    rec->ContactAlarmState = static_cast<BYTE>(AlarmRaw[ALARM_EXTERNAL_LOW] & 0xFF);
    rec->ExternalContactAlarmState = static_cast<BYTE>(AlarmRaw[ALARM_EXTERNAL_HIGH] & 0xFF);
    // Both index and text are stored, but OnLoadSetup selects by index alone.
    rec->AlarmDelayIndex = static_cast<BYTE>(std::max(0, AlarmDelayList->currentIndex()));
    rec->AlarmDelayText = AlarmDelayList->currentText().toStdString();
    rec->AlarmDurationIndex = static_cast<BYTE>(std::max(0, AlarmDurationList->currentIndex()));
    rec->AlarmDurationText = AlarmDurationList->currentText().toStdString();
    rec->WorkdayFromHour = PickerHour(WorkdayFromPicker);
    rec->WorkdayFromMinute = PickerMinute(WorkdayFromPicker);
    rec->WorkdayToHour = PickerHour(WorkdayToPicker);
    rec->WorkdayToMinute = PickerMinute(WorkdayToPicker);
    rec->LoggerId = LoggerId;
    rec->TimerStart = PickedDateTime(TimerDatePicker, TimerTimePicker);
    rec->TimerRun = TimerRunBox->isChecked() ? 1 : 0;
    rec->CyclicRun = CyclicRunBox->isChecked() ? 1 : 0;
    rec->CradleContactOn = CradleContactBox->isChecked() ? 1 : 0;
    // Stored one lower than the list index: -1 for the first entry, then 0 and 1. OnLoadSetup adds
    // the 1 back.
    rec->CradleContactAlarm = CradleContactAlarmList->currentIndex() - 1;
    rec->DailyDownloadOn = DailyDownloadBox->isChecked() ? 1 : 0;
}

void CSetupDialog::OnSaveSetup()
{
    // Saving passes the same checks as sending, so a setup with no sensor or with a timer start
    // already past is not stored. There is one saved setup, and each save overwrites it.
    if (Settings == nullptr || Logger == nullptr || !ValidateSetup())
        return;
    BuildSetupRecord(&Settings->SavedSetup);
    Settings->Save();
}

void CSetupDialog::OnLoadSetup()
{
    if (Settings == nullptr || Logger == nullptr)
        return;
    // A copy, so the values stay fixed while the controls and handlers are being worked through.
    const LoggerSetupStruct saved = Settings->SavedSetup;
    // Stays set until the values are in place: it keeps the timer refusal silent. A return added
    // before it is cleared would leave the dialog in its opening state.
    Initializing = 1;
    // The texts come in the saved unit: every box is read afresh. An order check that
    // fails undoes to what the box held before the load.
    for (int i = 0; i < SETUP_ALARM_COUNT; ++i) {
        SavedAlarmRaw[i] = AlarmRaw[i];
        SavedAlarmText[i] = AlarmBoxes[i]->text().toStdString();
        ForgetAlarmText(i);
    }

    CommentBox->setText(QString::fromStdString(saved.Comment));
    // setChecked raises no click, so the sensor handlers do not run and the alarm boxes are
    // enabled by hand.
    TemperatureBox->setChecked(saved.TemperatureOn != 0);
    AlarmBoxes[ALARM_TEMPERATURE_LOW]->setEnabled(saved.TemperatureOn != 0);
    AlarmBoxes[ALARM_TEMPERATURE_HIGH]->setEnabled(saved.TemperatureOn != 0);
    // A setup saved from a logger with humidity can be loaded for one without it; the box then
    // stays unchecked.
    const bool humidity = saved.HumidityOn != 0 && Status().HumidityAvailable;
    HumidityBox->setChecked(humidity);
    AlarmBoxes[ALARM_HUMIDITY_LOW]->setEnabled(humidity);
    AlarmBoxes[ALARM_HUMIDITY_HIGH]->setEnabled(humidity);

    if (saved.ExternalOn) {
        ExternalBox->setChecked(true);
        ExternalTypeList->setEnabled(true);
        // The first type stands in when the saved one is not offered by this dialog.
        ExternalTypeList->setCurrentIndex(ExternalTypeCodes.empty() ? -1 : 0);
        AlarmBoxes[ALARM_EXTERNAL_LOW]->setEnabled(true);
        AlarmBoxes[ALARM_EXTERNAL_HIGH]->setEnabled(true);
        ShowExternalContactList(false);
        ExternalContactAlarmList->setEnabled(false);
        const auto found = std::find(ExternalTypeCodes.begin(), ExternalTypeCodes.end(), saved.ExternalSensorType);
        if (found != ExternalTypeCodes.end()) {
            // The selection has to be set first, because ExternalIsContact is asked about it next.
            ExternalTypeList->setCurrentIndex(static_cast<int>(found - ExternalTypeCodes.begin()));
            if (ExternalIsContact()) {
                AlarmBoxes[ALARM_EXTERNAL_LOW]->setEnabled(false);
                AlarmBoxes[ALARM_EXTERNAL_HIGH]->setEnabled(false);
                ExternalContactAlarmList->setEnabled(true);
                // The saved states are put in place before the type handler is called.
                AlarmRaw[ALARM_EXTERNAL_LOW] = saved.ContactAlarmState;
                AlarmRaw[ALARM_EXTERNAL_HIGH] = saved.ExternalContactAlarmState;
                OnExternalTypeChanged();
            }
        }
    } else {
        ExternalBox->setChecked(false);
        for (QWidget* control :
             {static_cast<QWidget*>(ExternalTypeList), static_cast<QWidget*>(AlarmBoxes[ALARM_EXTERNAL_LOW]),
              static_cast<QWidget*>(AlarmBoxes[ALARM_EXTERNAL_HIGH]), static_cast<QWidget*>(ExternalContactAlarmList)})
            control->setEnabled(false);
    }

    {
        // The blocked signal keeps OnIntervalChanged from refilling the lists halfway through;
        // they are filled below, once the other values are in.
        const QSignalBlocker block(IntervalPicker);
        SetPickerSeconds(IntervalPicker, std::clamp<int>(saved.IntervalSeconds, 10, 7200));
    }
    (saved.Celsius ? CelsiusRadio : FahrenheitRadio)->setChecked(true);
    // Set before the alarm texts go in, because those are in the saved unit.
    Unit = saved.Celsius ? 1 : 2;

    SetAlarmText(ALARM_EXTERNAL_LOW, saved.ExternalLowAlarm);
    // The saved text of a contact is a list entry and does not belong in a level box.
    if (!ExternalIsContact())
        SetAlarmText(ALARM_EXTERNAL_HIGH, saved.ExternalHighAlarm);
    SetAlarmText(ALARM_HUMIDITY_LOW, saved.HumidityLowAlarm);
    SetAlarmText(ALARM_HUMIDITY_HIGH, saved.HumidityHighAlarm);
    SetAlarmText(ALARM_TEMPERATURE_LOW, saved.TemperatureLowAlarm);
    SetAlarmText(ALARM_TEMPERATURE_HIGH, saved.TemperatureHighAlarm);
    // Read only after all the texts are in, so that a low level is not compared with a high one
    // from before the load.
    ReadAllAlarms();

    // The lists depend on the interval, so they are rebuilt before the saved indices are applied.
    // An index past the end is ignored, and the selection made while filling stays.
    FillAlarmDurations();
    FillAlarmDelays();
    if (saved.AlarmDurationIndex < AlarmDurationList->count())
        AlarmDurationList->setCurrentIndex(saved.AlarmDurationIndex);
    if (saved.AlarmDelayIndex < AlarmDelayList->count())
        AlarmDelayList->setCurrentIndex(saved.AlarmDelayIndex);
    SetPickerHourMinute(WorkdayFromPicker, saved.WorkdayFromHour, saved.WorkdayFromMinute);
    SetPickerHourMinute(WorkdayToPicker, saved.WorkdayToHour, saved.WorkdayToMinute);

    // Push to run is not saved: a loaded timer run takes the place of a push to run.
    if (saved.TimerRun)
        PushToRunBox->setChecked(false);
    TimerRunBox->setChecked(saved.TimerRun != 0);
    CyclicRunBox->setChecked(saved.CyclicRun != 0);
    // Runs after both boxes are set, since it enables the pickers and, below firmware 6.0, clears
    // Cyclic run if the timer is on.
    OnTimerRun();
    // The saved start may already be past; ValidateSetup catches that when the setup is sent.
    SetPickedDateTime(TimerDatePicker, TimerTimePicker, saved.TimerStart);
    UpdateRecordingTime();
    Initializing = 0;

    // The contact and daily download parts apply from cradle model 1 on, and a box that is greyed
    // for this cradle keeps its state.
    if (CradleFound() && Cradle().CradleModel >= 1) {
        if (CradleContactBox->isEnabled()) {
            CradleContactBox->setChecked(saved.CradleContactOn != 0);
            CradleContactAlarmList->setEnabled(saved.CradleContactOn != 0);
            // A saved -1, 0 or 1 becomes index 0, 1 or 2. The clamp also covers -2, which is saved
            // when nothing was selected, and turns it into the first entry.
            CradleContactAlarmList->setCurrentIndex(std::clamp(saved.CradleContactAlarm + 1, 0, 2));
        }
        if (DailyDownloadBox->isEnabled()) {
            // Only the switch is restored; the transmission time in the picker stays as it is.
            DailyDownloadBox->setChecked(saved.DailyDownloadOn != 0);
            TransmissionPicker->setEnabled(saved.DailyDownloadOn != 0);
        }
    }
}
