// Device detection on the virtual clock: the probe sequence on a silent port, byte for
// byte and tick for tick, the order in which ports are searched, each kind of device
// found, quiet searches, cancelling, a vanished port and nested ticks.
#include "logger/DetectionTestFixture.h"
#include "logger/LoggerPackets.h"
#include "sim/SimCradle.h"
#include "sim/SimLogger.h"
#include "sim/SimSmallLogger.h"
#include "sim/SimWirelessUnit.h"

#include <algorithm>

namespace {

using Write = CWriteRecorder::Write;

// The last byte is the low byte of the sum of the first three: 0xEB + 0x92 + 0xF0 = 0x26D gives
// 0x6D. WakeUpCommand follows the same rule (0x1D3 gives 0xD3); the two probes below carry no such
// byte.
const Bytes GetStatus = {0xEB, 0x92, 0xF0, 0x6D};
const Bytes WakeUpCommand = {0xEB, 0x92, 0x56, 0xD3};
const Bytes Probe = {0xEB, 0x01};
const Bytes CradleProbe = {0xBE, 0x29, 0xF0};

// Compares whole writes, so a packet sent in two pieces or joined to other bytes does not count.
bool Wrote(const CWriteRecorder& port, const Bytes& packet)
{
    return std::any_of(port.Writes.begin(), port.Writes.end(), [&](const Write& w) { return w.Data == packet; });
}

} // namespace

// The expected list is built from the tick times and compared in one go at the end, so a missing,
// extra, late or reordered write fails, as does one at the wrong line speed.
TEST_F(DetectionTest, SilentPortGetsTheWholeProbeSequenceThenNotFound)
{
    auto port = Silent(Com);
    Engine->ShowStatusBar("Searching for Tarsenix");
    Engine->StartDetection(View.get());
    EXPECT_EQ(Engine->StatusBarText(), "");   // a search starts with an empty status bar

    // Ticks come every 250 ms, and the first packet goes out inside StartDetection, at 0 ms. Up to
    // the Probe this makes 4 + 5 + 1 + 1 = 11 writes, with the line speed changing between the
    // steps.
    std::vector<Write> expected;
    for (std::uint64_t t = 0; t <= 750; t += 250)
        expected.push_back({t, 38400, GetStatus});
    for (std::uint64_t t = 1000; t <= 2000; t += 250)
        expected.push_back({t, 600, WakeUpCommand});
    expected.push_back({2250, 38400, GetStatus});
    expected.push_back({2500, 19200, Probe});
    // Ten ticks, 2750 to 5000 ms. The first sends 100 zero bytes ahead of its CradleProbe, so
    // there are 11 writes here. The tick at 5250 ms writes nothing.
    for (int tick = 1; tick <= 10; ++tick) {
        const std::uint64_t t = 2750 + 250 * static_cast<std::uint64_t>(tick - 1);
        if (tick == 1)
            expected.push_back({t, 19200, Bytes(100, 0)});
        expected.push_back({t, 19200, CradleProbe});
    }
    // Twenty-one ticks, 5500 to 10500 ms. Ticks 5, 10, 15 and 20 (6500, 7750, 9000 and 10250 ms)
    // add 4000 zero bytes, here after the status request, which makes 25 writes and 47 in the
    // whole list.
    for (int tick = 1; tick <= 21; ++tick) {
        const std::uint64_t t = 5500 + 250 * static_cast<std::uint64_t>(tick - 1);
        expected.push_back({t, 19200, GetStatus});
        if (tick % 5 == 0)
            expected.push_back({t, 19200, Bytes(4000, 0)});
    }

    // Stops 1 ms before the tick at 10750 ms to pin the result to that tick. The text changes
    // there, but the finished message follows one tick later, at 11000 ms, so Finished() is still
    // empty in between.
    Clock.Advance(10749);
    EXPECT_EQ(Engine->StatusText().find("not found"), std::string::npos);
    Clock.Advance(1);
    EXPECT_EQ(Engine->StatusText(), "Tarsenix was not found");
    EXPECT_EQ(Settings->ComPortKnown, 0u);
    EXPECT_TRUE(Finished().empty());
    Clock.Advance(250);
    EXPECT_EQ(port->Writes, expected);
    ASSERT_EQ(Recording->Of(WM_DETECTION_FINISHED).size(), 1u);
    EXPECT_EQ(Recording->Of(WM_DETECTION_FINISHED)[0].At, 11000u);
    EXPECT_EQ(Recording->Of(WM_DETECTION_FINISHED)[0].WParam, 0u);
    EXPECT_EQ(Engine->StatusBarText(), "Tarsenix was not found");   // and ends with its result there
    EXPECT_EQ(Engine->DetectionActive(), 0);
    EXPECT_FALSE(Serial.IsOpen(Com));
    EXPECT_EQ(Progress().front(), DETECT_DLG_OPEN);

    // Twenty more tick periods: a timer left running would show up as further writes.
    Clock.Advance(5000);
    EXPECT_EQ(port->Writes.size(), expected.size()) << "the search went on after it ended";
}

