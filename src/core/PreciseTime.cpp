/*
 * Does calendar arithmetic on a signed 64-bit count of 100 ns ticks from 1601-01-01, paired with a
 * status word. FieldsToTicks turns calendar fields into ticks and TicksToFields turns them back
 * for the getters and formatters. Sums and differences of times and spans go through Combine,
 * which carries a null or invalid status into the result and makes an overflow invalid. GetFields
 * tests the status before any date is read, so a time that is not valid yields -1 or an empty
 * string.
 */
#include "core/PreciseTime.h"

#include "platform/Archive.h"
#include "platform/Clock.h"

#include <cstdio>
#include <limits>

namespace {

// Days before each month of a common year, indexed by month 1 to 13.
constexpr int DaysBeforeMonth[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// The absolute day number of 1601-01-01.
constexpr std::int64_t DayOf1601 = 584754;

constexpr std::int64_t DaysPer400Years = 146097;
constexpr std::int64_t DaysPerCentury = 36524;
constexpr std::int64_t DaysPer4Years = 1461;

const char* const MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::int64_t TickMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t TickMin = std::numeric_limits<std::int64_t>::min();

// a + b; false when the sum leaves the 64-bit range.
bool CheckedAdd(std::int64_t a, std::int64_t b, std::int64_t& out)
{
    // The limits are rearranged so that the test itself cannot overflow; signed overflow is
    // undefined in C++.
    if ((b > 0 && a > TickMax - b) || (b < 0 && a < TickMin - b))
        return false;
    out = a + b;
    return true;
}

// CheckedAdd with -b would not do: the lowest 64-bit value has no positive counterpart.
bool CheckedSub(std::int64_t a, std::int64_t b, std::int64_t& out)
{
    if ((b < 0 && a > TickMax + b) || (b > 0 && a < TickMin + b))
        return false;
    out = a - b;
    return true;
}

// Adds count units (unit > 0) to the running total; false when it leaves the 64-bit range.
bool AddUnits(std::int64_t& total, std::int64_t count, std::int64_t unit)
{
    // Dividing the limits by unit rejects a product that would overflow before it is formed. On
    // failure total keeps its previous value.
    if (count > TickMax / unit || count < TickMin / unit)
        return false;
    return CheckedAdd(total, count * unit, total);
}

bool IsLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Division rounding toward minus infinity. For the non-negative years of every real
// recording this is the same as truncation; it keeps years 0 and below on the calendar
// (truncation would give year -1 only 364 days).
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Remainder that matches FloorDiv: for positive b it lies in 0..b-1, so -1 mod 86400 is 86399
// where % would give -1.
std::int64_t FloorMod(std::int64_t a, std::int64_t b)
{
    std::int64_t r = a % b;
    if (r != 0 && ((r < 0) != (b < 0)))
        r += b;
    return r;
}

int TwoDigitYear(int year) { return static_cast<int>(FloorMod(year, 100)); }

const char* MonthName(int month) { return (month >= 1 && month <= 12) ? MonthNames[month - 1] : ""; }

template <class... Args>
std::string Print(const char* format, Args... args)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0)
        return std::string();
    // snprintf returns the length the full text would have had, so the count is limited to what
    // the buffer holds besides its terminator.
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n)
                                                                               : sizeof buffer - 1);
}

// Status of the result of a sum or difference: null beats invalid. A status word other
// than 0, 1 or 2 (a damaged file) counts as invalid, never as valid.
DWORD CombinedStatus(DWORD left, DWORD right)
{
    if (left == PRECISE_TIME_NULL || right == PRECISE_TIME_NULL)
        return PRECISE_TIME_NULL;
    if (left != PRECISE_TIME_VALID || right != PRECISE_TIME_VALID)
        return PRECISE_TIME_INVALID;
    return PRECISE_TIME_VALID;
}

// Status and tick count of a sum or difference of two tick counts.
void Combine(DWORD leftStatus, std::int64_t left, DWORD rightStatus, std::int64_t right, bool subtract,
             DWORD& status, std::int64_t& ticks)
{
    status = CombinedStatus(leftStatus, rightStatus);
    // A result that is not valid has 0 ticks, so no tick count from a null, invalid or overflowing
    // operation remains in it.
    ticks = 0;
    if (status != PRECISE_TIME_VALID)
        return;
    std::int64_t result = 0;
    if (!(subtract ? CheckedSub(left, right, result) : CheckedAdd(left, right, result))) {
        status = PRECISE_TIME_INVALID;
        return;
    }
    ticks = result;
}

} // namespace

