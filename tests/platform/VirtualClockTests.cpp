// The virtual clock: tick order, re-arming, coalescing, nested pumps, handlers that kill
// or destroy, failures on demand, and the calendar of Now().
#include "platform/VirtualClock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Defaulted equality lets a whole log be compared with an expected list in one check, so order,
// host, id and time must all match.
struct Tick {
    std::string Host;
    UINT Id;
    std::uint64_t At;
    bool operator==(const Tick&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tick& t)
{
    return os << t.Host << ":" << t.Id << "@" << t.At;
}

class CRecordingHost : public CTimerHost {
public:
    CRecordingHost(std::string name, CVirtualClock& clock, std::vector<Tick>& log)
        : Name(std::move(name)), Clock(clock), Log(log) {}
    void OnTimer(UINT id) override
    {
        // Logged before OnTick runs, because the handler may advance the clock, which would change
        // the time and put nested ticks first, or may destroy this host.
        Log.push_back({Name, id, Clock.ElapsedMs()});
        if (OnTick)
            OnTick(id);
    }
    std::function<void(UINT)> OnTick;

private:
    std::string Name;
    CVirtualClock& Clock;
    std::vector<Tick>& Log;
};

class VirtualClockTest : public ::testing::Test {
protected:
    // Hosts arm through the installed timer service, so the clock must be installed before a test
    // calls SetTimer.
    VirtualClockTest() { VClock.Install(); }
    CVirtualClock VClock;
    std::vector<Tick> Log;
};

TEST_F(VirtualClockTest, TicksInTimeOrderAcrossHostsTiesInArmingOrder)
{
    CRecordingHost a("a", VClock, Log), b("b", VClock, Log);
    ASSERT_TRUE(b.SetTimer(2, 50));
    ASSERT_TRUE(a.SetTimer(1, 100));
    ASSERT_TRUE(a.SetTimer(3, 30));
    VClock.Advance(99);
    // By 99 ms the 30 ms timer has ticked three times and b's 50 ms timer once; b's second tick
    // and a:1 wait for 100.
    std::vector<Tick> expected{{"a", 3, 30}, {"b", 2, 50}, {"a", 3, 60}, {"a", 3, 90}};
    EXPECT_EQ(Log, expected);

    Log.clear();
    VClock.Advance(1);  // 100: b (armed first) and a:1 both due
    expected = {{"b", 2, 100}, {"a", 1, 100}};
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(VClock.ElapsedMs(), 100u);
}

TEST_F(VirtualClockTest, FirstTickOnePeriodAfterArmingAndRearmRestarts)
{
    CRecordingHost a("a", VClock, Log);
    // Moves the clock off zero, so that a due time counted from the arming (7 + 100 = 107) differs
    // from a multiple of the period (100).
    VClock.Advance(7);
    ASSERT_TRUE(a.SetTimer(1, 100));
    VClock.Advance(99);
    EXPECT_TRUE(Log.empty());
    VClock.Advance(1);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].At, 107u);

    VClock.Advance(60);                 // 167, next due 207
    ASSERT_TRUE(a.SetTimer(1, 100));    // restart: next due 267
    VClock.Advance(99);
    // The clock stands at 266, past the old due time of 207, so a leftover of the first schedule
    // would already show as a second tick.
    EXPECT_EQ(Log.size(), 1u);
    VClock.Advance(1);
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[1].At, 267u);

    // Re-arming also takes the new period, and ties then follow the latest arming.
    CRecordingHost b("b", VClock, Log);
    ASSERT_TRUE(b.SetTimer(5, 40));
    // Timer a:1 was first armed long before b:5, but this call at 267 puts it behind b:5 for the
    // tie at 307 (267 + 40).
    ASSERT_TRUE(a.SetTimer(1, 40));
    Log.clear();
    VClock.Advance(40);
    std::vector<Tick> expected{{"b", 5, 307}, {"a", 1, 307}};
    EXPECT_EQ(Log, expected);
}

TEST_F(VirtualClockTest, KillStopsAndReportsWhetherArmed)
{
    CRecordingHost a("a", VClock, Log);
    EXPECT_FALSE(a.KillTimer(1));
    ASSERT_TRUE(a.SetTimer(1, 10));
    EXPECT_TRUE(a.IsTimerArmed(1));
    VClock.Advance(25);
    EXPECT_TRUE(a.KillTimer(1));
    EXPECT_FALSE(a.IsTimerArmed(1));
    VClock.Advance(1000);
    EXPECT_EQ(Log.size(), 2u);
}