// Port 3 has a recorder, so a scan that reached it would leave traces. ComPortKnown = 1 sends the
// search to Settings->ComPort first.
TEST_F(DetectionTest, LoggerOnLastKnownPortIsFoundWithoutTouchingOtherPorts)
{
    auto other = Silent(3);
    Serial.Attach(Com, std::make_shared<CSimLogger>());
    Settings->ComPortKnown = 1;
    Engine->StartDetection(View.get());
    ASSERT_TRUE(RunSearch());

    EXPECT_TRUE(other->Writes.empty());
    // Checked besides the writes, because a port could be opened and closed again without a byte
    // being sent.
    EXPECT_EQ(Serial.OpenCount(3), 0);
    EXPECT_EQ(Engine->StatusText(), "Simulated Tarsenix\nwas detected ");
    EXPECT_EQ(Engine->TarsenixFound(), 1);
    EXPECT_EQ(Engine->Connected(), 1);
    EXPECT_EQ(Settings->ComPort, Com);
    EXPECT_EQ(Settings->ComPortKnown, 1u);
    EXPECT_EQ(Finished(), std::vector<WPARAM>{1});
    EXPECT_TRUE(Serial.IsOpen(Com));
    const auto progress = Progress();
    EXPECT_NE(std::find(progress.begin(), progress.end(), DETECT_DLG_DETECTED), progress.end());
}

// With Com taken away, the scan meets two silent ports before the logger on port 9.
TEST_F(DetectionTest, ScanFindsLoggerOnThirdPresentPortAndRemembersIt)
{
    Serial.SetPresent(Com, false);
    auto first = Silent(2);
    auto second = Silent(4);
    Serial.Attach(9, std::make_shared<CSimLogger>());
    Engine->StartDetection(View.get());
    // The whole sequence on one silent port takes 10750 ms, so two of them need about 21.5 s, well
    // inside this limit.
    ASSERT_TRUE(RunSearch(40000));

    ASSERT_FALSE(first->Writes.empty());
    ASSERT_FALSE(second->Writes.empty());
    // The last write on port 2 precedes the first on port 4: one port is finished before the next
    // is begun. The ASSERTs above keep back() and front() off an empty vector.
    EXPECT_LT(first->Writes.back().At, second->Writes.front().At);
    EXPECT_EQ(Settings->ComPort, 9);
    EXPECT_EQ(Settings->ComPortKnown, 1u);
    EXPECT_EQ(Engine->CurrentPort(), 9);
    EXPECT_EQ(Finished(), std::vector<WPARAM>{1});
}

// Port 3 is stored as the last known port on purpose: without a candidate list the search would
// begin there, so its empty recorder shows that the list replaces both the known port and the
// scan.
TEST_F(DetectionTest, CandidatePortsAloneAreSearchedInListOrder)
{
    auto other = Silent(3);
    auto five = Silent(5);
    auto seven = Silent(Com);
    Settings->ComPort = 3;
    Settings->ComPortKnown = 1;
    CEngineInternals::SetCandidatePorts(*Engine, {5, 7});
    CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::SmallLoggerProbe);  // as a port arrival sets it
    Engine->StartDetection(View.get());
    ASSERT_TRUE(RunSearch());

    EXPECT_TRUE(other->Writes.empty()) << "neither the last known port nor a scan";
    ASSERT_FALSE(five->Writes.empty());
    ASSERT_FALSE(seven->Writes.empty());
    EXPECT_LT(five->Writes.back().At, seven->Writes.front().At);
    EXPECT_EQ(Engine->StatusText(), "Tarsenix was not found");
    EXPECT_EQ(Finished(), std::vector<WPARAM>{0});
}

