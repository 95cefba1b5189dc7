// libFuzzer entry: arbitrary bytes through the serial poll and the frame parser.
#include "sim/ParserFeed.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FeedParser(data, size);
    return 0;
}
