// Garbage on the line: seeded random streams, rich in frame headers, fed through the poll
// and the parser in chunks of every size. Under the sanitizers this catches any read
// outside a frame or the ring; the engine must simply go on.
#include "logger/EngineFixture.h"
#include "sim/ParserFeed.h"
#include "sim/SimFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Header bytes of every frame kind, so random streams reach the deep states of the parser.
const BYTE Headers[][3] = {{0xEB, 0x90, 0x00}, {0xEB, 0x93, 0x00}, {0xEB, 0x80, 0x00}, {0xFF, 0x55, 0xAA},
                           {0xFF, 0x55, 0xBB}, {0xBE, 0x09, 0x45}, {0xBE, 0xA5, 0x00}, {0xE5, 0xA5, 0x5A},
                           {0xE5, 0xA5, 0x6B}, {0xEB, 0x90, 0x21}, {0xEB, 0x90, 0x11}, {0xBE, 0x09, 0x47}};

std::vector<BYTE> RandomStream(std::mt19937& rng, std::size_t length)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(Headers)) - 1);
    std::vector<BYTE> out;
    out.push_back(static_cast<BYTE>(byte(rng)));
    while (out.size() < length) {
        if (byte(rng) < 40) {
            const auto& h = Headers[pick(rng)];
            out.insert(out.end(), h, h + 3);
            // Sometimes a type byte of its own, sometimes a length byte.
            out.push_back(static_cast<BYTE>(byte(rng)));
        } else {
            out.push_back(static_cast<BYTE>(byte(rng)));
        }
    }
    return out;
}

}  // namespace

TEST(ParserRandomStreams, GarbageNeverReadsOutsideTheFrameOrTheRing)
{
    std::mt19937 rng(20261219);
    for (int run = 0; run < 300; ++run) {
        SCOPED_TRACE(run);
        const auto stream = RandomStream(rng, 64 + static_cast<std::size_t>(run) * 17 % 3000);
        FeedParser(stream.data(), stream.size());
    }
}

TEST(ParserRandomStreams, AStreamLargerThanTheRingIsTakenInPieces)
{
    std::mt19937 rng(7);
    const auto stream = RandomStream(rng, 45000);
    FeedParser(stream.data(), stream.size());
}

namespace {

class ParserAfterGarbage : public EngineTest {};

// After each garbage stream a logger's status still reaches its entry point whole. A frame
// the garbage left open takes the bytes it waits for: at most a status whose download
// packet follows, 138 + 259. The filler lets it end and the parser hunt again first.
TEST_F(ParserAfterGarbage, AWellFormedStatusIsRecognisedAfterEachStream)
{
    OpenAndPoll();
    SimLoggerState logger;
    logger.FirmwareVersion = 7.2;
    const Bytes body = SimLoggerStatusBody(logger);
    const Bytes frame = SimLoggerStatusFrame(SimLoggerStatusType(logger, 0), body);
    ASSERT_EQ(body.size(), SIM_MIDDLE_STATUS_LENGTH);

    std::mt19937 rng(20261219);
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        const auto stream = RandomStream(rng, 64 + static_cast<std::size_t>(run) * 29 % 3000);
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t take = std::min<std::size_t>(1 + stream[at] % 97, stream.size() - at);
            Receive(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(at + take)));
            at += take;
        }
        // A parse cut short at a header goes on at the next poll: a few polls pass.
        Receive(Filler(600));
        Clock.Advance(100);
        ASSERT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
        ASSERT_EQ(Engine->RingBytesAvailable(), 0);
        const DWORD before = Entry(FrameEntry::LoggerStatus).Calls;
        Receive(frame);
        EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Calls, before + 1);
        EXPECT_EQ(Entry(FrameEntry::LoggerStatus).Last, body);
        EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
        EXPECT_EQ(Engine->RingBytesAvailable(), 0);
    }
}

}  // namespace