// ---------------------------------------------------------------------------- span

CPreciseTimeSpan::CPreciseTimeSpan(int days, int hours, int minutes, int seconds, int millis, int micros, int nanos)
{
    SetTimeSpan(days, hours, minutes, seconds, millis, micros, nanos);
}

void CPreciseTimeSpan::SetTimeSpan(int days, int hours, int minutes, int seconds, int millis, int micros, int nanos)
{
    // Rounds to the nearest 100 ns, halves away from zero: 150 ns gives 2 ticks and -150 ns gives
    // -2.
    const std::int64_t hundreds = nanos >= 0 ? (std::int64_t(nanos) + 50) / 100 : (std::int64_t(nanos) - 50) / 100;
    std::int64_t total = hundreds;
    // Units of any sign are summed, so 25 hours equals 1 day 1 hour. The running total has to fit
    // 64 bits after each unit.
    if (!AddUnits(total, days, PRECISE_TICKS_PER_DAY) || !AddUnits(total, hours, PRECISE_TICKS_PER_HOUR) ||
        !AddUnits(total, minutes, PRECISE_TICKS_PER_MINUTE) || !AddUnits(total, seconds, PRECISE_TICKS_PER_SECOND) ||
        !AddUnits(total, millis, PRECISE_TICKS_PER_MILLISECOND) ||
        !AddUnits(total, micros, PRECISE_TICKS_PER_MICROSECOND)) {
        Status = PRECISE_TIME_INVALID;
        Ticks = 0;
        return;
    }
    Status = PRECISE_TIME_VALID;
    Ticks = total;
}

// The span getters read Ticks without looking at Status. Division truncates toward zero, so -36
// hours is -1 day.
std::int64_t CPreciseTimeSpan::GetTotalDays() const { return Ticks / PRECISE_TICKS_PER_DAY; }

std::int64_t CPreciseTimeSpan::GetTotalSeconds() const { return Ticks / PRECISE_TICKS_PER_SECOND; }

// Hours left over after whole days, not the total: 90061 s is 1 day 01:01:01, so hours, minutes
// and seconds are each 1.
int CPreciseTimeSpan::GetHours() const { return static_cast<int>((GetTotalSeconds() % 86400) / 3600); }

int CPreciseTimeSpan::GetMinutes() const { return static_cast<int>((GetTotalSeconds() % 3600) / 60); }

int CPreciseTimeSpan::GetSeconds() const { return static_cast<int>(GetTotalSeconds() % 60); }

CPreciseTimeSpan CPreciseTimeSpan::operator+(const CPreciseTimeSpan& other) const
{
    CPreciseTimeSpan result;
    Combine(Status, Ticks, other.Status, other.Ticks, false, result.Status, result.Ticks);
    return result;
}

CPreciseTimeSpan CPreciseTimeSpan::operator-(const CPreciseTimeSpan& other) const
{
    CPreciseTimeSpan result;
    Combine(Status, Ticks, other.Status, other.Ticks, true, result.Status, result.Ticks);
    return result;
}

// ---------------------------------------------------------------------------- time

CPreciseTime::CPreciseTime(int year, int month, int day, int hour, int minute, int second, int milli, int micro,
                           int nano)
{
    SetDateTime(year, month, day, hour, minute, second, milli, micro, nano);
}

CPreciseTime::CPreciseTime(const LocalDateTime& time)
{
    SetDateTime(time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second, time.Millisecond, 0, 0);
}

CPreciseTime CPreciseTime::FromTicks(std::int64_t ticks, DWORD status)
{
    CPreciseTime t;
    t.Ticks = ticks;
    t.Status = status;
    return t;
}

// On failure only Status changes; Ticks keeps its previous value, because FieldsToTicks writes its
// output on success only.
BOOL CPreciseTime::SetDateTime(int year, int month, int day, int hour, int minute, int second, int milli, int micro,
                               int nano)
{
    PreciseTimeFields f;
    f.Year = year;
    f.Month = month;
    f.Day = day;
    f.Hour = hour;
    f.Minute = minute;
    f.Second = second;
    f.Millisecond = milli;
    f.Microsecond = micro;
    f.Nanosecond = nano;
    if (!FieldsToTicks(f, Ticks)) {
        Status = PRECISE_TIME_INVALID;
        return FALSE;
    }
    Status = PRECISE_TIME_VALID;
    return TRUE;
}

