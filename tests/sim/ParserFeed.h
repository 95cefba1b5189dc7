#pragma once
// Feeds arbitrary bytes from the line through the engine's serial poll and frame parser,
// in chunks of varying size, as a device that sends garbage would. Shared by the seeded
// random test and the fuzz target.
#include "platform/Types.h"

#include <cstddef>

// Runs one engine over the given bytes; the first byte chooses the engine's state (the
// device flags and the firmware) so that every branch of the parser is reachable.
void FeedParser(const BYTE* data, std::size_t size);
