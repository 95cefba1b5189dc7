// The readers of the receive ring: availability, wrap, and each reader's own rule for
// giving way to a new frame header.
#include "logger/EngineFixture.h"

namespace {

// Each case lays bytes in the receive ring at a chosen position, calls one reader and compares
// what it took, the sum it gave and where the read position ended. The parser is first put in a
// known state, so a case can tell a reader that merely ran short, which leaves that state alone,
// from one that met a new header and sent the parser back to the hunt. A few separate tests cover
// the exact wrap position, the buffer bounds and a full ring.
enum class Reader { Read, Skip, Into, Match };

// One row of the table. Ok and Resynchronised are separate because a read can fail in two ways:
// with too few bytes nothing is consumed, while at a header the bytes before it are consumed and
// the header stays unread for the hunt.
struct RingCase {
    const char* Name;
    int Start;            // read position of the first byte written
    Bytes Written;        // the unread bytes
    // Laid behind the unread bytes to catch a reader that looks past the write position and
    // completes a header with old data.
    Bytes Stale;          // what the ring held after them from earlier (never written now)
    Reader Kind;
    int Count;            // bytes asked for (Match: the text's length)
    std::string Text;     // Match only
    bool Tarsenix;        // a main device was found
    bool Brisolane;       // the small logger was found
    bool DetectionProbe;  // detection is in state 8
    bool Ok;              // the read took all it asked for
    int ReadIndexAfter;   // relative to Start, modulo the ring
    bool Resynchronised;  // the parser was sent back to the hunt
};

// GoogleTest prints the parameter of a failed case through this operator, so the case shows its
// name and not its raw bytes.
std::ostream& operator<<(std::ostream& out, const RingCase& c)
{
    return out << c.Name;
}

// Overwrites bytes in a copy and never lengthens it; at() throws if the header would run past the
// end. With(Filler(60), 9, {0xEB, 0x90, 0x02}) changes positions 9 to 11 of the 60.
Bytes With(Bytes bytes, std::size_t at, std::initializer_list<BYTE> header)
{
    std::size_t i = at;
    for (BYTE b : header)
        bytes.at(i++) = b;
    return bytes;
}

// The rows go in groups around each limit, one value that cuts and its neighbour that does not:
// status type 1F cuts ReadRingBytes, 20 and 00 do not. In ReadCutAtStatusHeader the read starts at
// 50 and the header stands 9 bytes in, so the read fails, the position ends at 59 and the parser
// hunts again. ReadKeepsItsLastThreeBytes has its header at 7 of 10, where it is taken as data. A
// change to one reader's rule should move only the rows of that reader.
const RingCase RingCases[] = {
    // Availability.
    {"EmptyReadZero", 0, {}, {}, Reader::Read, 0, "", false, false, false, true, 0, false},
    {"EmptyReadOne", 0, {}, {}, Reader::Read, 1, "", false, false, false, false, 0, false},
    {"EmptySkipOne", 0, {}, {}, Reader::Skip, 1, "", false, false, false, false, 0, false},
    {"EmptyIntoOne", 0, {}, {}, Reader::Into, 1, "", false, false, false, false, 0, false},
    {"EmptyMatch", 0, {}, {}, Reader::Match, 1, "N", false, false, false, false, 0, false},
    {"ReadExact", 100, Filler(5), {}, Reader::Read, 5, "", false, false, false, true, 5, false},
    {"ReadOneMore", 100, Filler(5), {}, Reader::Read, 6, "", false, false, false, false, 0, false},
    {"SkipExact", 100, Filler(5), {}, Reader::Skip, 5, "", false, false, false, true, 5, false},
    {"SkipOneMore", 100, Filler(5), {}, Reader::Skip, 6, "", false, false, false, false, 0, false},
    {"IntoExact", 100, Filler(5), {}, Reader::Into, 5, "", false, false, false, true, 5, false},
    {"IntoOneMore", 100, Filler(5), {}, Reader::Into, 6, "", false, false, false, false, 0, false},
    {"ReadAcrossTheEnd", RECEIVE_RING_SIZE - 10, Filler(20), {}, Reader::Read, 20, "", false, false, false, true, 20,
     false},

    // ReadRingBytes: EB 90 01-1F and FF 55 AA once a main device is found.
    {"ReadCutAtStatusHeader", 50, With(Filler(60), 9, {0xEB, 0x90, 0x02}), {}, Reader::Read, 60, "", true, false,
     false, false, 9, true},
    {"ReadNotCutBeforeAnyDevice", 50, With(Filler(60), 9, {0xEB, 0x90, 0x02}), {}, Reader::Read, 60, "", false,
     false, false, true, 60, false},
    {"ReadNotCutByStatusType20", 50, With(Filler(60), 9, {0xEB, 0x90, 0x20}), {}, Reader::Read, 60, "", true,
     false, false, true, 60, false},
    {"ReadNotCutByStatusType00", 50, With(Filler(60), 9, {0xEB, 0x90, 0x00}), {}, Reader::Read, 60, "", true,
     false, false, true, 60, false},
    {"ReadCutAtRealTimeHeader", 50, With(Filler(60), 30, {0xFF, 0x55, 0xAA}), {}, Reader::Read, 60, "", true,
     false, false, false, 30, true},
    {"ReadCutAtFirstByte", 50, With(Filler(60), 0, {0xEB, 0x90, 0x1F}), {}, Reader::Read, 60, "", true, false,
     false, false, 0, true},
    {"ReadKeepsItsLastThreeBytes", 50, With(Filler(10), 7, {0xEB, 0x90, 0x02}), {}, Reader::Read, 10, "", true,
     false, false, true, 10, false},
    {"ReadCutAtSmallLoggerHeaderWhenFound", 50, With(Filler(40), 12, {0xE5, 0xA5, 0x5A}), {}, Reader::Read, 40,
     "", false, true, false, false, 12, true},
    {"ReadCutAtSmallLoggerHeaderInProbe", 50, With(Filler(40), 12, {0xE5, 0xA5, 0x5A}), {}, Reader::Read, 40, "",
     false, false, true, false, 12, true},
    {"ReadNotCutBySmallLoggerHeaderOtherwise", 50, With(Filler(40), 12, {0xE5, 0xA5, 0x5A}), {}, Reader::Read, 40,
     "", true, false, false, true, 40, false},

    // SkipRingBytes: EB 90 01-04 and FF 55 AA, found or not, while more than one byte is left.
    {"SkipCutAtStatusHeader", 0, With(Filler(10), 2, {0xEB, 0x90, 0x03}), {}, Reader::Skip, 10, "", false, false,
     false, false, 2, true},
    {"SkipTakesStatusType05AsData", 0, With(Filler(10), 2, {0xEB, 0x90, 0x05}), {}, Reader::Skip, 10, "", false,
     false, false, true, 10, false},
    {"SkipCutAtRealTimeHeader", 0, With(Filler(10), 4, {0xFF, 0x55, 0xAA}), {}, Reader::Skip, 10, "", false,
     false, false, false, 4, true},
    {"SkipUnwrittenByteNeverCompletesAHeader", 0, With(Filler(5), 3, {0xEB, 0x90}), {0x02}, Reader::Skip, 5, "",
     false, false, false, true, 5, false},

    // ReadRingBytesInto: EB 90 <0A ? <09 once found and above 4 bytes; E5 A5 5A above 3.
    {"IntoCutAtStatusHeader", 0, With(Filler(20), 6, {0xEB, 0x90, 0x09, 0x77, 0x08}), {}, Reader::Into, 20, "",
     true, false, false, false, 6, true},
    {"IntoNotCutByThirdByte0A", 0, With(Filler(20), 6, {0xEB, 0x90, 0x0A, 0x77, 0x08}), {}, Reader::Into, 20, "",
     true, false, false, true, 20, false},
    {"IntoNotCutByFifthByte09", 0, With(Filler(20), 6, {0xEB, 0x90, 0x09, 0x77, 0x09}), {}, Reader::Into, 20, "",
     true, false, false, true, 20, false},
    {"IntoNotCutBeforeAnyDevice", 0, With(Filler(20), 6, {0xEB, 0x90, 0x09, 0x77, 0x08}), {}, Reader::Into, 20,
     "", false, false, false, true, 20, false},
    {"IntoFourBytesNeverCutByStatus", 0, {0xEB, 0x90, 0x01, 0x00, 0x01}, {}, Reader::Into, 4, "", true, false,
     false, true, 4, false},
    {"IntoCutAtItsLastBytes", 0, With(Filler(12), 7, {0xEB, 0x90, 0x01, 0x00, 0x01}), {}, Reader::Into, 12, "",
     true, false, false, false, 7, true},
    {"IntoUnwrittenBytesNeverCompleteAHeader", 0, With(Filler(10), 8, {0xEB, 0x90}), {0x01, 0x00, 0x01},
     Reader::Into, 10, "", true, false, false, true, 10, false},
    {"IntoCutAtSmallLoggerHeader", 0, With(Filler(10), 3, {0xE5, 0xA5, 0x5A}), {}, Reader::Into, 10, "", false,
     true, false, false, 3, true},
    {"IntoUnwrittenByteNeverCompletesSmallHeader", 0, With(Filler(10), 8, {0xE5, 0xA5}), {0x5A}, Reader::Into,
     10, "", false, true, false, true, 10, false},

    // MatchRingText across the end of the ring.
    {"MatchAcrossTheEnd", RECEIVE_RING_SIZE - 5, {'N', 'O', ' ', 'C', 'A', 'R', 'R', 'I', 'E', 'R'}, {},
     Reader::Match, 10, "NO CARRIER", false, false, false, true, 10, false},
    {"MatchMismatchConsumesNothing", RECEIVE_RING_SIZE - 5, {'N', 'O', ' ', 'D', 'I', 'A', 'L', 'T', 'O', 'N'},
     {}, Reader::Match, 10, "NO CARRIER", false, false, false, false, 0, false},
    {"MatchNeedsTheWholeText", 0, {'N', 'O', ' ', 'C', 'A', 'R'}, {}, Reader::Match, 10, "NO CARRIER", false,
     false, false, false, 0, false},
    {"MatchEmptyText", 0, Filler(3), {}, Reader::Match, 0, "", false, false, false, false, 0, false},
};

class RingReaders : public EngineTest, public ::testing::WithParamInterface<RingCase> {
protected:
    void Place(const RingCase& c) { CEngineInternals::PlaceInRing(*Engine, c.Start, c.Written, c.Stale); }
};

TEST_P(RingReaders, TakeWhatIsThereAndGiveWayToAHeader)
{
    const RingCase& c = GetParam();
    Place(c);
    // The device flags and the detection state decide which headers a reader gives way to, so both
    // are set for every case.
    CEngineInternals::Records(*Engine).Found().Tarsenix = c.Tarsenix;
    CEngineInternals::Records(*Engine).Found().Brisolane = c.Brisolane;
    CEngineInternals::Detection(*Engine).SetDetectionState(c.DetectionProbe ? DetectionStep::SmallLoggerProbe : DetectionStep::SearchOver);
    // A state and count that differ from Hunt and 1, so the checks at the end can tell whether the
    // reader reset the parser.
    CEngineInternals::SetReceiveState(*Engine, ReceiveStep::LoggerStatus, 49);

    // A read that fails is expected to give no data and a sum of 0, even where it consumed the
    // bytes before a header.
    const int taken = c.Ok ? c.Count : 0;
    const Bytes expectedData(c.Written.begin(), c.Written.begin() + taken);
    DWORD expectedSum = 0;
    for (BYTE b : expectedData)
        expectedSum += b;

    switch (c.Kind) {
    case Reader::Read: {
        // Starts with a value that no case expects, which shows that the reader sets the sum and
        // does not add to it, on failure as well.
        DWORD sum = 12345;
        const auto data = Engine->ReadRingBytes(c.Count, &sum);
        ASSERT_EQ(data.has_value(), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(*data, expectedData);
        }
        EXPECT_EQ(sum, expectedSum);
        break;
    }
    case Reader::Skip:
        // Skip has no success flag: it returns the sum of the bytes it passed over, and 0 when it
        // fell short or was cut.
        EXPECT_EQ(Engine->SkipRingBytes(c.Count), expectedSum);
        break;
    case Reader::Into: {
        // The data goes in behind three bytes already taken, and the buffer ends exactly where a
        // full read ends, so a reader that ignored the index would put its data in the wrong
        // place.
        Bytes buffer(static_cast<std::size_t>(c.Count) + 3, 0xCC);
        int index = 3;
        DWORD sum = 0;
        EXPECT_EQ(Engine->ReadRingBytesInto(c.Count, buffer, &index, &sum), c.Ok ? TRUE : FALSE);
        if (c.Ok) {
            EXPECT_EQ(index, 3 + c.Count);
            EXPECT_EQ(Bytes(buffer.begin() + 3, buffer.end()), expectedData);
            EXPECT_EQ(sum, expectedSum);
        } else if (c.Resynchronised) {
            // The bytes before the header were copied and stay.
            EXPECT_EQ(index, 3 + c.ReadIndexAfter);
        }
        break;
    }
    case Reader::Match:
        EXPECT_EQ(Engine->MatchRingText(c.Text), c.Ok ? TRUE : FALSE);
        break;
    }

    // Taken modulo the ring: ReadAcrossTheEnd starts 10 before the end, reads 20 and finishes at
    // 10.
    EXPECT_EQ(Engine->ReceiveRing().ReadPosition(), (c.Start + c.ReadIndexAfter) % RECEIVE_RING_SIZE);
    if (c.Resynchronised) {
        EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
        EXPECT_EQ(Engine->BytesNeeded(), 1);
    } else {
        EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::LoggerStatus);
        EXPECT_EQ(Engine->BytesNeeded(), 49);
    }
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(ReceiveRing, RingReaders, ::testing::ValuesIn(RingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using ReceiveRing = EngineTest;

// Ten characters from 19995 reach 20005, which wraps to 5 in a ring of 20000.
TEST_F(ReceiveRing, MatchFromIndex19995LeavesTheReadIndexAt5)
{
    const std::string text = "NO CARRIER";
    CEngineInternals::PlaceInRing(*Engine, 19995, Bytes(text.begin(), text.end()));
    EXPECT_TRUE(Engine->MatchRingText(text));
    EXPECT_EQ(Engine->ReceiveRing().ReadPosition(), 5);
}

TEST_F(ReceiveRing, IntoRefusesABufferTooSmallForTheRead)
{
    CEngineInternals::PlaceInRing(*Engine, 0, Filler(10));
    Bytes buffer(8);
    int index = 4;
    DWORD sum = 7;
    // Five bytes from index 4 would need a buffer of 9, but it has 8. The refusal must come before
    // anything is read, so index and read position stay as they were.
    EXPECT_FALSE(Engine->ReadRingBytesInto(5, buffer, &index, &sum));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(Engine->ReceiveRing().ReadPosition(), 0);
    // One byte would fit in the buffer, so only the negative index can be the reason for this
    // refusal.
    index = -1;
    EXPECT_FALSE(Engine->ReadRingBytesInto(1, buffer, &index, &sum));
    EXPECT_EQ(Engine->ReceiveRing().ReadPosition(), 0);
}

TEST_F(ReceiveRing, HoldsAtMostOneByteLessThanItsSize)
{
    CEngineInternals::PlaceInRing(*Engine, 10, Filler(RECEIVE_RING_CAPACITY));
    // The write position stops one short of the read position at 10. If the two met, a full ring
    // could not be told from an empty one.
    EXPECT_EQ(Engine->ReceiveRing().WritePosition(), 9);
    EXPECT_EQ(Engine->RingBytesAvailable(), RECEIVE_RING_CAPACITY);
    // One byte more finds no room: the ring never reads as empty while it is full.
    EXPECT_EQ(CEngineInternals::Ring(*Engine).Write(Filler(1)), 0);
    EXPECT_EQ(Engine->RingBytesAvailable(), RECEIVE_RING_CAPACITY);
    CEngineInternals::Ring(*Engine).EmptyAt(10);
    EXPECT_EQ(Engine->RingBytesAvailable(), 0);
}

} // namespace
