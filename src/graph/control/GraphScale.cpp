/*
 * Turns the visible range of an axis into positions and labels for its tick marks. AxisTicks first
 * marks the value pairs in range, then adds round clock times, round 1-2-5 numbers or a fixed
 * number of equal parts, depending on the format and the tick style. Clock times are stepped in
 * integer ticks and numbers in label units, and both are converted back to axis units before a
 * position is stored. No state is kept between calls.
 */
#include "graph/control/GraphScale.h"

#include "core/PreciseTime.h"
#include "graph/control/GraphAxis.h"
#include "graph/control/GraphLabelFormat.h"
#include "graph/control/GraphTimeMapping.h"
#include "graph/control/GraphValuePair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// Bounds the time loop and the numeric lists; value pairs do not count against it.
constexpr std::size_t MaxTicks = 400;

// Floor division of tick counts.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // Integer division truncates towards zero, so an inexact quotient of mixed signs is one too
    // high: -25 / 10 gives -2 and is lowered to -3.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

}  // namespace

double CGraphScale::NiceStep(double rough)
{
    if (!std::isfinite(rough) || rough <= 0.0)
        return 1.0;
    // The power of ten at or below rough: 0.03 gives 0.01, and of 0.01, 0.02 and 0.05 the last is
    // the first large enough.
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double mantissa : {1.0, 2.0, 5.0, 10.0}) {
        double step = mantissa * power;
        // The slack keeps a rough step that is already round, but a rounding error too high, from
        // jumping to the next size.
        if (step >= rough * (1.0 - 1e-12))
            return step;
    }
    return 10.0 * power;
}

double CGraphScale::TimeStepSeconds(double rough)
{
    static const double steps[] = {1,     2,     5,     10,     15,     30,     60,     120,     300,
                                   600,   900,   1800,  3600,   7200,   10800,  21600,  43200,   86400,
                                   172800, 604800, 1209600};
    if (!std::isfinite(rough) || rough <= 1.0)
        return 1.0;
    for (double step : steps)
        if (step >= rough)
            return step;
    // Beyond 14 days the step is rounded in days, so 30 days becomes 50.
    double days = NiceStep(rough / 86400.0);
    return std::max(days, 20.0) * 86400.0;
}

std::vector<double> CGraphScale::StepValues(double lo, double hi, double step, std::size_t maxCount)
{
    std::vector<double> values;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step) || step <= 0.0 || hi < lo)
        return values;
    // Counts in whole multiples of step. The slack keeps a multiple lying on an end of the range:
    // 0.3 / 0.1 comes out just below 3, and floor alone would lose the tick at 0.3.
    double first = std::ceil(lo / step - 1e-9);
    double last = std::floor(hi / step + 1e-9);
    // Too many multiples give an empty list, not a shortened one.
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > static_cast<double>(maxCount))
        return values;
    for (double k = first; k <= last; k += 1.0) {
        // Multiplying afresh keeps rounding errors from adding up along the axis.
        double v = k * step;
        // Also turns a negative zero, which ceil yields for lo / step between -1 and 0, into plain
        // zero.
        if (std::fabs(v) < step * 1e-9)
            v = 0.0;
        values.push_back(v);
    }
    return values;
}