TEST_F(VirtualClockTest, HandlerThatAdvancesTheClockGetsMissedPeriodsAsOneTick)
{
    CRecordingHost a("a", VClock, Log), other("o", VClock, Log);
    ASSERT_TRUE(a.SetTimer(1, 100));
    ASSERT_TRUE(other.SetTimer(9, 100));
    bool first = true;
    a.OnTick = [&](UINT) {
        // The nested pump must happen once: without the flag the tick at 550 would open another
        // 450 ms and the expected times would shift.
        if (first) {
            first = false;
            VClock.Advance(450);  // a modal box that stays open 450 ms
        }
    };
    VClock.Advance(100);
    // a ticks at 100 and pumps to 550; meanwhile o ticks at 100..500; a's four missed
    // periods come as one tick at 550, then every 100 ms from there.
    std::vector<Tick> expected{{"a", 1, 100}, {"o", 9, 100}, {"o", 9, 200}, {"o", 9, 300},
                               {"o", 9, 400}, {"o", 9, 500}, {"a", 1, 550}};
    EXPECT_EQ(Log, expected);
    Log.clear();
    VClock.Advance(100);
    // The clock was left at 550, not pulled back to the outer target of 100, so this step runs
    // from 550 to 650. The timer of o keeps its multiples of 100, while a counts from its late
    // tick.
    expected = {{"o", 9, 600}, {"a", 1, 650}};
    EXPECT_EQ(Log, expected);
}

TEST_F(VirtualClockTest, NestedPumpRunsOtherTimersAndOuterAdvanceEndsOnTime)
{
    CRecordingHost a("a", VClock, Log), b("b", VClock, Log);
    ASSERT_TRUE(a.SetTimer(1, 50));
    ASSERT_TRUE(b.SetTimer(2, 20));
    int nested = 0;
    a.OnTick = [&](UINT) {
        if (nested++ == 0)
            VClock.Advance(30);  // 50 -> 80
    };
    // The target is fixed at the start as 120. The 30 ms spent inside a's handler count towards
    // it, so the outer call goes on from 80 to 120 and not to 150.
    VClock.Advance(120);
    std::vector<Tick> expected{{"b", 2, 20}, {"b", 2, 40}, {"a", 1, 50}, {"b", 2, 60},
                               {"b", 2, 80}, {"a", 1, 100}, {"b", 2, 100}, {"b", 2, 120}};
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(VClock.ElapsedMs(), 120u);

    // A nested pump that runs past the outer target leaves time where it got to.
    CRecordingHost c("c", VClock, Log);
    a.KillTimer(1);
    b.KillTimer(2);
    ASSERT_TRUE(c.SetTimer(3, 10));
    // Armed at 120, c ticks at 130 and pumps to 230 from inside its handler. Its missed periods
    // from 140 to 230 arrive as one tick at 230, where the condition is false and no further pump
    // starts.
    c.OnTick = [&](UINT) { if (VClock.ElapsedMs() == 130) VClock.Advance(100); };
    Log.clear();
    VClock.Advance(10);
    EXPECT_EQ(VClock.ElapsedMs(), 230u);
    expected = {{"c", 3, 130}, {"c", 3, 230}};
    EXPECT_EQ(Log, expected);
}

