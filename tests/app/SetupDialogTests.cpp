// The main logger's set-up dialog against engine records decoded from the simulated
// devices' statuses: what each firmware form and cradle model opens with, the run-mode,
// interval, ID and daily-download rules, the alarm levels, the checks and command lists of
// Send Setup, and Save Setup / Load Setup.
#include "SetupDialogFixture.h"

#include "core/CommonHelpers.h"
#include "logger/dialogs/DailyDownloadDialog.h"
#include "storage/Settings.h"

#include <array>
#include <cmath>

using namespace command_codes;

using namespace setupid;

namespace {

// AlarmBoxes and AlarmRaw share one index, so the ALARM_ constant that picks a box here also picks
// the raw word behind it. The cast only turns the int constants into the array's index type.
QLineEdit* Box(CSetupDialog& d, int i) { return d.AlarmBoxes[static_cast<std::size_t>(i)]; }

} // namespace

// ---------------------------------------------------------------- opening

TEST_F(SetupDialogTest, OpeningByFirmware)
{
    // Two firmware numbers are kept apart on purpose. DecodedAs picks the status form the
    // simulator builds, while Firmware is written over the decoded record, so a version can be
    // tried on a record that came from another form.
    struct Case {
        const char* Name;
        double DecodedAs;      // the simulated logger's form
        double Firmware;       // what the status then says
        bool RFirmware;
        bool LoggerCelsius;
        const char* FirmwareText;
        const char* SerialText;
        bool ReadingsEnabled;
        bool CelsiusChecked;
        bool PushToRunEnabled;
        const char* Comment;
    };
    // The 5.9 and 2.0 rows are both decoded from the 2.0 form, yet only 5.9 shows a comment, so
    // that difference comes from the version number in the record. The 5.9 row also opens in
    // Celsius although its logger reports Fahrenheit, whereas 7.2 follows the logger. From 10.0
    // the text is a tenth of the number: 12.0 reads Pro v.1.2.
    const Case cases[] = {
        {"5.9", 2.0, 5.9, false, false, "N/A", "N/A", false, true, false, "Freezer 2"},
        {"9.5 R", 7.0, 9.5, true, true, "v.9.5 R", "2100345", true, true, false, "Freezer 2"},
        {"7.2 in Fahrenheit", 7.2, 7.2, false, false, "v.7.2", "2100345", true, false, false, "Freezer 2"},
        {"10.0", 10.0, 10.0, false, true, "Pro v.1.0", "2100345", true, true, true, "Freezer 2"},
        {"12.0", 12.0, 12.0, false, true, "Pro v.1.2", "2100345", true, true, true, "Freezer 2"},
        {"2.0", 2.0, 2.0, false, true, "N/A", "N/A", false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SimLoggerState state = LoggerOf(c.DecodedAs);
        state.RFirmware = c.RFirmware;
        state.SetCelsius(c.LoggerCelsius);
        // The edit runs after decoding but before DecodeLogger rebuilds the sensor type list, so
        // the list is built for the version set here and not for the decoded one.
        DecodeLogger(state, [&](LoggerStatusInfo& s) {
            s.FirmwareVersion = c.Firmware;
            s.SerialNumber = 2100345;
            s.Celsius = c.LoggerCelsius ? 1 : 0;
        });
        // OpenSetup keeps one CSetupDialog for the whole test and opens it again for each row.
        // From the second row on, the expectations therefore also show that nothing from the
        // previous opening stays behind.
        const int result = OpenSetup([&](CSetupDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Setup");
            EXPECT_EQ(TextOf(C<QLabel>(d, FIRMWARE)), c.FirmwareText);
            EXPECT_EQ(TextOf(C<QLabel>(d, SERIAL)), c.SerialText);
            EXPECT_EQ(C<QLabel>(d, TEMPERATURE_READING)->isEnabled(), c.ReadingsEnabled);
            EXPECT_EQ(C<QLabel>(d, FIRMWARE)->isEnabled(), c.ReadingsEnabled);
            EXPECT_EQ(C<QRadioButton>(d, CELSIUS)->isChecked(), c.CelsiusChecked);
            // Unit is 1 for Celsius and 2 for Fahrenheit, and must agree with the radio buttons.
            EXPECT_EQ(d.Unit, c.CelsiusChecked ? 1 : 2);
            EXPECT_EQ(C<QCheckBox>(d, PUSH_TO_RUN)->isEnabled(), c.PushToRunEnabled);
            EXPECT_FALSE(C<QCheckBox>(d, PUSH_TO_RUN)->isChecked());
            EXPECT_EQ(TextOf(C<QLineEdit>(d, COMMENT)), c.Comment);
            // The reading is N/A on opening even in the rows where the label is enabled. It is
            // filled through UpdateAlarmLevelTexts, as the real-time readings test shows.
            EXPECT_EQ(TextOf(C<QLabel>(d, TEMPERATURE_READING)), "N/A");
            // No cradle: its part is off and its gauge grey.
            EXPECT_FALSE(C<QLineEdit>(d, ID)->isEnabled());
            EXPECT_EQ(TextOf(C<QLabel>(d, CRADLE_FIRMWARE)), "N/A");
            EXPECT_FALSE(C<QCheckBox>(d, DAILY_DOWNLOAD)->isEnabled());
            EXPECT_FALSE(C<QPushButton>(d, DAILY_DOWNLOAD_SETTINGS)->isEnabled());
            EXPECT_FALSE(C<QComboBox>(d, ALARM_DELAY)->isEnabled());
            EXPECT_EQ(d.CradleBattery->PointerColor(1), GAUGE_GREY);
            EXPECT_EQ(d.CradleBattery->PointerColor(3), GAUGE_GREY);
            EXPECT_EQ(d.LoggerBattery->PointerColor(1), GAUGE_GREEN);
            // The run modes start clear; the timer pickers wait for Timer run.
            EXPECT_FALSE(C<QCheckBox>(d, TIMER_RUN)->isChecked());
            EXPECT_FALSE(C<QDateEdit>(d, TIMER_DATE)->isEnabled());
            return IDCANCEL;
        });
        // Without this check a dialog that ended before running its handler would skip every
        // expectation in the lambda and the row would still pass.
        EXPECT_TRUE(HandlerRan);
        EXPECT_EQ(result, IDCANCEL);
    }
    // Opening and cancelling must have no effect on the line or the user, whatever the firmware:
    // no command is queued and no question is asked over all six rows.
    EXPECT_TRUE(Engine->CommandQueue().empty());
    EXPECT_TRUE(Prompts.Messages().empty());
}

// For firmware 2.0 the external type list shrinks to one entry. ExternalTypeCodes runs parallel to
// the drop list, entry by entry, so both are checked: a list and codes of different lengths would
// make a chosen index stand for the wrong sensor.
TEST_F(SetupDialogTest, Firmware2OffersTheExternalTemperatureAlone)
{
    SimLoggerState state = LoggerOf(2.0);
    DecodeLogger(state, [](LoggerStatusInfo& s) { s.FirmwareVersion = 2.0; });
    OpenSetup([&](CSetupDialog& d) {
        EXPECT_EQ(Entries(C<QComboBox>(d, EXTERNAL_TYPE)),
                  std::vector<std::string>{Settings->SensorTypes[SENSOR_EXTERNAL_TEMPERATURE].Description});
        EXPECT_EQ(d.ExternalTypeCodes, std::vector<BYTE>{4});
        return IDCANCEL;
    });
}

TEST_F(SetupDialogTest, ALoggerWaitingToStartIsAskedAbout)
{
    SimLoggerState state = LoggerOf(6.0);
    state.SetLoggingState(LOGGING_WAITING);
    DecodeLogger(state);
    // This guards the premise: if the waiting state did not survive the simulated status and its
    // decoding, no question would be due and the checks below would mean nothing.
    ASSERT_EQ(Engine->LoggerStatus().LoggingState, LOGGING_WAITING);

    // No: the dialog ends with nothing queued, and no reading is shown in it afterwards.
    Prompts.MessageAnswers = {IDNO};
    // The handler would answer IDOK, so getting IDCANCEL shows that the dialog gave up by itself
    // before it was shown. HandlerRan staying false confirms it.
    EXPECT_EQ(OpenSetup([](CSetupDialog&) { return IDOK; }), IDCANCEL);
    EXPECT_FALSE(HandlerRan);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_LOGGER_WAITING});
    EXPECT_EQ(Setup->ShowReadings, 0);
    EXPECT_TRUE(Engine->CommandQueue().empty());

    // Yes: it opens.
    Prompts.MessageAnswers = {IDYES};
    // The logger still waits in the engine's record, so the same question comes up again and this
    // time Yes lets the opening go on to the handler.
    OpenSetup([](CSetupDialog&) { return IDCANCEL; });
    EXPECT_TRUE(HandlerRan);
}

