/*
 * Checks a point in time held as a signed 64-bit count of 100-nanosecond ticks from 1 January 1601
 * together with a status word, and the matching type for spans. Tables convert calendar fields to
 * ticks and back, and a walk over 3200 years compares both directions with a separate month-length
 * rule. Later tests build on that conversion for comparison, text, the twelve-byte archive form
 * and arithmetic. Status runs through all of it: values that are not valid give -1 from the
 * getters and empty text, and results that do not fit the tick range become invalid instead of
 * wrapping.
 */
#include "core/PreciseTime.h"

#include "platform/Archive.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// 86,400 seconds of ten million ticks each.
constexpr std::int64_t Day = 864000000000;
constexpr std::int64_t Second = 10000000;

// Reference tick counts, computed independently (proleptic Gregorian days from 1601-01-01).
constexpr std::int64_t Ticks2000Feb29 = 125962560000000000;
// 2100 and 1900 are not leap years, unlike 2000, so their 1 March follows 28 February directly.
constexpr std::int64_t Ticks2100Mar01 = 157520160000000000;
constexpr std::int64_t Ticks1900Mar01 = 94405824000000000;
// The rows that carry from one field into another are written to land on this one moment, 17 June
// 2002 at 17:46.
constexpr std::int64_t Ticks2002Jun17_1746 = 126688095600000000;

// The fields are passed to the constructor as they stand, including values outside their usual
// range; Ticks is the count they must add up to.
struct FieldsCase {
    const char* Name;
    int Y, M, D, H, Mi, S, Ms, Us, Ns;
    std::int64_t Ticks;
};