// Three searches in a row. The recorder on port 3 stays attached throughout and tells which of
// them scans: it must be empty after the second and written to after the third.
TEST_F(DetectionTest, AfterFindOnCandidateNextSearchTriesOnlyLastKnownPortThenScansAgain)
{
    auto other = Silent(3);
    Serial.Attach(5, std::make_shared<CSimLogger>());
    CEngineInternals::SetCandidatePorts(*Engine, {5});
    CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::SmallLoggerProbe);
    Engine->StartDetection(View.get());
    ASSERT_TRUE(RunSearch());
    ASSERT_EQ(Engine->TarsenixFound(), 1);
    ASSERT_EQ(Settings->ComPort, 5);

    // The logger goes away; the port stays.
    auto five = Silent(5);
    Engine->StartDetection(FALSE);
    ASSERT_TRUE(RunSearch());
    EXPECT_FALSE(five->Writes.empty());
    EXPECT_TRUE(other->Writes.empty());
    EXPECT_EQ(Engine->StatusText(), "Tarsenix was not found");

    Engine->StartDetection(FALSE);
    ASSERT_TRUE(RunSearch());
    EXPECT_FALSE(other->Writes.empty()) << "the third search scans";
}

// A cradle alone counts as a success: the finished message carries 1, as for a logger, although
// TarsenixFound stays 0. Unlike after a failed search, the port stays open.
TEST_F(DetectionTest, CradleWithoutLoggerIsReportedFound)
{
    Serial.Attach(Com, std::make_shared<CSimCradle>(1));
    Engine->StartDetection(View.get());
    ASSERT_TRUE(RunSearch());

    EXPECT_EQ(Engine->CradleFound(), 1);
    EXPECT_EQ(Engine->TarsenixFound(), 0);
    EXPECT_EQ(Engine->StatusText(), "Cradle was found");
    EXPECT_EQ(Finished(), std::vector<WPARAM>{1});
    EXPECT_EQ(Settings->ComPortKnown, 1u);
    EXPECT_TRUE(Serial.IsOpen(Com)) << "the commands that follow need the port";
}

// Both passes share one engine, so each clears the messages, forgets the known port and attaches
// new devices. Otherwise writes and results of the first pass would count in the second.
TEST_F(DetectionTest, WirelessUnitDependsOnCradleSearch)
{
    for (const bool cradleSearch : {false, true}) {
        SCOPED_TRACE(cradleSearch ? "cradle search on" : "cradle search off");
        Recording->Messages.clear();
        Settings->SearchReceiverAndCradle = cradleSearch ? 1 : 0;
        Settings->ComPortKnown = 0;
        Serial.Attach(3, std::make_shared<CSimWirelessUnit>());
        auto next = Silent(Com);
        Engine->StartDetection(FALSE);
        ASSERT_TRUE(RunSearch());
        if (cradleSearch) {
            EXPECT_EQ(Engine->StatusText(), "Receiver was detected");
            EXPECT_EQ(Finished(), std::vector<WPARAM>{1});
            EXPECT_TRUE(next->Writes.empty());
        } else {
            // Without the cradle search the CradleProbe is left out, yet the logger is still asked
            // for its status on the same port.
            EXPECT_FALSE(Wrote(*next, CradleProbe));
            EXPECT_TRUE(Wrote(*next, GetStatus)) << "the search moved on to the next port";
            EXPECT_EQ(Engine->StatusText(), "Tarsenix was not found");
            EXPECT_EQ(Finished(), std::vector<WPARAM>{0});
        }
    }
}