// Counts days since 1601-01-01 in the Gregorian calendar, then adds the time of day. Only year and
// month are range-checked, the month because it indexes DaysBeforeMonth; an excess day rolls on,
// so 30 February 2008 becomes 1 March.
BOOL CPreciseTime::FieldsToTicks(const PreciseTimeFields& f, std::int64_t& ticks)
{
    if (f.Year > PRECISE_TIME_MAX_YEAR || f.Year < PRECISE_TIME_MIN_YEAR || f.Month < 1 || f.Month > 12)
        return FALSE;

    const std::int64_t year = f.Year;
    // The division terms already count the leap day of the year itself, which has not yet passed
    // in January and February, so the correction below takes it out again. For January 1601 the
    // sum is 584753; adding day 1 gives DayOf1601, hence day count 0.
    std::int64_t dayOfYearStart = year * 365 + FloorDiv(year, 4) - FloorDiv(year, 100) + FloorDiv(year, 400) +
                                  DaysBeforeMonth[f.Month];
    if (IsLeapYear(year) && f.Month <= 2)
        dayOfYearStart -= 1;

    // Nanoseconds to the nearest 100 ns, then the carries upward: a field beyond its
    // range rolls into the next larger unit (second 61 is minute +1, second 1; hour 30
    // is 06:00 of the next day). In 64 bits no carry can overflow.
    const std::int64_t hundreds = (std::int64_t(f.Nanosecond) + 50) / 100;
    const std::int64_t micro = f.Microsecond + hundreds / 10;
    const std::int64_t milli = f.Millisecond + micro / 1000;
    const std::int64_t second = f.Second + milli / 1000;
    const std::int64_t minute = f.Minute + second / 60;
    const std::int64_t hour = f.Hour + minute / 60;
    std::int64_t dayCount = dayOfYearStart + f.Day + hour / 24 - DayOf1601;

    // What is left is less than a day either way; bring it to [0, one day).
    std::int64_t rest = ((hour % 24) * 3600 + (minute % 60) * 60 + (second % 60)) * PRECISE_TICKS_PER_SECOND +
                        ((milli % 1000) * 1000 + (micro % 1000)) * PRECISE_TICKS_PER_MICROSECOND + (hundreds % 10);
    // Second -1 at midnight leaves rest at -1 s: adding a day gives 23:59:59 and the day count
    // steps back to match.
    if (rest < 0) {
        rest += PRECISE_TICKS_PER_DAY;
        --dayCount;
    }
    // Below zero, add the last day as a negative remainder so that a value just above the
    // lowest tick count is not refused.
    if (dayCount < 0) {
        rest -= PRECISE_TICKS_PER_DAY;
        ++dayCount;
    }
    if (!AddUnits(rest, dayCount, PRECISE_TICKS_PER_DAY))
        return FALSE;
    ticks = rest;
    return TRUE;
}