// The logger reports Push to Run in both rounds, but the box is checked only when the external
// input is on as well. With temperature alone the flag is passed over on opening.
TEST_F(SetupDialogTest, PushToRunFromFirmware10FollowsTheLoggerAndTheExternalInput)
{
    for (bool external : {false, true}) {
        SCOPED_TRACE(external);
        SimLoggerState state = LoggerOf(10.0);
        state.SensorByte = external ? 0x0B : 0x02;   // temperature, with the external temperature
        // StatusFlags is assigned as a whole, so the stopped flag has to be given again beside the
        // Push to Run flag.
        state.StatusFlags = SIM_FLAG_STOPPED | SIM_FLAG_PUSH_TO_RUN;
        DecodeLogger(state);
        OpenSetup([&](CSetupDialog& d) {
            EXPECT_EQ(C<QCheckBox>(d, EXTERNAL)->isChecked(), external);
            EXPECT_EQ(C<QCheckBox>(d, PUSH_TO_RUN)->isChecked(), external);
            return IDCANCEL;
        });
    }
}

// The parts of the dialog come in by cradle model: the ID box for each model here, the alarm
// delay, daily download and its settings button from model 1, and the cradle contact from model 2.
// Model 3 is used to show a cradle that reports daily download as unavailable.
TEST_F(SetupDialogTest, OpeningByCradleModel)
{
    struct Case {
        const char* Name;
        BYTE Model;
        bool DailyUnavailable;
        bool TimeKnown;
        BYTE CradleFirmware;
        bool ContactEnabled;
        bool DailyEnabled;
        bool DailyChecked;
        const char* FirmwareText;
    };
    // The firmware text is the model number up to model 3, while model 4 takes it from the
    // firmware byte divided by ten: 45 gives v.4.5 and 40 gives v.4. Only the row whose cradle
    // reports its own transmission time opens with daily download checked.
    const Case cases[] = {
        {"model 0", 0, false, false, 0, false, false, false, "v.0"},
        {"model 1", 1, false, false, 0, false, true, false, "v.1"},
        {"model 2", 2, false, false, 0, true, true, false, "v.2"},
        {"model 3, no daily download", 3, true, false, 0, true, false, false, "v.3"},
        {"model 4, own time", 4, false, true, 45, true, true, true, "v.4.5"},
        {"model 4, old firmware byte", 4, false, false, 40, true, true, false, "v.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SimCradleState cradle;
        cradle.Model = c.Model;
        cradle.CradleId = 9;
        cradle.DailyDownloadFlag = c.DailyUnavailable;
        cradle.DailyDownloadTimeKnown = c.TimeKnown;
        cradle.DailyDownloadHour = 3;
        cradle.DailyDownloadMinute = 30;
        cradle.CradleFirmware = c.CradleFirmware;
        cradle.WorkdayFromHour = 7;
        cradle.WorkdayToHour = 19;
        // The same values go into the simulated state and straight into the record, so each row
        // holds whatever the status form of its model carries.
        DecodeCradle(cradle, [&](CradleStatusInfo& s) {
            s.WorkdayFromHour = 7;
            s.WorkdayToHour = 19;
            s.DailyDownloadFlag = c.DailyUnavailable;
            s.DailyDownloadTimeKnown = c.TimeKnown;
            s.DailyDownloadHour = 3;
            s.DailyDownloadMinute = 30;
            s.CradleFirmware = c.CradleFirmware;
        });
        DecodeLogger(LoggerOf(10.0));
        OpenSetup([&](CSetupDialog& d) {
            EXPECT_TRUE(C<QLineEdit>(d, ID)->isEnabled());
            EXPECT_EQ(TextOf(C<QLineEdit>(d, ID)), "9");
            EXPECT_EQ(d.LoggerId, 9);
            EXPECT_EQ(TextOf(C<QLabel>(d, CRADLE_FIRMWARE)), c.FirmwareText);
            EXPECT_EQ(C<QCheckBox>(d, CRADLE_CONTACT)->isEnabled(), c.ContactEnabled);
            EXPECT_EQ(C<QCheckBox>(d, DAILY_DOWNLOAD)->isEnabled(), c.DailyEnabled);
            EXPECT_EQ(C<QCheckBox>(d, DAILY_DOWNLOAD)->isChecked(), c.DailyChecked);
            EXPECT_EQ(C<QComboBox>(d, ALARM_DELAY)->isEnabled(), c.Model >= 1);
            // The settings button goes with the cradle, whether or not it downloads daily.
            EXPECT_EQ(C<QPushButton>(d, DAILY_DOWNLOAD_SETTINGS)->isEnabled(), c.Model >= 1);
            EXPECT_EQ(C<QTimeEdit>(d, WORKDAY_FROM)->time(), QTime(7, 0));
            EXPECT_EQ(C<QTimeEdit>(d, WORKDAY_TO)->time(), QTime(19, 0));
            EXPECT_EQ(d.CradleBattery->PointerColor(1), GAUGE_GREEN);
            // TransmissionTimeChanged tells a time of the cradle's own (1) from a slot worked out
            // from the ID (0). Later edits of the ID rely on it to decide whether the user has to
            // be asked first.
            if (c.TimeKnown) {
                // The cradle's own time, not the slot of ID 9 (01:16).
                EXPECT_EQ(C<QTimeEdit>(d, TRANSMISSION_TIME)->time(), QTime(3, 30));
                EXPECT_EQ(d.TransmissionTimeChanged, 1);
            } else if (c.DailyEnabled) {
                EXPECT_EQ(d.TransmissionTimeChanged, 0);
            }
            // The slot is the base time plus two minutes for each ID below this one. With the base
            // at 01:00, ID 9 gives 8 x 2 = 16 minutes, so 01:16.
            if (c.Model >= 2 && !c.DailyUnavailable && !c.TimeKnown) {
                EXPECT_EQ(C<QTimeEdit>(d, TRANSMISSION_TIME)->time(), QTime(1, 16));
            }
            return IDCANCEL;
        });
    }
}

// Status values can lie outside what the controls can show. Times and list choices are held at an
// end of their range, and this must happen in the dialog alone, without touching the record they
// came from.
TEST_F(SetupDialogTest, CradleValuesBeyondThePickersAndListsAreHeldAtTheirEnds)
{
    SimCradleState cradle;
    cradle.Model = 2;
    // The values are set in the record after decoding, so they reach the dialog as written here
    // and do not depend on what the status bytes could carry.
    DecodeCradle(cradle, [](CradleStatusInfo& s) {
        s.WorkdayFromHour = 25;
        s.WorkdayFromMinute = 70;
        s.DailyDownloadTimeKnown = 1;
        s.DailyDownloadHour = 30;
        s.DailyDownloadMinute = 99;
        s.AlarmDelay = 17;
        s.AlarmDuration = 150;
        s.CradleId = 230;
        s.BatteryLevel = INFINITY;
    });
    DecodeLogger(LoggerOf(10.0));
    OpenSetup([&](CSetupDialog& d) {
        // Hour and minute are held separately: 25:70 becomes 23 and 59, and the transmission time
        // 30:99 ends at the same 23:59.
        EXPECT_EQ(C<QTimeEdit>(d, WORKDAY_FROM)->time(), QTime(23, 59));
        EXPECT_EQ(C<QTimeEdit>(d, TRANSMISSION_TIME)->time(), QTime(23, 59));
        // Delay 17 lies outside 1-16: the first entry. Duration 150 lies beyond the seven
        // entries of a one-minute interval: the last.
        EXPECT_EQ(C<QComboBox>(d, ALARM_DELAY)->currentIndex(), 0);
        // The delay number is the list index plus one, so the first entry stands for 1.
        EXPECT_EQ(d.CradleAlarmDelay, 1);
        EXPECT_EQ(C<QComboBox>(d, ALARM_DURATION)->count(), 7);
        EXPECT_EQ(C<QComboBox>(d, ALARM_DURATION)->currentIndex(), 6);
        // An ID above 200 shows as "---", which counts as no number.
        EXPECT_EQ(TextOf(C<QLineEdit>(d, ID)), "1");
        // LoggerId must agree with the corrected box. If it kept the reported 230, Send Setup
        // would work with an ID the user never saw.
        EXPECT_EQ(d.LoggerId, 1);
        EXPECT_EQ(d.LoggerBattery->Value(), 4.0);
        return IDCANCEL;
    });
    // The engine's cradle record stays as the cradle reported it.
    EXPECT_EQ(Engine->CradleStatus().AlarmDelay, 17);
    EXPECT_EQ(Engine->CradleStatus().AlarmDuration, 150);
}

// ---------------------------------------------------------------- real-time readings

TEST_F(SetupDialogTest, RealTimeReadingsAreShownOnlyWhileTheDialogIsOpen)
{
    // Readings are live only between opening and closing. The test changes the record after the
    // close and calls the same update again, which must leave the labels alone.
    SimLoggerState state = LoggerOf(10.0);
    state.SensorByte = 0x07;   // external, temperature, humidity
    DecodeLogger(state, [](LoggerStatusInfo& s) {
        s.RealTimeTemperature = 21.5f;
        s.RealTimeHumidity = 45.25f;
    });
    OpenSetup([&](CSetupDialog& d) {
        // The update is called by hand because no line is open in the test and no new status
        // arrives to cause it.
        d.UpdateAlarmLevelTexts();
        EXPECT_EQ(TextOf(C<QLabel>(d, TEMPERATURE_READING)), "21.50 \u00B0C");
        EXPECT_EQ(TextOf(C<QLabel>(d, HUMIDITY_READING)), "45.25 %");
        // The unit switch rewrites them.
        C<QRadioButton>(d, FAHRENHEIT)->click();
        EXPECT_EQ(TextOf(C<QLabel>(d, TEMPERATURE_READING)), "70.70 \u00B0F");
        // The dialog is left through its own Cancel button here and not by a bare return value,
        // because the next step depends on the dialog having closed.
        return Press(d, IDCANCEL);
    });
    EditStatus([](LoggerStatusInfo& s) { s.RealTimeTemperature = 30.0f; });
    Setup->UpdateAlarmLevelTexts();
    // The record now says 30.0, which would be 86 in Fahrenheit. The label still holds 21.5 x 1.8
    // + 32 = 70.70 from before the close.
    EXPECT_EQ(TextOf(Setup->TemperatureReading), "70.70 \u00B0F");

    // Below firmware 6.0 no reading is ever shown.
    DecodeLogger(LoggerOf(2.0), [](LoggerStatusInfo& s) { s.FirmwareVersion = 5.0; });
    OpenSetup([&](CSetupDialog& d) {
        d.UpdateAlarmLevelTexts();
        EXPECT_EQ(TextOf(C<QLabel>(d, TEMPERATURE_READING)), "N/A");
        return IDCANCEL;
    });
}

// ---------------------------------------------------------------- run modes

TEST_F(SetupDialogTest, RunModesExcludeEachOther)
{
    // The clicks below build on each other, so their order matters. A refused click leaves its box
    // clear and the other box as it was, and each step starts from what the step before left
    // checked.
    DecodeLogger(LoggerOf(10.0));
    OpenSetup([&](CSetupDialog& d) {
        QCheckBox* timer = C<QCheckBox>(d, TIMER_RUN);
        QCheckBox* push = C<QCheckBox>(d, PUSH_TO_RUN);
        push->click();
        timer->click();
        EXPECT_FALSE(timer->isChecked());
        EXPECT_TRUE(push->isChecked());
        push->click();
        timer->click();
        EXPECT_TRUE(timer->isChecked());
        EXPECT_TRUE(C<QDateEdit>(d, TIMER_DATE)->isEnabled());
        // Now the other way round: with the timer on, it is Push to Run that is refused. This is
        // the second of the two messages counted below.
        push->click();
        EXPECT_FALSE(push->isChecked());
        // From 6.0 timer and cyclic go together.
        C<QCheckBox>(d, CYCLIC_RUN)->click();
        EXPECT_TRUE(timer->isChecked());
        // Checking External checks Push to Run, but not while Timer run is on.
        C<QCheckBox>(d, EXTERNAL)->click();
        EXPECT_FALSE(push->isChecked());
        // External goes off, then the timer, so that the next click on External meets no timer and
        // can check Push to Run. Taking External off again also takes Push to Run off.
        C<QCheckBox>(d, EXTERNAL)->click();
        timer->click();
        C<QCheckBox>(d, EXTERNAL)->click();
        EXPECT_TRUE(push->isChecked());
        C<QCheckBox>(d, EXTERNAL)->click();
        EXPECT_FALSE(push->isChecked());
        return IDCANCEL;
    });
    const std::string both = TEXT_TIMER_AND_PUSH_TO_RUN;
    // Exactly two messages: one for each direct click on the excluded box. The click on External
    // that left Push to Run clear because of the timer did so without a message.
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{both, both}));

    // Below 6.0 timer and cyclic exclude each other.
    DecodeLogger(LoggerOf(2.0), [](LoggerStatusInfo& s) { s.FirmwareVersion = 5.0; });
    // Below 6.0 the later click wins: the box just clicked stays on and the other is cleared,
    // unlike the timer and Push to Run pair, where the later click is refused. When cyclic clears
    // the timer, the date picker has to go off with it.
    OpenSetup([&](CSetupDialog& d) {
        QCheckBox* timer = C<QCheckBox>(d, TIMER_RUN);
        QCheckBox* cyclic = C<QCheckBox>(d, CYCLIC_RUN);
        cyclic->click();
        timer->click();
        EXPECT_FALSE(cyclic->isChecked());
        cyclic->click();
        EXPECT_FALSE(timer->isChecked());
        EXPECT_FALSE(C<QDateEdit>(d, TIMER_DATE)->isEnabled());
        return IDCANCEL;
    });
}

