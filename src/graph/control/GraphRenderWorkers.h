#pragma once
// A few threads that put a large frame together with the drawing thread: each takes its
// own rows of the image, so a frame costs about what its memory writes cost rather than
// what one core can composite. The threads start with the first large frame. Between
// frames they wait a moment awake (frames come in bursts while the graph is panned or
// zoomed, and waking a sleeping thread costs a good part of a frame), then sleep.
#include <atomic>
#include <condition_variable>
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

    // How many parts a frame can be split into: the workers and the calling thread.
    int Parts() const { return Threads + 1; }

    // Runs job(0) … job(parts − 1), job(0) on the calling thread, the rest on the workers,
    // and returns when all have returned. parts is held to 1 … Parts(). Calls from
    // several threads take turns.
    void Run(int parts, const std::function<void(int)>& job);

private:
    void Work(int index);

    const int Threads;
    std::mutex RunLock;   // one frame at a time
    std::mutex Lock;
    std::condition_variable Start;
    std::condition_variable Done;
    std::vector<std::thread> Pool;
    const std::function<void(int)>* Job = nullptr;
    std::atomic<unsigned long long> Generation{0};
    int Wanted = 0;                // parts of the current frame (under Lock)
    std::atomic<int> Pending{0};   // worker parts not yet finished
    std::atomic<bool> Stopping{false};
};
