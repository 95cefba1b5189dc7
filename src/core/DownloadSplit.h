#pragma once
// The steps of building data sets from a download that need no window: the leap-day
// correction of a recording's start, the split of a daily download at the midnights it
// spans, and the cut that leaves a plot with the samples of its last day.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Loggers of the time counted 29 February 2008 as 1 March: a recording that starts before
// 1 March 2008 and whose last sample (of sampleCount, every intervalSeconds) lies at or
// after it started one day earlier than the logger says. The start, corrected once per
// recording; any other start as it is.
CPreciseTime LeapDayCorrectedStart(const CPreciseTime& start, WORD intervalSeconds, std::size_t sampleCount);

// The samples First to Last (indexes into the recording) of one day.
struct DaySamples {
    std::int64_t First = 0;
    std::int64_t Last = 0;
};

// A recording cut at its midnights. A sample at or before a midnight belongs to the day
// that ends there (one exactly at midnight too). Days are the days that end at a midnight
// before the last sample, in order; the samples from RestFirst to the last one are the
// last day's. A recording within one day, without samples or without an interval is not
// split (Split false, no days).
struct MidnightSplit {
    bool Split = false;
    std::vector<DaySamples> Days;
    std::int64_t RestFirst = 0;
};
MidnightSplit SplitAtMidnights(const CPreciseTime& start, WORD intervalSeconds, int sampleCount);

// The plot keeps its samples from first on, the first of them at newStart: values and
// sample numbers before first go, the numbers start again at 0 and the gaps are clipped
// to first..last and counted from first.
void KeepSamplesFrom(CDataTreeBranch& plot, std::int64_t first, int last, const CPreciseTime& newStart);
