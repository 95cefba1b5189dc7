// The render workers run every part of a frame exactly once and return only when all
// have finished, however many parts are asked for and from however many threads.
#include "graph/control/GraphRenderWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs a frame of `parts` parts and returns how often each index ran (counted after Run
// returned, so a part still running would show as missing).
std::vector<int> RunFrame(CGraphRenderWorkers& workers, int parts)
{
    std::vector<std::atomic<int>> counts(8);
    workers.Run(parts, [&](int part) { counts.at(static_cast<std::size_t>(part)).fetch_add(1); });
    std::vector<int> out;
    for (auto& c : counts)
        out.push_back(c.load());
    return out;
}

TEST(GraphRenderWorkers, EveryPartRunsOnceBeforeRunReturns)
{
    CGraphRenderWorkers workers(3);
    ASSERT_EQ(workers.Parts(), 4);
    struct Case {
        int Asked;
        int Expected;   // parts that run
    };
    for (const Case c : {Case{1, 1}, Case{4, 4}, Case{2, 2}, Case{7, 4}, Case{0, 1}, Case{-3, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.Asked);
        for (int frame = 0; frame < 200; ++frame) {
            const std::vector<int> counts = RunFrame(workers, c.Asked);
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(counts[static_cast<std::size_t>(i)], i < c.Expected ? 1 : 0) << "part " << i;
        }
    }
}

TEST(GraphRenderWorkers, WithoutWorkersTheCallerRunsTheFrame)
{
    CGraphRenderWorkers workers(0);
    EXPECT_EQ(workers.Parts(), 1);
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ran;
    workers.Run(5, [&](int part) {
        EXPECT_EQ(part, 0);
        ran = std::this_thread::get_id();
    });
    EXPECT_EQ(ran, caller);
}

TEST(GraphRenderWorkers, CallersFromSeveralThreadsTakeTurns)
{
    CGraphRenderWorkers workers(2);
    std::atomic<int> running[2] = {0, 0};   // parts of each caller's frame running now
    std::atomic<bool> overlapped{false};
    std::atomic<int> total{0};
    auto caller = [&](int me) {
        const int other = 1 - me;
        for (int frame = 0; frame < 300; ++frame) {
            std::vector<std::atomic<int>> counts(3);
            workers.Run(3, [&](int part) {
                running[me].fetch_add(1);
                for (int look = 0; look < 3; ++look) {
                    if (running[other].load() != 0)
                        overlapped = true;
                    std::this_thread::yield();
                }
                counts[static_cast<std::size_t>(part)].fetch_add(1);
                total.fetch_add(1);
                running[me].fetch_sub(1);
            });
            for (auto& c : counts)
                EXPECT_EQ(c.load(), 1);
        }
    };
    std::thread a(caller, 0);
    std::thread b(caller, 1);
    a.join();
    b.join();
    EXPECT_FALSE(overlapped.load()) << "parts of two frames ran at once";
    EXPECT_EQ(total.load(), 2 * 300 * 3);
}

}  // namespace
