// Garbage on the line: seeded random streams, rich in frame headers, fed through the poll
// and the parser in chunks of every size. Under the sanitizers this catches any read
// outside a frame or the ring; the engine must simply go on.
#include "sim/ParserFeed.h"

#include <gtest/gtest.h>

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