// Reverses FieldsToTicks by peeling off 400-year blocks, centuries, 4-year blocks and years. 29
// February 2008 is day number 733466: five 400-year blocks leave 2981, two 4-year blocks leave 59,
// and day 59 of a leap year is 29 February.
BOOL CPreciseTime::TicksToFields(std::int64_t ticks, PreciseTimeFields& f)
{
    // Floor division keeps ticks before 1601 on the calendar: tick -1 becomes second -1 with
    // remainder 9999999, which is 31 December 1600, 23:59:59.9999999.
    const std::int64_t totalSeconds = FloorDiv(ticks, PRECISE_TICKS_PER_SECOND);
    const std::int64_t r = FloorMod(ticks, PRECISE_TICKS_PER_SECOND);
    const std::int64_t days = FloorDiv(totalSeconds, 86400);
    const std::int64_t secondOfDay = FloorMod(totalSeconds, 86400);

    std::int64_t n = days + DayOf1601;
    // 1 is Sunday: 1601-01-01 gives (584753 mod 7) + 1 = 2, a Monday.
    f.DayOfWeek = static_cast<int>(FloorMod(n - 1, 7)) + 1;

    // The absolute day number counts from 0000-01-01 (day 0; year 0 is a leap year).
    // Before it, move forward by whole 400-year blocks and take the years back afterwards.
    std::int64_t blockShift = 0;
    if (n < 0) {
        // Day -1 moves by one block to 146096, the last day of year 399, and the 400 taken off
        // later makes it year -1.
        blockShift = (-n) / DaysPer400Years + 1;
        n += blockShift * DaysPer400Years;
    }

    std::int64_t d = n;
    const std::int64_t blocks400 = d / DaysPer400Years;
    d %= DaysPer400Years;

    // Centuries within the block; the first has the extra day (36525 days).
    std::int64_t centuries = 0;
    bool centuryHasLeapStart = true;  // the century's first 4-year block has its leap day
    // The - 1 removes the extra day of the first century: d = 36525 gives century 1, day 0, while
    // 36524 is still 31 December of year 99 in the block.
    if (d >= DaysPerCentury + 1) {
        centuries = (d - 1) / DaysPerCentury;
        d = (d - 1) % DaysPerCentury;
        centuryHasLeapStart = false;
    }

    std::int64_t fours = 0;
    bool blockHasLeap = true;
    if (centuryHasLeapStart) {
        fours = d / DaysPer4Years;
        d %= DaysPer4Years;
    } else {
        // The first 4-year block of this century has no leap day (1460 days).
        if (d < 1460) {
            blockHasLeap = false;
        } else {
            // Taking off the short first block lets the rest divide evenly by 1461; fours starts
            // at 1 for the block just skipped.
            d -= 1460;
            fours = 1 + d / DaysPer4Years;
            d %= DaysPer4Years;
        }
    }

    std::int64_t yearInBlock = 0;
    bool leap = false;
    // A leap year comes first in its block and takes days 0 to 365, so day 366 opens the second
    // year.
    if (blockHasLeap) {
        if (d < 366) {
            leap = true;
        } else {
            yearInBlock = 1 + (d - 366) / 365;
            d = (d - 366) % 365;
        }
    } else {
        yearInBlock = d / 365;
        d %= 365;
    }

    const std::int64_t year = blocks400 * 400 + centuries * 100 + fours * 4 + yearInBlock - blockShift * 400;
    f.Year = static_cast<int>(year);
    f.DayOfYear = static_cast<int>(d) + 1;

    int dayIndex = static_cast<int>(d);
    int month;
    int day;
    // 29 February is handled apart and later leap-year days move down by one, so one common-year
    // table serves both kinds of year.
    if (leap && dayIndex == 59) {
        month = 2;
        day = 29;
    } else {
        if (leap && dayIndex > 59)
            --dayIndex;
        // Dividing by 32 gives a first guess that is never too high, as no month has more than 31
        // days; the loop only moves up. Day 59 starts at month 2 and advances to 3, 1 March.
        month = (dayIndex >> 5) + 1;
        while (month < 12 && dayIndex >= DaysBeforeMonth[month + 1])
            ++month;
        day = dayIndex - DaysBeforeMonth[month] + 1;
    }
    f.Month = month;
    f.Day = day;

    f.Hour = static_cast<int>(secondOfDay / 3600);
    f.Minute = static_cast<int>((secondOfDay / 60) % 60);
    f.Second = static_cast<int>(secondOfDay % 60);
    f.Millisecond = static_cast<int>((r / 10) / 1000);
    f.Microsecond = static_cast<int>((r / 10) % 1000);
    f.Nanosecond = static_cast<int>((r % 10) * 100);
    return TRUE;
}

// Gate for the getters and formatters below: a null or invalid time returns FALSE and leaves
// fields as they were.
BOOL CPreciseTime::GetFields(PreciseTimeFields& fields) const
{
    if (Status != PRECISE_TIME_VALID)
        return FALSE;
    return TicksToFields(Ticks, fields);
}

// Each of these getters runs the full conversion; GetFields delivers several parts with a single
// one.
int CPreciseTime::GetYear() const
{
    PreciseTimeFields f;
    return GetFields(f) ? f.Year : -1;
}

int CPreciseTime::GetMonth() const
{
    PreciseTimeFields f;
    return GetFields(f) ? f.Month : -1;
}

int CPreciseTime::GetDay() const
{
    PreciseTimeFields f;
    return GetFields(f) ? f.Day : -1;
}

int CPreciseTime::GetHour() const
{
    PreciseTimeFields f;
    return GetFields(f) ? f.Hour : -1;
}

int CPreciseTime::GetMinute() const
{
    PreciseTimeFields f;
    return GetFields(f) ? f.Minute : -1;
}

int CPreciseTime::GetSecond() const
{
    PreciseTimeFields f;
    return GetFields(f) ? f.Second : -1;
}

