// The command queue and its dispatcher on the virtual clock: try timing, give-up, the end
// of a list and its verdict, the pause after Stop, the download watchdog, and the command
// operations that refuse values their packets cannot carry.
#include "logger/EngineFixture.h"
#include "logger/LoggerPackets.h"

#include <cmath>
#include <functional>
#include <set>
#include <utility>

using namespace command_codes;

namespace {

// Defaulted equality lets a test compare a whole list of writes at once, so a right packet at the
// wrong time fails as surely as a wrong packet.
struct Write {
    std::uint64_t At;   // ms since the list started
    Bytes Packet;
    bool operator==(const Write&) const = default;
};

// The last byte is the low byte of the sum of the bytes before it: EB + 92 + F0 = 26D, hence 6D.
// The Celsius and Fahrenheit packets follow the same rule; STOP_BELOW_10 carries no such byte.
const Bytes GET_STATUS = {0xEB, 0x92, 0xF0, 0x6D};
const Bytes CELSIUS = {0xEB, 0x92, 0x72, 0xEF};
const Bytes FAHRENHEIT = {0xEB, 0x92, 0x73, 0xF0};
const Bytes STOP_BELOW_10 = {0xEB, 0x92, 0x44};

// Runs the dispatcher against a port with no simulated device behind it. Tests play the logger by
// setting the command-received flag between clock steps, then compare what was written and what
// the recording document was told.
class DispatcherTest : public EngineTest {
protected:
    // Puts the engine in the state a successful detection leaves: port open, port number known,
    // logger connected. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(CEngineInternals::Port(*Engine).SetOpen(TRUE));
        CEngineInternals::Detection(*Engine).SetCurrentPort(Com);
        CEngineInternals::Records(*Engine).Found().Connected = 1;
        // Taken last, so that time 0 of a test lies after all of the set-up.
        Start = Clock.ElapsedMs();
    }

    // Unsigned difference, so Start must not lie ahead of the clock. Tests that run several lists
    // move Start before each one.
    std::uint64_t Now() const { return Clock.ElapsedMs() - Start; }

    // What the program wrote since the last look, stamped with the time now.
    void Collect()
    {
        // Everything written since the previous look becomes one entry, so two packets sent within
        // one step would appear joined. The stamp is the time of the look: a write at 350 ms would
        // be recorded at 400.
        Bytes written = Serial.TakeWritten(Com);
        if (!written.empty())
            Writes.push_back({Now(), written});
    }

    // Advances to `until` (ms since the start) in 100 ms steps; after each step `onStep`
    // may act as the device would (acknowledge the command being tried).
    void RunUntil(std::uint64_t until, const std::function<void()>& onStep = {})
    {
        // Catches what the start of a list wrote at once, before any time passes, and stamps it
        // with the current time. RunUntil(0) at the start does only this.
        Collect();
        // Stops at the first step that reaches `until`, so what falls due at exactly that time has
        // already happened: RunUntil(400) includes the try at 400 ms.
        while (Now() < until) {
            Clock.Advance(100);
            Collect();
            // Runs after Collect, so a try is recorded before it is acknowledged. An empty
            // function tests false and is skipped.
            if (onStep)
                onStep();
        }
    }

    // Acknowledges the head whenever it has been tried and its position in the original
    // list of `count` commands is in `acked`.
    std::function<void()> AckPositions(std::size_t count, std::set<std::size_t> acked)
    {
        // The position and count are captured by value because the returned function is called
        // after this one has returned.
        return [this, count, acked] {
            // The emptiness check must come first: the code below reads front(). Zero tries means
            // the head has not been sent yet, so there is nothing to answer.
            if (Engine->CommandQueue().empty() || Engine->Tries() == 0)
                return;
            // Works because commands leave from the front: with count 3 and two left, the head is
            // position 1. The list must not grow meanwhile, or the unsigned subtraction wraps.
            const std::size_t position = count - Engine->CommandQueue().size();
            // Both conditions are needed: just after the head moves on, the last sent code can
            // still be that of the previous command.
            if (acked.count(position) && Engine->LastSentCommandCode() == Engine->CommandQueue().front().CommandCode)
                CEngineInternals::Dispatcher(*Engine).SetCommandReceived(1);
        };
    }

