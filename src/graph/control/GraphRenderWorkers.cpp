#include "graph/control/GraphRenderWorkers.h"

#include <algorithm>
#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A frame shared with the workers has to come out at least this much faster than the
// calling thread would have put it together alone (its own time per part, times the
// parts); else the system could not run them at once (every core busy, say).
constexpr double LeastGain = 1.2;
// After the n-th such frame in a row the calling thread draws alone for FirstRest · 2^(n−1),
// up to LongestRest, then tries the workers again.
constexpr auto FirstRest = std::chrono::milliseconds(8);
constexpr auto LongestRest = std::chrono::seconds(2);
constexpr int MostMisses = 9;
// How long the calling thread waits awake for the workers' last parts before it sleeps.
constexpr auto AwakeFor = std::chrono::microseconds(20);

void Relax()
{
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

std::uint64_t ClaimOf(std::uint32_t generation, int parts, int next)
{
    return (static_cast<std::uint64_t>(generation) << 32) | (static_cast<std::uint64_t>(parts) << 16) |
           static_cast<std::uint64_t>(next);
}

}  // namespace

CGraphRenderWorkers& CGraphRenderWorkers::Shared()
{
    // Four besides the drawing thread: past that the image's memory, not the cores, sets
    // the pace.
    static CGraphRenderWorkers workers(
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 5u)) - 1);
    return workers;
}

CGraphRenderWorkers::CGraphRenderWorkers(int threads) : Threads(std::clamp(threads, 0, 64)) {}

CGraphRenderWorkers::~CGraphRenderWorkers()
{
    Stopping.store(true);
    Epoch.fetch_add(1);
    Epoch.notify_all();
    for (std::thread& t : Pool)
        t.join();
}

int CGraphRenderWorkers::Take(std::uint32_t generation)
{
    std::uint64_t claim = Claim.load(std::memory_order_acquire);
    for (;;) {
        const auto parts = static_cast<int>((claim >> 16) & 0xFFFFu);
        const auto next = static_cast<int>(claim & 0xFFFFu);
        if (static_cast<std::uint32_t>(claim >> 32) != generation || next >= parts)
            return -1;
        if (Claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return next;
    }
}

bool CGraphRenderWorkers::Resting()
{
    std::lock_guard<std::mutex> turn(RunLock);
    return Threads == 0 || (Misses > 0 && Clock::now() < RestUntil);
}

void CGraphRenderWorkers::Run(int parts, const std::function<void(int, int)>& job)
{
    if (parts <= 0)
        return;
    parts = std::min(parts, 0xFFFF);
    std::lock_guard<std::mutex> turn(RunLock);
    if (parts == 1 || Threads == 0 || (Misses > 0 && Clock::now() < RestUntil)) {
        for (int part = 0; part < parts; ++part)
            job(part, 0);
        return;
    }
    if (Pool.empty())
        for (int i = 0; i < Threads; ++i)
            Pool.emplace_back([this, i] { Work(i + 1); });

    const std::uint32_t generation = ++Generation;
    Job.store(&job, std::memory_order_relaxed);
    Finished.store(0, std::memory_order_relaxed);
    ByWorkers.store(0, std::memory_order_relaxed);
    Claim.store(ClaimOf(generation, parts, 0), std::memory_order_release);
    Epoch.store(generation, std::memory_order_release);
    Epoch.notify_all();

    const Clock::time_point begin = Clock::now();
    int mine = 0;
    for (int part; (part = Take(generation)) >= 0; ++mine) {
        job(part, 0);
        Finished.fetch_add(1, std::memory_order_acq_rel);
    }
    // Only parts that a worker has begun are left: wait for them, a moment awake (they
    // are usually about done), then asleep.
    const Clock::time_point own = Clock::now();
    while (Finished.load(std::memory_order_acquire) != parts && Clock::now() - own < AwakeFor)
        for (int i = 0; i < 16; ++i)
            Relax();
    for (int done; (done = Finished.load(std::memory_order_acquire)) != parts;)
        Finished.wait(done, std::memory_order_acquire);
    const Clock::time_point end = Clock::now();

    const int helped = ByWorkers.load(std::memory_order_relaxed);
    ByWorkersTotal.fetch_add(static_cast<unsigned long long>(helped));
    // Whether sharing paid: the frame against the calling thread's own pace.
    const bool paid = helped > 0 && (mine == 0 || (end - begin) * LeastGain < (own - begin) * parts / mine);
    if (paid) {
        Misses = 0;
    } else {
        Misses = std::min(Misses + 1, MostMisses);
        RestUntil = end + std::min<Clock::duration>(FirstRest * (1 << (Misses - 1)), LongestRest);
    }
}

void CGraphRenderWorkers::Work(int slot)
{
    std::uint32_t seen = 0;
    for (;;) {
        Epoch.wait(seen, std::memory_order_acquire);
        if (Stopping.load())
            return;
        seen = Epoch.load(std::memory_order_acquire);
        for (int part; (part = Take(seen)) >= 0;) {
            // The frame cannot end before this part has returned, so its job is still there.
            const auto parts = static_cast<int>((Claim.load(std::memory_order_relaxed) >> 16) & 0xFFFFu);
            (*Job.load(std::memory_order_acquire))(part, slot);
            ByWorkers.fetch_add(1, std::memory_order_relaxed);
            if (Finished.fetch_add(1, std::memory_order_acq_rel) + 1 == parts)
                Finished.notify_one();
        }
    }
}