// ---------------------------------------------------------------- interval, lists, ID, slots

TEST_F(SetupDialogTest, RecordingTimeAndTheCradleListsFollowTheInterval)
{
    SimCradleState cradle;
    cradle.Model = 2;
    DecodeCradle(cradle);
    DecodeLogger(LoggerOf(10.0));
    OpenSetup([&](CSetupDialog& d) {
        QTimeEdit* interval = C<QTimeEdit>(d, INTERVAL);
        QLabel* recording = C<QLabel>(d, RECORDING_TIME);
        QCheckBox* humidity = C<QCheckBox>(d, HUMIDITY);
        QComboBox* durations = C<QComboBox>(d, ALARM_DURATION);
        QComboBox* delays = C<QComboBox>(d, ALARM_DELAY);

        // LoggerOf has temperature and humidity on, so this click takes humidity off and the next
        // one brings it back.
        humidity->click();   // temperature alone
        interval->setTime(QTime(0, 1, 0));
        // The time is the number of readings times the interval. 5 weeks, one day and 02:40 are
        // 52000 minutes, so one sensor at one minute has room for 52000 readings.
        EXPECT_EQ(TextOf(recording), "5 Weeks, One Day, 02:40:00");
        EXPECT_EQ(Entries(durations),
                  (std::vector<std::string>{"00:01", "00:10", "00:20", "00:30", "00:40", "00:50", "01:00"}));
        // Delay entry i stands for i intervals, so at one minute the sixteen entries run from 0 to
        // 15 minutes. The list has to be filled again whenever the interval changes.
        EXPECT_EQ(delays->count(), 16);
        EXPECT_EQ(delays->itemText(1).toStdString(), "00:01:00");
        EXPECT_EQ(delays->itemText(15).toStdString(), "00:15:00");

        humidity->click();
        interval->setTime(QTime(2, 0, 0));
        // Two sensors share the memory, which leaves 26000 readings each. At two hours that is
        // 52000 hours, or 2166 days and 16 hours: 309 weeks, 3 days and 16:00.
        EXPECT_EQ(TextOf(recording), "309 Weeks, 3 Days, 16:00:00");

        interval->setTime(QTime(0, 0, 10));
        EXPECT_EQ(Entries(durations), (std::vector<std::string>{"00:01", "00:10"}));
        interval->setTime(QTime(0, 30, 0));
        EXPECT_EQ(durations->count(), 180);
        // After the first entry of one minute, entry i stands for i x 10 minutes: 179 x 10 = 1790
        // minutes, which is 29:50.
        EXPECT_EQ(durations->itemText(179).toStdString(), "29:50");

        // With both sensors off there is nothing to record, so the label must fall back to N/A and
        // not divide the memory among no sensors.
        C<QCheckBox>(d, TEMPERATURE)->click();
        humidity->click();
        EXPECT_EQ(TextOf(recording), "N/A");
        return IDCANCEL;
    });
}