    // Keeps the order of the calls. For the step-done and step-failed actions, B of the call holds
    // the command or step code.
    std::vector<CRecordingDocument::Call> StatusCalls(int action) const
    {
        std::vector<CRecordingDocument::Call> out;
        for (const auto& call : Document.Named("StatusDialog"))
            if (call.A == action)
                out.push_back(call);
        return out;
    }

    // Only the code is set, and nothing is sent until the test calls SendCommandList.
    void Queue(BYTE code)
    {
        CommandParametersStruct record;
        record.CommandCode = code;
        Engine->AddCommand(record);
    }

    std::uint64_t Start = 0;
    std::vector<Write> Writes;
};

// ---------------------------------------------------------------- try timing

TEST_F(DispatcherTest, UnansweredGetStatusIsSentNineTimesAndGivenUpOnTheTenthTick)
{
    Engine->AddGetStatus();
    ASSERT_TRUE(Engine->SendCommandList(FALSE));

    // 3500 is the last step before the tenth tick. Tries fall every 400 ms from 0, so the ninth is
    // at 8 x 400 = 3200 and the command is given up at 9 x 400 = 3600.
    RunUntil(3500);
    std::vector<Write> expected;
    for (std::uint64_t t = 0; t <= 3200; t += 400)
        expected.push_back({t, GET_STATUS});
    EXPECT_EQ(Writes, expected);
    // The text gains one dot per try, nine here.
    EXPECT_EQ(Engine->StatusBarText(), "Get status.........");
    EXPECT_TRUE(StatusCalls(STATUS_DLG_STEP_FAILED).empty());
    EXPECT_TRUE(View->IsTimerArmed(TIMER_COMMAND_DISPATCH));

    RunUntil(3600);
    EXPECT_EQ(StatusCalls(STATUS_DLG_STEP_FAILED), (std::vector<CRecordingDocument::Call>{
                                                        {"StatusDialog", STATUS_DLG_STEP_FAILED, CMD_GET_STATUS}}));
    EXPECT_EQ(Engine->StatusBarText(), "Ready");
    EXPECT_EQ(Engine->StatusText(), "Not completed...");
    EXPECT_FALSE(View->IsTimerArmed(TIMER_COMMAND_DISPATCH));
    EXPECT_EQ(Engine->DispatcherRunning(), 0);
    EXPECT_TRUE(Engine->CommandQueue().empty());

    // Leaves time for a stray retry or a second end of the list; both counts below must stay as
    // they were.
    RunUntil(6000);
    EXPECT_EQ(Writes.size(), expected.size());
    EXPECT_EQ(StatusCalls(STATUS_DLG_ENABLE_CLOSE).size(), 1u);
}

TEST_F(DispatcherTest, AcknowledgedCommandMovesOnOneTickLaterAndTheNextGoesOutTheTickAfter)
{
    Engine->SetCelsius();
    Engine->SetFahrenheit();   // joins the running list

    // The logger answers the Celsius command after its second try.
    RunUntil(400);
    // Set just after the try at 400. The dispatcher acts on the flag at its next tick, so the step
    // is still open at 700 and done at 800; the following command goes out at 1200.
    CEngineInternals::Dispatcher(*Engine).SetCommandReceived(1);
    RunUntil(700);
    EXPECT_TRUE(StatusCalls(STATUS_DLG_STEP_DONE).empty());
    RunUntil(800);
    EXPECT_EQ(StatusCalls(STATUS_DLG_STEP_DONE), (std::vector<CRecordingDocument::Call>{
                                                      {"StatusDialog", STATUS_DLG_STEP_DONE, CMD_SET_CELSIUS}}));
    RunUntil(1200);

    const std::vector<Write> expected = {{0, CELSIUS}, {400, CELSIUS}, {1200, FAHRENHEIT}};
    EXPECT_EQ(Writes, expected);
    EXPECT_EQ(Engine->StatusBarText(), "Setting Fahrenheit.");
}

