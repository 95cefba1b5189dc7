/*
 * Maps one large page more than the rounded size, so that an aligned start must lie inside, and
 * gives the surplus at both ends back. The block keeps exactly the start and size that
 * UnmapLargePages later releases.
 */
#include "platform/LargePages.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

std::size_t LargePageMappingBytes(std::size_t bytes, std::size_t largePages)
{
#if defined(__linux__)
    const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#else
    const std::size_t pageSize = 4096;
#endif
    // With 4096-byte pages, 5000 bytes become 8192; with one large page asked for, the result is 2
    // MiB.
    return std::max(largePages * LARGE_PAGE_BYTES, (bytes + pageSize - 1) / pageSize * pageSize);
}

LargePageBlock MapLargePages(std::size_t bytes, std::size_t largePages)
{
    LargePageBlock block;
#if defined(__linux__)
    const std::size_t size = LargePageMappingBytes(bytes, largePages);
    if (size == 0)
        return block;
    // Memory the allocator hands out again has its small pages already; this is cut from
    // a fresh mapping to start on a large page.
    void* const mapped =
        mmap(nullptr, size + LARGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return block;
    auto* const start = static_cast<char*>(mapped);
    // A start 512 KiB past a large-page boundary gives a lead of 1.5 MiB and a tail of 512 KiB.
    // The lead can be zero, which munmap rejects; the tail cannot.
    const std::size_t lead =
        (LARGE_PAGE_BYTES - reinterpret_cast<std::uintptr_t>(start) % LARGE_PAGE_BYTES) % LARGE_PAGE_BYTES;
    if (lead > 0)
        munmap(start, lead);
    munmap(start + lead + size, LARGE_PAGE_BYTES - lead);
    block.Start = start + lead;
    block.Bytes = size;
    if (largePages > 0)
        madvise(block.Start, largePages * LARGE_PAGE_BYTES, MADV_HUGEPAGE);
#else
    (void)bytes;
    (void)largePages;
#endif
    return block;
}

void UnmapLargePages(LargePageBlock& block)
{
#if defined(__linux__)
    if (block.Start)
        munmap(block.Start, block.Bytes);
#endif
    block = LargePageBlock{};
}