// Leaving the ID box holds its number between 1 and 200, and the slot is worked out again at that
// moment: base time plus (ID - 1) x 2 minutes. ID 200 gives 398 minutes, so 01:00 becomes 07:38.
TEST_F(SetupDialogTest, TheIdBoxHoldsOneTo200AndTheTransmissionSlotFollowsIt)
{
    SimCradleState cradle;
    cradle.Model = 2;
    DecodeCradle(cradle);
    DecodeLogger(LoggerOf(10.0));
    OpenSetup([&](CSetupDialog& d) {
        QLineEdit* id = C<QLineEdit>(d, ID);
        QTimeEdit* transmission = C<QTimeEdit>(d, TRANSMISSION_TIME);
        // Text that is no number, zero and negative numbers all end at 1, while 250 is cut to 200.
        // A text in range is left as typed, so 007 keeps its zeros although the ID is 7.
        const struct {
            const char* Typed;
            const char* Shown;
            int Id;
            QTime Slot;
        } cases[] = {
            {"0", "1", 1, QTime(1, 0)},        {"-5", "1", 1, QTime(1, 0)},     {"abc", "1", 1, QTime(1, 0)},
            {"250", "200", 200, QTime(7, 38)}, {"007", "007", 7, QTime(1, 12)}, {"2", "2", 2, QTime(1, 2)},
            {"31", "31", 31, QTime(2, 0)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Typed);
            // TypeInto sends the focus events as well as the text. The check belongs to leaving
            // the box, so setText alone would not bring it about.
            TypeInto(id, c.Typed);
            EXPECT_EQ(TextOf(id), c.Shown);
            EXPECT_EQ(d.LoggerId, c.Id);
            EXPECT_EQ(transmission->time(), c.Slot);
        }
        // The base time's hour wraps at 24.
        Settings->DailyDownloadBaseHour = 23;
        Settings->DailyDownloadBaseMinute = 50;
        // The changed base time is taken from the settings when the box is left, without opening
        // the dialog again. ID 10 adds 18 minutes to 23:50, which passes midnight and gives 00:08.
        TypeInto(id, "10");
        EXPECT_EQ(transmission->time(), QTime(0, 8));
        return IDCANCEL;
    });
    // The slot moved each time without a question, because this cradle reported no transmission
    // time of its own that could be lost.
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(SetupDialogTest, TheDailyDownloadButtonEditsTheSettingsAndANewBaseTimeMovesTheSlot)
{
    Settings->DailyFileHour = 23;
    Settings->DailyFileMinute = 50;
    Settings->DailyDownloadFolder = "/data/daily/";
    SimCradleState cradle;
    cradle.Model = 2;
    cradle.CradleId = 9;
    DecodeCradle(cradle);
    DecodeLogger(LoggerOf(10.0));
    // The expectations on the daily download dialog sit in a handler, so the openings are counted.
    // If a click opened nothing, the count would show it.
    int dailyOpened = 0;
    OpenSetup([&](CSetupDialog& d) {
        QTimeEdit* transmission = C<QTimeEdit>(d, TRANSMISSION_TIME);
        EXPECT_EQ(transmission->time(), QTime(1, 16));
        auto* button = C<QPushButton>(d, DAILY_DOWNLOAD_SETTINGS);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->text(), "Daily download");
        // Both rounds share this handler and expect the old times, 01:00 and 23:50, on opening. In
        // the second round that also proves that the cancelled edit left no trace.
        const auto edit = [&](QDialog& daily, int pressed) {
            ++dailyOpened;
            EXPECT_EQ(daily.windowTitle(), "Daily download");
            auto* start = Control<QTimeEdit>(daily, IDC_DAILY_START_TIME);
            auto* newFile = Control<QTimeEdit>(daily, IDC_DAILY_NEW_FILE_TIME);
            EXPECT_EQ(start->time(), QTime(1, 0));
            EXPECT_EQ(newFile->time(), QTime(23, 50));
            start->setTime(QTime(6, 15));
            newFile->setTime(QTime(0, 30));
            return Press(daily, pressed);
        };

        // Cancel: neither the settings nor the slot change.
        {
            // The outer handler is still running at this point, so the dialog opened by the click
            // needs a handler scope of its own. The braces end that scope before the test goes on
            // with the set-up dialog.
            CModalHandlerScope daily([&](QDialog& dialog) { return edit(dialog, IDCANCEL); });
            button->click();
        }
        EXPECT_EQ(Settings->DailyDownloadBaseHour, 1);
        EXPECT_EQ(Settings->DailyFileHour, 23);
        EXPECT_EQ(transmission->time(), QTime(1, 16));

        // OK: stored and saved, and the slot of ID 9 follows the new base time.
        {
            CModalHandlerScope daily([&](QDialog& dialog) { return edit(dialog, IDOK); });
            button->click();
        }
        // The new base 06:15 plus the 16 minutes of ID 9 gives 06:31. The flag below stays 0,
        // because a slot moved by the program does not count as a time set by the user.
        EXPECT_EQ(transmission->time(), QTime(6, 31));
        EXPECT_EQ(d.TransmissionTimeChanged, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(dailyOpened, 2);
    // A newly built CSettings shows what was stored and not just what is held in memory. Both
    // objects go through the same checks, and the folder, which was not edited, must be unchanged
    // in both.
    const CSettings reread;
    for (const CSettings* s : {static_cast<const CSettings*>(Settings.get()), &reread}) {
        EXPECT_EQ(s->DailyDownloadBaseHour, 6);
        EXPECT_EQ(s->DailyDownloadBaseMinute, 15);
        EXPECT_EQ(s->DailyFileHour, 0);
        EXPECT_EQ(s->DailyFileMinute, 30);
        EXPECT_EQ(s->DailyDownloadFolder, "/data/daily/");
    }
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_TRUE(Engine->CommandQueue().empty());
}

TEST_F(SetupDialogTest, ACradlesOwnTransmissionTimeIsResetOnlyWhenTheUserSaysSo)
{
    SimCradleState cradle;
    cradle.Model = 3;
    // The time is set as known in the record, so the dialog opens with 04:20 and
    // TransmissionTimeChanged at 1. That is the state in which a new ID raises the question.
    DecodeCradle(cradle, [](CradleStatusInfo& s) {
        s.DailyDownloadTimeKnown = 1;
        s.DailyDownloadHour = 4;
        s.DailyDownloadMinute = 20;
    });
    DecodeLogger(LoggerOf(7.2));
    OpenSetup([&](CSetupDialog& d) {
        QTimeEdit* transmission = C<QTimeEdit>(d, TRANSMISSION_TIME);
        Prompts.MessageAnswers = {IDNO};
        TypeInto(C<QLineEdit>(d, ID), "5");
        // After No the cradle's 04:20 stays, although the slot of ID 5 would be 01:08, and the
        // flag still marks it as the cradle's own time.
        EXPECT_EQ(transmission->time(), QTime(4, 20));
        EXPECT_EQ(d.TransmissionTimeChanged, 1);
        Prompts.MessageAnswers = {IDYES};
        TypeInto(C<QLineEdit>(d, ID), "6");
        // After Yes the slot rule applies again: ID 6 is five steps of two minutes after 01:00.
        // The cleared flag means that the next change of ID would not have to ask.
        EXPECT_EQ(transmission->time(), QTime(1, 10));
        EXPECT_EQ(d.TransmissionTimeChanged, 0);
        // Editing the time is a time of the cradle's own again.
        transmission->setTime(QTime(5, 0));
        EXPECT_EQ(d.TransmissionTimeChanged, 1);
        return IDCANCEL;
    });
    const std::string question = TEXT_RESET_TRANSMISSION_TIME;
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{question, question}));
}

// ---------------------------------------------------------------- alarm levels

TEST_F(SetupDialogTest, ReadEditNumberTakesTheLeadingNumber)
{
    QLineEdit box;
    // The number ends at the first character that does not belong to it, and leading blanks are
    // skipped. Text without a number, infinity and an overflowing exponent all count as 0, so no
    // infinite value can reach the level conversions.
    const struct {
        const char* Typed;
        double Value;
        const char* Shown;
    } cases[] = {{"12abc", 12.0, "12"}, {"abc", 0.0, "0"}, {"1.23456", 1.23456, "1.235"}, {" -3.5", -3.5, "-3.5"},
                 {"inf", 0.0, "0"},     {"1e400", 0.0, "0"}, {"25", 25.0, "25"}, {"+-1", 0.0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        box.setText(c.Typed);
        EXPECT_DOUBLE_EQ(ReadEditNumber(&box), c.Value);
        EXPECT_EQ(TextOf(&box), c.Shown);
    }
}

TEST_F(SetupDialogTest, AlarmBoxesShowWhatTheirRawWordStandsFor)
{
    DecodeLogger(LoggerOf(10.0));
    OpenSetup([&](CSetupDialog& d) {
        TypeInto(Box(d, ALARM_TEMPERATURE_HIGH), "999999");
        // The temperature range ends at 80 degrees C, so the typed number is held there before it
        // becomes a raw word. The box then shows the value of the word and not the typed text.
        EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_HIGH)), "80");
        EXPECT_EQ(d.AlarmRaw[ALARM_TEMPERATURE_HIGH], Engine->ConvertValueToRaw(SENSOR_TEMPERATURE, 80.0));
        C<QRadioButton>(d, FAHRENHEIT)->click();
        // 80 x the single-precision 1.8 + 32 lies just below 176: both decimals stay.
        EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_HIGH)), "176.00");
        // Clicking the unit in force changes nothing; back to Celsius within rounding.
        C<QRadioButton>(d, FAHRENHEIT)->click();
        // If a click on the unit already in force converted once more, 176 would be taken for
        // Celsius and the level would be lost.
        EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_HIGH)), "176.00");
        C<QRadioButton>(d, CELSIUS)->click();
        EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_HIGH)), "80");
        // A humidity pair may be equal.
        TypeInto(Box(d, ALARM_HUMIDITY_HIGH), "40");
        TypeInto(Box(d, ALARM_HUMIDITY_LOW), "40");
        EXPECT_EQ(TextOf(Box(d, ALARM_HUMIDITY_LOW)), "40");
        // The order check refuses only a high level below the low one. Equal levels end in the
        // same raw word.
        EXPECT_EQ(d.AlarmRaw[ALARM_HUMIDITY_LOW], d.AlarmRaw[ALARM_HUMIDITY_HIGH]);
        return IDCANCEL;
    });
}

