// The small logger's set-up dialog against records decoded from the simulated small
// logger's status: what it opens with, the alarm clamps and their bytes, the unit switch,
// the run modes, the checks and the three commands Send Setup queues.
#include "SetupDialogFixture.h"

#include "core/CommonHelpers.h"

using namespace command_codes;

using namespace brisolaneid;

namespace {

SimBrisolaneState SmallLogger()
{
    SimBrisolaneState state;
    state.Comment = "Dairy";
    state.Interval = 60;
    state.HighAlarm = SimHundredths(25.0);
    state.LowAlarm = SimHundredths(2.5);
    state.SetupEchoNibble = 0x0A;
    state.SetupEchoFlag = true;
    return state;
}

} // namespace

TEST_F(SetupDialogTest, SmallLoggerOpensWithItsStatus)
{
    struct Case {
        const char* Name;
        BYTE MemoryCode;
        WORD Interval;
        const char* Firmware;
        const char* Recording;
    };
    const Case cases[] = {
        {"16K, one minute", 16, 60, "v2.01  16K", "One Week, 4 Days, 02:40:00"},
        {"16K, ten seconds", 16, 10, "v2.01  16K", "One Day, 20:26:40"},
        {"8K, ten seconds", 8, 10, "v2.01  8K", "22:13:20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SimBrisolaneState state = SmallLogger();
        state.MemoryCode = c.MemoryCode;
        state.Interval = c.Interval;
        DecodeSmallLogger(state);
        OpenBrisolane([&](CSetupBrisolaneDialog& d) {
            EXPECT_EQ(TextOf(C<QLabel>(d, FIRMWARE)), c.Firmware);
            EXPECT_EQ(TextOf(C<QLabel>(d, SERIAL)), "500123");
            EXPECT_EQ(TextOf(C<QLineEdit>(d, COMMENT)), "Dairy");
            EXPECT_EQ(TextOf(C<QLabel>(d, RECORDING_TIME)), c.Recording);
            EXPECT_EQ(TextOf(C<QLineEdit>(d, HIGH_ALARM)), "25");
            EXPECT_EQ(TextOf(C<QLineEdit>(d, LOW_ALARM)), "2.5");
            EXPECT_TRUE(C<QRadioButton>(d, CELSIUS)->isChecked());
            EXPECT_TRUE(C<QCheckBox>(d, PUSH_TO_RUN)->isEnabled());
            EXPECT_FALSE(C<QDateEdit>(d, TIMER_DATE)->isEnabled());
            return IDCANCEL;
        });
    }
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(SetupDialogTest, SmallLoggerWaitingOrRunByAnEarlierVersionIsTold)
{
    SimBrisolaneState state = SmallLogger();
    state.SetLoggingState(LOGGING_WAITING);
    DecodeSmallLogger(state);
    Prompts.MessageAnswers = {IDNO};
    EXPECT_EQ(OpenBrisolane([](CSetupBrisolaneDialog&) { return IDOK; }), IDCANCEL);
    EXPECT_FALSE(HandlerRan);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_SMALL_LOGGER_WAITING});

    // A negative interval: the message, then the shortest interval; the engine's record
    // stays as the logger reported it.
    Prompts.Log.clear();
    DecodeSmallLogger(SmallLogger(), [](LoggerStatusInfo& s) { s.Interval = 0xFFF0; });
    OpenBrisolane([&](CSetupBrisolaneDialog& d) {
        EXPECT_EQ(C<QTimeEdit>(d, INTERVAL)->time(), QTime(0, 0, 1));
        return IDCANCEL;
    });
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_PRIOR_VERSION});
    EXPECT_EQ(Engine->LoggerStatus().Interval, 0xFFF0);
}

TEST_F(SetupDialogTest, SmallLoggerAlarmLevelsAreClampedAndEncoded)
{
    DecodeSmallLogger(SmallLogger());
    OpenBrisolane([&](CSetupBrisolaneDialog& d) {
        QLineEdit* high = C<QLineEdit>(d, HIGH_ALARM);
        QLineEdit* low = C<QLineEdit>(d, LOW_ALARM);
        TypeInto(high, "95");
        EXPECT_EQ(TextOf(high), "80");
        EXPECT_EQ(d.HighAlarmBytes[0], 80);
        EXPECT_EQ(d.HighAlarmBytes[1], 0);
        TypeInto(low, "-12.25");
        EXPECT_EQ(d.LowAlarmBytes[0], 12);
        EXPECT_EQ(d.LowAlarmBytes[1], 0x99);
        TypeInto(low, "-60");
        EXPECT_EQ(TextOf(low), "-40");

        // 0 and 25 in Fahrenheit: 25 x the single-precision 1.8 + 32 lies just below 77.
        low->setText("0");
        high->setText("25");
        C<QRadioButton>(d, FAHRENHEIT)->click();
        EXPECT_EQ(TextOf(low), "32");
        EXPECT_EQ(TextOf(high), "77.00");
        TypeInto(high, "200");
        EXPECT_EQ(TextOf(high), "176");
        Press(d, CANCEL_ALARM_LEVELS);
        EXPECT_EQ(TextOf(high), "176");
        EXPECT_EQ(TextOf(low), "-40");
        C<QRadioButton>(d, CELSIUS)->click();
        C<QRadioButton>(d, CELSIUS)->click();
        EXPECT_EQ(TextOf(high), "80");
        return IDCANCEL;
    });
}

