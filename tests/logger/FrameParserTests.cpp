// The serial poll and the frame parser: every reply frame kind reaches its entry point
// whole, or is dropped; junk, split frames, cut frames, a full ring, a nested tick and a
// device that goes away.
#include "logger/EngineFixture.h"
#include "sim/SimFrames.h"
#include "sim/SimLogger.h"

#include <functional>
#include <regex>

using namespace command_codes;

namespace {

// One row of the table that drives the parameterised test below. The test opens the port, runs
// Setup if there is one, feeds Frame to the simulated line, and then compares the tally of Entry,
// the device status message and the parser's resting state with the other fields. The single-frame
// rows cover what one frame does from a fresh engine, while the separate tests after them cover
// sequences, cut frames and the poll itself.
struct FrameCase {
    const char* Name;
    Bytes Frame;
    std::function<void(CTarsenix&)> Setup;
    // The entry point whose tally is checked. For a rejected frame it is the one that must count
    // the drop.
    FrameEntry Entry;
    // With 0 here the test expects exactly one drop at Entry instead, and Size is not looked at.
    DWORD Calls;           // frames delivered to Entry
    std::size_t Size;      // bytes delivered (when Calls is 1)
    // In the table, logger and Brisolane statuses send 0, cradle statuses 1 and wireless statuses
    // 2.
    int DeviceStatus;      // lParam of the WM_DEVICE_STATUS sent, -1 none
    DetectionStep DetectionState;
};

// GoogleTest prints a failing parameter through this operator, so a failure shows the row's name
// rather than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FrameCase& c)
{
    return out << c.Name;
}

// Writes the version straight into the logger record. The parser sizes download packets by it: the
// rows expect 259 bytes at 10.0, 258 at 5.0, and 242 instead of 227 for the Brisolane packet at
// 2.0.
void Firmware(CTarsenix& e, double version)
{
    CEngineInternals::Records(e).Logger().FirmwareVersion = version;
}

// Size counts what the entry point receives, not what the line carried. RealTimeShort is 3 header
// bytes, 7 skipped and 3 of reading, so 13 bytes on the line deliver 3; RealTimeLong is 3 + 13 + 6
// + 3 = 25 bytes and delivers 6. In DownloadPacketAfterStatusOlderFirmware the packet has no
// header of its own: the status of kind 0x01 announces it, and its 258 bytes follow directly.
const FrameCase FrameCases[] = {
    {"LoggerStatusShort", LoggerStatusFrame(0x05), nullptr, FrameEntry::LoggerStatus, 1, 49, 0, DetectionStep::SearchOver},
    {"LoggerStatusMiddle", LoggerStatusFrame(0x15), nullptr, FrameEntry::LoggerStatus, 1, 61, 0, DetectionStep::SearchOver},
    {"LoggerStatusLong", LoggerStatusFrame(0x25), nullptr, FrameEntry::LoggerStatusLong, 1, 138, 0, DetectionStep::SearchOver},
    {"LoggerStatusAnswer", LoggerStatusFrame(0x02), nullptr, FrameEntry::LoggerStatus, 1, 49, 0,
     DetectionStep::TarsenixFound},
    {"DownloadPacketFirmware10", Concat({{0xEB, 0x93}, Filler(259)}), [](CTarsenix& e) { Firmware(e, 10.0); },
     FrameEntry::DownloadPacket, 1, 259, -1, DetectionStep::SearchOver},
    {"DownloadPacketAfterStatusOlderFirmware", Concat({LoggerStatusFrame(0x01), Filler(258, 0x22)}),
     [](CTarsenix& e) { Firmware(e, 5.0); }, FrameEntry::DownloadPacketLegacy, 1, 258, 0, DetectionStep::SearchOver},
    {"WirelessStatus", WirelessStatusFrame(true), nullptr, FrameEntry::WirelessStatus, 1, 11, 2,
     DetectionStep::WirelessFound},
    {"WirelessStatusBadChecksum", WirelessStatusFrame(false), nullptr, FrameEntry::WirelessStatus, 0, 0, -1, DetectionStep::SearchOver},
    {"RealTimeShort", Concat({{0xFF, 0x55, 0xAA}, Filler(7), {0x01, 0x02, 0x03}}), nullptr,
     FrameEntry::RealTimeReading, 1, 3, -1, DetectionStep::SearchOver},
    {"RealTimeLong", Concat({{0xFF, 0x55, 0xBB}, Filler(13), {1, 2, 3, 4, 5, 6}, Filler(3)}), nullptr,
     FrameEntry::RealTimeReading, 1, 6, -1, DetectionStep::SearchOver},
    {"CradleModel0NotTested", CradleStatusFrame(0x03, false), nullptr, FrameEntry::CradleStatus, 1, 45, 1, DetectionStep::SearchOver},
    {"CradleKind5Tested", CradleStatusFrame(0x05, false), nullptr, FrameEntry::CradleStatus, 0, 0, -1, DetectionStep::SearchOver},
    {"CradleModel1Answer", CradleStatusFrame(0x12, true), nullptr, FrameEntry::CradleStatus, 1, 61, 1,
     DetectionStep::CradleFound},
    {"CradleModel1BadChecksum", CradleStatusFrame(0x12, false), nullptr, FrameEntry::CradleStatus, 0, 0, -1, DetectionStep::SearchOver},
    {"CradleModel2", CradleStatusFrame(0x23, true), nullptr, FrameEntry::CradleStatus, 1, 64, 1, DetectionStep::SearchOver},
    {"CradleModel2BadChecksum", CradleStatusFrame(0x25, false), nullptr, FrameEntry::CradleStatus, 0, 0, -1, DetectionStep::SearchOver},
    {"CradleModel3", CradleStatusFrame(0x33, true), nullptr, FrameEntry::CradleStatus, 1, 64, 1, DetectionStep::SearchOver},
    {"CradleModel4", CradleStatusFrame(0x43, true), nullptr, FrameEntry::CradleStatusLong, 1, 131, 1, DetectionStep::SearchOver},
    {"CradleModel4BadChecksum", CradleStatusFrame(0x43, false), nullptr, FrameEntry::CradleStatusLong, 0, 0, -1, DetectionStep::SearchOver},
    {"ReceiverForm", CradleStatusFrame(0x47, true), nullptr, FrameEntry::CradleStatusLong, 1, 75, 1, DetectionStep::SearchOver},
    {"CradleDuringDailyDownload", CradleStatusFrame(0x12, true), [](CTarsenix& e) { CEngineInternals::SetTimerRunning(e, TIMER_DAILY_DOWNLOAD_POLL, true); },
     FrameEntry::CradleStatus, 0, 0, -1, DetectionStep::SearchOver},
    {"DailyDownloadPacket", Concat({{0xBE, 0xA5}, Filler(76)}), nullptr, FrameEntry::DailyDownloadPacket, 1, 76, -1, DetectionStep::SearchOver},
    {"BrisolaneStatus", BrisolaneStatusFrame(0x03), nullptr, FrameEntry::BrisolaneStatus, 1, 59, 0,
     DetectionStep::BrisolaneFound},
    {"BrisolaneStatusSecondByte04", BrisolaneStatusFrame(0x03, 60, true, 0x04), nullptr, FrameEntry::BrisolaneStatus,
     1, 59, 0, DetectionStep::BrisolaneFound},
    {"BrisolaneStatusBadChecksum", BrisolaneStatusFrame(0x03, 60, false), nullptr, FrameEntry::BrisolaneStatus, 0, 0,
     -1, DetectionStep::SearchOver},
    {"BrisolaneLengthZero", {0xE5, 0xA5, 0x5A, 0x00}, nullptr, FrameEntry::BrisolaneStatus, 0, 0, -1, DetectionStep::SearchOver},
    {"BrisolaneLengthOne", {0xE5, 0xA5, 0x5A, 0x01}, nullptr, FrameEntry::BrisolaneStatus, 0, 0, -1, DetectionStep::SearchOver},
    {"BrisolanePacket", Concat({{0xE5, 0xA5, 0x6B}, Filler(227)}), nullptr, FrameEntry::BrisolaneDownloadPacket, 1, 227,
     -1, DetectionStep::SearchOver},
    {"BrisolanePacketFirmware2", Concat({{0xE5, 0x04, 0x6B}, Filler(242)}), [](CTarsenix& e) { Firmware(e, 2.0); },
     FrameEntry::BrisolaneDownloadPacket, 1, 242, -1, DetectionStep::SearchOver},
};

class FrameKinds : public EngineTest, public ::testing::WithParamInterface<FrameCase> {};

// A frame that fails its check has to be counted as dropped and still be consumed whole, so the
// last three checks hold for good and bad frames alike.
TEST_P(FrameKinds, ReachTheirEntryPointWholeOrAreDropped)
{
    const FrameCase& c = GetParam();
    OpenAndPoll();
    // Setup runs on the open port but before the frame, because the firmware version or running
    // timer it sets must be in place when the parser meets the header.
    if (c.Setup)
        c.Setup(*Engine);
    Receive(c.Frame);

    const FrameEntryTally& tally = Entry(c.Entry);
    EXPECT_EQ(tally.Calls, c.Calls);
    // Exactly one drop is required for a rejected frame, so one that vanished without reaching its
    // entry point fails here even though Calls is 0 as expected.
    EXPECT_EQ(tally.Dropped, c.Calls ? 0u : 1u);
    if (c.Calls) {
        EXPECT_EQ(tally.Last.size(), c.Size);
    }
    const auto statuses = Document.Named("OnDeviceStatus");
    if (c.DeviceStatus < 0) {
        EXPECT_TRUE(statuses.empty());
    } else {
        // An assertion that ends the test, because the next line indexes the first element.
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0].A, c.DeviceStatus);
    }
    EXPECT_EQ(Engine->DetectionState(), c.DetectionState);
    // Every byte was used and the parser waits for the next header.
    EXPECT_EQ(Engine->RingBytesAvailable(), 0);
    EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
    EXPECT_EQ(Engine->BytesNeeded(), 1);
}