TEST_F(SetupDialogTest, APairInTheWrongOrderIsUndoneToWhatTheBoxHeld)
{
    // One version on each side of 10 is tried, because the temperature pair is checked in both
    // while the external pair is checked only in the older one.
    for (double firmware : {7.2, 10.0}) {
        SCOPED_TRACE(firmware);
        DecodeLogger(LoggerOf(firmware));
        OpenSetup([&](CSetupDialog& d) {
            TypeInto(Box(d, ALARM_TEMPERATURE_HIGH), "20");
            TypeInto(Box(d, ALARM_TEMPERATURE_LOW), "5");
            const WORD high = d.AlarmRaw[ALARM_TEMPERATURE_HIGH];
            // The text is remembered and compared instead of 20, because the box shows what the
            // raw word stands for, and that need not be exactly the number typed.
            const std::string shown = TextOf(Box(d, ALARM_TEMPERATURE_HIGH));
            TypeInto(Box(d, ALARM_TEMPERATURE_HIGH), "-10");
            EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_HIGH)), shown);
            // The word has to go back together with the text. If only the box were restored, the
            // logger would be sent the refused level.
            EXPECT_EQ(d.AlarmRaw[ALARM_TEMPERATURE_HIGH], high);
            // From firmware 10 the external pair is not checked.
            C<QCheckBox>(d, EXTERNAL)->click();
            const auto at = std::find(d.ExternalTypeCodes.begin(), d.ExternalTypeCodes.end(),
                                      static_cast<BYTE>(SENSOR_EXTERNAL_TEMPERATURE));
            EXPECT_NE(at, d.ExternalTypeCodes.end());
            // The position of the code in ExternalTypeCodes is used as the list index, since the
            // two run in parallel. Choose also emits activated, which setting the index alone
            // would not do.
            Choose(C<QComboBox>(d, EXTERNAL_TYPE), static_cast<int>(at - d.ExternalTypeCodes.begin()));
            TypeInto(Box(d, ALARM_EXTERNAL_LOW), "5");
            TypeInto(Box(d, ALARM_EXTERNAL_HIGH), "1");
            // At 10.0 the 1 must stand although the low level is 5. At 7.2 it must have been put
            // back to what the box held before.
            EXPECT_EQ(TextOf(Box(d, ALARM_EXTERNAL_HIGH)) == "1", firmware >= 10.0);
            return IDCANCEL;
        });
    }
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(SetupDialogTest, AnExternalContactIsAChoiceOfRawWords)
{
    // A logger with an external contact and a close alarm (high level 1.0).
    SimLoggerState state = LoggerOf(7.2);
    state.SensorByte = 0x23;   // temperature and the external contact
    state.AlarmWords[SIM_EXTERNAL_HIGH] = 0x80;
    state.AlarmWords[SIM_EXTERNAL_LOW] = 0;
    DecodeLogger(state);
    // The contact list appears only for this sensor type, so the test stops here if the sensor
    // byte was decoded as something else.
    ASSERT_EQ(Engine->LoggerStatus().ExternalSensorType, SENSOR_EXTERNAL_CONTACT);
    const SensorTypeStruct& contact = Settings->SensorTypes[SENSOR_EXTERNAL_CONTACT];
    OpenSetup([&](CSetupDialog& d) {
        QComboBox* list = C<QComboBox>(d, EXTERNAL_CONTACT_ALARM);
        EXPECT_TRUE(list->isVisibleTo(&d));
        EXPECT_FALSE(Box(d, ALARM_EXTERNAL_HIGH)->isVisibleTo(&d));
        EXPECT_EQ(Entries(list), (std::vector<std::string>{"No alarm", contact.CloseText, contact.OpenText}));
        // The words 0x80 and 0 reported by the logger are recognised as the close alarm, which is
        // entry 1. Sending without touching the list must give the same two words back.
        EXPECT_EQ(list->currentIndex(), 1);
        return SendSetup(d);
    });
    const CommandParametersStruct* alarms = Queued(CMD_SET_ALARM_LEVELS);
    ASSERT_NE(alarms, nullptr);
    // The alarm words start at Values[1], so level i is found at Values[1 + i].
    EXPECT_EQ(alarms->Values[1 + ALARM_EXTERNAL_HIGH], 0x80);
    EXPECT_EQ(alarms->Values[1 + ALARM_EXTERNAL_LOW], 0);

    // The open choice: high 0xFF, low 5; below firmware 6.0 there is no open choice.
    CEngineInternals::Queue(*Engine).clear();
    OpenSetup([&](CSetupDialog& d) {
        Choose(C<QComboBox>(d, EXTERNAL_CONTACT_ALARM), 2);
        // The open alarm and No alarm both have 0xFF as the high word. Only the low word, 5
        // against 0, tells them apart, so the two must be set together.
        EXPECT_EQ(d.AlarmRaw[ALARM_EXTERNAL_HIGH], 0xFF);
        EXPECT_EQ(d.AlarmRaw[ALARM_EXTERNAL_LOW], 5);
        return IDCANCEL;
    });
    // The same logger state is used with only the version lowered, so the missing third entry is
    // due to the version alone.
    DecodeLogger(state, [](LoggerStatusInfo& s) { s.FirmwareVersion = 5.0; });
    OpenSetup([&](CSetupDialog& d) {
        EXPECT_EQ(C<QComboBox>(d, EXTERNAL_CONTACT_ALARM)->count(), 2);
        return IDCANCEL;
    });
}

TEST_F(SetupDialogTest, CancelAlarmLevelsGivesTheWholeRanges)
{
    DecodeLogger(LoggerOf(10.0), [](LoggerStatusInfo& s) { s.Celsius = 0; });
    OpenSetup([&](CSetupDialog& d) {
        EXPECT_EQ(d.Unit, 2);
        // The limits are set from the Celsius range and then shown in the unit in force: -40 is
        // the same in both units, 80 becomes 176. The raw words below must not depend on the unit.
        Press(d, CANCEL_ALARM_LEVELS);
        EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_LOW)), "-40.00");
        EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_HIGH)), "176.00");
        EXPECT_EQ(TextOf(Box(d, ALARM_HUMIDITY_LOW)), "0");
        EXPECT_EQ(TextOf(Box(d, ALARM_HUMIDITY_HIGH)), "100");
        EXPECT_EQ(d.AlarmRaw[ALARM_TEMPERATURE_HIGH], Engine->ConvertValueToRaw(SENSOR_TEMPERATURE, 80.0));
        EXPECT_EQ(d.AlarmRaw[ALARM_TEMPERATURE_LOW], Engine->ConvertValueToRaw(SENSOR_TEMPERATURE, -40.0));
        return IDCANCEL;
    });
}

