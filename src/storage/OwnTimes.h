#pragma once
// A plot's own sample positions and start time. While the table shows plots of different
// starts side by side it keeps each aligned plot's own arrays aside (TimesOverride,
// UnalignedStartTime) and puts aligned copies in Times and StartTime; files, the daily
// merge and the text log always work on the plot's own values.
#include "core/DataTree.h"

inline const FloatArray& OwnTimes(const CDataTreeBranch& plot)
{
    static const FloatArray none;
    if (plot.TimesOverride)
        return *plot.TimesOverride;
    return plot.Times ? *plot.Times : none;
}

inline const CPreciseTime& OwnStartTime(const CDataTreeBranch& plot)
{
    return plot.TimesOverride ? plot.UnalignedStartTime : plot.StartTime;
}

// The interval as the files hold it: an unsigned 16-bit number of seconds.
inline WORD IntervalOf(const CDataTreeBranch& record)
{
    return record.IntervalSeconds;
}