// GoogleTest builds the test names from this string, so every Name in the table must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Parser, FrameKinds, ::testing::ValuesIn(FrameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- flags and contents

using FrameParser = EngineTest;

TEST_F(FrameParser, DeliversTheBodyBytesAndTheReadingInsideARecord)
{
    OpenAndPoll();
    // Every byte of the body told apart, the status still one a logger can send.
    Bytes status = LoggerStatusFrame(0x05);
    // Starting at 3 leaves the header and its kind byte 0x05 alone. The 49 body bytes become 0x23
    // (i = 3) up to 0x53 (i = 51), so a body delivered with a shift or a gap cannot compare equal.
    for (std::size_t i = 3; i < status.size(); ++i)
        status[i] = static_cast<BYTE>(0x20 + i);
    // The 3 is the header length, so this is body byte 0; the next line sets body bytes 10 and 11.
    // They would otherwise hold 0x23, 0x2D and 0x2E.
    status[3 + 0] = 0x02;
    status[3 + 10] = status[3 + 11] = 0x00;   // no samples
    // Both frames arrive in one go, so the parser must also find the second header right behind
    // the first body. The reading is the six bytes that follow 13 skipped ones.
    Receive(Concat({status, {0xFF, 0x55, 0xBB}, Filler(13), {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}, Filler(3)}));

    EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Last, Bytes(status.begin() + 3, status.end()));
    EXPECT_EQ(Engine->LoggerStatus().LoggerType, 0x05);
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Last, (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
    EXPECT_EQ(Engine->LoggerStatus().ShortFormat, 0);
}

