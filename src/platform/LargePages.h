#pragma once

#include <cstddef>

// Memory fresh from the system, starting on a large page and marked so that the system
// may back it with large pages before the first write. Where the system has no such
// memory (or on systems without it) nothing is handed out and the caller keeps its
// ordinary memory.

// The size of a large page as the system hands them out for anonymous memory.
constexpr std::size_t LARGE_PAGE_BYTES = std::size_t(2) << 20;

struct LargePageBlock {
    void* Start = nullptr;
    std::size_t Bytes = 0;   // what Start holds, whole small pages
};

// What MapLargePages(bytes, largePages) hands out: whole small pages, at least the large
// pages asked for.
std::size_t LargePageMappingBytes(std::size_t bytes, std::size_t largePages);

// At least bytes of memory, of which the first largePages large pages are marked for
// large pages. An empty block when the system refuses.
LargePageBlock MapLargePages(std::size_t bytes, std::size_t largePages);
void UnmapLargePages(LargePageBlock& block);