TEST_F(DispatcherTest, AnswerForAnotherCommandDoesNotCount)
{
    Engine->SetCelsius();
    RunUntil(400);
    // The flag alone is not enough: the last sent code must also match the head of the queue. With
    // Fahrenheit recorded there, the Celsius command stays at the head and is tried again at 800.
    CEngineInternals::SetLastSentCommandCode(*Engine, CMD_SET_FAHRENHEIT);   // an answer to something else
    CEngineInternals::Dispatcher(*Engine).SetCommandReceived(1);
    RunUntil(800);
    EXPECT_TRUE(StatusCalls(STATUS_DLG_STEP_DONE).empty());
    ASSERT_EQ(Writes.size(), 3u);
    EXPECT_EQ(Writes.back(), (Write{800, CELSIUS}));
}

TEST_F(DispatcherTest, SmallLoggerGetStatusWakesItAtLowSpeedOnTheThirdTry)
{
    CEngineInternals::Records(*Engine).Found().Brisolane = 1;
    Engine->AddGetStatus();
    ASSERT_TRUE(Engine->SendCommandList(FALSE));
    // The speed has to be checked here, between the third and fourth tries: the third goes out at
    // the stop speed, and the fourth, at 1200, is back at the normal one.
    RunUntil(800);
    EXPECT_EQ(Serial.Baud(Com), BAUD_SMALL_LOGGER_STOP);
    RunUntil(1200);
    EXPECT_EQ(Serial.Baud(Com), BAUD_SMALL_LOGGER);
    const std::vector<Write> expected = {
        {0, GET_STATUS}, {400, GET_STATUS}, {800, {0xEB, 0x92, 0x56, 0xD3}}, {1200, GET_STATUS}};
    EXPECT_EQ(Writes, expected);
}

// ---------------------------------------------------------------- the end of a list

struct ListCase {
    const char* Name;
    std::vector<BYTE> Codes;
    std::set<std::size_t> Acked;   // positions in Codes that the logger answers
    const char* Verdict;
};

TEST_F(DispatcherTest, ListVerdictFollowsTheStepsThatFailed)
{
    // A failed step is not made good by later answers. Only a failed status can be, by an answered
    // status or by the wake-up that follows it, and a cradle search without an answer does not
    // count as a failure.
    const std::vector<ListCase> cases = {
        {"all answered", {CMD_SET_CELSIUS, CMD_SET_FAHRENHEIT}, {0, 1}, "Completed..."},
        {"a step given up", {CMD_SET_CELSIUS, CMD_SET_FAHRENHEIT}, {1}, "Not completed..."},
        // An answered status clears only a failed status before it, not a failed step.
        {"failed step, then status", {CMD_SET_CELSIUS, CMD_GET_STATUS, CMD_SET_FAHRENHEIT}, {1, 2},
         "Not completed..."},
        {"failed status, then status", {CMD_GET_STATUS, CMD_GET_STATUS, CMD_SET_CELSIUS}, {1, 2}, "Completed..."},
        // The wake-up after an unanswered status is its remedy.
        {"status, wake-up", {CMD_GET_STATUS, CMD_WAKE_UP, CMD_SET_CELSIUS}, {2}, "Completed..."},
        {"cradle search finds nothing", {CMD_LOOK_FOR_CRADLE, CMD_SET_CELSIUS}, {1}, "Completed..."},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One engine serves all the cases, so the recorded calls and the time origin are reset for
        // the counts of one below to hold per case. Writes may pile up, as they are not looked at
        // here.
        Document.Calls.clear();
        Start = Clock.ElapsedMs();
        for (BYTE code : c.Codes)
            Queue(code);
        ASSERT_TRUE(Engine->SendCommandList(TRUE));
        // An unanswered status takes 3.6 s to give up, so 20 s leaves ample room for these lists
        // to end.
        RunUntil(20000, AckPositions(c.Codes.size(), c.Acked));
        EXPECT_EQ(Engine->StatusText(), c.Verdict);
        EXPECT_EQ(Engine->StatusBarText(), "Ready");
        EXPECT_EQ(StatusCalls(STATUS_DLG_OPEN).size(), 1u);
        EXPECT_EQ(StatusCalls(STATUS_DLG_ENABLE_RESEND).size(), 1u);
        EXPECT_EQ(StatusCalls(STATUS_DLG_ENABLE_CLOSE).size(), 1u);
        EXPECT_EQ(Engine->DispatcherRunning(), 0);
        // The queue is used up as the list runs, but this copy still has every command, including
        // those that failed.
        EXPECT_EQ(Engine->LastCommandList().size(), c.Codes.size());
    }
}

