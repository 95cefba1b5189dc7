// The render workers run every part of a frame exactly once and return only when all
// have finished, however many parts are asked for and from however many threads; the
// threads that run parts at the same time have slots of their own.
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
    std::vector<std::atomic<int>> counts(40);
    workers.Run(parts, [&](int part, int) { counts.at(static_cast<std::size_t>(part)).fetch_add(1); });
    std::vector<int> out;
    for (auto& c : counts)
        out.push_back(c.load());
    return out;
}

TEST(GraphRenderWorkers, EveryPartRunsOnceBeforeRunReturns)
{
    CGraphRenderWorkers workers(3);
    ASSERT_EQ(workers.Slots(), 4);
    for (const int parts : {1, 4, 2, 7, 0, -3, 3, 40}) {
        SCOPED_TRACE(parts);
        for (int frame = 0; frame < 200; ++frame) {
            const std::vector<int> counts = RunFrame(workers, parts);
            for (int i = 0; i < 40; ++i)
                ASSERT_EQ(counts[static_cast<std::size_t>(i)], i < parts ? 1 : 0) << "part " << i;
        }
    }
}

TEST(GraphRenderWorkers, PartsRunningAtOnceHaveSlotsOfTheirOwn)
{
    CGraphRenderWorkers workers(3);
    std::vector<std::atomic<int>> inSlot(static_cast<std::size_t>(workers.Slots()));
    std::atomic<bool> shared{false};
    std::atomic<bool> outOfRange{false};
    for (int frame = 0; frame < 300; ++frame) {
        workers.Run(12, [&](int, int slot) {
            if (slot < 0 || slot >= workers.Slots()) {
                outOfRange = true;
                return;
            }
            if (inSlot[static_cast<std::size_t>(slot)].fetch_add(1) != 0)
                shared = true;
            for (int spin = 0; spin < 200; ++spin)
                std::this_thread::yield();
            inSlot[static_cast<std::size_t>(slot)].fetch_sub(1);
        });
    }
    EXPECT_FALSE(outOfRange.load());
    EXPECT_FALSE(shared.load()) << "two parts ran in one slot at once";
}

TEST(GraphRenderWorkers, WithoutWorkersTheCallerRunsTheFrame)
{
    CGraphRenderWorkers workers(0);
    EXPECT_EQ(workers.Slots(), 1);
    EXPECT_TRUE(workers.Resting());
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> ran;
    workers.Run(5, [&](int part, int slot) {
        EXPECT_EQ(slot, 0);
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ran.push_back(part);
    });
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(workers.PartsByWorkers(), 0u);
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
            std::vector<std::atomic<int>> counts(5);
            workers.Run(5, [&](int part, int) {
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
    EXPECT_EQ(total.load(), 2 * 300 * 5);
}

}  // namespace
