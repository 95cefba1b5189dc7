#pragma once
// The deterministic clock and timer service of the tests. Time moves only in Advance;
// due timers fire in time order (ties in arming order); a handler may call Advance again
// (a nested pump, as a modal box lets other ticks run) and may arm or kill timers.
// As in the running program, a timer never re-enters its own handler: while its handler
// runs (and pumps), its due ticks wait and are delivered as one tick once it returns.
#include "platform/Clock.h"
#include "platform/Timer.h"

#include <cstdint>
#include <map>
#include <vector>

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d);
// The date of a day counted from 1970-01-01 (the inverse of DaysFromCivil).
void CivilFromDays(std::int64_t z, int& year, int& month, int& day);

class CVirtualClock : public ITimerService, public IClock {
public:
    // Starts at the given local time (default 2026-01-05 12:00:00, a Monday).
    CVirtualClock();
    explicit CVirtualClock(const LocalDateTime& start);
    ~CVirtualClock() override;

    // Installs itself as the timer service and the clock; the destructor restores the defaults.
    void Install();

    void Advance(std::uint64_t ms);
    // Advances until no timer is due within ms or the predicate holds; returns TRUE if it held.
    template <class Pred>
    bool AdvanceUntil(Pred pred, std::uint64_t maxMs, std::uint64_t stepMs = 10)
    {
        for (std::uint64_t t = 0; t < maxMs; t += stepMs) {
            if (pred())
                return true;
            Advance(stepMs);
        }
        return pred();
    }
    void SetNow(const LocalDateTime& now);
    // The next count calls of SetTimer for this id fail.
    void FailSetTimer(UINT id, int count = 1);

    // ITimerService
    BOOL Arm(CTimerHost* host, UINT id, UINT periodMs) override;
    BOOL Disarm(CTimerHost* host, UINT id) override;
    void DisarmAll(CTimerHost* host) override;
    BOOL IsArmed(const CTimerHost* host, UINT id) const override;

    // IClock
    LocalDateTime Now() override;
    std::uint64_t MonotonicMs() override { return NowMs; }

    std::uint64_t ElapsedMs() const { return NowMs; }

private:
    struct Entry {
        CTimerHost* Host;
        UINT Id;
        UINT Period;
        std::uint64_t Due;
        std::uint64_t Sequence;   // arming order; a new value on every arming
        bool Running = false;     // its handler is on the stack
    };
    Entry* Find(const CTimerHost* host, UINT id);
    const Entry* Find(const CTimerHost* host, UINT id) const;

    std::vector<Entry> Timers;
    std::map<UINT, int> Failures;
    std::uint64_t NowMs = 0;
    std::uint64_t NextSequence = 0;
    LocalDateTime Start;
    std::uint64_t StartElapsed = 0;  // NowMs when Start was the local time
    bool Installed = false;
};
