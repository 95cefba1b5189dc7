/*
 * Converts between sample positions and absolute times in integer ticks, and writes those times as
 * labels. A mapping is a start plus a constant interval per sample, which Make checks and builds.
 * TicksAt and PositionAt undo each other up to rounding, handling whole samples in integers and
 * only the remainder in floating point. LabelFormatText instead expresses the mapping as a format
 * string with a scale and an offset in days.
 */
#include "graph/control/GraphTimeMapping.h"

#include "core/PreciseTime.h"
#include "graph/control/GraphLabelFormat.h"

#include <cmath>

// On failure out stays unchanged. An interval of zero is accepted.
BOOL CGraphTimeMapping::Make(std::int64_t startTicks, double intervalSeconds, short dateFormat,
                             CGraphTimeMapping& out)
{
    if (!std::isfinite(intervalSeconds) || intervalSeconds < 0.0 || intervalSeconds > 1e9)
        return FALSE;
    if (dateFormat < 0 || dateFormat > 4)
        return FALSE;
    CGraphTimeMapping mapping;
    mapping.Start = startTicks;
    mapping.Interval = intervalSeconds;
    // Step is rounded to whole ticks for the conversions, while Interval keeps the seconds as
    // given for LabelFormatText.
    mapping.Step = static_cast<std::int64_t>(std::llround(intervalSeconds * PRECISE_TICKS_PER_SECOND));
    mapping.Format = dateFormat;
    out = mapping;
    return TRUE;
}

BOOL CGraphTimeMapping::TicksAt(double position, std::int64_t& ticks) const
{
    if (!std::isfinite(position) || std::fabs(position) > 9.0e18)
        return FALSE;
    // Floor keeps the fraction non-negative before the start as well: with a Step of 1000,
    // position -0.25 is sample -1 plus 750 ticks, so -250.
    double whole = std::floor(position);
    double fraction = position - whole;
    auto n = static_cast<std::int64_t>(whole);
    std::int64_t product = 0;
    std::int64_t result = 0;
    if (__builtin_mul_overflow(n, Step, &product) || __builtin_add_overflow(Start, product, &result))
        return FALSE;
    auto part = static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(Step)));
    if (__builtin_add_overflow(result, part, &result))
        return FALSE;
    ticks = result;
    return TRUE;
}

double CGraphTimeMapping::PositionAt(std::int64_t ticks) const
{
    // With a zero step all positions share one time, so there is nothing to invert and the
    // division below must be avoided.
    if (Step == 0)
        return 0.0;
    // Whole samples exactly, then the remainder.
    std::int64_t difference = 0;
    // A difference too large for 64 bits becomes a huge position on the correct side.
    if (__builtin_sub_overflow(ticks, Start, &difference))
        return ticks > Start ? 9.0e18 : -9.0e18;
    std::int64_t whole = difference / Step;
    // The remainder takes the sign of the difference, so -250 ticks at a Step of 1000 give 0 -
    // 0.25.
    std::int64_t rest = difference % Step;
    return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(Step);
}

std::string CGraphTimeMapping::LabelTextOfTicks(std::int64_t ticks) const
{
    // Round to the whole second (floor division, so times before 1601 round alike).
    std::int64_t shifted = 0;
    if (__builtin_add_overflow(ticks, PRECISE_TICKS_PER_SECOND / 2, &shifted))
        return {};
    std::int64_t seconds = shifted / PRECISE_TICKS_PER_SECOND;
    if (shifted % PRECISE_TICKS_PER_SECOND < 0)
        --seconds;
    CPreciseTime time = CPreciseTime::FromTicks(seconds * PRECISE_TICKS_PER_SECOND);
    if (Format == 4)
        return time.FormatTimeOfDay();
    return time.Format(Format, false);
}

std::string CGraphTimeMapping::LabelText(double position) const
{
    std::int64_t ticks = 0;
    if (!TicksAt(position, ticks))
        return {};
    return LabelTextOfTicks(ticks);
}

std::string CGraphTimeMapping::DatePattern(short dateFormat)
{
    switch (dateFormat) {
    case 0: return "dd\"-\"mm\"-\"yy";
    case 1: return "mm\"-\"dd\"-\"yy";
    case 2: return "dd\"-\"mmm\"-\"yy";
    case 3: return "mmm\"-\"dd\"-\"yy";
    // Format 4 shows the time of day alone and has no date part.
    default: return {};
    }
}

std::string CGraphTimeMapping::LabelFormatText() const
{
    constexpr double dayPerSecond = 1.1574074074074073e-05;
    constexpr double dayPerMinute = 0.0006944444444444444;
    constexpr double dayPerHour = 0.041666666666666664;
    // Days per sample: an interval of 8640 seconds gives 0.1.
    double scale = Interval * dayPerSecond;

    // The start as whole days since 1899-12-30 plus its hours, minutes and seconds.
    std::int64_t origin = 0;
    CGraphLabelFormat::DaysToTicks(0.0, origin);
    std::int64_t span = Start - origin;
    std::int64_t days = span / PRECISE_TICKS_PER_DAY;
    // Parts of a second are dropped here. A start 36 hours after the origin gives 1 day and 12
    // hours, an offset of 1.5.
    std::int64_t restSeconds = (span % PRECISE_TICKS_PER_DAY) / PRECISE_TICKS_PER_SECOND;
    std::int64_t hours = restSeconds / 3600;
    std::int64_t minutes = (restSeconds % 3600) / 60;
    std::int64_t seconds = restSeconds % 60;
    double offset = static_cast<double>(days) + static_cast<double>(hours) * dayPerHour +
                    static_cast<double>(minutes) * dayPerMinute + static_cast<double>(seconds) * dayPerSecond;

    return DatePattern(Format) + " hh:nn:ss*" + CGraphLabelFormat::FixedText(scale, 6) + "+" +
           CGraphLabelFormat::FixedText(offset, 6);
}
