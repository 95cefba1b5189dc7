// The modem link on the virtual clock: the modem search and its "AT" probes, the reply
// scanner, dialling and the refusal of a number that is not all digits, detection over
// the connected line, and the hang-up with its retries.
#include "logger/DetectionTestFixture.h"
#include "sim/SimLogger.h"
#include "sim/SimModem.h"

#include <algorithm>

namespace {

using Write = CWriteRecorder::Write;

// The tests run the engine against a simulated serial port on a virtual clock, so each time-out is
// an exact number of milliseconds. A test first puts a simulated modem or a silent port in place,
// then Connect starts the search, and the clock is advanced until the state under test is reached.
// The results are read from the engine's state and button flags, the prompts shown and the bytes
// written to the port. The device has to be attached before Connect, because the first probe goes
// out at time 0.
bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

} // namespace

// The base fixture supplies the engine, clock and ports; the settings made here fix the number to
// dial and the search options for every test, and a test that needs another number overwrites it
// before Connect.
class ModemTest : public DetectionTest {
protected:
    void SetUp() override
    {
        DetectionTest::SetUp();
        Settings->ModemPhoneNumber = "5551234";
        Settings->GsmLoggerModeOnly = 1;
        Settings->SearchReceiverAndCradle = 0;
    }
    // Puts a modem on the port with a 9600 baud logger as its remote end, so a connected line has
    // something to detect. The modem is returned so that a test can look at its commands and
    // escapes afterwards.
    std::shared_ptr<CSimModem> AttachModem(CSimModem::DialResult result)
    {
        auto modem = std::make_shared<CSimModem>(Serial, Com);
        modem->SetDialResult(result);
        auto logger = std::make_shared<CSimLogger>();
        logger->SetBaud(9600);
        modem->SetRemote(logger);
        Serial.Attach(Com, modem);
        return modem;
    }
    // The mode is set before StartDetection, the same call that starts detection, so that it
    // begins with the modem search.
    void Connect()
    {
        Engine->SetModemMode(1);
        Engine->StartDetection(View.get());
    }
};

TEST_F(ModemTest, SilentPortGetsFourProbesThenTheNextPortIsTried)
{
    auto silent = Silent(Com);
    auto next = Silent(9);
    Connect();
    Clock.Advance(4000);

    std::vector<Write> expected;
    // Probes are due at 0, 1250, 2500 and 3750 ms, four in all; the next port gets its first one
    // at 4000.
    for (std::uint64_t t = 0; t <= 3750; t += 1250)
        expected.push_back({t, 9600, Text("AT\r\n")});
    EXPECT_EQ(silent->Writes, expected);
    ASSERT_EQ(next->Writes.size(), 1u);
    EXPECT_EQ(next->Writes[0], (Write{4000, 9600, Text("AT\r\n")}));
    EXPECT_TRUE(Serial.Dtr(9));
    EXPECT_TRUE(Serial.Rts(9));

    Clock.Advance(4250);  // port 9's sixteen ticks, then the end of the search
    EXPECT_EQ(Engine->StatusText(), "Modem was not found");
    EXPECT_EQ(Engine->ModemMode(), 0);
    EXPECT_EQ(Engine->ConnectModemEnabled(), 1);
    EXPECT_FALSE(Serial.IsOpen(9));
    EXPECT_EQ(Settings->ComPortKnown, 0u);
}

TEST_F(ModemTest, DialConnectsAndDetectsTheLoggerOverTheLine)
{
    auto modem = AttachModem(CSimModem::DialResult::Connect);
    Connect();
    Clock.AdvanceUntil([&] { return Engine->ModemConnected() != 0; }, 10000);
    ASSERT_EQ(Engine->ModemConnected(), 1);
    EXPECT_TRUE(Contains(Serial.TakeWritten(Com),
                         {0x41, 0x54, 0x44, 0x20, 0x35, 0x35, 0x35, 0x31, 0x32, 0x33, 0x34, 0x0D, 0x0A}));
    EXPECT_EQ(Engine->ModemMode(), 0);
    EXPECT_EQ(Engine->DisconnectModemEnabled(), 1);
    EXPECT_EQ(Engine->ConnectModemEnabled(), 0);
    // Counted only now, since the modem search has opened the port itself; the later comparison is
    // about detection alone.
    const int opens = Serial.OpenCount(Com);

    ASSERT_TRUE(RunSearch());
    EXPECT_EQ(Engine->TarsenixFound(), 1);
    EXPECT_EQ(Finished(), std::vector<WPARAM>{1});
    EXPECT_EQ(Serial.OpenCount(Com), opens) << "detection over the line keeps the port";
    EXPECT_TRUE(Serial.IsOpen(Com));

    // Work offline does nothing while the line is up.
    Engine->CancelDetection();
    EXPECT_TRUE(Serial.IsOpen(Com));
    EXPECT_TRUE(Engine->EnsurePortOpen());
}

