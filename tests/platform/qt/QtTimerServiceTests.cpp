// The Qt timer service on real time: kept short.
#include "platform/qt/QtTimerService.h"

#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

class CCountingHost : public CTimerHost {
public:
    void OnTimer(UINT id) override
    {
        ++Ticks;
        LastId = id;
        if (OnTick)
            OnTick();
    }
    int Ticks = 0;
    UINT LastId = 0;
    std::function<void()> OnTick;
};

class QtTimerServiceSlow : public ::testing::Test {
protected:
    QtTimerServiceSlow() { Service.Install(); }
    CQtTimerService Service;
};

TEST_F(QtTimerServiceSlow, PeriodicTimerTicksUntilKilled)
{
    CCountingHost host;
    ASSERT_TRUE(host.SetTimer(42, 20));
    EXPECT_TRUE(host.IsTimerArmed(42));
    QTest::qWait(200);
    EXPECT_GE(host.Ticks, 2);
    // 200 ms hold ten periods of 20 ms; one more is allowed on top, and two are enough below,
    // since real timers run late on a busy machine.
    EXPECT_LE(host.Ticks, 11);
    EXPECT_EQ(host.LastId, 42u);

    EXPECT_TRUE(host.KillTimer(42));
    EXPECT_FALSE(host.IsTimerArmed(42));
    EXPECT_FALSE(host.KillTimer(42));
    const int ticks = host.Ticks;
    // Three more periods pass here, so a timer still running would show.
    QTest::qWait(60);
    EXPECT_EQ(host.Ticks, ticks);
}

TEST_F(QtTimerServiceSlow, HandlerMayKillItsTimerOrDestroyItsHost)
{
    CCountingHost killer;
    killer.OnTick = [&] { killer.KillTimer(1); };
    auto doomed = std::make_unique<CCountingHost>();
    int doomedTicks = 0;
    // The counter lives outside the host, which is gone once reset returns, and is raised first.
    doomed->OnTick = [&] { ++doomedTicks; doomed.reset(); };
    ASSERT_TRUE(killer.SetTimer(1, 10));
    ASSERT_TRUE(doomed->SetTimer(2, 10));
    // Eight periods fit in this wait, so a timer that kept running would raise a count above one.
    QTest::qWait(80);
    EXPECT_EQ(killer.Ticks, 1);
    EXPECT_EQ(doomedTicks, 1);
    EXPECT_FALSE(doomed);
}

TEST(QtTimerService, UninstallsOnDestruction)
{
    {
        CQtTimerService service;
        service.Install();
        EXPECT_EQ(&TimerService(), static_cast<ITimerService*>(&service));
    }
    CCountingHost host;
    // The service left with its scope, so nothing can be armed any more.
    EXPECT_FALSE(host.SetTimer(1, 10));
}

}  // namespace
