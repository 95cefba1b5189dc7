#pragma once
// The typed time mapping of a time axis: sample position n stands for the moment
// start + n × interval. The label-format text of a time axis carries the same mapping in
// days with six decimals, so its labels drift far into a long recording; an axis with a
// time mapping labels its positions from the exact tick count instead.
#include "platform/Types.h"

#include <cstdint>
#include <string>

class CPreciseTime;

class CGraphTimeMapping {
public:
    CGraphTimeMapping() = default;

    // start: 100 ns ticks since 1601-01-01 00:00 local time; interval in seconds (0 or
    // more, at most 10^9); date format 0 "dd-mm-yy", 1 "mm-dd-yy", 2 "dd-mmm-yy",
    // 3 "mmm-dd-yy", 4 no date. FALSE (out unchanged) for anything else.
    static BOOL Make(std::int64_t startTicks, double intervalSeconds, short dateFormat, CGraphTimeMapping& out);

    std::int64_t StartTicks() const { return Start; }
    double IntervalSeconds() const { return Interval; }
    std::int64_t IntervalTicks() const { return Step; }
    short DateFormat() const { return Format; }

    // The moment of a position (whole positions exactly); FALSE when it is not finite or
    // lies beyond the tick range.
    BOOL TicksAt(double position, std::int64_t& ticks) const;
    // The position of a moment (0 for every moment when the interval is 0).
    double PositionAt(std::int64_t ticks) const;

    // Label text of position n: the date in the date format, a blank and hh:nn:ss, the
    // time rounded to the whole second (date format 4: the time alone). "" for a
    // position without a moment.
    std::string LabelText(double position) const;
    // The label text of a moment.
    std::string LabelTextOfTicks(std::int64_t ticks) const;

    // The label-format text of this mapping: the date pattern, " hh:nn:ss", "*" and the
    // interval in days, "+" and the start in days since 1899-12-30, both with six decimals.
    std::string LabelFormatText() const;

    // The date part of the time form for a date format: dd"-"mm"-"yy and so on; "" for 4.
    static std::string DatePattern(short dateFormat);

    bool operator==(const CGraphTimeMapping& other) const = default;

private:
    std::int64_t Start = 0;
    double Interval = 0.0;
    std::int64_t Step = 0;
    short Format = 0;
};
