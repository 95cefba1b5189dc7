#pragma once
// An axis of the graph control. Axis 1 is the X axis (horizontal, the sample position);
// every other axis is a Y axis. An axis has a range, may scale itself to the data of its
// plots, and labels its ticks by its label format (see CGraphLabelFormat) or, for a time
// axis, by an exact time mapping (see CGraphTimeMapping).
#include "graph/control/GraphCollection.h"
#include "graph/control/GraphLabelFormat.h"
#include "graph/control/GraphLabels.h"
#include "graph/control/GraphObject.h"
#include "graph/control/GraphTicks.h"
#include "graph/control/GraphTimeMapping.h"
#include "graph/control/GraphValuePair.h"
#include "platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>

class CPreciseTime;

using CGraphValuePairs = CGraphCollection<CGraphValuePair>;

class CGraphAxis : public CGraphObject {
public:
    CGraphAxis(CGraphControl* owner, bool xAxis);

    bool IsXAxis() const { return Horizontal; }

    const std::string& Name() const { return AxisName; }
    void SetName(const std::string& name);
    const std::string& Caption() const { return AxisCaption; }
    void SetCaption(const std::string& caption);

    // The range. Setting it switches autoscale off. A maximum at or below the minimum
    // moves the minimum down by the old span (and a minimum at or above the maximum the
    // maximum up); SetMinMax swaps a reversed pair. FALSE (nothing changes) for a value
    // that is not finite.
    double Minimum() const { return Min; }
    double Maximum() const { return Max; }
    BOOL SetMinimum(double minimum);
    BOOL SetMaximum(double maximum);
    BOOL SetMinMax(double minimum, double maximum);
    // The range drawn: the range itself, or a small span around an equal minimum and maximum.
    void ViewRange(double& lo, double& hi) const;

    // Autoscale: the range follows the data of the plots on this axis (the X axis: of
    // every plot), tight on the X axis and to whole tick steps on a Y axis (bars from 0).
    bool Autoscale() const { return AutoRange; }
    void SetAutoscale(bool on);

    bool Visible() const { return Shown; }
    void SetVisible(bool visible);
    // The colour of the axis line; ticks and labels have colours of their own (colouring a
    // whole axis sets all three).
    COLORREF Color() const { return Colour; }
    void SetColor(COLORREF color);

    CGraphTicks& Ticks() { return TickMarks; }
    const CGraphTicks& Ticks() const { return TickMarks; }
    CGraphLabels& Labels() { return LabelMarks; }
    const CGraphLabels& Labels() const { return LabelMarks; }
    CGraphValuePairs& ValuePairs() { return Pairs; }
    const CGraphValuePairs& ValuePairs() const { return Pairs; }
    // Adds a value pair; nullptr when the collection is full.
    CGraphValuePair* AddValuePair(const std::string& name, double value);

    // The label format text. A text that cannot be read is refused (FALSE, the format
    // stays). Setting a text other than the one of the time mapping drops the mapping.
    const std::string& LabelFormat() const { return FormatText; }
    BOOL SetLabelFormat(const std::string& text);
    const CGraphLabelFormat& ParsedLabelFormat() const { return Format; }

    // The time mapping: the label format becomes the mapping's text and labels come from
    // the exact tick count. FALSE (nothing changes) for a start, interval or date format
    // the mapping refuses (see CGraphTimeMapping::Make).
    BOOL SetTimeMapping(std::int64_t startTicks, double intervalSeconds, short dateFormat);
    BOOL SetTimeMapping(const CPreciseTime& start, double intervalSeconds, short dateFormat);
    BOOL SetTimeMapping(int year, int month, int day, int hour, int minute, int second, double intervalSeconds,
                        short dateFormat);
    void ClearTimeMapping();
    // The mapping in use; nullptr when there is none or the label format is no time form.
    const CGraphTimeMapping* TimeMapping() const;

    // The label text of an axis value (for a time axis: of sample position value).
    std::string FormatLabel(double value) const;

    // Where the axis stands: the side of its labels (ticks when labels are on neither or both).
    bool OnOppositeSide() const;

private:
    friend class CGraphControl;
    // Range change from the control (autoscale, zoom, pan): keeps the autoscale flag.
    void SetRangeInternal(double minimum, double maximum);

    bool Horizontal;
    std::string AxisName;
    std::string AxisCaption;
    double Min = 0.0;
    double Max = 10.0;
    bool AutoRange = true;
    bool Shown = true;
    COLORREF Colour = 0x000000;
    CGraphTicks TickMarks;
    CGraphLabels LabelMarks;
    CGraphValuePairs Pairs;
    std::string FormatText;
    CGraphLabelFormat Format;
    std::optional<CGraphTimeMapping> Mapping;
};
