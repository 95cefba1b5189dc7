// The windowless steps of a download's data set: the 2008 leap-day correction, the day
// split of a daily download at its midnights, and the cut that keeps a plot's last day.
#include "core/DownloadSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr WORD HOUR = 3600;

CPreciseTime HoursAfter(const CPreciseTime& start, int hours)
{
    return start + CPreciseTimeSpan(static_cast<std::int64_t>(hours) * PRECISE_TICKS_PER_HOUR);
}

std::string DaysText(const std::vector<DaySamples>& days)
{
    std::string text;
    for (const DaySamples& day : days)
        text += "[" + std::to_string(day.First) + "," + std::to_string(day.Last) + "]";
    return text;
}

}  // namespace

TEST(DownloadSplit, TheLeapDayCorrectionMovesTheStartOnceWhenTheRecordingReachesMarchFirst)
{
    struct Case {
        const char* Name;
        CPreciseTime Start;
        std::size_t Samples;
        CPreciseTime Expected;
    };
    // One-hour samples; the calendar itself has 29 February 2008.
    const Case cases[] = {
        {"27 Feb 10:00 to 2 Mar", CPreciseTime(2008, 2, 27, 10, 0, 0), 4 * 24 + 1, CPreciseTime(2008, 2, 26, 10, 0, 0)},
        {"ends exactly at 1 Mar 00:00", CPreciseTime(2008, 2, 28, 0, 0, 0), 49, CPreciseTime(2008, 2, 27, 0, 0, 0)},
        {"ends one hour before", CPreciseTime(2008, 2, 28, 0, 0, 0), 48, CPreciseTime(2008, 2, 28, 0, 0, 0)},
        {"starts at 1 Mar 00:00", CPreciseTime(2008, 3, 1, 0, 0, 0), 5, CPreciseTime(2008, 3, 1, 0, 0, 0)},
        {"no samples", CPreciseTime(2008, 2, 28, 0, 0, 0), 0, CPreciseTime(2008, 2, 28, 0, 0, 0)},
        {"another year", CPreciseTime(2009, 2, 27, 10, 0, 0), 4 * 24 + 1, CPreciseTime(2009, 2, 27, 10, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LeapDayCorrectedStart(c.Start, HOUR, c.Samples), c.Expected);
    }
}

TEST(DownloadSplit, ADailyDownloadIsCutAtEachMidnightItSpans)
{
    struct Case {
        const char* Name;
        CPreciseTime Start;
        WORD Interval;
        int Samples;
        bool Split;
        std::string Days;
        std::int64_t RestFirst;
    };
    const CPreciseTime evening(2008, 3, 5, 22, 0, 0);
    const Case cases[] = {
        // 22:00, 23:00, 00:00 | 01:00, 02:00: midnight belongs to the day that ends there.
        {"across one midnight", evening, HOUR, 5, true, "[0,2]", 3},
        // 22:00 on 5 March to 02:00 on 7 March.
        {"across two midnights", evening, HOUR, 29, true, "[0,2][3,26]", 27},
        // The last sample lies on the midnight: no day before it is complete.
        {"ends on midnight", evening, HOUR, 3, true, "", 0},
        // 23:55 | 00:05, 00:15: the first sample is the first day's alone.
        {"interval across midnight", CPreciseTime(2008, 3, 5, 23, 55, 0), 600, 3, true, "[0,0]", 1},
        {"within one day", CPreciseTime(2008, 3, 6, 0, 0, 0), HOUR, 3, false, "", 0},
        {"no interval", evening, 0, 5, false, "", 0},
        {"no samples", evening, HOUR, 0, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const MidnightSplit split = SplitAtMidnights(c.Start, c.Interval, c.Samples);
        EXPECT_EQ(split.Split, c.Split);
        EXPECT_EQ(DaysText(split.Days), c.Days);
        EXPECT_EQ(split.RestFirst, c.RestFirst);
    }
}

TEST(DownloadSplit, APlotKeepsItsLastDayRenumberedWithItsGapsCountedFromThere)
{
    CDataTreeBranch plot;
    plot.Times = FloatArray{0, 1, 2, 3, 4};
    plot.Values = FloatArray{1, 2, 3, 4, 5};
    plot.Gaps = {{1, 3}, {0, 1}};
    const CPreciseTime newStart = HoursAfter(CPreciseTime(2008, 3, 5, 22, 0, 0), 3);

    KeepSamplesFrom(plot, 3, 4, newStart);

    EXPECT_EQ(plot.StartTime, newStart);
    EXPECT_EQ(*plot.Times, (FloatArray{0, 1}));
    EXPECT_EQ(*plot.Values, (FloatArray{4, 5}));
    ASSERT_EQ(plot.Gaps.size(), 1u);  // the gap before the cut is gone, the other clipped
    EXPECT_EQ(plot.Gaps[0].Start, 0);
    EXPECT_EQ(plot.Gaps[0].End, 0);

    // Arrays shorter than the cut are emptied, not read past their end.
    CDataTreeBranch shortPlot;
    shortPlot.Times = FloatArray{0, 1};
    shortPlot.Values = FloatArray{7};
    KeepSamplesFrom(shortPlot, 3, 4, newStart);
    EXPECT_TRUE(shortPlot.Times->empty());
    EXPECT_TRUE(shortPlot.Values->empty());
}
