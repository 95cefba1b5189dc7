// Port arrival and removal from polling the present ports once a second.
#include "platform/PortWatcher.h"

#include "platform/VirtualClock.h"
#include "sim/SimSerial.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class PortWatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock.Install();
        Sim.Install();
        Watcher.OnArrival = [this](int com) { Events.push_back("+" + std::to_string(com)); };
        Watcher.OnRemoval = [this](int com) { Events.push_back("-" + std::to_string(com)); };
    }

    CVirtualClock Clock;
    CSimSerialFactory Sim;
    CPortWatcher Watcher;
    std::vector<std::string> Events;
};

using EventList = std::vector<std::string>;

} // namespace

TEST_F(PortWatcher, ReportsChangesOnTheSecondTickOnly)
{
    Sim.SetPresent(3, true);
    Sim.SetPresent(8, true);
    ASSERT_TRUE(Watcher.Start());
    EXPECT_TRUE(Events.empty()) << "the first poll only records";
    EXPECT_EQ(Watcher.KnownPorts(), (std::vector<int> {3, 8}));

    // Changed right after the start: seen by the tick one period later, not before.
    Sim.SetPresent(12, true);
    Sim.SetPresent(5, true);
    Sim.Unplug(8);
    Sim.SetPresent(3, false);
    Clock.Advance(999);
    EXPECT_TRUE(Events.empty());
    Clock.Advance(1);
    EXPECT_EQ(Events, (EventList {"-3", "-8", "+5", "+12"}));

    Events.clear();
    Clock.Advance(5000);
    EXPECT_TRUE(Events.empty()) << "nothing changed";

    Sim.SetPresent(8, true);
    Clock.Advance(1000);
    EXPECT_EQ(Events, (EventList {"+8"}));
}

TEST_F(PortWatcher, StopEndsReportsAndARestartRecordsAfresh)
{
    Sim.SetPresent(1, true);
    Watcher.Start();
    Watcher.Stop();
    EXPECT_FALSE(Watcher.IsTimerArmed(CPortWatcher::TimerId));
    Sim.SetPresent(2, true);
    Clock.Advance(3000);
    EXPECT_TRUE(Events.empty());

    Watcher.Start();
    Clock.Advance(1000);
    EXPECT_TRUE(Events.empty()) << "a port that came while stopped is part of the new record";
    EXPECT_EQ(Watcher.KnownPorts(), (std::vector<int> {1, 2}));
}

TEST_F(PortWatcher, HandlersMayPollAgainOrStop)
{
    Watcher.Start();
    Sim.SetPresent(4, true);
    Sim.SetPresent(6, true);
    // A handler that pumps (a modal box) polls again from inside: nothing twice.
    Watcher.OnArrival = [this](int com) {
        Events.push_back("+" + std::to_string(com));
        Watcher.Poll();
    };
    Watcher.Poll();
    EXPECT_EQ(Events, (EventList {"+4", "+6"}));

    // A handler that stops the watcher ends this poll's reports.
    Events.clear();
    Sim.SetPresent(4, false);
    Sim.SetPresent(6, false);
    Watcher.OnRemoval = [this](int com) {
        Events.push_back("-" + std::to_string(com));
        Watcher.Stop();
    };
    Watcher.Poll();
    EXPECT_EQ(Events, (EventList {"-4"}));
}

TEST_F(PortWatcher, StartReportsATimerThatCouldNotBeArmed)
{
    Clock.FailSetTimer(CPortWatcher::TimerId);
    EXPECT_FALSE(Watcher.Start());
    // Poll still works when called directly.
    Sim.SetPresent(9, true);
    Watcher.Poll();
    EXPECT_EQ(Events, (EventList {"+9"}));
}
