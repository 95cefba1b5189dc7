#pragma once
// Local time now and a monotonic millisecond count. The running program uses the system
// clock; tests install the virtual clock (VirtualClock.h), which moves only when advanced.
#include <cstdint>

struct LocalDateTime {
    int Year = 1601;
    int Month = 1;        // 1-12
    int Day = 1;          // 1-31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int DayOfWeek = 0;    // 0 Sunday ... 6 Saturday
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalDateTime Now() = 0;
    // Milliseconds since an arbitrary start; never goes back.
    virtual std::uint64_t MonotonicMs() = 0;
};

IClock& Clock();
void SetClock(IClock* clock);  // nullptr restores the system clock