// Fields other than year and month may run over or below their range and carry. Minute 106 after
// 16:00 is 17:46; day 0 of July is 30 June, so day -13 is 17 June. Nanoseconds are rounded to
// whole ticks, so 49 gives 0, 50 gives 1 and 1049 gives 10. Times before 1601 have negative
// counts.
const FieldsCase FieldsCases[] = {
    {"epoch", 1601, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {"second day", 1601, 1, 2, 0, 0, 0, 0, 0, 0, Day},
    {"sub-second units", 1601, 1, 1, 0, 0, 0, 1, 1, 0, 10000 + 10},
    {"nano 49 rounds down", 1601, 1, 1, 0, 0, 0, 0, 0, 49, 0},
    {"nano 50 rounds up", 1601, 1, 1, 0, 0, 0, 0, 0, 50, 1},
    {"nano 1049 carries into micro", 1601, 1, 1, 0, 0, 0, 0, 0, 1049, 10},
    {"leap day 2000", 2000, 2, 29, 0, 0, 0, 0, 0, 0, Ticks2000Feb29},
    {"2000 day after leap day", 2000, 3, 1, 0, 0, 0, 0, 0, 0, Ticks2000Feb29 + Day},
    {"2100-02-29 is 1 March", 2100, 2, 29, 0, 0, 0, 0, 0, 0, Ticks2100Mar01},
    {"2100-03-01", 2100, 3, 1, 0, 0, 0, 0, 0, 0, Ticks2100Mar01},
    {"1900-02-29 is 1 March", 1900, 2, 29, 0, 0, 0, 0, 0, 0, Ticks1900Mar01},
    {"plain", 2002, 6, 17, 17, 46, 0, 0, 0, 0, Ticks2002Jun17_1746},
    {"second 60 carries", 2002, 6, 17, 17, 45, 60, 0, 0, 0, Ticks2002Jun17_1746},
    {"second 61", 2002, 6, 17, 17, 45, 61, 0, 0, 0, Ticks2002Jun17_1746 + Second},
    {"minute 106 carries", 2002, 6, 17, 16, 106, 0, 0, 0, 0, Ticks2002Jun17_1746},
    {"hour 41 carries into the day", 2002, 6, 16, 41, 46, 0, 0, 0, 0, Ticks2002Jun17_1746},
    {"many seconds", 2002, 6, 17, 0, 0, 17 * 3600 + 46 * 60, 0, 0, 0, Ticks2002Jun17_1746},
    {"millis carry", 2002, 6, 17, 17, 45, 59, 1000, 0, 0, Ticks2002Jun17_1746},
    {"negative day goes back into June", 2002, 7, -13, 17, 46, 0, 0, 0, 0, Ticks2002Jun17_1746},
    {"negative second", 2002, 6, 17, 17, 46, -1, 0, 0, 0, Ticks2002Jun17_1746 - Second},
    {"day 32 of January", 2002, 1, 32, 0, 0, 0, 0, 0, 0, 126569952000000000},
    {"2002-02-01", 2002, 2, 1, 0, 0, 0, 0, 0, 0, 126569952000000000},
    {"before 1601", 1600, 12, 31, 23, 59, 59, 0, 0, 0, -Second},
    {"year 1", 1, 1, 1, 0, 0, 0, 0, 0, 0, -504911232000000000},
    {"year 9999", 9999, 12, 31, 23, 59, 59, 0, 0, 0, 2650467743990000000},
};

TEST(PreciseTimeCalendar, FieldsToTicksTable)
{
    for (const auto& c : FieldsCases) {
        // Names the row in any failure message, since the checks below look the same for all rows.
        SCOPED_TRACE(c.Name);
        CPreciseTime t(c.Y, c.M, c.D, c.H, c.Mi, c.S, c.Ms, c.Us, c.Ns);
        EXPECT_EQ(t.Status, PRECISE_TIME_VALID);
        EXPECT_EQ(t.Ticks, c.Ticks);
    }
}

// DayOfYear starts at 1 for 1 January. DayOfWeek runs from 1 for Sunday, so Monday is 2.
struct SplitCase {
    std::int64_t Ticks;
    int Y, M, D, H, Mi, S, Ms, Us, Ns, DayOfYear, DayOfWeek;
};

TEST(PreciseTimeCalendar, TicksToFieldsTable)
{
    // 12345678 ticks are 1.2345678 seconds, split into 1 s, 234 ms, 567 us and 800 ns. Negative
    // counts round down to the earlier moment, so the parts stay positive: -1 is the last tick of
    // 31 December 1600, day 366 because 1600 is a leap year.
    const SplitCase cases[] = {
        {0, 1601, 1, 1, 0, 0, 0, 0, 0, 0, 1, 2},                                 // Monday
        {12345678, 1601, 1, 1, 0, 0, 1, 234, 567, 800, 1, 2},
        {Ticks2000Feb29 + 5 * 3600 * Second + 7 * 60 * Second + 9 * Second, 2000, 2, 29, 5, 7, 9, 0, 0, 0, 60, 3},
        {Ticks2000Feb29 + 306 * Day, 2000, 12, 31, 0, 0, 0, 0, 0, 0, 366, 1},  // Sunday
        {Ticks2100Mar01, 2100, 3, 1, 0, 0, 0, 0, 0, 0, 60, 2},
        {Ticks2100Mar01 - 1, 2100, 2, 28, 23, 59, 59, 999, 999, 900, 59, 1},
        {Ticks1900Mar01, 1900, 3, 1, 0, 0, 0, 0, 0, 0, 60, 5},
        {Ticks2002Jun17_1746, 2002, 6, 17, 17, 46, 0, 0, 0, 0, 168, 2},
        {-Second, 1600, 12, 31, 23, 59, 59, 0, 0, 0, 366, 1},
        {-1, 1600, 12, 31, 23, 59, 59, 999, 999, 900, 366, 1},
        {-504911232000000000, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ticks);
        PreciseTimeFields f;
        // If the split were refused the fields would mean nothing, so the test stops here instead
        // of comparing them.
        ASSERT_TRUE(CPreciseTime::TicksToFields(c.Ticks, f));
        EXPECT_EQ(f.Year, c.Y);
        EXPECT_EQ(f.Month, c.M);
        EXPECT_EQ(f.Day, c.D);
        EXPECT_EQ(f.Hour, c.H);
        EXPECT_EQ(f.Minute, c.Mi);
        EXPECT_EQ(f.Second, c.S);
        EXPECT_EQ(f.Millisecond, c.Ms);
        EXPECT_EQ(f.Microsecond, c.Us);
        EXPECT_EQ(f.Nanosecond, c.Ns);
        EXPECT_EQ(f.DayOfYear, c.DayOfYear);
        EXPECT_EQ(f.DayOfWeek, c.DayOfWeek);
    }
}

// A second source for month lengths that uses none of the code under test. Month must be 1 to 12.
// Comparing remainders with zero also works for negative years, so -800 counts as a leap year.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

// Walks every day of 3200 years, across year 0 and 1601, both ways: each date
// is one day after the one before, and splits back into itself.
TEST(PreciseTimeCalendar, EveryDayFromYearMinus800To2400)
{
    // The day just before the walk begins, so that 1 January -800 can already be checked as
    // exactly one day later.
    CPreciseTime previous(-801, 12, 31);
    ASSERT_TRUE(previous.IsValid());
    // No weekday is known before the first day. The check below skips values that are not
    // positive, so the first day sets the start and the days after it must follow on.
    int weekday = -1;
    int failures = 0;
    // The failure limit is tested once a year, so a faulty year is still walked to its end before
    // the loop stops.
    for (int y = -800; y <= 2400 && failures < 5; ++y) {
        int dayOfYear = 0;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                ++dayOfYear;
                std::int64_t ticks = 0;
                PreciseTimeFields in;
                in.Year = y;
                in.Month = m;
                in.Day = d;
                // The count is needed both for the split and as the next day's reference, so a
                // refusal ends the test.
                ASSERT_TRUE(CPreciseTime::FieldsToTicks(in, ticks));
                PreciseTimeFields out;
                CPreciseTime::TicksToFields(ticks, out);
                // The weekday must move on by one and wrap: after 3, 3 % 7 + 1 is 4; after 7 it is
                // 1. The day of the year is compared with a counter that restarts each January.
                if (ticks - previous.Ticks != Day || out.Year != y || out.Month != m || out.Day != d ||
                    out.DayOfYear != dayOfYear || (weekday > 0 && out.DayOfWeek != weekday % 7 + 1)) {
                    ADD_FAILURE() << y << "-" << m << "-" << d << " gives " << out.Year << "-" << out.Month << "-"
                                  << out.Day << " day " << out.DayOfYear << " weekday " << out.DayOfWeek;
                    ++failures;
                }
                weekday = out.DayOfWeek;
                previous.Ticks = ticks;
            }
        }
    }
}

