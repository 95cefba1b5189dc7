// The set-up dialog's reactions between opening and Send Setup, the alarm levels aside:
// the sensor boxes, the run modes and their exclusions, the interval with the recording
// time, the cradle's alarm delay and duration lists, the ID box, the cradle contact, the
// daily-download transmission time with the slot of each ID, and the comment.
#include "logger/dialogs/SetupDialog.h"

#include "core/CommonHelpers.h"
#include "logger/Tarsenix.h"
#include "logger/dialogs/DailyDownloadDialog.h"
#include "logger/dialogs/SetupShared.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <algorithm>

namespace {

// Entry k stands for k intervals, from 0 to 15, while the cradle's delay value counts from 1 to
// 16.
constexpr int ALARM_DELAY_ENTRIES = 16;
constexpr int DURATION_STEP = 10;
constexpr int DURATION_LAST = 1800;
// An interval above 1800 s gives the 1 s entry and 180 steps of 10 s, 181 entries in all, so 180
// is also the highest index that list can have.
constexpr int DURATION_ENTRIES_FULL = 180;

} // namespace

// ---------------------------------------------------------------- run modes

void CSetupDialog::OnTimerRun()
{
    // A refusal makes the result false at once, and the pickers are greyed along with the cleared
    // box. While Initializing is set the refusal shows no message.
    const bool on = !RefuseTimerWithPushToRun(Initializing != 0) && TimerRunBox->isChecked();
    TimerDatePicker->setEnabled(on);
    TimerTimePicker->setEnabled(on);
    // Below firmware 6.0 timer and cyclic run exclude each other and the later choice wins: this
    // handler clears Cyclic run, OnCyclicRun clears Timer run. From 6.0 both may stay checked.
    if (on && Logger && Firmware() < 6.0)
        CyclicRunBox->setChecked(false);
}

void CSetupDialog::OnCyclicRun()
{
    if (CyclicRunBox->isChecked() && Logger && Firmware() < 6.0) {
        TimerRunBox->setChecked(false);
        // setChecked does not raise the click, so the handler is called directly to grey the date
        // and time pickers.
        OnTimerRun();
    }
}

// ---------------------------------------------------------------- sensors

void CSetupDialog::OnTemperature()
{
    // The number of checked sensors decides how long the memory lasts, so the recording time
    // follows each sensor box. Greyed alarm boxes keep their text.
    UpdateRecordingTime();
    const bool on = TemperatureBox->isChecked();
    AlarmBoxes[ALARM_TEMPERATURE_LOW]->setEnabled(on);
    AlarmBoxes[ALARM_TEMPERATURE_HIGH]->setEnabled(on);
}

void CSetupDialog::OnHumidity()
{
    UpdateRecordingTime();
    const bool on = HumidityBox->isChecked();
    AlarmBoxes[ALARM_HUMIDITY_LOW]->setEnabled(on);
    AlarmBoxes[ALARM_HUMIDITY_HIGH]->setEnabled(on);
}

void CSetupDialog::OnExternal()
{
    UpdateRecordingTime();
    const bool on = ExternalBox->isChecked();
    if (on) {
        // At opening the logger's own levels replace the defaults a moment later; writing
        // the defaults first would only lose the logger's raw words.
        if (!Initializing) {
            SetDefaultExternalAlarms();
            // The logger cannot run by timer and by push at once: Timer run keeps its place.
            if (Logger && Status().ShortFormat == 0 && !TimerRunBox->isChecked())
                PushToRunBox->setChecked(true);
        }
    } else {
        // Push to Run cannot stay checked without the external sensor.
        PushToRunBox->setChecked(false);
    }
    // The casts give the list one element type, since the alarm boxes and the combo boxes are
    // different widget classes.
    for (QWidget* control : {static_cast<QWidget*>(AlarmBoxes[ALARM_EXTERNAL_HIGH]),
                             static_cast<QWidget*>(AlarmBoxes[ALARM_EXTERNAL_LOW]),
                             static_cast<QWidget*>(ExternalTypeList), static_cast<QWidget*>(ExternalContactAlarmList)})
        control->setEnabled(on);
}