TEST_F(SetupDialogTest, AnUntouchedLevelGoesBackAsTheLoggerReportedIt)
{
    // The logger's own calibration makes its levels show other values than the plain
    // table does: the round trip through the boxes would move the words.
    SimLoggerState state = LoggerOf(7.2);
    state.AlarmWords[SIM_TEMPERATURE_HIGH] = 60;
    state.AlarmWords[SIM_TEMPERATURE_LOW] = 200;
    CTarsenixSensorsCalibrationInfo calibration(2100345);
    calibration.Gains[SENSOR_TEMPERATURE] = 1.1f;
    calibration.Offsets[SENSOR_TEMPERATURE] = 0.7f;
    // The calibration is stored before the status is decoded, so that the levels worked out from
    // the words 60 and 200 can use it. The serial number ties it to this logger.
    Engine->SetLoggerCalibration(2100345, calibration);
    DecodeLogger(state);
    OpenSetup([&](CSetupDialog& d) {
        // The box shows the calibrated level from the engine's record. Converting that text back
        // by the plain table would give another word, so a level the user did not touch has to
        // keep its original word.
        EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_HIGH)),
                  FormatNumber(Engine->LoggerStatus().AlarmLevels[1], 2));
        return SendSetup(d);
    });
    const CommandParametersStruct* alarms = Queued(CMD_SET_ALARM_LEVELS);
    ASSERT_NE(alarms, nullptr);
    EXPECT_EQ(alarms->Values[1 + ALARM_TEMPERATURE_HIGH], 60);
    EXPECT_EQ(alarms->Values[1 + ALARM_TEMPERATURE_LOW], 200);
}

TEST_F(SetupDialogTest, AUserSensorWithoutGainIsTakenUnconverted)
{
    // A gain of 0 would make the usual way back from a shown value, taking off the offset and
    // dividing by the gain, a division by zero.
    const BYTE slot = AddUserSensor("Flow", SENSOR_CURRENT, 0.0, 3.0);
    DecodeLogger(LoggerOf(7.2));
    OpenSetup([&](CSetupDialog& d) {
        C<QCheckBox>(d, EXTERNAL)->click();
        QComboBox* types = C<QComboBox>(d, EXTERNAL_TYPE);
        const auto at = std::find(d.ExternalTypeCodes.begin(), d.ExternalTypeCodes.end(),
                                  static_cast<BYTE>(SENSOR_USER_DEFINED_FIRST + slot));
        EXPECT_NE(at, d.ExternalTypeCodes.end());
        Choose(types, static_cast<int>(at - d.ExternalTypeCodes.begin()));
        TypeInto(Box(d, ALARM_EXTERNAL_HIGH), "12");
        // No division by the gain: the box holds a current the base type can show.
        const std::string shown = TextOf(Box(d, ALARM_EXTERNAL_HIGH));
        // The expected text is worked out from the word the dialog stored, using the base type.
        // The check is therefore that box and word agree, without fixing how far the typed 12 is
        // rounded.
        EXPECT_EQ(shown, FormatNumber(Engine->ConvertRawToValue(SENSOR_CURRENT,
                                                                static_cast<short>(d.AlarmRaw[ALARM_EXTERNAL_HIGH]), -1),
                                      2));
        return IDCANCEL;
    });
}

// ---------------------------------------------------------------- Send Setup: the lists

TEST_F(SetupDialogTest, Firmware10SendsOneCombinedSetup)
{
    DecodeLogger(LoggerOf(10.0));
    EXPECT_EQ(OpenSetup([&](CSetupDialog& d) {
                  C<QCheckBox>(d, CYCLIC_RUN)->click();
                  return SendSetup(d);
              }),
              IDOK);
    // From firmware 10 the sensors, interval, alarm levels, unit, run mode and comment travel in
    // the one last command. It must come after the stop.
    EXPECT_EQ(QueuedCodes(), (std::vector<BYTE>{CMD_CRADLE_WAKE_UP, CMD_LOOK_FOR_CRADLE, CMD_GET_STATUS, CMD_STOP,
                                                CMD_SET_SENSORS_AND_INTERVAL}));
    const CommandParametersStruct& setup = Engine->CommandQueue().back();
    EXPECT_EQ(setup.Sensors, 0x06);
    EXPECT_EQ(setup.Values[0], 60);
    EXPECT_EQ(setup.SetupFlags, 0x08);   // Celsius, cyclic
    // The comment is sent in the form ValidateLoggerName gives it, so the expected text is passed
    // through the same function and not written out by hand.
    std::string padded = "Freezer 2";
    ValidateLoggerName(padded);
    EXPECT_EQ(setup.Text, padded);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_CLEAR_MEMORY});
    EXPECT_EQ(Engine->DispatcherRunning(), 0);   // the document starts the list

    // Fahrenheit, timer at 12:00:00 today: one second earlier, with the timer bits.
    CEngineInternals::Queue(*Engine).clear();
    OpenSetup([&](CSetupDialog& d) {
        C<QRadioButton>(d, FAHRENHEIT)->click();
        C<QCheckBox>(d, TIMER_RUN)->click();
        C<QTimeEdit>(d, TIMER_TIME)->setTime(QTime(12, 0, 0));
        return SendSetup(d);
    });
    const CommandParametersStruct& timed = Engine->CommandQueue().back();
    // The cyclic flag of the first sending is absent here, since each opening starts with the run
    // modes clear and takes nothing over from the last one.
    EXPECT_EQ(timed.SetupFlags, SETUP_FLAG_FAHRENHEIT | SETUP_FLAG_TIMER_RUN);
    EXPECT_EQ(timed.Time, CPreciseTime(2026, 3, 10, 11, 59, 59));
}

TEST_F(SetupDialogTest, OlderFirmwareSendsSeparateCommands)
{
    DecodeLogger(LoggerOf(7.2));
    OpenSetup([&](CSetupDialog& d) { return SendSetup(d); });
    // Without a cradle the older list still begins with the same wake-up, search, status and stop
    // steps. The settings follow as commands of their own, and the logger is started by the last
    // one.
    EXPECT_EQ(QueuedCodes(), (std::vector<BYTE>{0x1C, 0x13, 0x00, 0x12, 0x03, 0x07, 0x02, 0x05, 0x0C, 0x01}));

    // An empty comment sends none; a timer run follows the alarm levels at its own time.
    CEngineInternals::Queue(*Engine).clear();
    OpenSetup([&](CSetupDialog& d) {
        C<QLineEdit>(d, COMMENT)->clear();
        C<QRadioButton>(d, FAHRENHEIT)->click();
        C<QCheckBox>(d, TIMER_RUN)->click();
        C<QCheckBox>(d, CYCLIC_RUN)->click();
        C<QTimeEdit>(d, TIMER_TIME)->setTime(QTime(12, 0, 0));
        return SendSetup(d);
    });
    // Compared with the first list, 0x07 went with the comment, 0x05 became 0x06 with the unit,
    // and the closing 0x01 gave way to 0x08 and 0x10 for the timer and cyclic run.
    EXPECT_EQ(QueuedCodes(), (std::vector<BYTE>{0x1C, 0x13, 0x00, 0x12, 0x03, 0x02, 0x06, 0x0C, 0x08, 0x10}));
    // The separate timer command carries the chosen time as it is, 12:00:00, while the combined
    // command of firmware 10 carries 11:59:59 for the same choice.
    EXPECT_EQ(Queued(CMD_TIMER_RUN)->Time, CPreciseTime(2026, 3, 10, 12, 0, 0));

    // Cyclic without a timer.
    CEngineInternals::Queue(*Engine).clear();
    OpenSetup([&](CSetupDialog& d) {
        C<QCheckBox>(d, CYCLIC_RUN)->click();
        return SendSetup(d);
    });
    EXPECT_EQ(QueuedCodes().back(), CMD_CYCLIC_RUN);
}