// The steps build on one another: each flag is checked first after a bad frame, where there is
// one, and then after a good one, on the same engine.
TEST_F(FrameParser, FoundFlagsFollowTheFramesThatPassed)
{
    OpenAndPoll();
    Receive(CradleStatusFrame(0x12, false));
    EXPECT_EQ(Engine->CradleFound(), 0);
    EXPECT_EQ(Engine->CradleStatus().CradleType, 0);   // a failed frame leaves the record as it was

    Receive(CradleStatusFrame(0x12, true));
    EXPECT_EQ(Engine->CradleFound(), 1);
    EXPECT_EQ(Engine->CradleStatus().CradleType, 0x12);
    // The model is the high half of the type byte: 0x12 gives 1.
    EXPECT_EQ(Engine->CradleStatus().CradleModel, 1);
    EXPECT_EQ(Entry(FrameEntry::CradleEcho).Calls, 1u);

    Receive(WirelessStatusFrame(false));
    // The checksum failed, so the flag is still unset.
    EXPECT_EQ(Engine->WirelessUnitFound(), 0);
    Receive(WirelessStatusFrame(true));
    EXPECT_EQ(Engine->WirelessUnitFound(), 1);
    Receive(LoggerStatusFrame(0x05));   // a logger status clears it again
    EXPECT_EQ(Engine->WirelessUnitFound(), 0);

    Receive(BrisolaneStatusFrame(0x02));
    EXPECT_EQ(Engine->BrisolaneFound(), 1);
    EXPECT_EQ(Engine->LoggerStatus().LoggerType, 0x02);
    // The tally runs from the start of the test, so the two good logger-type statuses, kind 0x05
    // and kind 0x02, gave one echo between them.
    EXPECT_EQ(Entry(FrameEntry::LoggerEcho).Calls, 1u);
}