TEST_F(ModemTest, FailedDialsEndTheLink)
{
    struct Case {
        CSimModem::DialResult Result;
        // Silence needs the longer limit: the dial time-out alone runs for more than 150 x 250 =
        // 37500 ms.
        std::uint64_t Within;
        bool NoCarrierShown;
    };
    for (const Case& c : {Case{CSimModem::DialResult::NoCarrier, 6000, true},
                          Case{CSimModem::DialResult::Nothing, 45000, false}}) {
        SCOPED_TRACE(c.NoCarrierShown ? "NO CARRIER" : "time-out");
        // Both cases share one engine and one prompt log. Without clearing, the NO CARRIER of the
        // first case would be counted in the second, which expects none.
        Prompts.Log.clear();
        AttachModem(c.Result);
        Connect();
        ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine->StatusText() == "Failed to connect to phone number"; },
                                       c.Within));
        const auto shown = Prompts.Messages();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "NO CARRIER"), c.NoCarrierShown ? 1 : 0);
        EXPECT_EQ(Engine->ModemMode(), 0);
        EXPECT_EQ(Engine->ModemConnected(), 0);
        EXPECT_EQ(Engine->ConnectModemEnabled(), 1);
        EXPECT_EQ(Engine->DetectionActive(), 0);
        EXPECT_FALSE(Serial.IsOpen(Com));
    }
}

TEST_F(ModemTest, DialTimeOutTakes150Ticks)
{
    AttachModem(CSimModem::DialResult::Nothing);
    Connect();
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine->ModemState() == ModemStep::WaitConnect; }, 2000, 250));
    const std::uint64_t dialled = Clock.ElapsedMs();
    // After 37500 ms the dial must still be waiting; the two further ticks below are enough to end
    // it.
    Clock.Advance(150 * 250);
    EXPECT_EQ(Engine->ModemState(), ModemStep::WaitConnect);
    Clock.Advance(500);
    EXPECT_EQ(Engine->StatusText(), "Failed to connect to phone number");
    EXPECT_GT(Clock.ElapsedMs(), dialled);
}

TEST_F(ModemTest, NumberThatIsNotAllDigitsIsNeverDialled)
{
    // A carriage return ends a modem command, so the first number would split the dial command in
    // two; the second carries more characters after its digits.
    for (const char* number : {"555\r1234", "5551234;H", ""}) {
        SCOPED_TRACE(number);
        Prompts.Log.clear();
        Settings->ModemPhoneNumber = number;
        auto modem = AttachModem(CSimModem::DialResult::Connect);
        Connect();
        ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine->ModemMode() == 0; }, 6000));
        // The modem does answer the search here, so the refusal has to come before any dial
        // command is written.
        EXPECT_FALSE(Contains(Serial.TakeWritten(Com), Text("ATD")));
        const auto shown = Prompts.Messages();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "The phone number may contain digits only."), 1);
        EXPECT_EQ(Engine->StatusText(), "Failed to connect to phone number");
        EXPECT_FALSE(Serial.IsOpen(Com));
        EXPECT_EQ(Engine->ConnectModemEnabled(), 1);
    }
}