TEST_F(SetupDialogTest, TheCradlePartOfTheListFollowsTheModel)
{
    struct Case {
        const char* Name;
        double Firmware;
        BYTE Model;
        bool Daily;
        std::vector<BYTE> Tail;   // after the logger's own commands
    };
    // Each tail ends with the logger's own last command, so the cradle has to be set up before the
    // logger starts. Model 0 needs four separate commands where the later models get one set-up
    // command, preceded in two rows by an extra one.
    const std::vector<Case> cases = {
        {"older, model 0", 7.2, 0, false, {0x1C, 0x13, 0x19, 0x1A, 0x16, 0x14, 0x01}},
        {"older, model 1, daily", 7.2, 1, true, {0x1C, 0x13, 0x15, 0x17, 0x01}},
        {"older, model 3, no daily", 7.2, 3, false, {0x1C, 0x13, 0x18, 0x17, 0x01}},
        {"older, model 4", 7.2, 4, true, {0x1C, 0x13, 0x17, 0x01}},
        {"newer, model 2", 10.0, 2, true, {0x1C, 0x13, 0x17, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CEngineInternals::Queue(*Engine).clear();
        SimCradleState cradle;
        cradle.Model = c.Model;
        cradle.CradleId = 12;
        cradle.SerialNumber = 2100345;
        cradle.Comment = "Cold room";
        DecodeCradle(cradle);
        DecodeLogger(LoggerOf(c.Firmware));
        OpenSetup([&](CSetupDialog& d) {
            QCheckBox* daily = C<QCheckBox>(d, DAILY_DOWNLOAD);
            // The one minute of LoggerOf is raised so that the rows with daily download are not
            // refused for too short an interval.
            C<QTimeEdit>(d, INTERVAL)->setTime(QTime(0, 2, 0));   // two sensors, daily download
            if (daily->isChecked() != c.Daily)
                daily->click();
            return SendSetup(d);
        });
        const std::vector<BYTE> codes = QueuedCodes();
        // The size is checked with ASSERT because the tail is cut out by counting back from the
        // end, which would step before the start of a shorter list.
        ASSERT_GE(codes.size(), c.Tail.size());
        EXPECT_EQ(std::vector<BYTE>(codes.end() - static_cast<std::ptrdiff_t>(c.Tail.size()), codes.end()), c.Tail);
        // Nothing was started before the list was whole.
        EXPECT_EQ(Engine->DispatcherRunning(), 0);
        // Settings live through all the rows, and so does entry 12. The model 3 row without daily
        // download must therefore clear what the model 1 row stored there: serial number back to
        // -1 and an empty name.
        const LoggerIdStruct& id = Settings->LoggerIds[12];
        if (c.Model >= 1) {
            const CommandParametersStruct* cradleSetup = Queued(CMD_SETUP_CRADLE);
            ASSERT_NE(cradleSetup, nullptr);
            EXPECT_EQ(cradleSetup->CradleId, 12);
            EXPECT_EQ(cradleSetup->SerialNumber, 2100345u);
            EXPECT_EQ(cradleSetup->DailyDownloadOn, c.Daily ? 1 : 0);
            EXPECT_EQ(id.SerialNumber, c.Daily ? 2100345 : -1);
            // The stored name is the cradle's comment exactly as decoded, with its blanks. The
            // next line compares the trimmed text.
            EXPECT_EQ(id.Name, c.Daily ? Engine->CradleStatus().Comment : std::string());
            EXPECT_EQ(TrimBlanks(id.Name), c.Daily ? "Cold room" : "");
        }
    }
}

TEST_F(SetupDialogTest, ACradleContactAlarmGoesWithTheDelay)
{
    SimCradleState cradle;
    cradle.Model = 2;
    cradle.CradleId = 20;
    DecodeCradle(cradle);
    DecodeLogger(LoggerOf(7.2));
    OpenSetup([&](CSetupDialog& d) {
        C<QCheckBox>(d, CRADLE_CONTACT)->click();
        EXPECT_TRUE(C<QComboBox>(d, CRADLE_CONTACT_ALARM)->isEnabled());
        Choose(C<QComboBox>(d, CRADLE_CONTACT_ALARM), 1);   // Close
        Choose(C<QComboBox>(d, ALARM_DELAY), 2);
        return SendSetup(d);
    });
    const CommandParametersStruct* cradleSetup = Queued(CMD_SETUP_CRADLE);
    ASSERT_NE(cradleSetup, nullptr);
    // Entry 2 of the list is delay 3, as the number is the index plus one. The contact alarm adds
    // 0xC0 to the same byte, so 0xC3 is sent.
    EXPECT_EQ(cradleSetup->AlarmDelay, 3 + 0xC0);
    EXPECT_EQ(cradleSetup->CradleContactOn, 1);
    EXPECT_EQ(cradleSetup->CradleContactAlarmOn, 1);
    EXPECT_EQ(cradleSetup->CradleContactAlarmState, 1);
    EXPECT_EQ(Settings->LoggerIds[20].DailyDownloadOn, 1u);
}

TEST_F(SetupDialogTest, AUserDefinedSensorIsDefinedInTheListAndRemembered)
{
    const BYTE slot = AddUserSensor("Door", SENSOR_EXTERNAL_CONTACT);
    DecodeLogger(LoggerOf(10.0));
    OpenSetup([&](CSetupDialog& d) {
        C<QCheckBox>(d, EXTERNAL)->click();
        const auto at = std::find(d.ExternalTypeCodes.begin(), d.ExternalTypeCodes.end(),
                                  static_cast<BYTE>(SENSOR_USER_DEFINED_FIRST + slot));
        Choose(C<QComboBox>(d, EXTERNAL_TYPE), static_cast<int>(at - d.ExternalTypeCodes.begin()));
        // The entries are the user sensor's own texts, with the closed state before the open one.
        // AddUserSensor gives Ajar as the close text and Shut as the open text.
        EXPECT_EQ(Entries(C<QComboBox>(d, EXTERNAL_CONTACT_ALARM)), (std::vector<std::string>{"No alarm", "Ajar", "Shut"}));
        return SendSetup(d);
    });
    // The sensor's definition goes after the stop and before the combined set-up, so that the
    // logger knows the sensor by the time it is told to record it.
    EXPECT_EQ(QueuedCodes(), (std::vector<BYTE>{CMD_CRADLE_WAKE_UP, CMD_LOOK_FOR_CRADLE, CMD_GET_STATUS, CMD_STOP,
                                                CMD_EXTERNAL_SENSOR_SETUP, CMD_SET_SENSORS_AND_INTERVAL}));
    EXPECT_EQ(Engine->DispatcherRunning(), 0);
    // The chosen slot is kept in three places: in the settings, in the current status, and in the
    // calibration stored under the serial number.
    EXPECT_EQ(Settings->SelectedUserSensorSlot, slot);
    EXPECT_EQ(Engine->LoggerStatus().UserSensorSlot, slot);
    EXPECT_EQ(Engine->LoggerCalibration(2100345).Flag, slot);
    // The contact's "No alarm" words, whatever the hidden boxes held.
    const CommandParametersStruct& setup = Engine->CommandQueue().back();
    EXPECT_EQ(setup.Values[1 + ALARM_EXTERNAL_HIGH], 0xFF);
    EXPECT_EQ(setup.Values[1 + ALARM_EXTERNAL_LOW], 0);
}

// ---------------------------------------------------------------- Send Setup: refusals

TEST_F(SetupDialogTest, SendSetupRefusesWhatTheLoggerCannotDo)
{
    SimCradleState cradle;
    cradle.Model = 2;
    DecodeCradle(cradle);
    SimLoggerState state = LoggerOf(10.0);
    state.SensorByte = 0x0F;   // temperature, humidity and the external temperature
    DecodeLogger(state);
    // Each refused point is put right before the next one is tried, so that the message seen
    // belongs to the check under test. Press gives 0 as long as the dialog stays open.
    OpenSetup([&](CSetupDialog& d) {
        // Three sensors at two minutes with daily download: refused; three minutes pass.
        C<QCheckBox>(d, DAILY_DOWNLOAD)->click();
        C<QTimeEdit>(d, INTERVAL)->setTime(QTime(0, 2, 0));
        EXPECT_EQ(Press(d, IDOK), 0);
        EXPECT_EQ(Prompts.Messages().back(), TEXT_DAILY_DOWNLOAD_INTERVAL);
        C<QTimeEdit>(d, INTERVAL)->setTime(QTime(0, 3, 0));
        // The timer: 11 s ago is refused, 5 s ago passes.
        C<QCheckBox>(d, TIMER_RUN)->click();
        C<QTimeEdit>(d, TIMER_TIME)->setTime(QTime(9, 29, 49));
        EXPECT_EQ(Press(d, IDOK), 0);
        // The clock stands at 09:30:00, so 09:29:49 is 11 seconds past. A start a few seconds ago
        // is let through, since some time goes by between choosing it and pressing Send Setup.
        EXPECT_EQ(Prompts.Messages().back(), TEXT_TIMER_INVALID);
        C<QTimeEdit>(d, TIMER_TIME)->setTime(QTime(9, 29, 55));
        // A forbidden character in the comment.
        C<QLineEdit>(d, COMMENT)->setText("Freezer/2");
        // setText sends no focus events, so the message comes from Send Setup's own check and not
        // from leaving the box.
        EXPECT_EQ(Press(d, IDOK), 0);
        EXPECT_EQ(Prompts.Messages().back(), TEXT_COMMENT_CHARACTERS);
        C<QLineEdit>(d, COMMENT)->setText("Freezer 2");
        // No sensor.
        for (int id : {TEMPERATURE, HUMIDITY, EXTERNAL})
            C<QCheckBox>(d, id)->click();
        EXPECT_EQ(Press(d, IDOK), 0);
        EXPECT_EQ(Prompts.Messages().back(), TEXT_NO_SENSOR);
        C<QCheckBox>(d, TEMPERATURE)->click();
        // No to the memory question: nothing is queued and the dialog stays open.
        Prompts.MessageAnswers = {IDNO};
        EXPECT_EQ(Press(d, IDOK), 0);
        EXPECT_EQ(Prompts.Messages().back(), TEXT_CLEAR_MEMORY);
        EXPECT_TRUE(Engine->CommandQueue().empty());
        // The earlier No was used up by the question above. SendSetup adds a Yes, and the same
        // settings now go through.
        return SendSetup(d);
    });
    EXPECT_FALSE(Engine->CommandQueue().empty());
}

TEST_F(SetupDialogTest, TheCommentIsCheckedWhenItsBoxIsLeft)
{
    DecodeLogger(LoggerOf(10.0));
    OpenSetup([&](CSetupDialog& d) {
        TypeInto(C<QLineEdit>(d, COMMENT), "a<b");
        // The text stays as typed: the user is told about the character but nothing is removed, so
        // Send Setup has to check the comment again.
        EXPECT_EQ(TextOf(C<QLineEdit>(d, COMMENT)), "a<b");
        return IDCANCEL;
    });
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_COMMENT_CHARACTERS});
    // The forbidden characters stand on the second line of the message, so the part after the
    // first line break is compared.
    EXPECT_EQ(std::string(TEXT_COMMENT_CHARACTERS).substr(std::string(TEXT_COMMENT_CHARACTERS).find('\n') + 1),
              "\\ /: * ? \" < > |");
}