BYTE CSetupDialog::CountSensors() const
{
    // Each checked box counts as 1, so the result runs from 0 to 3.
    return static_cast<BYTE>(TemperatureBox->isChecked() + HumidityBox->isChecked() + ExternalBox->isChecked());
}

// ---------------------------------------------------------------- interval and lists

void CSetupDialog::InitIntervalPicker()
{
    const WORD interval = Status().Interval;
    {
        const QSignalBlocker block(IntervalPicker);
        // A logger interval outside 10 to 7200 s is shown at the nearer limit, for example 5 as
        // 10. With the signals blocked OnIntervalChanged does not run, so the delay list, whose
        // entries are multiples of the interval, is filled explicitly afterwards.
        SetPickerSeconds(IntervalPicker, std::clamp<int>(interval, 10, 7200));
    }
    FillAlarmDelays();
}

void CSetupDialog::OnIntervalChanged()
{
    // Each of the three calls reads the picker itself. Both lists keep their selection by index,
    // not by time: the third delay entry means 120 s at an interval of 60 s, but 20 s at 10 s.
    UpdateRecordingTime();
    FillAlarmDurations();
    FillAlarmDelays();
}

void CSetupDialog::UpdateRecordingTime()
{
    const BYTE sensors = CountSensors();
    // The null test has to stay ahead of Firmware and the capacity lookup, which are about the
    // connected logger.
    if (sensors == 0 || Logger == nullptr) {
        RecordingTimeText->setText(TEXT_NOT_AVAILABLE);
        return;
    }
    IntervalSeconds = static_cast<WORD>(PickerSeconds(IntervalPicker));
    // The clamp keeps the version within a BYTE, and the cast drops its fraction, so 10.2 is
    // looked up as 10.
    const DWORD capacity = GetLoggerMemoryCapacity(sensors, static_cast<BYTE>(std::clamp(Firmware(), 0.0, 255.0)));
    // Widened before multiplying: at 7200 s a 32-bit product would overflow from 596524 readings
    // on.
    const long long span = static_cast<long long>(capacity) * IntervalSeconds;
    RecordingTimeText->setText(QString::fromStdString(FormatRecordingTime(span)));
}

void CSetupDialog::FillAlarmDelays()
{
    AlarmDelayList->clear();
    IntervalSeconds = static_cast<WORD>(PickerSeconds(IntervalPicker));
    for (int k = 0; k < ALARM_DELAY_ENTRIES; ++k)
        AlarmDelayList->addItem(QString::fromStdString(FormatHoursMinutesSeconds(k * IntervalSeconds)));
    // The delay counts from 1, so 1 selects the zero delay at index 0. A value outside 1 to 16
    // falls back to that entry.
    if (CradleAlarmDelay < 1 || CradleAlarmDelay > ALARM_DELAY_ENTRIES)
        CradleAlarmDelay = 1;
    AlarmDelayList->setCurrentIndex(CradleAlarmDelay - 1);
}

void CSetupDialog::FillAlarmDurations()
{
    AlarmDurationList->clear();
    IntervalSeconds = static_cast<WORD>(PickerSeconds(IntervalPicker));
    AlarmDurationList->addItem("00:01");
    // The steps stop short of the interval, which is then added as the last entry while the list
    // is below 180. An interval of 60 s gives 1, 10, 20, 30, 40, 50 and 60 s; one of 10 s gives
    // just 1 and 10 s.
    for (int t = DURATION_STEP; t < IntervalSeconds && t <= DURATION_LAST; t += DURATION_STEP)
        AlarmDurationList->addItem(QString::fromStdString(FormatMinutesSeconds(t)));
    if (CradleAlarmDurationIndex > DURATION_ENTRIES_FULL)
        CradleAlarmDurationIndex = 0;
    if (AlarmDurationList->count() < DURATION_ENTRIES_FULL)
        AlarmDurationList->addItem(QString::fromStdString(FormatMinutesSeconds(IntervalSeconds)));
    // A selection always exists: an index beyond the list takes its last entry.
    const int last = AlarmDurationList->count() - 1;
    if (CradleAlarmDurationIndex > last)
        CradleAlarmDurationIndex = static_cast<BYTE>(last);
    AlarmDurationList->setCurrentIndex(CradleAlarmDurationIndex);
}