// The receiver answer changes how a later frame is read. A status of kind 0x02 normally ends in
// TarsenixFound, as the table shows; after the receiver form of the cradle status it ends in
// ReceiverFound and is not echoed as a logger's.
TEST_F(FrameParser, AReceiverAnswerMakesTheNextLoggerStatusAReceiverStatus)
{
    OpenAndPoll();
    Receive(CradleStatusFrame(0x47, true));
    EXPECT_EQ(Engine->ReceiverFound(), 1);
    EXPECT_EQ(Engine->LoggerStatus().HumidityAvailable, 1);

    // What a receiver sends in place of a logger status.
    Receive(Concat({{0xEB, 0x90, 0x02}, SimReceiverFixedReply()}));
    EXPECT_EQ(Engine->DetectionState(), DetectionStep::ReceiverFound);
    EXPECT_EQ(Entry(FrameEntry::LoggerEcho).Calls, 0u);
}

TEST_F(FrameParser, SmallLoggerAsksForTheFasterLine)
{
    OpenAndPoll();
    // Starts from a different rate, so that 38400 afterwards shows that the three bytes changed
    // it.
    CEngineInternals::Port(*Engine).SetBaudRate(600);
    Receive({0xE5, 0xA5, 0x7C});
    // The rate is checked on the simulated line and, next, in the engine's own port, since the two
    // must agree.
    EXPECT_EQ(Serial.Baud(Com), 38400u);
    EXPECT_EQ(Engine->SerialPort().Baud, 38400u);
    EXPECT_EQ(Engine->DetectionState(), DetectionStep::SmallLoggerProbe);
}

TEST_F(FrameParser, SmallLoggerStoppedStatusConfirmsStop)
{
    OpenAndPoll();
    // The last command sent decides what the status means: with CMD_STOP outstanding, a status of
    // kind 0x02 confirms the stop instead of being echoed as an answer.
    CEngineInternals::SetLastSentCommandCode(*Engine, CMD_STOP);
    Receive(SimBrisolaneStatusFrame(SimBrisolaneStatusBody(SimBrisolaneState {}, 0x02)));
    EXPECT_EQ(Engine->CommandReceived(), 1);
    EXPECT_EQ(Entry(FrameEntry::LoggerEcho).Calls, 0u);
}

// Both values must match. The first frame has the right id, 3, but flags 0x04 where 0x05 was asked
// for, and must not confirm the command.
TEST_F(FrameParser, RepeaterSetupIsConfirmedByTheUnitsIdAndFlags)
{
    OpenAndPoll();
    CEngineInternals::SetLastSentCommandCode(*Engine, CMD_REPEATER_RECEIVER_SETUP);
    CEngineInternals::CurrentCommand(*Engine).UnitId = 3;
    CEngineInternals::CurrentCommand(*Engine).UnitFlags = 0x05;
    Receive(WirelessStatusFrame(true, 3, 0x04));
    EXPECT_EQ(Engine->CommandReceived(), 0);
    Receive(WirelessStatusFrame(true, 3, 0x05));
    EXPECT_EQ(Engine->CommandReceived(), 1);
}

TEST_F(FrameParser, CradleReadingIsTakenFromInsideTheBodyOnly)
{
    OpenAndPoll();
    // The format must be set before the frame arrives, because it decides how many bytes are taken
    // from offset 57: three in the short format, six in the long.
    CEngineInternals::Records(*Engine).Logger().ShortFormat = 1;
    Receive(CradleStatusFrame(0x15, true));   // 61 bytes: bytes 57-59 hold the reading
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Calls, 1u);
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Last.size(), 3u);

    CEngineInternals::Records(*Engine).Logger().ShortFormat = 0;     // six bytes from 57 do not fit in 61
    Receive(CradleStatusFrame(0x15, true));
    Receive(CradleStatusFrame(0x05, true));   // 45 bytes: no reading at all
    // Still the one reading from the first frame. The long one would need bytes 57 to 62, and a
    // body of 61 ends at byte 60.
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Calls, 1u);
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Dropped, 2u);
    // A reading that does not fit costs only the reading: all three statuses are still delivered.
    EXPECT_EQ(Entry(FrameEntry::CradleStatus).Calls, 3u);
}