TEST_F(DispatcherTest, AnsweredStatusDropsTheWakeUpUnsent)
{
    for (BYTE code : {CMD_GET_STATUS, CMD_WAKE_UP, CMD_SET_CELSIUS})
        Queue(code);
    ASSERT_TRUE(Engine->SendCommandList(FALSE));
    // Position 1, the wake-up, is left unacknowledged on purpose. When it is dropped the queue
    // shrinks from three commands to one, so the next head is position 2.
    RunUntil(3000, AckPositions(3, {0, 2}));
    // The wake-up is recognised by its length alone.
    for (const Write& write : Writes)
        EXPECT_NE(write.Packet.size(), LOGGER_WAKE_UP_LENGTH) << "at " << write.At;
    EXPECT_EQ(Engine->StatusText(), "Completed...");
}

TEST_F(DispatcherTest, CombinedSetupOfFirmware10TicksFiveSteps)
{
    CEngineInternals::Records(*Engine).Logger().FirmwareVersion = 10.0;
    CommandParametersStruct setup;
    setup.CommandCode = CMD_SET_SENSORS_AND_INTERVAL;
    setup.Sensors = 1;
    setup.Values[0] = 60;
    Engine->AddCommand(setup);
    ASSERT_TRUE(Engine->SendCommandList(TRUE));
    // One record stays at the head through all its steps, so its position remains 0 and each step
    // is acknowledged in turn.
    RunUntil(2000, AckPositions(1, {0}));
    std::vector<int> steps;
    // The order is part of the check: B names the step that was finished.
    for (const auto& call : StatusCalls(STATUS_DLG_STEP_DONE))
        steps.push_back(call.B);
    EXPECT_EQ(steps, (std::vector<int>{0x02, 0x0C, 0x07, 0x05, 0x01}));
}

TEST_F(DispatcherTest, AcknowledgedStopEndsTheListOnceASecondLater)
{
    Engine->Stop(TRUE);
    RunUntil(400);
    CEngineInternals::Dispatcher(*Engine).SetCommandReceived(1);
    // The acknowledgement is noticed at the 800 tick. The success text then stays for 1000 ms, so
    // the list is still open at 1700 and ends at 1800.
    RunUntil(800);
    EXPECT_EQ(Writes, (std::vector<Write>{{400, STOP_BELOW_10}}));   // nothing on the first try
    EXPECT_EQ(Engine->StatusBarText(), "Logger was stopped successfully.");
    EXPECT_TRUE(StatusCalls(STATUS_DLG_ENABLE_CLOSE).empty());
    EXPECT_TRUE(View->IsTimerArmed(TIMER_COMMAND_DISPATCH));

    RunUntil(1700);
    EXPECT_EQ(Engine->StatusBarText(), "Logger was stopped successfully.");
    EXPECT_TRUE(StatusCalls(STATUS_DLG_ENABLE_CLOSE).empty());

    RunUntil(1800);
    EXPECT_EQ(Engine->StatusBarText(), "Ready");
    EXPECT_EQ(Engine->StatusText(), "Completed...");
    EXPECT_FALSE(View->IsTimerArmed(TIMER_COMMAND_DISPATCH));

    // Runs well past the end to show that the pause does not end the list a second time.
    RunUntil(6000);
    EXPECT_EQ(StatusCalls(STATUS_DLG_SHOW_STATUS).size(), 3u);   // two tries, one end
    EXPECT_EQ(StatusCalls(STATUS_DLG_ENABLE_CLOSE).size(), 1u);
    EXPECT_EQ(Writes.size(), 1u);

    // A new list after the pause starts at the normal pace.
    Start = Clock.ElapsedMs();
    // The earlier Stop packet has to go, or it would come first in the comparison below.
    Writes.clear();
    Engine->SetCelsius();
    RunUntil(400);
    EXPECT_EQ(Writes, (std::vector<Write>{{0, CELSIUS}, {400, CELSIUS}}));
}