// Speed and bytes are checked before the clock moves, so they belong to the write made inside
// StartDetection. That write is the two-byte Probe at 9600, not the GetStatus at 38400 that opens
// a normal search.
TEST_F(DetectionTest, GsmModeProbesTheLoggerAt9600Only)
{
    Settings->GsmLoggerModeOnly = 1;
    Settings->SearchReceiverAndCradle = 0;
    auto logger = std::make_shared<CSimLogger>();
    logger->SetBaud(9600);
    Serial.Attach(Com, logger);
    Engine->StartDetection(View.get());
    EXPECT_EQ(Serial.Baud(Com), 9600u);
    EXPECT_EQ(Serial.TakeWritten(Com), Probe);
    ASSERT_TRUE(RunSearch());
    EXPECT_EQ(Engine->TarsenixFound(), 1);
    EXPECT_EQ(Engine->LoggerStatus().BrisolaneMode, 0);
}

// The exact list matters: a normal search sends DETECT_DLG_OPEN at its start, while here it comes
// together with the find, directly followed by the update and the result.
TEST_F(DetectionTest, QuietSearchOpensTheDialogOnlyForAFoundSmallLogger)
{
    Serial.Attach(Com, std::make_shared<CSimSmallLogger>());
    CEngineInternals::SetCandidatePorts(*Engine, {Com});
    CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::SmallLoggerProbe);
    Engine->StartDetection(TRUE);
    ASSERT_TRUE(RunSearch());

    EXPECT_EQ(Engine->BrisolaneFound(), 1);
    EXPECT_EQ(Engine->StatusText(), "Simulated Brisolane\nwas detected ");
    EXPECT_EQ(Progress(), (std::vector<WPARAM>{DETECT_DLG_OPEN, DETECT_DLG_UPDATE, DETECT_DLG_DETECTED}));
    EXPECT_EQ(Finished(), std::vector<WPARAM>{1});
}

TEST_F(DetectionTest, QuietSearchThatFindsNothingStaysSilent)
{
    Silent(Com);
    CEngineInternals::SetCandidatePorts(*Engine, {Com});
    CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::SmallLoggerProbe);
    Engine->StartDetection(TRUE);
    // In the silent-port sequence above, 2400 ms lies between the last GetStatus at 2250 ms and
    // the Probe at 2500 ms.
    Clock.Advance(2400);  // through the small-logger probe
    EXPECT_TRUE(Progress().empty());
}

// At 3000 ms the normal sequence is among its cradle probes, so the cancel hits a search in full
// swing. It closes the dialog and sends no finished message.
TEST_F(DetectionTest, CancelStopsTheSearchAndClosesThePort)
{
    auto port = Silent(Com);
    Engine->StartDetection(View.get());
    Clock.Advance(3000);
    Engine->CancelDetection();
    // Counted after the cancel, so the check below concerns later writes. The 20000 ms that follow
    // are longer than a whole search of one silent port.
    const std::size_t writes = port->Writes.size();

    EXPECT_FALSE(Serial.IsOpen(Com));
    EXPECT_EQ(Engine->DetectionState(), DetectionStep::Idle);
    EXPECT_EQ(Engine->DetectionActive(), 0);
    EXPECT_EQ(Progress().back(), DETECT_DLG_CLOSE);
    Clock.Advance(20000);
    EXPECT_EQ(port->Writes.size(), writes);
    EXPECT_TRUE(Finished().empty());
}

// A modem link uses the same port, so the cancel must leave both the search and the open port as
// they are.
TEST_F(DetectionTest, CancelDoesNothingWhileAModemLinkIsUsed)
{
    Silent(Com);
    Engine->StartDetection(View.get());
    CEngineInternals::SetModemConnected(*Engine, 1);
    Engine->CancelDetection();
    EXPECT_EQ(Engine->DetectionActive(), 1);
    EXPECT_TRUE(Serial.IsOpen(Com));
}