// The port stays silent and the replies are handed to the engine by Receive, so the test decides
// where each reply is cut.
TEST_F(ModemTest, ReplyScannerWaitsForTheRestOfASplitReply)
{
    Silent(Com);
    Connect();
    ASSERT_EQ(Engine->ModemState(), ModemStep::Probe);
    struct Step {
        Bytes Data;
        ModemStep State;
    };
    // "OK" split after its first byte, behind an echo.
    for (const Step& step : {Step{Text("AT\r\n\r\nO"), ModemStep::Probe}, Step{Text("K\r\n"), ModemStep::Answered}}) {
        Receive(step.Data);
        EXPECT_EQ(Engine->ModemState(), step.State);
    }
    CEngineInternals::SetModemState(*Engine, ModemStep::WaitConnect);
    // The first piece below is 11 bytes, more than the 10 asked for, yet the state must hold until
    // the line is complete.
    CEngineInternals::Parser(*Engine).SetBytesNeeded(10);
    for (const Step& step : {Step{Text("\r\nCONNECT 9"), ModemStep::WaitConnect}, Step{Text("600\r\n"), ModemStep::Connected}}) {
        Receive(step.Data);
        EXPECT_EQ(Engine->ModemState(), step.State);
    }
    CEngineInternals::SetModemState(*Engine, ModemStep::WaitConnect);
    // Five bytes of junk stand before the reply; the scanner has to get past them and still keep
    // the half it has seen.
    Receive(Text("xxxxxNO CAR"));
    EXPECT_EQ(Engine->ModemState(), ModemStep::WaitConnect);
    Receive(Text("RIER\r\n\r\n"));
    EXPECT_EQ(Engine->ModemState(), ModemStep::Failed);
}

TEST_F(ModemTest, HangUpEscapesThenHangsUp)
{
    auto modem = AttachModem(CSimModem::DialResult::Connect);
    Connect();
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine->ModemConnected() != 0; }, 10000));
    ASSERT_TRUE(RunSearch());
    // Drops the messages of connecting and detecting, so that the comparison below can demand
    // exactly one message.
    Prompts.Log.clear();

    Engine->StartModemHangUp();
    EXPECT_EQ(Engine->ConnectModemEnabled(), 1);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine->ModemMode() == 0; }, 10000));
    EXPECT_EQ(modem->Escapes(), 1);
    EXPECT_FALSE(modem->IsConnected());
    // The modem leaves the line only after the escape, so the hang-up command must be the last one
    // it received.
    EXPECT_EQ(modem->Commands().back(), "ATH");
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Modem was disconnected"});
    EXPECT_EQ(Engine->HangUpTimerRunning(), 0);
}

TEST_F(ModemTest, SilentHangUpRepeatsTheEscapeSixTimesThenFails)
{
    auto port = Silent(Com);
    // The port is opened directly, without a dial, because the hang-up needs only an open port to
    // write to.
    ASSERT_TRUE(CEngineInternals::Port(*Engine).SetOpenRaisingDtrRts(TRUE));
    Engine->StartModemHangUp();
    Clock.Advance(10250);
    EXPECT_TRUE(Prompts.Messages().empty());
    Clock.Advance(250);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Failed to disconnect modem"});

    std::vector<std::uint64_t> escapes;
    for (const Write& w : port->Writes) {
        EXPECT_EQ(w.Data, Text("|+++"));
        escapes.push_back(w.At);
    }
    // The escapes are 1750 ms apart, seven ticks of 250: 250 + 5 x 1750 = 9000 for the sixth. The
    // failure is reported only after 10250 ms, which leaves the last escape time for an answer.
    EXPECT_EQ(escapes, (std::vector<std::uint64_t>{250, 2000, 3750, 5500, 7250, 9000}));
    EXPECT_EQ(Engine->ModemMode(), 0);
    // The retries must have ended with the failure: nothing more is written in the next five
    // seconds.
    Clock.Advance(5000);
    EXPECT_EQ(port->Writes.size(), 6u);
}

TEST_F(ModemTest, NestedDialTickIsIgnored)
{
    Silent(Com);
    Connect();
    // Starts at -1 so that the test fails if the hook never runs; a nested tick that is ignored
    // leaves 0.
    int inside = -1;
    Recording->DuringProgress = [&] {
        const WORD before = Engine->ModemTicks();
        // Calls the timer handler again from inside a running tick. If it were not refused, the
        // tick count would rise here and the probe timing would run fast.
        Engine->OnTimer(TIMER_MODEM_DIAL);
        inside = Engine->ModemTicks() - before;
    };
    Clock.Advance(250);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(Engine->ModemTicks(), 1);
}