TEST_F(VirtualClockTest, HandlerKillsArmsAndRearmsSafely)
{
    CRecordingHost a("a", VClock, Log), b("b", VClock, Log);
    ASSERT_TRUE(a.SetTimer(1, 10));
    ASSERT_TRUE(b.SetTimer(2, 10));  // due at the same moment, after a:1
    a.OnTick = [&](UINT id) {
        if (id == 1) {
            b.KillTimer(2);          // b:2 was due now too, it must not fire
            a.KillTimer(1);          // its own timer
            for (UINT i = 10; i < 40; ++i)
                a.SetTimer(i, 1000); // grows the list under the loop
            // Armed at 10 during the running Advance to 20, this timer still gets its ticks at 15
            // and 20 within that same call.
            b.SetTimer(3, 5);
        }
    };
    VClock.Advance(20);
    std::vector<Tick> expected{{"a", 1, 10}, {"b", 3, 15}, {"b", 3, 20}};
    EXPECT_EQ(Log, expected);
    EXPECT_FALSE(a.IsTimerArmed(1));
    EXPECT_TRUE(a.IsTimerArmed(39));

    // Re-arming its own id from its handler restarts it from the moment of the tick.
    CRecordingHost c("c", VClock, Log);
    ASSERT_TRUE(c.SetTimer(4, 30));
    // Each tick arms the same id with 70 ms, which replaces the first period of 30. The tick after
    // 190 would be at 260, beyond the end of this run at 220.
    c.OnTick = [&](UINT) { c.SetTimer(4, 70); };
    b.KillTimer(3);
    Log.clear();
    VClock.Advance(200);  // 20 + 30 = 50, then 120, 190
    expected = {{"c", 4, 50}, {"c", 4, 120}, {"c", 4, 190}};
    EXPECT_EQ(Log, expected);
}

TEST_F(VirtualClockTest, DestroyedHostNeverTicks)
{
    auto a = std::make_unique<CRecordingHost>("a", VClock, Log);
    auto b = std::make_unique<CRecordingHost>("b", VClock, Log);
    ASSERT_TRUE(a->SetTimer(1, 10));
    ASSERT_TRUE(b->SetTimer(1, 10));
    a->OnTick = [&](UINT) { b.reset(); };  // destroys another host that is due now
    VClock.Advance(10);
    EXPECT_EQ(Log, (std::vector<Tick>{{"a", 1, 10}}));

    // A host that destroys itself inside its handler.
    a->OnTick = [&](UINT) { a.reset(); };
    VClock.Advance(10);
    EXPECT_FALSE(a);
    VClock.Advance(100);
    // The second entry is a's tick at 20, logged before its handler destroyed it; the following
    // 100 ms add none.
    EXPECT_EQ(Log.size(), 2u);
}

TEST_F(VirtualClockTest, FailSetTimerFailsTheNextArmsOfThatIdOnly)
{
    CRecordingHost a("a", VClock, Log);
    VClock.FailSetTimer(7, 2);
    EXPECT_FALSE(a.SetTimer(7, 10));
    EXPECT_TRUE(a.SetTimer(8, 10));
    EXPECT_FALSE(a.SetTimer(7, 10));
    EXPECT_FALSE(a.IsTimerArmed(7));
    EXPECT_TRUE(a.SetTimer(7, 10));
    EXPECT_TRUE(a.IsTimerArmed(7));

    // A failed re-arm leaves the running timer as it was.
    VClock.FailSetTimer(8);
    EXPECT_FALSE(a.SetTimer(8, 500));
    VClock.Advance(10);
    // Timers 7 and 8 both tick at 10. Had the failed call taken the 500 ms period or dropped the
    // timer, the log would hold one entry.
    EXPECT_EQ(Log.size(), 2u);
}

TEST(VirtualClockInstall, InstallsAndRestoresDefaults)
{
    std::vector<Tick> log;
    {
        CVirtualClock clock;
        clock.Install();
        EXPECT_EQ(&Clock(), static_cast<IClock*>(&clock));
        EXPECT_EQ(&TimerService(), static_cast<ITimerService*>(&clock));
        CRecordingHost a("a", clock, log);
        EXPECT_TRUE(a.SetTimer(1, 10));
        clock.Advance(5);
        EXPECT_EQ(Clock().MonotonicMs(), 5u);
    }
    // Without a service nothing can be armed; the system clock is back.
    CTimerHost host;
    EXPECT_FALSE(host.SetTimer(1, 10));
    EXPECT_FALSE(host.IsTimerArmed(1));
    EXPECT_FALSE(host.KillTimer(1));
    EXPECT_GE(Clock().Now().Year, 2024);
}

// DayOfWeek is not filled in; the calendar cases expect the clock to work out the weekday from the
// date alone.
LocalDateTime Make(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    LocalDateTime t;
    t.Year = y; t.Month = mo; t.Day = d; t.Hour = h; t.Minute = mi; t.Second = s; t.Millisecond = ms;
    return t;
}