// ---------------------------------------------------------------- ID and daily download

void CSetupDialog::OnIdKillFocus()
{
    // The ID is held to 1 to 200, which fits a BYTE and is used as the index into the settings' ID
    // records. Outside opening and loading, a new ID also moves the transmission time to its slot.
    int value = LeadingInteger(IdBox->text().toStdString());
    if (value < 1) {
        value = 1;
        IdBox->setText(QString::number(value));
    } else if (value > 200) {
        value = 200;
        IdBox->setText(QString::number(value));
    }
    LoggerId = static_cast<BYTE>(value);
    if (!Initializing)
        SetTransmissionTime();
}

void CSetupDialog::OnCradleContact()
{
    CradleContactAlarmList->setEnabled(CradleContactBox->isChecked());
}

void CSetupDialog::OnDailyDownload()
{
    TransmissionPicker->setEnabled(DailyDownloadBox->isChecked());
}

void CSetupDialog::TransmissionSlot(int id, int& hour, int& minute) const
{
    const int baseHour = Settings ? Settings->DailyDownloadBaseHour : 0;
    const int baseMinute = Settings ? Settings->DailyDownloadBaseMinute : 0;
    // IDs are spaced two minutes apart from the base time. With a base of 23:50, ID 11 gives m =
    // 50 + 20 = 70, so the hour is (23 + 1) % 24 = 0 and the minute 10: the slot is 00:10 on the
    // next day.
    const int m = std::max(0, baseMinute + 2 * (id - 1));
    hour = (baseHour + m / 60) % 24;
    minute = m % 60;
}

void CSetupDialog::ShowDailyDownload()
{
    const CradleStatusInfo& c = Cradle();
    // With this flag set the daily download is switched off and greyed, and the transmission time
    // is left alone.
    if (c.DailyDownloadFlag) {
        DailyDownloadBox->setChecked(false);
        DailyDownloadBox->setEnabled(false);
        TransmissionPicker->setEnabled(false);
        TransmissionLabel->setEnabled(false);
        return;
    }
    TransmissionLabel->setEnabled(true);
    DailyDownloadBox->setEnabled(true);
    if (c.DailyDownloadTimeKnown) {
        DailyDownloadBox->setChecked(true);
        TransmissionPicker->setEnabled(true);
        {
            // Signals are held while the cradle's time is shown; the comparison below decides
            // whether it counts as changed.
            const QSignalBlocker block(TransmissionPicker);
            SetPickerHourMinute(TransmissionPicker, c.DailyDownloadHour, c.DailyDownloadMinute);
        }
        int hour = 0;
        int minute = 0;
        TransmissionSlot(LoggerId, hour, minute);
        const QTime shown = TransmissionPicker->time();
        if (shown.hour() != hour || shown.minute() != minute)
            TransmissionTimeChanged = 1;   // the cradle keeps a time of its own
    } else {
        DailyDownloadBox->setChecked(false);
        TransmissionPicker->setEnabled(false);
        // The box is unchecked before this call, so SetTransmissionTime takes the slot of the ID
        // without asking.
        SetTransmissionTime();
    }
}

void CSetupDialog::SetTransmissionTime()
{
    // The question comes only when a time of its own would be lost while daily download is on.
    // Answering No keeps both the time and the flag, so the next change of ID asks again.
    if (TransmissionTimeChanged && DailyDownloadBox->isChecked() &&
        ShowMessage(TEXT_RESET_TRANSMISSION_TIME, MSG_TYPE_YES_NO) != IDYES)
        return;
    int hour = 0;
    int minute = 0;
    TransmissionSlot(LoggerId, hour, minute);
    {
        const QSignalBlocker block(TransmissionPicker);
        SetPickerHourMinute(TransmissionPicker, hour, minute);
    }
    // The picker shows the computed slot again, so a later move needs no question.
    TransmissionTimeChanged = 0;
}

void CSetupDialog::OnTransmissionTimeChanged()
{
    TransmissionTimeChanged = 1;
}

void CSetupDialog::OnDailyDownloadSettings()
{
    if (!Settings || !EditDailyDownloadSettings(*Settings, this))
        return;
    // A new base time moves the slot of the ID.
    if (!Initializing)
        SetTransmissionTime();
}