GraphAxisTicks CGraphScale::AxisTicks(const CGraphAxis& axis, int maxTicks)
{
    GraphAxisTicks ticks;
    double lo = 0.0;
    double hi = 0.0;
    axis.ViewRange(lo, hi);
    if (maxTicks < 1)
        maxTicks = 1;
    const double tolerance = (hi - lo) * 1e-9;

    for (const auto& pair : axis.ValuePairs().All()) {
        double v = pair->Value();
        if (std::isfinite(v) && v >= lo - tolerance && v <= hi + tolerance)
            ticks.Major.push_back({v, pair->Name()});
    }

    const CGraphTicks& style = axis.Ticks();
    if (!style.AutoDivisions() && style.MajorDivisions() <= 0)
        return ticks;   // the value pairs alone

    const CGraphLabelFormat& format = axis.ParsedLabelFormat();
    const CGraphTimeMapping* mapping = axis.TimeMapping();

    // Time ticks: positions to ticks and back, through the exact mapping or the format.
    if (format.IsTime() && style.AutoDivisions() && (!mapping || mapping->IntervalTicks() > 0)) {
        // Both branches supply the same three conversions, so the stepping below is shared.
        std::function<double(double)> toTicks;
        std::function<double(double)> toPosition;
        std::function<std::string(std::int64_t)> label;
        if (mapping) {
            toTicks = [mapping](double p) {
                return static_cast<double>(mapping->StartTicks()) + p * static_cast<double>(mapping->IntervalTicks());
            };
            toPosition = [mapping](double t) { return mapping->PositionAt(static_cast<std::int64_t>(t)); };
            label = [mapping](std::int64_t t) { return mapping->LabelTextOfTicks(t); };
        } else {
            // Without a mapping the displayed value counts days from the format's day zero, so 1.5
            // lies a day and a half of ticks after origin.
            std::int64_t origin = 0;
            CGraphLabelFormat::DaysToTicks(0.0, origin);
            toTicks = [&format, origin](double p) {
                return static_cast<double>(origin) + format.ToDisplay(p) * static_cast<double>(PRECISE_TICKS_PER_DAY);
            };
            toPosition = [&format, origin](double t) {
                return format.FromDisplay((t - static_cast<double>(origin)) / static_cast<double>(PRECISE_TICKS_PER_DAY));
            };
            label = [&format](std::int64_t t) { return format.FormatTicks(t); };
        }
        double t0 = toTicks(lo);
        double t1 = toTicks(hi);
        if (t0 > t1)
            std::swap(t0, t1);
        // Just under the largest 64-bit integer, so the casts of t0 and t1 below stay in range.
        constexpr double tickLimit = 9.0e18;
        if (std::isfinite(t0) && std::isfinite(t1) && std::fabs(t0) < tickLimit && std::fabs(t1) < tickLimit && t1 > t0) {
            double spanSeconds = (t1 - t0) / static_cast<double>(PRECISE_TICKS_PER_SECOND);
            double stepSeconds = TimeStepSeconds(spanSeconds / maxTicks);
            if (stepSeconds <= 1e11) {   // beyond, some thousand years a step: numbers instead
                auto step = static_cast<std::int64_t>(stepSeconds) * PRECISE_TICKS_PER_SECOND;
                auto begin = static_cast<std::int64_t>(std::ceil(t0));
                auto end = static_cast<std::int64_t>(std::floor(t1));
                // Ticks are multiples of step counted from tick zero, so they keep their clock
                // times while the view pans. With step 10 and begin -25, the floor gives -30 and
                // one more step gives -20, the first inside the range.
                std::int64_t first = FloorDiv(begin, step) * step;
                if (first < begin)
                    first += step;
                std::size_t count = 0;
                for (std::int64_t t = first; t <= end && count < MaxTicks; ++count) {
                    ticks.Major.push_back({toPosition(static_cast<double>(t)), label(t)});
                    // Ends the loop where the next tick would overflow instead of wrapping round.
                    if (__builtin_add_overflow(t, step, &t))
                        break;
                }
                return ticks;
            }
        }
    }

    // Numbers, in label units.
    double d0 = format.ToDisplay(lo);
    double d1 = format.ToDisplay(hi);
    // The label scale may fall as the axis rises; stepping needs the lower end first.
    if (d0 > d1)
        std::swap(d0, d1);
    if (!std::isfinite(d0) || !std::isfinite(d1) || d1 <= d0)
        return ticks;
    double step = 0.0;
    std::vector<double> values;
    if (style.AutoDivisions()) {
        step = NiceStep((d1 - d0) / maxTicks);
        values = StepValues(d0, d1, step, MaxTicks);
        // Minor ticks: fifths of a 1 or 5 step, quarters of a 2 step.
        double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        // A step of 0.2 has mantissa 2 and gets minor ticks every 0.05; a step of 5 gets them
        // every 1. The list includes the positions of the major ticks too.
        int parts = std::fabs(mantissa - 2.0) < 0.01 ? 4 : 5;
        for (double v : StepValues(d0, d1, step / parts, MaxTicks * 5))
            ticks.Minor.push_back(format.FromDisplay(v));
    } else {
        // Both ends are marked, so 4 divisions of 0 to 10 give 0, 2.5, 5, 7.5 and 10, without
        // minor ticks.
        int divisions = std::min<int>(style.MajorDivisions(), static_cast<int>(MaxTicks));
        step = (d1 - d0) / divisions;
        for (int k = 0; k <= divisions; ++k)
            values.push_back(d0 + k * step);
    }
    for (double v : values) {
        // Time formats get here with fixed divisions or when the clock steps did not apply.
        if (format.IsTime())
            ticks.Major.push_back({format.FromDisplay(v), axis.FormatLabel(format.FromDisplay(v))});
        else
            ticks.Major.push_back({format.FromDisplay(v), format.FormatDisplay(v, step)});
    }
    return ticks;
}
