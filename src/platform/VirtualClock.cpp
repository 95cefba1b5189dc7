// The tests' clock and timer service: time moves only when a test advances it.
#include "platform/VirtualClock.h"

#include <algorithm>

// Counts days from 1970-01-01, which is day 0. Years are taken to begin in March, so a leap day
// comes last and needs no special case. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306
// and doe 135080; 584388 + 135080 - 719468 = 0.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;                                       // [0, 399]
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;      // [0, 365]
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;               // [0, 146096]
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
// day 1, month 1 and, with the January correction, year 1970.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

namespace {

constexpr std::int64_t MsPerDay = 86400000;

// Rounds down where plain division rounds toward zero. One millisecond before 1970 is then day -1
// with 86399999 ms left, not day 0 with a negative time.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

LocalDateTime DefaultStart()
{
    LocalDateTime start;
    start.Year = 2026;
    start.Month = 1;
    start.Day = 5;
    start.Hour = 12;
    start.DayOfWeek = 1;
    return start;
}

}  // namespace

CVirtualClock::CVirtualClock() : Start(DefaultStart()) {}

CVirtualClock::CVirtualClock(const LocalDateTime& start) : Start(start) {}

CVirtualClock::~CVirtualClock()
{
    if (!Installed)
        return;
    // Another service or clock may have been installed since, so each is reset only if it is still
    // this object.
    if (&TimerService() == static_cast<ITimerService*>(this))
        SetTimerService(nullptr);
    if (&Clock() == static_cast<IClock*>(this))
        SetClock(nullptr);
}

void CVirtualClock::Install()
{
    SetTimerService(this);
    SetClock(this);
    Installed = true;
}

CVirtualClock::Entry* CVirtualClock::Find(const CTimerHost* host, UINT id)
{
    for (Entry& e : Timers)
        if (e.Host == host && e.Id == id)
            return &e;
    return nullptr;
}

const CVirtualClock::Entry* CVirtualClock::Find(const CTimerHost* host, UINT id) const
{
    for (const Entry& e : Timers)
        if (e.Host == host && e.Id == id)
            return &e;
    return nullptr;
}

// Fires due timers one at a time in order of due time, moving NowMs to each, so a handler sees the
// time of its own tick. Equal due times go by Sequence, the order of arming.
void CVirtualClock::Advance(std::uint64_t ms)
{
    const std::uint64_t target = NowMs + ms;
    for (;;) {
        // A nested pump may have carried time past this call's target: whatever is due by
        // now is overdue and fires, time never goes back.
        const std::uint64_t limit = std::max(target, NowMs);
        std::size_t best = Timers.size();
        for (std::size_t i = 0; i < Timers.size(); ++i) {
            const Entry& e = Timers[i];
            // A timer whose handler is still on the stack is skipped, so a nested Advance cannot
            // re-enter it.
            if (e.Running || e.Due > limit)
                continue;
            if (best == Timers.size() || e.Due < Timers[best].Due
                || (e.Due == Timers[best].Due && e.Sequence < Timers[best].Sequence))
                best = i;
        }
        if (best == Timers.size()) {
            NowMs = limit;
            return;
        }

        Entry& e = Timers[best];
        NowMs = std::max(NowMs, e.Due);
        // The next tick is one period after this one's due time; a late tick (periods
        // missed while its handler ran) counts as one, and the next comes a period later.
        std::uint64_t next = e.Due + e.Period;
        // With period 100, a tick due at 200 but fired at 350 would be followed by 300, already
        // past; the next is set to 450 instead.
        if (next <= NowMs)
            next = NowMs + e.Period;
        e.Due = next;
        e.Running = true;
        // Copied because e may dangle once the handler changes the vector.
        CTimerHost* const host = e.Host;
        const UINT id = e.Id;
        const std::uint64_t sequence = e.Sequence;

        // The handler may arm, kill, destroy hosts or advance again: the vector may change
        // under it, so the entry is looked up afresh afterwards.
        host->OnTimer(id);

        // A different Sequence means the handler armed the timer anew; that entry has its own
        // Running state and must be left alone.
        if (Entry* after = Find(host, id); after && after->Sequence == sequence)
            after->Running = false;
    }
}

void CVirtualClock::SetNow(const LocalDateTime& now)
{
    Start = now;
    // Now adds only the time elapsed since this point, so changing the date leaves NowMs and the
    // due times of armed timers untouched.
    StartElapsed = NowMs;
}

void CVirtualClock::FailSetTimer(UINT id, int count)
{
    if (count <= 0)
        Failures.erase(id);
    else
        Failures[id] = count;
}

BOOL CVirtualClock::Arm(CTimerHost* host, UINT id, UINT periodMs)
{
    if (!host)
        return FALSE;
    // Planned failures are counted per id, whatever the host. With a count of 2, the next two
    // calls fail and the third arms; a failed call leaves an already armed timer running.
    if (auto it = Failures.find(id); it != Failures.end()) {
        if (--it->second <= 0)
            Failures.erase(it);
        return FALSE;
    }
    const UINT period = std::max(periodMs, 1u);  // a zero period would never let time move
    if (Entry* e = Find(host, id)) {
        e->Period = period;
        e->Due = NowMs + period;
        // The new number places a restarted timer behind others due at the same time and tells
        // Advance that it was armed again.
        e->Sequence = NextSequence++;
        e->Running = false;
        return TRUE;
    }
    Timers.push_back(Entry{host, id, period, NowMs + period, NextSequence++, false});
    return TRUE;
}

BOOL CVirtualClock::Disarm(CTimerHost* host, UINT id)
{
    auto it = std::find_if(Timers.begin(), Timers.end(),
                           [&](const Entry& e) { return e.Host == host && e.Id == id; });
    if (it == Timers.end())
        return FALSE;
    Timers.erase(it);
    return TRUE;
}

void CVirtualClock::DisarmAll(CTimerHost* host)
{
    // The CTimerHost destructor comes through here, so no entry keeps a pointer to a destroyed
    // host.
    std::erase_if(Timers, [&](const Entry& e) { return e.Host == host; });
}

BOOL CVirtualClock::IsArmed(const CTimerHost* host, UINT id) const
{
    return Find(host, id) ? TRUE : FALSE;
}

// Derives the date from Start plus the milliseconds advanced since it was set, so midnight, month
// ends and leap years carry over by themselves.
LocalDateTime CVirtualClock::Now()
{
    const std::int64_t startDays = DaysFromCivil(Start.Year, Start.Month, Start.Day);
    const std::int64_t startMsOfDay =
        ((static_cast<std::int64_t>(Start.Hour) * 60 + Start.Minute) * 60 + Start.Second) * 1000 + Start.Millisecond;
    const std::int64_t total =
        startDays * MsPerDay + startMsOfDay + static_cast<std::int64_t>(NowMs - StartElapsed);

    const std::int64_t days = FloorDiv(total, MsPerDay);
    std::int64_t rest = total - days * MsPerDay;

    LocalDateTime now;
    CivilFromDays(days, now.Year, now.Month, now.Day);
    now.Hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    now.Minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    now.Second = static_cast<int>(rest / 1000);
    now.Millisecond = static_cast<int>(rest % 1000);
    // 1970-01-01 was a Thursday.
    now.DayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);
    return now;
}
