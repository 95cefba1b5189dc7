#pragma once
// Feeds arbitrary bytes from the line through the engine's serial poll and frame parser,
// in chunks of varying size, as a device that sends garbage would. Shared by the seeded
// random test and the fuzz target.
#include "platform/Types.h"

#include <cstddef>

// Runs one engine over the given bytes. The first byte chooses the engine's state (the
// device flags and the firmware) so that every branch of the parser is reachable; with its
// bit 6 the next three bytes put a logger download or a daily download in progress (see
// ParserFeed.cpp), and with its bit 7 every packet of the stream gets a matching checksum,
// so that the packets reach the download work behind their checks.
void FeedParser(const BYTE* data, std::size_t size);