TEST(VirtualClockCalendar, DefaultStartIsMondayNoon)
{
    CVirtualClock clock;
    const LocalDateTime now = clock.Now();
    EXPECT_EQ(now.Year, 2026);
    EXPECT_EQ(now.Month, 1);
    EXPECT_EQ(now.Day, 5);
    EXPECT_EQ(now.Hour, 12);
    EXPECT_EQ(now.Minute, 0);
    EXPECT_EQ(now.DayOfWeek, 1);
}

TEST(VirtualClockCalendar, CarriesAcrossMidnightMonthAndYear)
{
    struct Case {
        LocalDateTime Start;
        std::uint64_t Advance;
        // Expected result, with Dow counted from 0 for Sunday to 6 for Saturday.
        int Y, Mo, D, H, Mi, S, Ms, Dow;
    };
    // In the 40-day row, 26 days reach 31 January and 14 more reach 14 February; 61001 ms add 1
    // min, 1 s and 1 ms to noon. 40 days are 5 weeks and 5 days, so Monday becomes Saturday (6).
    // The ull suffix is needed because the product 3456000000 would overflow a 32-bit int.
    const Case cases[] = {
        {Make(2026, 1, 5, 23, 59, 59, 999), 1, 2026, 1, 6, 0, 0, 0, 0, 2},         // midnight
        {Make(2026, 1, 31, 23, 0, 0), 3600000, 2026, 2, 1, 0, 0, 0, 0, 0},          // month, Sunday
        {Make(2025, 12, 31, 23, 59, 30), 45000, 2026, 1, 1, 0, 0, 15, 0, 4},        // year, Thursday
        {Make(2024, 2, 28, 12, 0, 0), 86400000, 2024, 2, 29, 12, 0, 0, 0, 4},       // leap day
        {Make(2023, 2, 28, 12, 0, 0), 86400000, 2023, 3, 1, 12, 0, 0, 0, 3},        // no leap day
        {Make(2100, 2, 28, 0, 0, 0), 86400000, 2100, 3, 1, 0, 0, 0, 0, 1},          // century, no leap
        {Make(2000, 2, 28, 0, 0, 0), 86400000, 2000, 2, 29, 0, 0, 0, 0, 2},         // 400 years, leap
        {Make(2026, 1, 5, 12, 0, 0), 40ull * 86400000 + 61001, 2026, 2, 14, 12, 1, 1, 1, 6},
        {Make(1999, 12, 31, 0, 0, 0), 0, 1999, 12, 31, 0, 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        CVirtualClock clock(c.Start);
        clock.Advance(c.Advance);
        const LocalDateTime n = clock.Now();
        SCOPED_TRACE(std::to_string(c.Y) + "-" + std::to_string(c.Mo) + "-" + std::to_string(c.D));
        EXPECT_EQ(n.Year, c.Y);
        EXPECT_EQ(n.Month, c.Mo);
        EXPECT_EQ(n.Day, c.D);
        EXPECT_EQ(n.Hour, c.H);
        EXPECT_EQ(n.Minute, c.Mi);
        EXPECT_EQ(n.Second, c.S);
        EXPECT_EQ(n.Millisecond, c.Ms);
        EXPECT_EQ(n.DayOfWeek, c.Dow);
    }
}

TEST(VirtualClockCalendar, SetNowMovesTheCalendarNotTheTimers)
{
    CVirtualClock clock;
    clock.Install();
    std::vector<Tick> log;
    CRecordingHost a("a", clock, log);
    ASSERT_TRUE(a.SetTimer(1, 1000));
    clock.Advance(500);
    // Set halfway through the timer's period: the tick stays due at 1000 ms of elapsed time,
    // though the calendar jumps by years.
    clock.SetNow(Make(2030, 6, 15, 8, 30, 0));
    EXPECT_EQ(clock.Now().Hour, 8);
    clock.Advance(500);
    EXPECT_EQ(log.size(), 1u);
    const LocalDateTime n = clock.Now();
    EXPECT_EQ(n.Year, 2030);
    EXPECT_EQ(n.Second, 0);
    // 500 ms ran after SetNow, so the calendar reads 08:30:00.500; the 500 ms before it do not
    // count.
    EXPECT_EQ(n.Millisecond, 500);
    EXPECT_EQ(n.DayOfWeek, 6);
}

}  // namespace