TEST_F(DetectionTest, EnsurePortOpenRestartsTheSearchWhenThePortVanished)
{
    Serial.Attach(Com, std::make_shared<CSimLogger>());
    Engine->StartDetection(View.get());
    ASSERT_TRUE(RunSearch());
    ASSERT_TRUE(Serial.IsOpen(Com));

    // Reopened while it is there.
    const int opens = Serial.OpenCount(Com);
    EXPECT_TRUE(Engine->EnsurePortOpen());
    EXPECT_TRUE(Serial.IsOpen(Com));
    EXPECT_EQ(Serial.OpenCount(Com), opens + 2);   // the availability probe, then the port

    // Cleared so that front() below is the first message of the search that EnsurePortOpen starts
    // itself, not one of the earlier search.
    Recording->Messages.clear();
    Serial.Unplug(Com);
    EXPECT_FALSE(Engine->EnsurePortOpen());
    EXPECT_EQ(Progress().front(), DETECT_DLG_OPEN);
    // With no port to try, the text is there as soon as the call returns; the finished message
    // needs a further tick, which the 500 ms allow for.
    EXPECT_EQ(Engine->StatusText(), "Tarsenix was not found") << "no port is left to search";
    Clock.Advance(500);
    EXPECT_EQ(Finished(), std::vector<WPARAM>{0});
}

// The result text is set inside StartDetection, while the finished message waits for the next
// tick, the same one-tick distance as after a full search.
TEST_F(DetectionTest, NoPortAtAllEndsOnTheNextTick)
{
    Serial.SetPresent(Com, false);
    Engine->StartDetection(View.get());
    EXPECT_EQ(Engine->StatusText(), "Tarsenix was not found");
    EXPECT_TRUE(Finished().empty());
    Clock.Advance(250);
    EXPECT_EQ(Finished(), std::vector<WPARAM>{0});
}

TEST_F(DetectionTest, NestedDetectionTickIsIgnored)
{
    auto port = Silent(Com);
    Engine->StartDetection(View.get());
    // Starts at -1 so that the check for 0 also fails if the handler never ran.
    int ticksInside = -1;
    std::size_t writesInside = 0;
    // Set after StartDetection, so that the opening message does not use it up: the view drops the
    // handler before running it, and it runs once, inside the tick at 250 ms.
    Recording->DuringProgress = [&] {
        const int before = Engine->DetectionTicks();
        const std::size_t writesBefore = port->Writes.size();
        Engine->OnTimer(TIMER_DETECTION);
        Engine->OnTimer(TIMER_DETECTION);
        ticksInside = Engine->DetectionTicks() - before;
        writesInside = port->Writes.size() - writesBefore;
    };
    Clock.Advance(250);
    EXPECT_EQ(ticksInside, 0);
    EXPECT_EQ(writesInside, 0u);
    // The outer tick counts and the two nested calls do not, hence 1 and not 3.
    EXPECT_EQ(Engine->DetectionTicks(), 1);
    // The flag is down again once the tick returned.
    Engine->OnTimer(TIMER_DETECTION);
    EXPECT_EQ(Engine->DetectionTicks(), 2);
}

// No search runs here: the records and the state are set by hand, and one timer call builds the
// text from them.
TEST_F(DetectionTest, FoundLoggerText)
{
    struct Case {
        const char* Comment;
        double Firmware;
        BYTE Cradle;
        const char* Expected;
    };
    // A comment of spaces counts as none, and trailing spaces are cut. Firmware 2.0 ignores the
    // comment "Fridge", while 6.1 and 10.0 use theirs. With a cradle, a blank comment at 10.0 and
    // firmware 2.0 give two different texts.
    const Case cases[] = {
        {"", 10.0, 0, "Tarsenix was detected "},
        {"   ", 10.0, 1, "Cradle with a Tarsenix is connected"},
        {"Fridge", 2.0, 0, "Tarsenix was detected "},
        {"Fridge", 2.0, 1, "Cradle with Tarsenix\nwas detected "},
        {"Cold Room   ", 10.0, 0, "Cold Room\nwas detected "},
        {"Cold Room", 6.1, 1, "\nCradle with\nCold Room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        CEngineInternals::Records(*Engine).Logger().Comment = c.Comment;
        CEngineInternals::Records(*Engine).Logger().FirmwareVersion = c.Firmware;
        CEngineInternals::Records(*Engine).Found().Cradle = c.Cradle;
        // Set again for each case, since the timer call acts on the current state and may leave
        // another one behind.
        CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::TarsenixFound);
        Engine->OnTimer(TIMER_DETECTION);
        EXPECT_EQ(Engine->StatusText(), c.Expected);
        EXPECT_EQ(Engine->TarsenixFound(), 1);
    }
}
