#pragma once
// A few threads that help the drawing thread put a large frame together: a frame is cut
// into parts (plots, bands of rows), and the drawing thread and every worker free at the
// time take parts until none is left. The drawing thread never waits for a part that no
// thread has begun, so a worker that the system does not run in time costs the frame
// little but its wake-up. Each shared frame is checked against the drawing thread's own
// pace; when sharing did not pay (every core busy, say), the drawing thread draws alone
// for a while, longer after each such frame in a row (from 8 ms up to 2 s), then tries
// again. Between frames the workers sleep. The threads start with the first frame that
// uses them.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CGraphRenderWorkers {
public:
    // The program's workers (for all graph controls).
    static CGraphRenderWorkers& Shared();

    explicit CGraphRenderWorkers(int threads);
    ~CGraphRenderWorkers();
    CGraphRenderWorkers(const CGraphRenderWorkers&) = delete;
    CGraphRenderWorkers& operator=(const CGraphRenderWorkers&) = delete;

    // The threads that may run parts of a frame at once: the workers and the caller.
    int Slots() const { return Threads + 1; }

    // Runs job(part, slot) for every part from 0 to parts − 1, each exactly once, and
    // returns when all have returned. slot (0 … Slots() − 1) tells apart the threads that
    // run parts at the same time (the calling thread is slot 0), so that each can have
    // scratch memory of its own. Calls from several threads take turns.
    void Run(int parts, const std::function<void(int part, int slot)>& job);

    // Whether frames are left to the calling thread for now (sharing did not pay lately):
    // then a frame is best not cut into parts at all.
    bool Resting();

    // Parts run by the workers (not by the calling thread) since the start.
    unsigned long long PartsByWorkers() const { return ByWorkersTotal.load(); }

private:
    using Clock = std::chrono::steady_clock;
    void Work(int slot);
    // A part of frame `generation` not yet taken; −1 when none is left (or the frame is over).
    int Take(std::uint32_t generation);

    const int Threads;
    std::mutex RunLock;   // one frame at a time; guards the fields below it
    std::vector<std::thread> Pool;
    std::uint32_t Generation = 0;
    int Misses = 0;                  // frames in a row that sharing did not pay
    Clock::time_point RestUntil;     // the workers are not woken before then

    // The frame under way: generation (high 32 bits), parts (16 bits) and the next part
    // to take (low 16 bits), changed as one, so that a worker late for a frame can never
    // take a part of the next one.
    std::atomic<std::uint64_t> Claim{0};
    std::atomic<std::uint32_t> Epoch{0};   // the last frame offered to the workers
    std::atomic<const std::function<void(int, int)>*> Job{nullptr};
    std::atomic<int> Finished{0};          // parts of the frame that have returned
    std::atomic<int> ByWorkers{0};         // of those, the workers'
    std::atomic<unsigned long long> ByWorkersTotal{0};
    std::atomic<bool> Stopping{false};
};