// The same bad frame is sent twice, with the setting off and then on, so only the setting can
// account for the log line.
TEST_F(FrameParser, BadCradleChecksumIsLoggedWhenSummaryLoggingIsOn)
{
    OpenAndPoll();
    Receive(CradleStatusFrame(0x25, false));
    EXPECT_EQ(Entry(FrameEntry::CradleLog).Calls, 0u);

    Settings->SummaryLogEnabled = 1;
    const Bytes frame = CradleStatusFrame(0x25, false);
    Receive(frame);
    ASSERT_EQ(Entry(FrameEntry::CradleLog).Calls, 1u);
    const std::string line(Entry(FrameEntry::CradleLog).Last.begin(), Entry(FrameEntry::CradleLog).Last.end());
    // The log holds the body alone, so the three header bytes are left out of the expected dump.
    const std::string dump = HexDump(std::span<const BYTE>(frame.data() + 3, frame.size() - 3));
    // The dot in this regular expression does not match a line end, so the pattern also demands a
    // single newline, at the very end.
    EXPECT_TRUE(std::regex_match(line, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2},.*\n"))) << line;
    // The time stamp "HH:MM:SS," takes nine characters; the dump starts right after it.
    EXPECT_EQ(line.substr(9), dump + "\n");
    // The expected text comes from HexDump itself, so its format is pinned here separately: two
    // digits and a space for each byte.
    EXPECT_EQ(dump.substr(0, 6), "11 11 ");
}

// ---------------------------------------------------------------- acknowledgement byte

struct AckCase {
    // Chooses the acknowledgement table. Entry 6 changes between 5.9 and 6.0: the accepted byte
    // goes from 0x84 to 0x2A.
    double Firmware;
    BYTE AckIndex;
    // The byte the logger sends back. For index 6 at firmware 5.9 it is 0x84, which is 6 plus 0x7E
    // from the entry's bytes.
    BYTE Answer;
    // With no command queued there is no head to compare with, so the answer is not accepted.
    bool QueueEmpty;
    bool Accepted;
};

TEST_F(FrameParser, AcknowledgementByteIsComparedWithTheHeadsTableEntry)
{
    const AckCase cases[] = {
        // Index + the sum of the entry's bytes: the tables differ in entries 6 and 11.
        {6.0, 6, 0x2A, false, true},  {5.9, 6, 0x84, false, true}, {6.0, 6, 0x84, false, false},
        {5.0, 11, 0x26, false, true}, {10.0, 11, 0xAE, false, true}, {6.0, 0, 0xF4, true, false},
        {6.0, 3, 0x0C, false, true},  {6.0, 3, 0x0D, false, false},
    };
    OpenAndPoll();
    for (const AckCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "firmware " << c.Firmware << " index " << int(c.AckIndex) << " byte "
                                        << int(c.Answer));
        // All cases share one engine, so a command left from the previous case would still be the
        // head.
        CEngineInternals::Queue(*Engine).clear();
        if (!c.QueueEmpty) {
            CommandParametersStruct head;
            head.CommandCode = CMD_SET_TABLE_STRING;
            head.AckIndex = c.AckIndex;
            Engine->AddCommand(head);
        }
        CEngineInternals::Records(*Engine).Logger().FirmwareVersion = c.Firmware;
        // Preset to 1, so a rejected answer passes only if the engine actually takes the flag back
        // to 0.
        CEngineInternals::Dispatcher(*Engine).SetCommandReceived(1);
        // Cleared just before the frame, so the StatusDialog calls compared below belong to this
        // case alone.
        Document.Calls.clear();
        // The status of kind 4, the answer byte, and one more byte the parser waits for.
        // (a logger of that firmware's own status: the decoded firmware stays what the case says)
        Receive(Concat({CSimLogger(c.Firmware).StatusFrame(4).Bytes, {c.Answer, 0x00}}));

        EXPECT_EQ(Engine->CommandReceived(), c.Accepted ? 1 : 0);
        const auto replies = Document.Named("StatusDialog");
        if (c.Accepted) {
            EXPECT_EQ(Engine->ReplyText(), "OK");
            // The whole list is compared, so the order counts as well: the reply text first, then
            // the new line.
            EXPECT_EQ(replies, (std::vector<CRecordingDocument::Call>{
                                   {"StatusDialog", int(STATUS_DLG_APPEND_REPLY), 0},
                                   {"StatusDialog", int(STATUS_DLG_NEW_LINE), 0}}));
        } else {
            EXPECT_TRUE(replies.empty());
        }
        // Empties the reply, so that an "OK" from this case cannot satisfy the check in the next.
        CEngineInternals::Lines(*Engine).SetReply(std::string());
        EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
    }
}

// ---------------------------------------------------------------- resynchronisation

