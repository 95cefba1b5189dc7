// The system clock and the installed clock.
#include "platform/Clock.h"

#include <atomic>
#include <ctime>

namespace {

class CSystemClock : public IClock {
public:
    LocalDateTime Now() override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        std::tm local{};
        const time_t seconds = ts.tv_sec;
        localtime_r(&seconds, &local);
        LocalDateTime now;
        // tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
        now.Year = local.tm_year + 1900;
        now.Month = local.tm_mon + 1;
        now.Day = local.tm_mday;
        now.Hour = local.tm_hour;
        now.Minute = local.tm_min;
        now.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
        now.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
        now.DayOfWeek = local.tm_wday;
        return now;
    }

    std::uint64_t MonotonicMs() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // The fraction is cut, not rounded: 5 s and 250999999 ns give 5250.
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
    }
};

CSystemClock& SystemClock()
{
    static CSystemClock clock;
    return clock;
}

std::atomic<IClock*> InstalledClock{nullptr};

}  // namespace

IClock& Clock()
{
    // Loaded once, so the pointer tested is the pointer used even if SetClock runs in between.
    IClock* clock = InstalledClock.load();
    return clock ? *clock : SystemClock();
}

void SetClock(IClock* clock)
{
    // Only the pointer is kept: the caller owns the clock and must keep it alive while it is
    // installed.
    InstalledClock.store(clock);
}