// ---------------------------------------------------------------- saved setup

TEST_F(SetupDialogTest, LoadSetupPutsBackWhatSaveSetupKept)
{
    SimCradleState cradle;
    cradle.Model = 2;
    cradle.CradleId = 4;
    DecodeCradle(cradle);
    SimLoggerState state = LoggerOf(10.0);
    state.SensorByte = 0x13;   // temperature and the external contact
    DecodeLogger(state);
    OpenSetup([&](CSetupDialog& d) {
        C<QLineEdit>(d, COMMENT)->setText("Saved one");
        C<QTimeEdit>(d, INTERVAL)->setTime(QTime(0, 5, 0));
        C<QRadioButton>(d, FAHRENHEIT)->click();
        // The unit is switched before this level is typed, so 50 is taken as Fahrenheit, which is
        // 10 degrees C.
        TypeInto(Box(d, ALARM_TEMPERATURE_HIGH), "50");
        Choose(C<QComboBox>(d, EXTERNAL_CONTACT_ALARM), 2);   // open
        Choose(C<QComboBox>(d, ALARM_DELAY), 3);
        C<QCheckBox>(d, CRADLE_CONTACT)->click();
        Choose(C<QComboBox>(d, CRADLE_CONTACT_ALARM), 2);
        C<QCheckBox>(d, CYCLIC_RUN)->click();
        Press(d, SAVE_SETUP);
        return IDCANCEL;
    });
    const LoggerSetupStruct& saved = Settings->SavedSetup;
    EXPECT_EQ(saved.Comment, "Saved one");
    EXPECT_EQ(saved.IntervalSeconds, 300);
    EXPECT_EQ(saved.Celsius, 0u);
    EXPECT_EQ(saved.TemperatureHighAlarm, "50.00");   // 10 degrees C shown in Fahrenheit
    // The open choice is stored as its two raw words, 0xFF for the high and 5 for the low level,
    // and not as a list index.
    EXPECT_EQ(saved.ExternalContactAlarmState, 0xFF);
    EXPECT_EQ(saved.ContactAlarmState, 5);
    EXPECT_EQ(saved.CradleContactAlarm, 1);
    EXPECT_EQ(saved.LoggerId, 4);

    // The next opening shows the logger again; Load Setup puts the saved setup back, but
    // the ID and the transmission time keep what they show.
    OpenSetup([&](CSetupDialog& d) {
        // ID 8 differs both from the cradle's 4 and from the saved 4, so a Load Setup that put the
        // ID back would be noticed. The slot has moved with it and is remembered for the same
        // reason.
        TypeInto(C<QLineEdit>(d, ID), "8");
        const QTime transmission = C<QTimeEdit>(d, TRANSMISSION_TIME)->time();
        Press(d, LOAD_SETUP);
        EXPECT_EQ(TextOf(C<QLineEdit>(d, COMMENT)), "Saved one");
        EXPECT_EQ(C<QTimeEdit>(d, INTERVAL)->time(), QTime(0, 5, 0));
        EXPECT_TRUE(C<QRadioButton>(d, FAHRENHEIT)->isChecked());
        EXPECT_EQ(d.Unit, 2);
        // The level is saved as text in the unit of that moment. Load Setup has to restore the
        // unit along with it, or 50 would be read as Celsius in a dialog that opened in the
        // logger's unit.
        EXPECT_EQ(TextOf(Box(d, ALARM_TEMPERATURE_HIGH)), "50.00");
        EXPECT_EQ(C<QComboBox>(d, EXTERNAL_CONTACT_ALARM)->currentIndex(), 2);
        EXPECT_EQ(d.AlarmRaw[ALARM_EXTERNAL_HIGH], 0xFF);
        EXPECT_EQ(d.AlarmRaw[ALARM_EXTERNAL_LOW], 5);
        EXPECT_EQ(C<QComboBox>(d, ALARM_DELAY)->currentIndex(), 3);
        EXPECT_TRUE(C<QCheckBox>(d, CRADLE_CONTACT)->isChecked());
        EXPECT_EQ(C<QComboBox>(d, CRADLE_CONTACT_ALARM)->currentIndex(), 2);
        EXPECT_TRUE(C<QCheckBox>(d, CYCLIC_RUN)->isChecked());
        EXPECT_EQ(TextOf(C<QLineEdit>(d, ID)), "8");
        EXPECT_EQ(C<QTimeEdit>(d, TRANSMISSION_TIME)->time(), transmission);
        return IDCANCEL;
    });

    // Humidity only with a humidity sensor; Save Setup with a failed check saves nothing.
    Settings->SavedSetup.HumidityOn = 1;
    // The cradle is taken out of the found devices and the saved setup keeps its cradle values.
    // Load Setup must then pass them over.
    Records().Found().Cradle = 0;
    state.HumidityAvailable = false;
    DecodeLogger(state);
    OpenSetup([&](CSetupDialog& d) {
        Press(d, LOAD_SETUP);
        // The saved setup asks for humidity, but this logger has no such sensor, so the box must
        // stay clear.
        EXPECT_FALSE(C<QCheckBox>(d, HUMIDITY)->isChecked());
        // Without a cradle its fields stay as the opening left them.
        EXPECT_FALSE(C<QCheckBox>(d, CRADLE_CONTACT)->isChecked());
        EXPECT_EQ(C<QComboBox>(d, CRADLE_CONTACT_ALARM)->currentIndex(), 0);
        C<QLineEdit>(d, COMMENT)->setText("bad|name");
        Press(d, SAVE_SETUP);
        return IDCANCEL;
    });
    // The forbidden character stops Save Setup before it writes, so the earlier comment is still
    // there.
    EXPECT_EQ(Settings->SavedSetup.Comment, "Saved one");
}