TEST_F(FrameParser, JunkBeforeAHeaderIsSkipped)
{
    OpenAndPoll();
    // The junk holds three near misses, a valid first byte with a wrong second one: EB 07, FF 56
    // and BE 10. Each must send the parser back to hunting without swallowing the real header
    // behind it.
    Receive(Concat({{0x00, 0x12, 0x34, 0xEB, 0x07, 0xFF, 0x56, 0xBE, 0x10}, LoggerStatusFrame(0x05)}));
    EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Calls, 1u);
    EXPECT_EQ(Document.Named("OnDeviceStatus").size(), 1u);
}

TEST_F(FrameParser, JunkBetweenE5AndItsSecondByteIsSkipped)
{
    OpenAndPoll();
    const Bytes frame = BrisolaneStatusFrame(0x03);
    // The frame's own E5 is left out, so the one before the junk has to serve. Unlike the other
    // first bytes, E5 stays valid while the parser looks for its second byte.
    Receive(Concat({{0xE5, 0x11, 0x22}, Bytes(frame.begin() + 1, frame.end())}));
    EXPECT_EQ(Entry(FrameEntry::BrisolaneStatus).Calls, 1u);
}

// The first cut falls inside the three-byte header and the second inside the body, so both the
// header state and the partial body must survive between polls.
TEST_F(FrameParser, FrameSplitAcrossPollsIsParsedOnce)
{
    OpenAndPoll();
    const Bytes frame = CradleStatusFrame(0x12, true);
    Receive(Bytes(frame.begin(), frame.begin() + 2));
    Receive(Bytes(frame.begin() + 2, frame.begin() + 30));
    EXPECT_EQ(Entry(FrameEntry::CradleStatus).Calls, 0u);
    Receive(Bytes(frame.begin() + 30, frame.end()));
    EXPECT_EQ(Entry(FrameEntry::CradleStatus).Calls, 1u);
    EXPECT_EQ(Entry(FrameEntry::CradleStatus).Dropped, 0u);
}

TEST_F(FrameParser, CutStatusGivesWayToTheNextOnceALoggerIsFound)
{
    OpenAndPoll();
    // With a logger already found, a new status header inside an unfinished body ends that body.
    // The next test sends the same bytes without this flag.
    CEngineInternals::Records(*Engine).Found().Tarsenix = 1;
    const Bytes first = LoggerStatusFrame(0x05);
    // The 3 header bytes and 20 of the 49 body bytes.
    const Bytes cut(first.begin(), first.begin() + 3 + 20);
    const Bytes whole = LoggerStatusFrame(0x05, 0x22);
    Receive(Concat({cut, whole}));
    Clock.Advance(20);   // the parse stopped at the cut; the next tick goes on

    EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Dropped, 1u);
    EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Calls, 1u);
    // The body must be the second frame's, filled with 0x22, with nothing left over from the cut
    // one.
    EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Last, LoggerStatusBody(0x05, 0x22));
    EXPECT_EQ(Engine->RingBytesAvailable(), 0);
}

TEST_F(FrameParser, CutStatusIsReadThroughBeforeAnyDeviceIsFound)
{
    OpenAndPoll();
    const Bytes first = LoggerStatusFrame(0x05);
    const Bytes cut(first.begin(), first.begin() + 3 + 20);
    const Bytes whole = LoggerStatusFrame(0x05, 0x22);
    // The first body still wants 29 bytes and takes them from the second frame: its 3 header bytes
    // and 26 of its body. The 23 bytes left hold no complete frame.
    Receive(Concat({cut, whole}));

    // 49 bytes mixing both frames are taken as one status, which no logger sends (a type
    // byte in its comment): it is dropped, and the parser hunts through the rest.
    EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Calls, 0u);
    EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Dropped, 1u);
    EXPECT_EQ(Engine->RingBytesAvailable(), 0);
    EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
}

