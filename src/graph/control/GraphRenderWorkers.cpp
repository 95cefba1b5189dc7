#include "graph/control/GraphRenderWorkers.h"

#include <algorithm>
#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How long a thread waits awake for the next frame (or the last part of this one).
constexpr auto AwakeFor = std::chrono::microseconds(300);

void Relax()
{
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() or AwakeFor has passed; true when ready.
template <typename Ready>
bool SpinUntil(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + AwakeFor;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready())
                return true;
            Relax();
        }
        if (std::chrono::steady_clock::now() >= until)
            return ready();
    }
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

CGraphRenderWorkers::CGraphRenderWorkers(int threads) : Threads(std::max(threads, 0)) {}

CGraphRenderWorkers::~CGraphRenderWorkers()
{
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stopping = true;
    }
    Start.notify_all();
    for (std::thread& t : Pool)
        t.join();
}

void CGraphRenderWorkers::Run(int parts, const std::function<void(int)>& job)
{
    parts = std::clamp(parts, 1, Parts());
    if (parts == 1) {
        job(0);
        return;
    }
    std::lock_guard<std::mutex> turn(RunLock);
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Pool.empty())
            for (int i = 0; i < Threads; ++i)
                Pool.emplace_back([this, i] { Work(i); });
        Job = &job;
        Wanted = parts;
        Pending.store(parts - 1);
        Generation.fetch_add(1);
    }
    Start.notify_all();
    job(0);
    if (!SpinUntil([this] { return Pending.load(std::memory_order_acquire) == 0; })) {
        std::unique_lock<std::mutex> hold(Lock);
        Done.wait(hold, [this] { return Pending.load() == 0; });
    }
}

void CGraphRenderWorkers::Work(int index)
{
    const int part = index + 1;
    unsigned long long seen = 0;
    for (;;) {
        auto ready = [&] { return Stopping.load() || Generation.load(std::memory_order_acquire) != seen; };
        if (!SpinUntil(ready)) {
            std::unique_lock<std::mutex> hold(Lock);
            Start.wait(hold, ready);
        }
        if (Stopping.load())
            return;
        const std::function<void(int)>* job = nullptr;
        {
            std::lock_guard<std::mutex> hold(Lock);
            seen = Generation.load();
            if (part < Wanted)
                job = Job;
        }
        if (!job)
            continue;
        (*job)(part);
        if (Pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> hold(Lock);
            Done.notify_one();
        }
    }
}