TEST_F(DispatcherTest, VanishedPortLeavesTheQueueAndTheDispatcherIdle)
{
    // Unplugged before the list is started: SendCommandList then returns false, leaves the command
    // in the queue and opens no status window.
    Serial.Unplug(Com);
    Engine->AddGetStatus();
    EXPECT_FALSE(Engine->SendCommandList(TRUE));
    EXPECT_EQ(Engine->CommandQueue().size(), 1u);
    EXPECT_EQ(Engine->DispatcherRunning(), 0);
    EXPECT_TRUE(StatusCalls(STATUS_DLG_OPEN).empty());
}

// ---------------------------------------------------------------- download watchdog

TEST_F(DispatcherTest, SilentDownloadTripsTheWatchdogThreeSecondsAfterTheLastPacket)
{
    struct Case {
        const char* Name;
        bool CancelledByUser;
        bool Message;
    };
    // Both cases end in the same way at the same time; a cancel by the user only withholds the
    // message.
    for (const Case& c : {Case{"silent", false, true}, Case{"cancelled", true, false}}) {
        SCOPED_TRACE(c.Name);
        Prompts.Log.clear();
        Document.Calls.clear();
        Start = Clock.ElapsedMs();
        Engine->Download();
        ASSERT_TRUE(View->IsTimerArmed(TIMER_DOWNLOAD_WATCHDOG));
        EXPECT_EQ(Engine->SampleMemory().DownloadIdle, 0);
        EXPECT_EQ(Engine->SampleMemory().DownloadAborted, 0);

        RunUntil(600);
        // An absolute clock value, not one counted from Start. The watchdog measures from here, so
        // it is due at 600 + 3000 = 3600.
        CEngineInternals::Memory(*Engine).LastDataTimeMs = Clock.ElapsedMs();   // a packet came
        if (c.CancelledByUser)
            CEngineInternals::Memory(*Engine).CancelByUser();
        // Later than 3000, so a watchdog that counted from the start of the download would already
        // have tripped.
        RunUntil(3300);
        EXPECT_EQ(Engine->SampleMemory().DownloadIdle, 0);
        EXPECT_TRUE(Document.Named("ShowFetchProgress").empty());

        RunUntil(3600);
        EXPECT_EQ(Engine->SampleMemory().DownloadIdle, 1);
        // Set after a time-out too, so it does not mean that samples arrived.
        EXPECT_EQ(Engine->SampleMemory().DownloadDone, 1);
        EXPECT_FALSE(View->IsTimerArmed(TIMER_DOWNLOAD_WATCHDOG));
        EXPECT_EQ(Document.Named("ShowFetchProgress"),
                  (std::vector<CRecordingDocument::Call>{{"ShowFetchProgress", FETCH_PROGRESS_CLOSE, 0}}));
        const std::vector<std::string> expected =
            c.Message ? std::vector<std::string>{"Download failed"} : std::vector<std::string>{};
        EXPECT_EQ(Prompts.Messages(), expected);
        RunUntil(10000);   // the list of the download ends; nothing more
        EXPECT_EQ(Prompts.Messages(), expected);
    }
}

TEST_F(DispatcherTest, CancelDownloadQueuesOnlyBelowFirmware6)
{
    // 6.0 is the boundary itself: from there on a cancel puts no command in the queue.
    CEngineInternals::Records(*Engine).Logger().FirmwareVersion = 6.0;
    Engine->CancelDownload();
    EXPECT_TRUE(Engine->CommandQueue().empty());
    EXPECT_EQ(Engine->DispatcherRunning(), 0);

    CEngineInternals::Records(*Engine).Logger().FirmwareVersion = 5.0;
    Engine->CancelDownload();
    EXPECT_EQ(Engine->SampleMemory().DownloadAborted, 1);
    // Collects without moving the clock, so the packet must have gone out during the call itself.
    RunUntil(0);
    EXPECT_EQ(Writes, (std::vector<Write>{{0, {0xEB, 0x92, 0x69}}}));
}

// ---------------------------------------------------------------- encodings