TEST_F(FrameParser, OpeningOrClosingThePortDropsTheFrameItCutOff)
{
    OpenAndPoll();
    CEngineInternals::Records(*Engine).Found().Tarsenix = 1;
    const Bytes body = SimLongStatusBody(SimLoggerState {});
    const Bytes frame = SimLoggerStatusFrame(0x22, body);
    // Three header bytes and 57 of the body, so the parser is left waiting in the middle of a
    // status.
    const Bytes half(frame.begin(), frame.begin() + 60);

    // A command list's port check reopens the line while a status is half in: the rest of
    // that status never comes, and the parser hunts again on an empty ring.
    Receive(half);
    // Confirms that the parser really is inside the body; without that the reset checked below
    // would prove nothing.
    ASSERT_EQ(Engine->ReceiveState(), ReceiveStep::LoggerStatus);
    ASSERT_TRUE(Engine->EnsurePortOpen());
    EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
    EXPECT_EQ(Engine->RingBytesAvailable(), 0);
    Receive(frame);
    EXPECT_EQ(Entry(FrameEntry::LoggerStatusLong).Calls, 1u);
    // Had the 57 old bytes been kept, the new frame would have been joined to them and the body
    // would differ.
    EXPECT_EQ(Entry(FrameEntry::LoggerStatusLong).Last, body);

    // The same for a close: a half frame before it is not joined to what the next open brings.
    Receive(half);
    CEngineInternals::Port(*Engine).SetOpen(FALSE);
    // Checked before the port opens again, because the close alone has to reset the parser.
    EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
    ASSERT_TRUE(CEngineInternals::Port(*Engine).SetOpen(TRUE));
    Receive(frame);
    EXPECT_EQ(Entry(FrameEntry::LoggerStatusLong).Calls, 2u);
    EXPECT_EQ(Entry(FrameEntry::LoggerStatusLong).Last, body);
    EXPECT_EQ(Engine->RingBytesAvailable(), 0);
}

TEST_F(FrameParser, APortReopenedWhileAStatusIsHandledLeavesThePacketItAnnouncedUnread)
{
    OpenAndPoll();
    CEngineInternals::Records(*Engine).Found().Tarsenix = 1;
    CEngineInternals::Records(*Engine).Logger().FirmwareVersion = 10.0;
    // The status says a download packet follows; its handler reopens the port meanwhile.
    Document.DuringDeviceStatus = [&] { ASSERT_TRUE(Engine->EnsurePortOpen()); };
    // Kind 0x21 announces a packet, as 0x01 does in the table, and its 259 bytes are already
    // waiting when the handler reopens the port. The reopening discards them.
    Receive(Concat({LoggerStatusFrame(0x21), Filler(259, 0x22)}));
    EXPECT_EQ(Entry(FrameEntry::LoggerStatusLong).Calls, 1u);
    EXPECT_EQ(Entry(FrameEntry::DownloadPacket).Calls, 0u);
    EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
    // One byte is what the hunt needs. If the parser still wanted a packet length here, it would
    // take the next status for packet data.
    EXPECT_EQ(Engine->BytesNeeded(), 1);
    // What the reopened line brings is read from a frame header on.
    Receive(LoggerStatusFrame(0x22));
    EXPECT_EQ(Entry(FrameEntry::LoggerStatusLong).Calls, 2u);
    EXPECT_EQ(Entry(FrameEntry::DownloadPacket).Calls, 0u);
}

TEST_F(FrameParser, SmallLoggerHeaderCutsAPacketOnceTheSmallLoggerIsFound)
{
    OpenAndPoll();
    CEngineInternals::Records(*Engine).Found().Brisolane = 1;
    // The packet wants 227 bytes and gets 100 before the status header. The 200 bytes behind the
    // status make sure enough bytes are there to fill the packet, so a parser that missed the
    // header would deliver it rather than wait.
    Receive(Concat({{0xE5, 0xA5, 0x6B}, Filler(100), BrisolaneStatusFrame(0x03), Filler(200)}));
    EXPECT_EQ(Entry(FrameEntry::BrisolaneDownloadPacket).Dropped, 1u);
    EXPECT_EQ(Entry(FrameEntry::BrisolaneStatus).Calls, 1u);
}

TEST_F(FrameParser, FrameWrappingTheRingEndReadsAsAnyOther)
{
    OpenAndPoll();
    // Puts the empty ring's position ten bytes before the end, so the frame's first ten bytes lie
    // at the end of the buffer and the rest at its start.
    CEngineInternals::Ring(*Engine).EmptyAt(RECEIVE_RING_SIZE - 10);
    const Bytes frame = CradleStatusFrame(0x33, true);
    Receive(frame);
    EXPECT_EQ(Entry(FrameEntry::CradleStatus).Calls, 1u);
    EXPECT_EQ(Entry(FrameEntry::CradleStatus).Last, Bytes(frame.begin() + 3, frame.end()));
    // The frame is 67 bytes, 3 of header and 64 of body, so reading stops at 67 - 10 = 57.
    EXPECT_EQ(Engine->ReceiveRing().ReadPosition(), static_cast<int>(frame.size()) - 10);
}

// ---------------------------------------------------------------- the poll