TEST(PreciseTimeCalendar, YearAndMonthLimits)
{
    // Year and month are checked and not carried, unlike the smaller fields: month 13 is refused
    // instead of becoming January of the next year.
    struct Case {
        int Year, Month;
        bool Valid;
    } cases[] = {
        {2000, 0, false}, {2000, 13, false}, {2000, -1, false}, {29001, 1, false}, {-29001, 1, false},
        {29000, 12, true}, {2000, 12, true}, {-27000, 1, true},
        // Years below about -27600 lie outside the signed 64-bit tick range.
        {-29000, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Year) + "-" + std::to_string(c.Month));
        CPreciseTime t(c.Year, c.Month, 1);
        EXPECT_EQ(t.Status, c.Valid ? PRECISE_TIME_VALID : PRECISE_TIME_INVALID);
        if (c.Valid) {
            EXPECT_EQ(t.GetYear(), c.Year);
            EXPECT_EQ(t.GetMonth(), c.Month);
            EXPECT_EQ(t.GetDay(), 1);
        } else {
            // The getters answer -1 for an invalid time, so callers can notice it without reading
            // the status.
            EXPECT_EQ(t.GetYear(), -1);
        }
    }
    CPreciseTime last(29000, 12, 31, 23, 59, 59, 999, 999, 900);
    ASSERT_TRUE(last.IsValid());
    // This format writes the year in full, so five digits must come out uncut.
    EXPECT_EQ(last.Format(4, false), "12/31/29000 23:59");

    // Carries beyond the tick range: refused, not wrapped.
    EXPECT_FALSE(CPreciseTime(29000, 12, INT_MAX).IsValid());
    // INT_MIN days would be about -1.9e21 ticks, while the count reaches down to about -9.2e18.
    EXPECT_FALSE(CPreciseTime(-27000, 1, INT_MIN).IsValid());
    // The hours alone come to about 7.7e19 ticks, already more than eight times what the count can
    // hold.
    EXPECT_FALSE(CPreciseTime(29000, 12, 31, INT_MAX, INT_MAX, INT_MAX).IsValid());
}

// The first and last tick counts are reachable from fields; one step beyond is refused.
TEST(PreciseTimeCalendar, TickRangeEdges)
{
    // The fields are taken from the lowest count itself, so building a time from them must give
    // back exactly that count, with nothing lost in the split.
    PreciseTimeFields low;
    CPreciseTime::TicksToFields(INT64_MIN, low);
    CPreciseTime first(low.Year, low.Month, low.Day, low.Hour, low.Minute, low.Second, low.Millisecond,
                       low.Microsecond, low.Nanosecond);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.Ticks, INT64_MIN);
    // 100 nanoseconds are one tick, the smallest step that can leave the range.
    EXPECT_FALSE(CPreciseTime(low.Year, low.Month, low.Day, low.Hour, low.Minute, low.Second, low.Millisecond,
                              low.Microsecond, low.Nanosecond - 100)
                     .IsValid());

    // The last tick count lies in year 30828: reached from 29000 by carrying days.
    PreciseTimeFields high;
    // 30828 is past the largest year accepted as a field, 29000, so these fields cannot be passed
    // back directly as the low ones were.
    CPreciseTime::TicksToFields(INT64_MAX, high);
    EXPECT_EQ(high.Year, 30828);
    const CPreciseTime base(29000, 1, 1);
    // Whole days from 1 January 29000 to the last day. The division drops the unfinished day,
    // which the hour and smaller fields from high put back. The result is below 700,000, so it
    // fits an int.
    const int dayOffset = static_cast<int>((INT64_MAX - base.Ticks) / Day);
    // Day 1 is the base date itself, so the offset is added to 1.
    CPreciseTime last(29000, 1, 1 + dayOffset, high.Hour, high.Minute, high.Second, high.Millisecond,
                      high.Microsecond, high.Nanosecond);
    ASSERT_TRUE(last.IsValid());
    EXPECT_EQ(last.Ticks, INT64_MAX);
    EXPECT_FALSE(CPreciseTime(29000, 1, 1 + dayOffset, high.Hour, high.Minute, high.Second, high.Millisecond,
                              high.Microsecond, high.Nanosecond + 100)
                     .IsValid());
}