TEST_F(DispatcherTest, RefusedEncodingsQueueNothing)
{
    CEngineInternals::Records(*Engine).Found().Cradle = 1;
    // Usable factors, so that each humidity case is refused for its own reason and not for a zero
    // factor.
    CEngineInternals::Records(*Engine).Logger().HumidityFactoryAltA = 10000;
    CEngineInternals::Records(*Engine).Logger().HumidityFactoryAltB = 2000;
    const double nan = std::nan("");
    struct Case {
        const char* Name;
        double Firmware;
        // Deferred, because the firmware version of the case must be set before the operation
        // runs.
        std::function<BOOL()> Call;
    };
    // Each case has a value that does not fit. Two equal readings define no line. 0x100 is one
    // more than a byte holds. An offset of 20000 with scale 0.01 is multiplied by 1000000, far
    // above the 16777215 of three bytes. A scale of 70 times 1000 is 70000, above the 65535 of two
    // bytes.
    const std::vector<Case> cases = {
        {"humidity, equal readings, fw 7", 7.0, [&] { return Engine->SetRHCalibration(400, 400, 300, 600, TRUE); }},
        {"humidity, equal readings, fw 10", 10.0, [&] { return Engine->SetRHCalibration(400, 400, 300, 600, TRUE); }},
        {"humidity, zero factor", 10.0,
         [&] {
             // Zeroed only for this call and restored before returning, since the later cases
             // share the same record.
             CEngineInternals::Records(*Engine).Logger().HumidityFactoryAltA = 0;
             const BOOL result = Engine->SetRHCalibration(300, 600, 300, 600, TRUE);
             CEngineInternals::Records(*Engine).Logger().HumidityFactoryAltA = 10000;
             return result;
         }},
        {"humidity, word below fw 6", 5.0, [&] { return Engine->SetRHCalibration(0x100, 20, 30, 40, TRUE); }},
        {"external, offset too large", 10.0,
         [&] { return Engine->ExternalSensorSetup("P", "bar", 20000.0, 0.01, 0, 4, 0, 883, "", "", 0, 0, TRUE); }},
        {"external, scale too large", 10.0,
         [&] { return Engine->ExternalSensorSetup("P", "bar", 0.0, 70.0, 0, 4, 0, 883, "", "", 0, 0, TRUE); }},
        {"external, not a number", 10.0,
         [&] { return Engine->ExternalSensorSetup("P", "bar", nan, 1.0, 0, 4, 0, 883, "", "", 0, 0, TRUE); }},
        {"temperature offset too large", 10.0, [&] { return Engine->AddSetTemperatureOffset(300.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CEngineInternals::Records(*Engine).Logger().FirmwareVersion = c.Firmware;
        EXPECT_FALSE(c.Call());
        EXPECT_TRUE(Engine->CommandQueue().empty());
        EXPECT_EQ(Engine->DispatcherRunning(), 0);
    }
    // A second of running shows that no refused operation sends anything later.
    RunUntil(1000);
    EXPECT_TRUE(Writes.empty());
}

TEST_F(DispatcherTest, ExternalSensorDigitsAndFlags)
{
    CEngineInternals::Records(*Engine).Found().Cradle = 1;
    ASSERT_TRUE(Engine->ExternalSensorSetup("Pressure", "bar", -1.5, 0.01, 3, 4, 10, 873, "open", "closed", TRUE,
                                            FALSE, FALSE));
    // With the cradle flag set, one call queues two records: the logger's setup first, then the
    // cradle's.
    ASSERT_EQ(Engine->CommandQueue().size(), 2u);
    const CommandParametersStruct& record = Engine->CommandQueue()[0];
    EXPECT_EQ(record.CommandCode, CMD_EXTERNAL_SENSOR_SETUP);
    EXPECT_EQ(Engine->CommandQueue()[1].CommandCode, CMD_CRADLE_EXTERNAL_SENSOR_SETUP);
    // 883 x 0.01 is below 10: three more decimals; 1500000 = 16 E3 60, 10000 = 27 10.
    EXPECT_EQ(Bytes(record.OffsetDigits, record.OffsetDigits + 3), (Bytes{0x16, 0xE3, 0x60}));
    EXPECT_EQ(Bytes(record.ScaleDigits, record.ScaleDigits + 2), (Bytes{0x27, 0x10}));
    // The sign of the offset travels as a flag, which is why the record's Offset below is 1.5 for
    // a given -1.5.
    EXPECT_EQ(record.ExternalFlags, EXTERNAL_FLAG_SHIFT_1000 | EXTERNAL_FLAG_OFFSET_NEGATIVE | EXTERNAL_FLAG_5);
    EXPECT_DOUBLE_EQ(record.Offset, 1.5);
    EXPECT_DOUBLE_EQ(record.Scale, 0.01);
    EXPECT_EQ(Engine->DispatcherRunning(), 0);   // not started
}

// Calibrating with reference values equal to the readings keeps the logger's factors.
TEST_F(DispatcherTest, HumidityCalibrationThroughItsOwnReadingsKeepsTheFactors)
{
    CEngineInternals::Records(*Engine).Logger().HumidityFactoryAltA = 10250;
    CEngineInternals::Records(*Engine).Logger().HumidityFactoryAltB = 3125;
    for (double firmware : {7.0, 10.0}) {
        SCOPED_TRACE(firmware);
        // The last argument FALSE queues without sending, so the record of the previous pass would
        // still be there and the size check would fail.
        CEngineInternals::Queue(*Engine).clear();
        CEngineInternals::Records(*Engine).Logger().FirmwareVersion = firmware;
        ASSERT_TRUE(Engine->SetRHCalibration(60, 180, 60, 180, FALSE));
        ASSERT_EQ(Engine->CommandQueue().size(), 1u);
        const CommandParametersStruct& record = Engine->CommandQueue()[0];
        EXPECT_EQ(record.CommandCode, CMD_SET_RH_CALIBRATION_LEGACY);
        // Readings 60 and 180 mapped to 60 and 180 give slope 1 and no shift, so both factors must
        // come back unchanged.
        EXPECT_EQ(record.HumidityFactorA, 10250u);
        EXPECT_EQ(record.HumidityFactorB, 3125u);
    }
}

TEST_F(DispatcherTest, RepeaterFlagsKeepTheUnitsOtherBits)
{
    struct Case {
        double Firmware;
        BYTE StatusFlags;
        BOOL Celsius, Beeper, Transmissions;
        BYTE Expected;
    };
    // A choice that is FALSE sets its bit: Celsius bit 0, beeper bit 1, transmissions bit 2. All
    // TRUE on 0xFF clears the three and leaves 0xF8; all FALSE on 0x00 gives 0x07. At 2.2, bit 2
    // is copied from the status, so transmissions FALSE on 0x00 adds nothing and only Celsius
    // gives 0x01.
    const std::vector<Case> cases = {
        {2.3, 0xFF, TRUE, TRUE, TRUE, 0xF8},
        {2.3, 0x00, FALSE, FALSE, FALSE, 0x07},
        {2.2, 0x04, TRUE, TRUE, FALSE, 0x04},   // up to 2.2 bit 2 is the unit's own
        {2.2, 0x00, FALSE, TRUE, FALSE, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        // Cleared so that index 0 below is the record of this case.
        CEngineInternals::Queue(*Engine).clear();
        CEngineInternals::Records(*Engine).Wireless().FirmwareVersion = c.Firmware;
        CEngineInternals::Records(*Engine).Wireless().Flags = c.StatusFlags;
        Engine->RepeaterReceiverSetup(9, c.Celsius, c.Beeper, c.Transmissions);
        ASSERT_FALSE(Engine->CommandQueue().empty());
        EXPECT_EQ(Engine->CommandQueue()[0].UnitId, 9);
        EXPECT_EQ(Engine->CommandQueue()[0].UnitFlags, c.Expected);
    }
}

TEST_F(DispatcherTest, TableStringsOpenTheStatusWindowInMessageMode)
{
    Engine->SetTables();
    ASSERT_EQ(Engine->CommandQueue().size(), TABLE_STRING_COUNT);
    EXPECT_EQ(StatusCalls(STATUS_DLG_MESSAGE_ONLY).size(), 1u);
    EXPECT_EQ(Engine->ReplyText(), "Set Table String # 0");
    // Reaches the second try, which appends only a dot to the reply; with the title of the first
    // try that makes two appends.
    RunUntil(400);
    EXPECT_EQ(Engine->ReplyText(), ".");
    EXPECT_EQ(StatusCalls(STATUS_DLG_APPEND_REPLY).size(), 2u);
}

} // namespace