// Formats 0 and 1 differ in the order of day and month, and 2 and 3 repeat those orders with month
// names. 5 March 2008 14:07:09 is 05-03-08 14:07:09 in format 0 and Mar-05-08 14:07:09 in format
// 3.
std::string CPreciseTime::Format(short dateFormat, bool dateOnly) const
{
    PreciseTimeFields f;
    if (!GetFields(f))
        return std::string();
    const int yy = TwoDigitYear(f.Year);
    switch (dateFormat) {
    case 0:
        return dateOnly ? Print("%02d-%02d-%02d", f.Day, f.Month, yy)
                        : Print("%02d-%02d-%02d %02d:%02d:%02d", f.Day, f.Month, yy, f.Hour, f.Minute, f.Second);
    case 1:
        return dateOnly ? Print("%02d-%02d-%02d", f.Month, f.Day, yy)
                        : Print("%02d-%02d-%02d %02d:%02d:%02d", f.Month, f.Day, yy, f.Hour, f.Minute, f.Second);
    case 2:
        return dateOnly ? Print("%02d-%s-%02d", f.Day, MonthName(f.Month), yy)
                        : Print("%02d-%s-%02d %02d:%02d:%02d", f.Day, MonthName(f.Month), yy, f.Hour, f.Minute,
                                f.Second);
    case 3:
        return dateOnly ? Print("%s-%02d-%02d", MonthName(f.Month), f.Day, yy)
                        : Print("%s-%02d-%02d %02d:%02d:%02d", MonthName(f.Month), f.Day, yy, f.Hour, f.Minute,
                                f.Second);
    // Here the year has four digits and the seconds are left out; there is no date-only form, so
    // dateOnly gives an empty string.
    case 4:
        return dateOnly ? std::string()
                        : Print("%02d/%02d/%04d %02d:%02d", f.Month, f.Day, f.Year, f.Hour, f.Minute);
    default:
        return std::string();
    }
}

// Dots separate hours, minutes and seconds because Windows file names cannot contain colons.
std::string CPreciseTime::FormatForFileName(bool dateOnly) const
{
    PreciseTimeFields f;
    if (!GetFields(f))
        return std::string();
    const int yy = TwoDigitYear(f.Year);
    if (dateOnly)
        return Print("%02d-%s-%02d", f.Day, MonthName(f.Month), yy);
    return Print("%02d-%s-%02d %02d.%02d.%02d", f.Day, MonthName(f.Month), yy, f.Hour, f.Minute, f.Second);
}

std::string CPreciseTime::FormatTimeOfDay() const
{
    PreciseTimeFields f;
    if (!GetFields(f))
        return std::string();
    return Print("%02d:%02d:%02d", f.Hour, f.Minute, f.Second);
}

CPreciseTime CPreciseTime::operator+(const CPreciseTimeSpan& span) const
{
    CPreciseTime result;
    Combine(Status, Ticks, span.Status, span.Ticks, false, result.Status, result.Ticks);
    return result;
}

CPreciseTime CPreciseTime::operator-(const CPreciseTimeSpan& span) const
{
    CPreciseTime result;
    Combine(Status, Ticks, span.Status, span.Ticks, true, result.Status, result.Ticks);
    return result;
}

CPreciseTimeSpan CPreciseTime::operator-(const CPreciseTime& other) const
{
    CPreciseTimeSpan result;
    Combine(Status, Ticks, other.Status, other.Ticks, true, result.Status, result.Ticks);
    return result;
}

// Index 3 at 60 s is start + 180 s. Both products are checked in 64 bits; an int would already
// overflow at 65535 s times 32769. On overflow a null start stays null, as in CombinedStatus.
CPreciseTime SampleTimeAt(const CPreciseTime& start, std::int64_t intervalSeconds, std::int64_t index)
{
    std::int64_t seconds = 0;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(intervalSeconds, index, &seconds) ||
        __builtin_mul_overflow(seconds, PRECISE_TICKS_PER_SECOND, &ticks))
        return CPreciseTime::FromTicks(0, start.Status == PRECISE_TIME_NULL ? PRECISE_TIME_NULL : PRECISE_TIME_INVALID);
    return start + CPreciseTimeSpan(ticks);
}

CPreciseTime CPreciseTime::GetCurrentTime() { return CPreciseTime(Clock().Now()); }

void CPreciseTime::Write(CArchiveWriter& ar) const { ar.WriteTime(Status, Ticks); }

// Takes status and ticks as stored, without checking them; an unknown status word is later refused
// by GetFields and by CombinedStatus.
void CPreciseTime::Read(CArchiveReader& ar)
{
    DWORD status = 0;
    std::int64_t ticks = 0;
    ar.ReadTime(status, ticks);
    Status = status;
    Ticks = ticks;
}

CArchiveWriter& operator<<(CArchiveWriter& ar, const CPreciseTime& time)
{
    time.Write(ar);
    return ar;
}

CArchiveReader& operator>>(CArchiveReader& ar, CPreciseTime& time)
{
    time.Read(ar);
    return ar;
}