TEST(PreciseTimeCalendar, YearZeroAndBelowKeepTheCalendar)
{
    // Year 0 is a leap year (366 days); year -1 is a common year (365 days).
    EXPECT_EQ((CPreciseTime(1, 1, 1) - CPreciseTime(0, 1, 1)).GetTotalDays(), 366);
    // The three differences place the leap day: year 0 is one day longer than year -1, and its
    // February has 29 days.
    EXPECT_EQ((CPreciseTime(0, 1, 1) - CPreciseTime(-1, 1, 1)).GetTotalDays(), 365);
    EXPECT_EQ((CPreciseTime(0, 3, 1) - CPreciseTime(0, 2, 1)).GetTotalDays(), 29);
    // The two-digit year counts up within its century below zero too, so -1 is written 99.
    EXPECT_EQ(CPreciseTime(-1, 3, 1).Format(2, true), "01-Mar-99");
}

TEST(PreciseTimeValue, DefaultAndSetDateTime)
{
    // A time made without arguments is the epoch and already valid, not null.
    CPreciseTime t;
    EXPECT_EQ(t.Status, PRECISE_TIME_VALID);
    EXPECT_EQ(t.Ticks, 0);

    // The same object is set three times, well, badly and well again, so that what remains from
    // one call is seen by the next.
    EXPECT_TRUE(t.SetDateTime(2002, 6, 17, 17, 46, 0, 0, 0, 0));
    EXPECT_EQ(t.Ticks, Ticks2002Jun17_1746);
    EXPECT_EQ(t.GetYear(), 2002);
    EXPECT_EQ(t.GetMonth(), 6);
    EXPECT_EQ(t.GetDay(), 17);
    EXPECT_EQ(t.GetHour(), 17);
    EXPECT_EQ(t.GetMinute(), 46);
    EXPECT_EQ(t.GetSecond(), 0);

    // A refused conversion marks the value invalid and leaves the tick count alone.
    EXPECT_FALSE(t.SetDateTime(2002, 13, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(t.Status, PRECISE_TIME_INVALID);
    EXPECT_EQ(t.Ticks, Ticks2002Jun17_1746);
    // The old count is still held at this point, yet the getters give -1: they go by the status.
    EXPECT_EQ(t.GetHour(), -1);
    EXPECT_EQ(t.GetSecond(), -1);

    // And a good one makes it valid again.
    EXPECT_TRUE(t.SetDateTime(2000, 2, 29, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(t.Status, PRECISE_TIME_VALID);

    // Null is a third state beside valid and invalid. The count given here is a real date, which
    // must not show through the getters.
    CPreciseTime null = CPreciseTime::FromTicks(Ticks2000Feb29, PRECISE_TIME_NULL);
    EXPECT_EQ(null.GetYear(), -1);
    EXPECT_EQ(null.GetMonth(), -1);
    EXPECT_EQ(null.GetDay(), -1);
    EXPECT_EQ(null.GetMinute(), -1);
}

TEST(PreciseTimeValue, FromLocalTimeAndCurrentTime)
{
    // 789 milliseconds reach down into the fraction of a second, so losing it on the way into a
    // time would be noticed.
    LocalDateTime local;
    local.Year = 2024;
    local.Month = 2;
    local.Day = 29;
    local.Hour = 23;
    local.Minute = 59;
    local.Second = 58;
    local.Millisecond = 789;
    local.DayOfWeek = 5;  // ignored

    const CPreciseTime fromRecord(local);
    EXPECT_EQ(fromRecord, CPreciseTime(2024, 2, 29, 23, 59, 58, 789, 0, 0));

    // Once installed, this clock is what GetCurrentTime reads. It moves when the test advances it,
    // so exact comparison is possible.
    CVirtualClock clock(local);
    clock.Install();
    CPreciseTime now = CPreciseTime::GetCurrentTime();
    EXPECT_EQ(now, fromRecord);
    // 789 milliseconds are 7,890,000 ticks, so the current time keeps its milliseconds and is not
    // cut to whole seconds.
    EXPECT_EQ(now.Ticks % Second, 7890000);

    // 23:59:58.789 plus 1.211 seconds is exactly midnight. As 2024 is a leap year, this also steps
    // from 29 February into March.
    clock.Advance(1211);  // crosses midnight into 1 March
    now = CPreciseTime::GetCurrentTime();
    EXPECT_EQ(now.Format(2, false), "01-Mar-24 00:00:00");
    EXPECT_EQ(now.Ticks - fromRecord.Ticks, 1211 * 10000);
}

TEST(PreciseTimeValue, ComparisonIgnoresStatus)
{
    // The earlier time is negative and the later one invalid: the order must come from the signed
    // counts, with neither the sign nor the status getting in the way.
    const CPreciseTime early = CPreciseTime::FromTicks(-5);
    const CPreciseTime late = CPreciseTime::FromTicks(100, PRECISE_TIME_INVALID);
    EXPECT_TRUE(early < late);
    EXPECT_FALSE(late < early);
    EXPECT_TRUE(late >= early);
    EXPECT_FALSE(early >= late);
    // Equal counts with different states are neither before nor after one another, so >= holds and
    // < does not.
    EXPECT_TRUE(CPreciseTime::FromTicks(7, PRECISE_TIME_NULL) >= CPreciseTime::FromTicks(7));
    EXPECT_FALSE(CPreciseTime::FromTicks(7, PRECISE_TIME_NULL) < CPreciseTime::FromTicks(7));
}

// ---------------------------------------------------------------------------- text

TEST(PreciseTimeText, EveryDateFormat)
{
    // Day, month, hour, minute and second all have one digit, so a missing leading zero would show
    // in each format.
    const CPreciseTime t(2005, 3, 7, 5, 8, 9, 0, 0, 0);
    // Format 4 has no form with the date alone and gives empty text for it, as do numbers outside
    // 0 to 4. It also leaves out the seconds and writes the year with four digits.
    struct Case {
        short Format;
        bool DateOnly;
        const char* Text;
    } cases[] = {
        {0, false, "07-03-05 05:08:09"}, {0, true, "07-03-05"},
        {1, false, "03-07-05 05:08:09"}, {1, true, "03-07-05"},
        {2, false, "07-Mar-05 05:08:09"}, {2, true, "07-Mar-05"},
        {3, false, "Mar-07-05 05:08:09"}, {3, true, "Mar-07-05"},
        {4, false, "03/07/2005 05:08"},   {4, true, ""},
        {5, false, ""},                   {5, true, ""},
        {-1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Format) + (c.DateOnly ? " date only" : ""));
        EXPECT_EQ(t.Format(c.Format, c.DateOnly), c.Text);
        // The text starts out filled, so the form that writes into a string must replace it, also
        // where the result is empty.
        std::string out = "old";
        t.Format(out, c.Format, c.DateOnly);
        EXPECT_EQ(out, c.Text);
    }
    EXPECT_EQ(CPreciseTime(2000, 2, 29).Format(2, false), "29-Feb-00 00:00:00");
    EXPECT_EQ(CPreciseTime(1999, 12, 31, 23, 59, 59).Format(4, false), "12/31/1999 23:59");
    EXPECT_EQ(CPreciseTime(812, 1, 2).Format(4, true), "");
    // The year is padded with a zero to four digits.
    EXPECT_EQ(CPreciseTime(812, 1, 2).Format(4, false), "01/02/0812 00:00");
}

TEST(PreciseTimeText, MonthNamesAreEnglish)
{
    // A fixed list, so the test would fail if month names came from the language of the system.
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) {
        const CPreciseTime t(2010, m, 15);
        EXPECT_EQ(t.Format(3, true), std::string(names[m - 1]) + "-15-10");
        EXPECT_EQ(t.FormatForFileName(true), std::string("15-") + names[m - 1] + "-10");
    }
}

TEST(PreciseTimeText, FileNameAndTimeOfDay)
{
    // The 999 milliseconds must be dropped: rounding would turn 3 seconds into 4.
    const CPreciseTime t(2008, 3, 5, 14, 7, 3, 999, 0, 0);
    // Windows does not allow a colon in a file name, so the time is written with dots.
    EXPECT_EQ(t.FormatForFileName(false), "05-Mar-08 14.07.03");
    EXPECT_EQ(t.FormatForFileName(true), "05-Mar-08");
    EXPECT_EQ(t.FormatTimeOfDay(), "14:07:03");
}

TEST(PreciseTimeText, NotValidGivesEmptyText)
{
    // The time is a good one and its status is changed afterwards, so the empty text can come from
    // the status alone.
    for (DWORD status : {PRECISE_TIME_INVALID, PRECISE_TIME_NULL}) {
        CPreciseTime t(2008, 3, 5, 14, 7, 3);
        t.Status = status;
        for (short format = 0; format <= 4; ++format) {
            EXPECT_EQ(t.Format(format, false), "");
            EXPECT_EQ(t.Format(format, true), "");
        }
        EXPECT_EQ(t.FormatForFileName(false), "");
        EXPECT_EQ(t.FormatForFileName(true), "");
        EXPECT_EQ(t.FormatTimeOfDay(), "");
    }
}

// ---------------------------------------------------------------------------- archive

std::vector<BYTE> Written(const CPreciseTime& t)
{
    // Returns the bytes themselves, so tests can compare the layout. A write followed by a read
    // would also succeed if both sides changed together.
    CArchiveWriter ar;
    ar << t;
    return ar.Bytes();
}

TEST(PreciseTimeArchive, TwelveBytesStatusHighLow)
{
    // 864000000000 is 0xC92A69C000: high half 0xC9, low half 0x2A69C000. The high half is stored
    // first, but within each half the lowest byte comes first, so this differs from writing one
    // little-endian 64-bit number.
    const CPreciseTime day2(1601, 1, 2, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(day2.Ticks, 864000000000);
    EXPECT_EQ(Written(day2), (std::vector<BYTE>{0x00, 0x00, 0x00, 0x00,     // status
                                                0xC9, 0x00, 0x00, 0x00,     // high 32 bits
                                                0x00, 0xC0, 0x69, 0x2A}));  // low 32 bits

    // Status first, little-endian; a negative tick count in two's complement.
    EXPECT_EQ(Written(CPreciseTime::FromTicks(-2, PRECISE_TIME_NULL)),
              (std::vector<BYTE>{0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
    // Eight different bytes in the count make any swap of halves or bytes visible.
    EXPECT_EQ(Written(CPreciseTime::FromTicks(0x0102030405060708, PRECISE_TIME_INVALID)),
              (std::vector<BYTE>{0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05}));
}

TEST(PreciseTimeArchive, ReadsTheSameLayout)
{
    // Two records back to back, 24 bytes, so the second one comes out right only if the first
    // takes exactly 12.
    const std::vector<BYTE> bytes{0x00, 0x00, 0x00, 0x00, 0xC9, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x69, 0x2A,
                                  0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
    CArchiveReader ar(bytes);
    CPreciseTime a, b;
    // Reading must replace the status too; starting from invalid shows that it does.
    a.Status = PRECISE_TIME_INVALID;
    ar >> a >> b;
    EXPECT_EQ(a.Status, PRECISE_TIME_VALID);
    EXPECT_EQ(a.Ticks, 864000000000);
    EXPECT_EQ(a.Format(2, true), "02-Jan-01");
    EXPECT_EQ(b.Status, PRECISE_TIME_NULL);
    EXPECT_EQ(b.Ticks, -2);
    EXPECT_TRUE(ar.AtEnd());
}

TEST(PreciseTimeArchive, TruncatedLeavesValueAlone)
{
    const CPreciseTime held(2002, 6, 17, 17, 46, 0);
    std::vector<BYTE> bytes = Written(CPreciseTime::FromTicks(1, PRECISE_TIME_NULL));
    // One byte of twelve is missing, so the status and the high half can still be read in full. A
    // reader that stored them as it went would leave t half changed; the value must be assigned
    // once all parts have arrived.
    bytes.pop_back();
    CArchiveReader ar(bytes);
    CPreciseTime t = held;
    EXPECT_THROW(ar >> t, CArchiveException);
    EXPECT_EQ(t, held);
}

// ---------------------------------------------------------------------------- span

TEST(PreciseTimeSpan, SetTimeSpanTotals)
{
    // Rounding to ticks is the same on both sides of zero, with halves going outwards: 50 ns gives
    // 1, -50 gives -1, and -150 gives -2. Parts of different sign are added up, so 25 hours and
    // -60 minutes make one day.
    struct Case {
        int Days, Hours, Minutes, Seconds, Millis, Micros, Nanos;
        std::int64_t Ticks;
    } cases[] = {
        {1, 2, 3, 4, 5, 6, 700, 864000000000 + 72000000000 + 1800000000 + 40000000 + 50000 + 60 + 7},
        {0, 0, 0, 0, 0, 0, 49, 0},
        {0, 0, 0, 0, 0, 0, 50, 1},
        {0, 0, 0, 0, 0, 0, -49, 0},
        {0, 0, 0, 0, 0, 0, -50, -1},
        {0, 0, 0, 0, 0, 0, -150, -2},
        {-1, 0, 0, 0, 0, 0, 0, -Day},
        {0, 25, -60, 0, 0, 0, 0, Day},
        {0, 0, 0, INT_MAX, 0, 0, 0, std::int64_t(INT_MAX) * Second},
        {10000000, 0, 0, 0, 0, 0, 0, 10000000 * Day},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ticks);
        CPreciseTimeSpan s;
        // Set beforehand to show that SetTimeSpan makes the span valid again.
        s.Status = PRECISE_TIME_NULL;
        s.SetTimeSpan(c.Days, c.Hours, c.Minutes, c.Seconds, c.Millis, c.Micros, c.Nanos);
        EXPECT_EQ(s.Status, PRECISE_TIME_VALID);
        EXPECT_EQ(s.Ticks, c.Ticks);
    }
    // Beyond the 64-bit tick range: invalid rather than wrapped.
    const CPreciseTimeSpan huge(INT_MAX, 0, 0, 0);
    // INT_MAX days would be about 1.9e21 ticks. The INT_MAX seconds in the table, about 2.1e16,
    // still fit.
    EXPECT_EQ(huge.Status, PRECISE_TIME_INVALID);
    EXPECT_EQ(huge.Ticks, 0);
}

TEST(PreciseTimeSpan, PartsTruncateTowardZero)
{
    // The totals cover the whole span, while the hours, minutes and seconds are what remains below
    // the next larger unit: 3 days and 4 hours give 4, not 76.
    const CPreciseTimeSpan forward(3, 4, 5, 6, 700);
    EXPECT_EQ(forward.GetTotalDays(), 3);
    EXPECT_EQ(forward.GetTotalSeconds(), 3 * 86400 + 4 * 3600 + 5 * 60 + 6);
    EXPECT_EQ(forward.GetHours(), 4);
    EXPECT_EQ(forward.GetMinutes(), 5);
    EXPECT_EQ(forward.GetSeconds(), 6);

    // In a negative span every part is negative, so the parts still add up to the span. A point in
    // time behaves differently: there a negative count is split into positive fields.
    const CPreciseTimeSpan back(-3, -4, -5, -6, -700);
    EXPECT_EQ(back.GetTotalDays(), -3);
    EXPECT_EQ(back.GetTotalSeconds(), -(3 * 86400 + 4 * 3600 + 5 * 60 + 6));
    EXPECT_EQ(back.GetHours(), -4);
    EXPECT_EQ(back.GetMinutes(), -5);
    EXPECT_EQ(back.GetSeconds(), -6);

    // A single argument is a number of ticks. This one is a tick short of a full second, so it
    // gives 0 and not -1.
    EXPECT_EQ(CPreciseTimeSpan(-9999999).GetTotalSeconds(), 0);
    EXPECT_EQ(CPreciseTimeSpan(0, 23, 59, 59, 999).GetTotalDays(), 0);
}

TEST(PreciseTimeSpan, TimeArithmetic)
{
    const CPreciseTime start(2002, 6, 17, 17, 46, 0);
    const CPreciseTimeSpan interval(0, 0, 0, 30);
    CPreciseTime t = start + interval;
    EXPECT_EQ(t.Format(0, false), "17-06-02 17:46:30");
    t -= interval;
    EXPECT_EQ(t, start);
    // 6 hours and 14 minutes after 17:46 is midnight at the start of 18 June; 200 days on from
    // there is 4 January.
    t += CPreciseTimeSpan(200, 6, 14, 0);
    EXPECT_EQ(t.Format(2, false), "04-Jan-03 00:00:00");
    const CPreciseTimeSpan diff = t - start;
    EXPECT_EQ(diff.GetTotalDays(), 200);
    EXPECT_EQ(diff.GetHours(), 6);
    EXPECT_EQ(diff.GetMinutes(), 14);
    // Swapping the two times changes the sign of the difference and nothing else.
    EXPECT_EQ((start - t).GetTotalSeconds(), -diff.GetTotalSeconds());
    EXPECT_EQ((start - CPreciseTimeSpan(0, 0, 0, 1)).FormatTimeOfDay(), "17:45:59");
    EXPECT_EQ((interval + interval).Ticks, 60 * Second);
    EXPECT_EQ((interval - CPreciseTimeSpan(0, 0, 1, 0)).Ticks, -30 * Second);
}

// Every pairing of the three states through every operator.
TEST(PreciseTimeSpan, StatusRules)
{
    // Three states on either side give nine pairings.
    const DWORD states[] = {PRECISE_TIME_VALID, PRECISE_TIME_INVALID, PRECISE_TIME_NULL};
    for (DWORD left : states) {
        for (DWORD right : states) {
            SCOPED_TRACE(std::to_string(left) + " with " + std::to_string(right));
            // Null outranks invalid, and invalid outranks valid, on whichever side it stands.
            const DWORD expected = (left == PRECISE_TIME_NULL || right == PRECISE_TIME_NULL)
                                       ? PRECISE_TIME_NULL
                                       : (left == PRECISE_TIME_INVALID || right == PRECISE_TIME_INVALID)
                                             ? PRECISE_TIME_INVALID
                                             : PRECISE_TIME_VALID;
            // With 1000 on the left and 300 on the right, a sum is 1300 and a difference 700, so
            // the operators cannot be mistaken for one another.
            const CPreciseTime time = CPreciseTime::FromTicks(1000, left);
            CPreciseTimeSpan span(300);
            span.Status = right;
            const CPreciseTime otherTime = CPreciseTime::FromTicks(300, right);
            CPreciseTimeSpan leftSpan(1000);
            leftSpan.Status = left;

            const CPreciseTime sum = time + span;
            const CPreciseTime difference = time - span;
            const CPreciseTimeSpan between = time - otherTime;
            const CPreciseTimeSpan spanSum = leftSpan + span;
            // The assigning operators work on copies, as time is still needed unchanged for the
            // second one.
            CPreciseTime assigned = time;
            assigned += span;
            CPreciseTime assignedBack = time;
            assignedBack -= span;

            for (DWORD status : {sum.Status, difference.Status, between.Status, spanSum.Status, assigned.Status,
                                 assignedBack.Status})
                EXPECT_EQ(status, expected);
            const bool valid = expected == PRECISE_TIME_VALID;
            // A result that is not valid has its count set to 0, so no number computed from
            // unusable operands is carried along.
            EXPECT_EQ(sum.Ticks, valid ? 1300 : 0);
            EXPECT_EQ(difference.Ticks, valid ? 700 : 0);
            EXPECT_EQ(between.Ticks, valid ? 700 : 0);
            EXPECT_EQ(spanSum.Ticks, valid ? 1300 : 0);
            // The assigning forms must give the same result as the plain ones in all nine
            // pairings, including the zeroed count.
            EXPECT_EQ(assigned, sum);
            EXPECT_EQ(assignedBack, difference);
        }
    }
}

TEST(PreciseTimeSpan, OverflowIsInvalidNotWrapped)
{
    const CPreciseTime last(29000, 12, 31);
    // One tick more than the distance to the largest count, the smallest span that no longer fits.
    const CPreciseTimeSpan far(INT64_MAX - last.Ticks + 1);
    const CPreciseTime beyond = last + far;
    EXPECT_EQ(beyond.Status, PRECISE_TIME_INVALID);
    EXPECT_EQ(beyond.Ticks, 0);
    EXPECT_EQ((CPreciseTime::FromTicks(INT64_MIN) - CPreciseTime::FromTicks(1)).Status, PRECISE_TIME_INVALID);
    EXPECT_EQ((CPreciseTimeSpan(INT64_MAX) + CPreciseTimeSpan(1)).Status, PRECISE_TIME_INVALID);
    // A step back from the very edge does fit, so the overflow check must not refuse it.
    EXPECT_EQ((CPreciseTime::FromTicks(INT64_MAX) - CPreciseTimeSpan(1)).Ticks, INT64_MAX - 1);
}

// A status word other than 0, 1 or 2, as a damaged file may hold, is never taken as valid.
TEST(PreciseTimeSpan, UnknownStatusCountsAsInvalid)
{
    // The count is a good one, so only the status of 7 can be the reason for the results below.
    const CPreciseTime odd = CPreciseTime::FromTicks(Day, 7);
    EXPECT_EQ((odd + CPreciseTimeSpan(1)).Status, PRECISE_TIME_INVALID);
    EXPECT_EQ((CPreciseTime::FromTicks(Day) - odd).Status, PRECISE_TIME_INVALID);
    CPreciseTimeSpan nullSpan(1);
    nullSpan.Status = PRECISE_TIME_NULL;
    // Null still comes first, even against a status that is none of the three known ones.
    EXPECT_EQ((odd + nullSpan).Status, PRECISE_TIME_NULL);
    EXPECT_EQ(odd.Format(0, false), "");
    EXPECT_EQ(odd.GetDay(), -1);
}

}  // namespace