TEST_F(FrameParser, FullRingLosesNothing)
{
    OpenAndPoll();
    // 3000 real-time records of 13 bytes: more than the ring holds.
    Bytes burst;
    for (int i = 0; i < 3000; ++i) {
        // The first two bytes of the reading carry the record's number, low byte first, so that
        // the last one can be recognised: 2999 is 0x0BB7 and reads B7 0B 33.
        const Bytes record = Concat({{0xFF, 0x55, 0xAA}, Filler(7), {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 0x33}});
        burst.insert(burst.end(), record.begin(), record.end());
    }
    CEngineInternals::SetParsing(*Engine, true);   // a handler holds the parser off
    Serial.Inject(Com, burst);
    Clock.Advance(100);
    // The ring stops at its capacity, and the bytes that did not fit stay on the line until there
    // is room.
    EXPECT_EQ(Engine->RingBytesAvailable(), RECEIVE_RING_CAPACITY);
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Calls, 0u);

    // Released: the full ring is parsed although no byte could come in, then the rest.
    CEngineInternals::SetParsing(*Engine, false);
    Clock.Advance(20);
    // One tick: every whole record the full ring held, and no byte more.
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Calls, static_cast<DWORD>(RECEIVE_RING_CAPACITY / 13));
    Clock.Advance(40);
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Calls, 3000u);
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Dropped, 0u);
    // The last record arriving intact shows that the stream was still in step after the ring had
    // been full and had cut a record in two.
    EXPECT_EQ(Entry(FrameEntry::RealTimeReading).Last, (Bytes{static_cast<BYTE>(2999), static_cast<BYTE>(2999 >> 8), 0x33}));
    EXPECT_EQ(Engine->RingBytesAvailable(), 0);
}

TEST_F(FrameParser, NestedTickOnlyFillsTheRing)
{
    OpenAndPoll();
    // Neither starting value can pass the checks below, so the test fails if the handler never
    // runs.
    int availableInside = -1;
    DWORD callsInside = 99;
    Document.DuringDeviceStatus = [&] {
        // A modal box in the handler lets the poll tick again.
        Serial.Inject(Com, CradleStatusFrame(0x12, true));
        // Calls the timer handler directly, while the outer parse is still on the stack.
        View->OnTimer(TIMER_SERIAL_POLL);
        availableInside = Engine->RingBytesAvailable();
        callsInside = Entry(FrameEntry::CradleStatus).Calls;
    };
    Receive(LoggerStatusFrame(0x05));

    // Exactly one cradle frame is waiting: the logger status being handled had already been taken
    // out of the ring.
    EXPECT_EQ(availableInside, static_cast<int>(CradleStatusFrame(0x12, true).size()));
    EXPECT_EQ(callsInside, 0u);
    // The outer parse took the nested bytes once the handler returned.
    EXPECT_EQ(Entry(FrameEntry::CradleStatus).Calls, 1u);
    EXPECT_FALSE(Engine->Parsing());
}

TEST_F(FrameParser, DeviceGoneClosesThePort)
{
    OpenAndPoll();
    // Set beforehand, so that the 0 checked below shows that losing the device cleared it.
    CEngineInternals::Records(*Engine).Found().Connected = 1;
    Serial.Unplug(Com);
    Clock.Advance(20);
    EXPECT_FALSE(Engine->SerialPort().IsOpen());
    EXPECT_EQ(Engine->Connected(), 0);
    // The poll keeps running on the closed port without effect.
    Clock.Advance(100);
    EXPECT_TRUE(View->IsTimerArmed(TIMER_SERIAL_POLL));
}

TEST_F(FrameParser, PollSetsTheReceiveTimeOnlyWhenBytesWait)
{
    OpenAndPoll();
    const CPreciseTime before = Engine->LastReceiveTime();
    Clock.Advance(100);
    // Ticks that find an empty line leave the time as it was.
    EXPECT_EQ(Engine->LastReceiveTime(), before);
    // A byte that starts no frame is enough: the time marks bytes on the line, not frames
    // understood.
    Receive({0x00});
    EXPECT_NE(Engine->LastReceiveTime(), before);
}

// The same status that the frame parser would deliver goes to the modem parser instead, and the
// frame parser must not see it as well.
TEST_F(FrameParser, ModemModeHandsTheRingToTheModemParser)
{
    OpenAndPoll();
    Engine->SetModemMode(1);
    Receive(LoggerStatusFrame(0x05));
    EXPECT_EQ(Entry(FrameEntry::ModemReplies).Calls, 1u);
    EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Calls, 0u);
}

} // namespace
