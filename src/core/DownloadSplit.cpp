/*
 * Works out from start, interval and sample count which samples belong to which day, then trims a
 * plot to one such range. SplitAtMidnights yields indexes, and its RestFirst suits the first
 * argument of KeepSamplesFrom. The leap-day correction moves a start by exactly one day, so it
 * leaves those indexes unchanged.
 */
#include "core/DownloadSplit.h"

#include "core/CommonHelpers.h"

#include <algorithm>

namespace {

const CPreciseTimeSpan OneDay(1, 0, 0, 0);

// The first instant of the day after the one `time` lies in.
CPreciseTime NextMidnight(const CPreciseTime& time)
{
    return CPreciseTime(time.GetYear(), time.GetMonth(), time.GetDay()) + OneDay;
}

}  // namespace

CPreciseTime LeapDayCorrectedStart(const CPreciseTime& start, WORD intervalSeconds, std::size_t sampleCount)
{
    const CPreciseTime marchFirst(2008, 3, 1, 0, 0, 0);
    // The count is tested first because the last index is sampleCount - 1.
    if (sampleCount > 0 && start < marchFirst &&
        SampleTimeAt(start, intervalSeconds, static_cast<std::int64_t>(sampleCount) - 1) >= marchFirst)
        return start - OneDay;
    return start;
}

MidnightSplit SplitAtMidnights(const CPreciseTime& start, WORD intervalSeconds, int sampleCount)
{
    MidnightSplit split;
    const int last = sampleCount - 1;
    // Without an interval the samples have no times of day.
    if (last < 0 || intervalSeconds == 0)
        return split;
    CPreciseTime midnight = NextMidnight(start);
    if (midnight > SampleTimeAt(start, intervalSeconds, last))
        return split;
    split.Split = true;
    // The last sample at or before a midnight.
    auto lastOfDay = [&](const CPreciseTime& boundary) {
        return static_cast<std::int64_t>((boundary - start).GetTotalSeconds() / intervalSeconds);
    };
    std::int64_t first = 0;
    // Five samples every 300 s from 23:50: midnight is 600 s away, so k = 2, Days gets 0..2 and
    // RestFirst is 3. A last sample exactly at the first midnight gives Split true without Days.
    for (std::int64_t k = lastOfDay(midnight); k < last; k = lastOfDay(midnight)) {
        split.Days.push_back(DaySamples{first, k});
        first = k + 1;
        midnight += OneDay;
    }
    split.RestFirst = first;
    return split;
}

void KeepSamplesFrom(CDataTreeBranch& plot, std::int64_t first, int last, const CPreciseTime& newStart)
{
    plot.StartTime = newStart;
    ClipGapRanges(plot.Gaps, static_cast<int>(first), last);
    const auto drop = [first](FloatArray& array) {
        // An array shorter than first is emptied instead of being erased past its end.
        const auto cut = std::min<std::size_t>(static_cast<std::size_t>(first), array.size());
        array.erase(array.begin(), array.begin() + static_cast<std::ptrdiff_t>(cut));
    };
    if (plot.Values)
        drop(*plot.Values);
    if (plot.Times) {
        drop(*plot.Times);
        for (std::size_t t = 0; t < plot.Times->size(); ++t)
            (*plot.Times)[t] = static_cast<float>(t);
    }
}