TEST_F(SetupDialogTest, SmallLoggerSendSetupChecksThenQueuesThreeCommands)
{
    DecodeSmallLogger(SmallLogger());
    OpenBrisolane([&](CSetupBrisolaneDialog& d) {
        QLineEdit* high = C<QLineEdit>(d, HIGH_ALARM);
        QLineEdit* low = C<QLineEdit>(d, LOW_ALARM);
        low->setText("30");
        high->setText("25");
        EXPECT_EQ(Press(d, IDOK), 0);
        EXPECT_EQ(Prompts.Messages().back(), TEXT_LOW_ABOVE_HIGH);
        low->setText("25");   // equal levels pass
        // Timer run and Push to Run exclude each other.
        C<QCheckBox>(d, TIMER_RUN)->click();
        C<QCheckBox>(d, PUSH_TO_RUN)->click();
        EXPECT_FALSE(C<QCheckBox>(d, PUSH_TO_RUN)->isChecked());
        EXPECT_EQ(Prompts.Messages().back(), TEXT_TIMER_AND_PUSH_TO_RUN);
        // A start two minutes ago is refused, five seconds ago passes.
        C<QTimeEdit>(d, TIMER_TIME)->setTime(QTime(9, 28, 0));
        EXPECT_EQ(Press(d, IDOK), 0);
        EXPECT_EQ(Prompts.Messages().back(), TEXT_TIMER_INVALID);
        C<QTimeEdit>(d, TIMER_TIME)->setTime(QTime(9, 29, 55));
        C<QCheckBox>(d, CYCLIC_RUN)->click();
        C<QRadioButton>(d, FAHRENHEIT)->click();
        C<QTimeEdit>(d, INTERVAL)->setTime(QTime(0, 0, 30));
        // No to the memory question keeps the dialog open with nothing queued.
        Prompts.MessageAnswers = {IDNO};
        EXPECT_EQ(Press(d, IDOK), 0);
        EXPECT_EQ(Prompts.Messages().back(), TEXT_CLEAR_SMALL_MEMORY);
        EXPECT_TRUE(Engine->CommandQueue().empty());
        return SendSetup(d);
    });
    EXPECT_EQ(QueuedCodes(), (std::vector<BYTE>{CMD_GET_STATUS, CMD_STOP, CMD_SETUP_BRISOLANE}));
    EXPECT_EQ(Engine->CommandQueue()[1].SetupFlags, 0);   // the stop goes before anything is filled
    EXPECT_TRUE(Engine->CommandQueue()[1].Text.empty());
    const CommandParametersStruct& setup = Engine->CommandQueue()[2];
    EXPECT_EQ(setup.Values[0], 30);
    // 25 and 25 degrees C became 77 in Fahrenheit: 77 and 0, or its hundredths.
    EXPECT_EQ(setup.Values[6], 77 * 256 + 0);
    EXPECT_EQ(setup.Values[5], 77 * 256 + 0);
    EXPECT_EQ(setup.SetupFlags, SETUP_FLAG_FAHRENHEIT | SETUP_FLAG_TIMER_RUN | SETUP_FLAG_CYCLIC);
    EXPECT_EQ(setup.Time, CPreciseTime(2026, 3, 10, 9, 29, 55));
    EXPECT_EQ(setup.Text, "Dairy                           ");
    EXPECT_EQ(setup.SetupEchoNibble, 0x0A);
    EXPECT_EQ(setup.SetupEchoFlag, 1);
    EXPECT_EQ(Engine->DispatcherRunning(), 0);

    // Without a timer the PC's time goes; an empty comment sends none.
    CEngineInternals::Queue(*Engine).clear();
    OpenBrisolane([&](CSetupBrisolaneDialog& d) {
        C<QLineEdit>(d, COMMENT)->clear();
        return SendSetup(d);
    });
    ASSERT_EQ(Engine->CommandQueue().size(), 3u);
    EXPECT_TRUE(Engine->CommandQueue()[2].Text.empty());
    EXPECT_EQ(Engine->CommandQueue()[2].Time, CPreciseTime::GetCurrentTime());
    EXPECT_EQ(Engine->CommandQueue()[2].SetupFlags, 0);
}
