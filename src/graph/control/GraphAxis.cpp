/*
 * Keeps an axis's range, look and label format and tells the control about changes. The public
 * range setters check their input, switch autoscale off and end in SetRangeInternal, which the
 * control also calls for its own range changes. Labels come from the time mapping while there is
 * one and the format is a time form, otherwise from the parsed label format; the setters keep
 * text, parsed format and mapping in step.
 */
#include "graph/control/GraphAxis.h"

#include "core/PreciseTime.h"
#include "graph/control/GraphControl.h"

#include <cmath>

// ---------------------------------------------------------------- axis

CGraphAxis::CGraphAxis(CGraphControl* owner, bool xAxis)
    : CGraphObject(owner), Horizontal(xAxis), TickMarks(owner), LabelMarks(owner),
      Pairs([owner] { return std::make_unique<CGraphValuePair>(owner); }, nullptr,
            [this] { Changed(); })
{
}

void CGraphAxis::SetName(const std::string& name)
{
    AxisName = name;
    Changed();
}

void CGraphAxis::SetCaption(const std::string& caption)
{
    AxisCaption = caption;
    Changed();
}

void CGraphAxis::SetRangeInternal(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    if (minimum > maximum)
        std::swap(minimum, maximum);
    Min = minimum;
    Max = maximum;
    // The owner repaints from this call, so the method needs no Changed of its own.
    if (Owner)
        Owner->AxisRangeChanged(*this);
}

BOOL CGraphAxis::SetMinMax(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return FALSE;
    // Switched off first, or the next autoscale would replace the range set here.
    AutoRange = false;
    SetRangeInternal(minimum, maximum);
    return TRUE;
}

BOOL CGraphAxis::SetMinimum(double minimum)
{
    if (!std::isfinite(minimum))
        return FALSE;
    double maximum = Max;
    // With a range of 2 to 10, a minimum of 12 keeps the span of 8 and gives 12 to 20. An empty
    // span counts as 1, so the result has a width.
    if (minimum >= maximum) {
        double span = Max - Min;
        maximum = minimum + (span > 0.0 ? span : 1.0);
        if (!std::isfinite(maximum))
            return FALSE;
    }
    return SetMinMax(minimum, maximum);
}

BOOL CGraphAxis::SetMaximum(double maximum)
{
    if (!std::isfinite(maximum))
        return FALSE;
    double minimum = Min;
    // The mirror case: with a range of 2 to 10, a maximum of 1 gives -7 to 1.
    if (maximum <= minimum) {
        double span = Max - Min;
        minimum = maximum - (span > 0.0 ? span : 1.0);
        if (!std::isfinite(minimum))
            return FALSE;
    }
    return SetMinMax(minimum, maximum);
}

void CGraphAxis::ViewRange(double& lo, double& hi) const
{
    lo = Min;
    hi = Max;
    if (hi > lo)
        return;
    // An equal pair opens by 5 percent of its value on each side, so 20 becomes 19 to 21. At 0
    // that would be nothing, hence the fixed half of 0.5.
    double half = std::fabs(lo) * 0.05;
    if (!(half > 0.0))
        half = 0.5;
    lo -= half;
    hi += half;
    if (!(hi > lo)) {   // a huge value where the span vanishes
        lo = Min - std::fabs(Min) * 0.5;
        hi = Max + std::fabs(Max) * 0.5;
    }
}

void CGraphAxis::SetAutoscale(bool on)
{
    // The flag must be set before AutoscaleAxes runs, since that skips axes without it. Switching
    // it off leaves the current range in place.
    AutoRange = on;
    if (on && Owner)
        Owner->AutoscaleAxes();
    Changed();
}

void CGraphAxis::SetVisible(bool visible)
{
    Shown = visible;
    Changed();
}

void CGraphAxis::SetColor(COLORREF color)
{
    Colour = color;
    Changed();
}

CGraphValuePair* CGraphAxis::AddValuePair(const std::string& name, double value)
{
    CGraphValuePair* pair = Pairs.Add();
    if (pair) {
        pair->SetName(name);
        pair->SetValue(value);
    }
    return pair;
}

BOOL CGraphAxis::SetLabelFormat(const std::string& text)
{
    CGraphLabelFormat parsed;
    if (!CGraphLabelFormat::Parse(text, parsed))
        return FALSE;
    // Reached only after the text has parsed, so a refused text keeps the mapping. Setting the
    // mapping's own text again keeps it too.
    if (Mapping && Mapping->LabelFormatText() != text)
        Mapping.reset();
    FormatText = text;
    Format = std::move(parsed);
    Changed();
    return TRUE;
}

BOOL CGraphAxis::SetTimeMapping(std::int64_t startTicks, double intervalSeconds, short dateFormat)
{
    CGraphTimeMapping mapping;
    if (!CGraphTimeMapping::Make(startTicks, intervalSeconds, dateFormat, mapping))
        return FALSE;
    std::string text = mapping.LabelFormatText();
    CGraphLabelFormat parsed;
    if (!CGraphLabelFormat::Parse(text, parsed))
        return FALSE;
    // Nothing is stored until the mapping and its text have both been accepted, so a refusal
    // leaves the old labels intact.
    Mapping = mapping;
    FormatText = text;
    Format = std::move(parsed);
    Changed();
    return TRUE;
}

BOOL CGraphAxis::SetTimeMapping(const CPreciseTime& start, double intervalSeconds, short dateFormat)
{
    if (!start.IsValid())
        return FALSE;
    return SetTimeMapping(start.Ticks, intervalSeconds, dateFormat);
}

BOOL CGraphAxis::SetTimeMapping(int year, int month, int day, int hour, int minute, int second,
                                double intervalSeconds, short dateFormat)
{
    return SetTimeMapping(CPreciseTime(year, month, day, hour, minute, second), intervalSeconds, dateFormat);
}

void CGraphAxis::ClearTimeMapping()
{
    // FormatText and Format stay, so FormatLabel then formats the plain axis value with the same
    // format.
    Mapping.reset();
    Changed();
}

const CGraphTimeMapping* CGraphAxis::TimeMapping() const
{
    if (!Mapping || !Format.IsTime())
        return nullptr;
    return &*Mapping;
}

std::string CGraphAxis::FormatLabel(double value) const
{
    if (const CGraphTimeMapping* mapping = TimeMapping())
        return mapping->LabelText(value);
    return Format.Format(value);
}

bool CGraphAxis::OnOppositeSide() const
{
    if (LabelMarks.NormalSide() != LabelMarks.OppositeSide())
        return LabelMarks.OppositeSide();
    if (TickMarks.NormalSide() != TickMarks.OppositeSide())
        return TickMarks.OppositeSide();
    return false;
}
