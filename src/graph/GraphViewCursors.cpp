// The graph's two cursors and the read-out of the information bar: cursor 1 on a data plot,
// cursor 2 always on cursor 1's plot; the read-out gives the time and value under cursor 1,
// or the two values; cursor 1 makes its plot's Y axis the one shown on the right and the
// table follow its sample.
#include "graph/GraphView.h"

#include "app/ViewDocumentInterface.h"
#include "app/ViewFrameInterface.h"
#include "core/CommonHelpers.h"
#include "graph/GraphFrame.h"
#include "graph/control/GraphControl.h"
#include "platform/Prompts.h"
#include "storage/ContactTexts.h"
#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Both cursors step through one cycle in CycleCursors, from hidden to one shown to two shown and
// back to hidden, with CursorPlots and CursorCount changed together. The toggle commands first ask
// FindCursorStartPoint for a visible sample and store it, because CycleCursors reads the stored
// start when it shows cursor 1. Showing, hiding or moving a cursor then goes through
// UpdateCursorReadout, which builds the text from CursorCount and the graph mode, so that state
// must be set before it is called. Plots are found through the number in their name: data slot s
// is control plot s + 3 and Y axis s + 2.
constexpr const char* DEGREES_CELSIUS = "\xC2\xB0" "C";
// The literal is split because F, like the C above, is a hex digit and would otherwise be read as
// part of the escape before it.
constexpr const char* DEGREES_FAHRENHEIT = "\xC2\xB0" "F";
constexpr short CURSOR_STYLE_CROSS = 16;
constexpr short CURSOR_POINT_CIRCLE = 8;

// The number a control plot or axis carries in its name (0 for a name that is no number).
short NumberInName(const std::string& name)
{
    // atoi reads the leading digits, so "5" gives 5, and a name without any gives 0, which falls
    // below the data plots.
    return static_cast<short>(std::atoi(name.c_str()));
}

// The format may hold one or two floating-point conversions and nothing else; with one, the extra
// argument b is ignored. Text beyond 127 characters is cut off.
std::string Printf(const char* format, double a, double b = 0.0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// The whole part of a cursor position: the sample it stands on.
int WholeSample(double x)
{
    // The limit of 2.0e9 lies just under the largest int, 2147483647, so the cast below cannot
    // overflow. NaN and infinity also become sample 0.
    if (!std::isfinite(x) || std::fabs(x) > 2.0e9)
        return 0;
    // floor and not a bare cast, which would round towards zero: -0.5 gives -1, and 12.7 gives 12.
    return static_cast<int>(std::floor(x));
}

}  // namespace

void CGraphView::SetReadout(const std::string& text)
{
    // The text is also kept in the view, so it survives when there is no frame to show it.
    ReadoutText = text;
    if (CGraphFrame* frame = ParentFrame())
        frame->SetReadout(text);
}

void CGraphView::EnableAnnotationCommands(BOOL enable)
{
    if (IViewFrame* frame = Frame()) {
        frame->EnableViewCommand(ViewCommand::AddAnnotation, enable);
        frame->EnableViewCommand(ViewCommand::DeleteAnnotation, enable);
        frame->EnableViewCommand(ViewCommand::EditAnnotationCaption, enable);
    }
}

// The data slot under cursor 1, counted from 0, or -1 while the cursor is hidden or not on a data
// plot. A plot named "3" gives slot 0; the alarm lines "1" and "2" give negative numbers and so
// -1.
short CGraphView::CursorSlot() const
{
    const CGraphCursor* cursor = Graph().Cursors().Item(1);
    if (CursorPlots[0] < 0 || !cursor || !cursor->Plot())
        return -1;
    const short slot = static_cast<short>(NumberInName(cursor->Plot()->Name()) - 3);
    return slot >= 0 && slot < PlotCount ? slot : -1;
}

// The cursor number n counts from 1 while CursorPlots counts from 0. Cursor 2 also reports -1 when
// cursor 1 has no data plot, since it depends on that plot.
int CGraphView::CursorIndex(short n) const
{
    if (n < 1 || n > 2 || CursorPlots[n - 1] < 0 || CursorSlot() < 0)
        return -1;
    const CGraphCursor* cursor = Graph().Cursors().Item(n);
    return cursor ? cursor->PointIndex() : -1;
}

// Needs both cursors shown; otherwise the two outputs are left untouched. The positions are not
// sorted: cursor 1 can be moved past cursor 2, so first may be the larger.
BOOL CGraphView::GetCursorRange(double& first, double& second) const
{
    const CGraphCursor* one = Graph().Cursors().Item(1);
    const CGraphCursor* two = Graph().Cursors().Item(2);
    if (CursorCount != 2 || !one || !two)
        return FALSE;
    first = one->X();
    second = two->X();
    return TRUE;
}

// The value under a cursor as the read-out writes it: a contact's open or close text, else
// the number with its decimals followed, with withUnit, by the unit in brackets.
std::string CGraphView::ValueText(const CDataTreeBranch& plot, double value, bool withUnit) const
{
    const CSensorsDefinition* sensors = Document ? Document->GetDefinedSensors() : nullptr;
    // Contacts are dealt with first because their value is a state and takes neither decimals nor
    // a unit; exactly 0 is open and anything else is closed.
    if (IsContactSensorType(plot.SensorType)) {
        const ContactTextsStruct texts = GetPlotContactTexts(plot, Settings(), sensors);
        return value == 0.0 ? texts.OpenText : texts.CloseText;
    }
    std::string number;
    std::string unit;
    // Temperature values are held in Celsius and converted only for display, so 20 is written as
    // 68 when Fahrenheit is chosen.
    if (IsTemperatureSensorType(plot.SensorType)) {
        const bool celsius = Celsius() != FALSE;
        number = FormatNumber(celsius ? value : CelsiusToFahrenheit(value), TemperatureDecimals);
        unit = celsius ? DEGREES_CELSIUS : DEGREES_FAHRENHEIT;
    } else if (sensors && plot.SensorIndex < DEFINED_SENSOR_SLOTS && sensors->SlotUsed(plot.SensorIndex)) {
        number = FormatNumber(value, OtherDecimals);
        unit = sensors->GetSensor(plot.SensorIndex)->Unit;
    } else {
        number = FormatNumber(value, plot.SensorType == 2 ? HumidityDecimals : OtherDecimals);
        unit = plot.Unit;
    }
    return withUnit ? number + "(" + unit + ")" : number;
}

void CGraphView::UpdateCursorReadout()
{
    CGraphControl& graph = Graph();
    CGraphCursor* one = graph.Cursors().Item(1);
    CGraphCursor* two = graph.Cursors().Item(2);
    if (!one || !one->Plot())
        return;
    // The slot of cursor 1's plot, counted from 1; an alarm line is no data plot.
    const short k = static_cast<short>(NumberInName(one->Plot()->Name()) - 2);
    if (k < 1)
        return;
    const CDataTreeBranch* plot = k <= PlotCount ? Plots[k - 1].Branch : nullptr;
    // The plots are compared by name. When cursor 2 changes plot its sample index is kept, but
    // held to the new plot's last point: index 120 on a plot of 100 points becomes 99.
    if (plot && two && (!two->Plot() || two->Plot()->Name() != one->Plot()->Name())) {
        const int p = two->PointIndex();
        const int n = static_cast<int>(one->Plot()->PointCount());
        two->SetPlot(one->Plot());
        two->SetPointIndex(p >= n ? n - 1 : p);
    }
    // Read only after cursor 2 has been brought onto cursor 1's plot, so that y2 belongs to the
    // same plot as y1.
    const double x1 = one->X();
    const double y1 = one->Y();
    const double y2 = two ? two->Y() : 0.0;

    // Stays empty when no case below applies, and the read-out is then cleared instead of keeping
    // an old value.
    std::string text;
    if (plot && CursorCount == 1 && !BarGraphMode) {
        const std::string time = FormatTimeAxis(plot->StartTime, plot->IntervalSeconds, 0, 1, WholeSample(x1), 0);
        text = "X = " + time + "  Y = " + ValueText(*plot, y1, true);
        if (Document)
            Document->CursorSampleChanged(plot->Id, WholeSample(x1));
    } else if (CursorCount == 1 && BarGraphMode) {
        const int i = one->PointIndex();
        const CDataTreeBranch* bins = PlotCount > 0 ? Plots[0].Branch : nullptr;
        // Bar i spans the edges Times[i - 1] to Times[i], so index 0 has no lower edge and gives
        // no text. With edges 20 and 25 at positions 2 and 3, cursor index 3 reads "20-25".
        if (i > 0 && bins && bins->Times && static_cast<std::size_t>(i) < bins->Times->size()) {
            const bool fahrenheit = IsTemperatureSensorType(bins->SensorType) && !Celsius();
            const std::string unit = fahrenheit ? std::string("(") + DEGREES_FAHRENHEIT + ")" : "(" + bins->Unit + ")";
            double from = (*bins->Times)[static_cast<std::size_t>(i - 1)];
            double to = (*bins->Times)[static_cast<std::size_t>(i)];
            if (fahrenheit) {
                from = CelsiusToFahrenheit(from);
                to = CelsiusToFahrenheit(to);
            }
            text = "X = " + Printf("%.0f-%.0f", from, to) + " " + unit + " Y = " + Printf("%.0f", y1) + " (%)";
        }
    } else if (plot && CursorCount == 2) {
        if (IsContactSensorType(plot->SensorType))
            text = "Y1 = " + ValueText(*plot, y1, false) + "  Y2= " + ValueText(*plot, y2, false);
        else
            text = "Y1 = " + ValueText(*plot, y1, true) + "  Y2 = " + ValueText(*plot, y2, true);
        if (Document)
            Document->CursorSampleChanged(plot->Id, WholeSample(x1));
    }
    SetReadout(text);
    // A histogram's bar under cursor 1 is filled.
    if (BarGraphMode && plot && plot->Times && plot->Values)
        HighlightHistogramBar(*plot->Times, *plot->Values, static_cast<short>(k - 1), one->PointIndex());

    // Of the Y axes from 3 on, only the one of cursor 1's plot stays shown.
    if (const CGraphAxis* own = one->Plot()->YAxis()) {
        const short n = NumberInName(own->Name());
        // Axis 1 is time and axis 2 belongs to slot 0, so neither is switched here. With cursor 1
        // on slot 0, the axis last shown from 3 on stays visible.
        if (n > 2) {
            if (CGraphAxis* shown = graph.Axes().Item(ShownAxis); shown && ShownAxis != n)
                shown->SetVisible(false);
            if (CGraphAxis* axis = graph.Axes().Item(n))
                axis->SetVisible(true);
            ShownAxis = n;
            ActiveAxis = n;
        }
    }
    emit CursorsMoved();
}

// Picks the sample in the middle of the visible time range, or the nearest one by index whose
// value also lies inside the Y axis. For cursor 2 the slot argument is ignored: the plot is cursor
// 1's and the search starts at cursor 1's sample. CURSOR_POINT_NONE means there is no usable
// sample.
int CGraphView::FindCursorStartPoint(short slotFrom1, short cursor) const
{
    const CGraphControl& graph = Graph();
    short slot = -1;
    int lowest = 0;
    if (cursor == 1) {
        slot = static_cast<short>(slotFrom1 - 1);
    } else {
        const CGraphCursor* one = graph.Cursors().Item(1);
        if (!one || !one->Plot())
            return CURSOR_POINT_NONE;
        slot = static_cast<short>(NumberInName(one->Plot()->Name()) - 3);
    }
    if (PlotCount < 1 || slot < 0 || slot >= PlotCount || !Plots[slot].Branch)
        return CURSOR_POINT_NONE;
    const CDataTreeBranch& plot = *Plots[slot].Branch;
    if (!plot.Times || !plot.Values)
        return CURSOR_POINT_NONE;
    const FloatArray& times = *plot.Times;
    const FloatArray& values = *plot.Values;
    const int n = static_cast<int>(std::min(times.size(), values.size()));
    if (n == 0)
        return CURSOR_POINT_NONE;
    const double tmin = GetAxisMinimum(1);
    const double tmax = GetAxisMaximum(1);
    // The value window of the plot's own Y axis.
    const double vmin = GetAxisMinimum(static_cast<short>(slot + 2));
    const double vmax = GetAxisMaximum(static_cast<short>(slot + 2));
    auto time = [&times](int i) { return static_cast<double>(times[static_cast<std::size_t>(i)]); };
    // Both bounds are strict, so a value lying exactly on the edge of the axis does not count as
    // visible.
    auto inside = [&values, vmin, vmax](int i) {
        const double v = values[static_cast<std::size_t>(i)];
        return vmin < v && v < vmax;
    };

    int first = -1;
    int last = -1;
    if (cursor == 1) {
        // Scanning stops at the first sample not before the left edge; the loop after it finds the
        // last one not past the right edge, with sample 0 as the fallback.
        for (int i = 0; i < n && first < 0; ++i)
            if (time(i) >= tmin)
                first = i;
        if (first < 0)
            return CURSOR_POINT_NONE;
        for (int j = n - 1; j >= 1 && last < 0; --j)
            if (time(j) <= tmax)
                last = j;
        if (last < 0)
            last = 0;
    } else {
        const CGraphCursor* one = graph.Cursors().Item(1);
        const int p1 = one->PointIndex();
        if (p1 < 0 || p1 >= n)
            return CURSOR_POINT_NONE;
        for (int i = p1; i < n && first < 0; ++i)
            if (time(i) >= tmin)
                first = i;
        if (first < 0)
            return CURSOR_POINT_NONE;
        for (int j = n - 1; j > p1 && last < 0; --j)
            if (time(j) <= tmax)
                last = j;
        if (last < 0)
            last = p1;
        lowest = p1;
    }
    // With first 10 and last 20 this gives 15. If 15 is outside the value window, the loop below
    // tries 14, 16, 13, 17 and so on.
    int m = first + (last - first) / 2;
    m = std::clamp(m, 0, n - 1);
    if (inside(m))
        return m;
    // Outward from the middle, the earlier sample first.
    for (int lo = m - 1, hi = m + 1; lo > lowest && hi < n; --lo, ++hi) {
        if (inside(lo))
            return lo;
        if (inside(hi))
            return hi;
    }
    // No tried value was visible, so the middle sample is used even though it lies outside the Y
    // range.
    return m;
}

void CGraphView::CycleCursors()
{
    CGraphControl& graph = Graph();
    if (CursorPlots[0] >= 0 && CursorPlots[1] >= 0) {
        RemoveCursors();
        return;
    }
    CGraphCursor* one = graph.Cursors().Item(1);
    CGraphCursor* two = graph.Cursors().Item(2);
    // Plots 1 and 2 are the alarm lines, so fewer than three means there is no data plot to put a
    // cursor on.
    if (graph.Plots().Count() < 3 || !one)
        return;
    if (CursorPlots[0] < 0) {
        CGraphPlot* plot = graph.Plots().Item(CursorStartPlot);
        if (!plot)
            return;
        // CursorPlots holds 0 for a shown cursor and -1 for a hidden one, not a plot number. It
        // and CursorCount are set before the read-out is updated, which chooses its text by the
        // count.
        CursorPlots[0] = 0;
        CursorCount = 1;
        one->SetPlot(plot);
        one->SetPointIndex(CursorStartPoint);
        UpdateCursorReadout();
        EnableAnnotationCommands(TRUE);
        CGraphFrame* frame = ParentFrame();
        if (frame)
            frame->AddAnnotationCursorReady = 1;
        one->SetVisible(true);
        if (!BarGraphMode) {
            one->SetStyle(CURSOR_STYLE_CROSS);
            one->SetPointStyle(CURSOR_POINT_CIRCLE);
            if (frame)
                frame->SecondCursorEnabled = 1;
        } else {
            one->SetStyle(0);
            one->SetPointStyle(0);
        }
        setFocus();
        GraphCtrl->setFocus();
    } else {
        const int start = FindCursorStartPoint(static_cast<short>(CursorSlot() + 1), 2);
        // Without a sample for it, cursor 2 stays hidden.
        if (start == CURSOR_POINT_NONE || !two || !one->Plot())
            return;
        CursorStartPoint = start;
        two->SetVisible(true);
        // The plot is set before the index, since the index counts that plot's samples.
        two->SetPlot(one->Plot());
        two->SetPointIndex(start);
        two->SetStyle(CURSOR_STYLE_CROSS);
        two->SetPointStyle(CURSOR_POINT_CIRCLE);
        CursorPlots[1] = 0;
        CursorCount = 2;
        UpdateCursorReadout();
    }
    // Showing a cursor leaves the pan and the zoom modes.
    if (PanMode)
        LeavePanMode(GRAPH_TRACK_CURSORS);
    if (ZoomMode)
        LeaveZoomMode(GRAPH_TRACK_CURSORS);
    // Set last so that it has the final say over the mode given to LeavePanMode or LeaveZoomMode:
    // dragging captions stays in force while that mode is on.
    graph.SetTrackMode(MoveAnnotationMode ? GRAPH_TRACK_DRAG_ANNOTATION : GRAPH_TRACK_CURSORS);
}

void CGraphView::RemoveCursors()
{
    CGraphControl& graph = Graph();
    CursorPlots[0] = CursorPlots[1] = -1;
    CursorStartPlot = 0;
    CGraphFrame* frame = ParentFrame();
    if (frame)
        frame->CursorChecked = 0;
    for (short number : {1, 2}) {
        if (CGraphCursor* cursor = graph.Cursors().Item(number)) {
            cursor->SetVisible(false);
            cursor->SetStyle(0);
            cursor->SetPointStyle(0);
        }
    }
    // The bar graph's highlight of the bar under cursor 1.
    if (BarGraphMode)
        if (CGraphAnnotation* highlight = graph.Annotations().Item(1))
            highlight->SetVisible(false);
    if (frame) {
        frame->SecondCursorEnabled = 0;
        frame->AddAnnotationCursorReady = 0;
    }
    EnableAnnotationCommands(FALSE);
    CursorCount = 0;
    // Asked for after the cursor state has been cleared, so the mode is chosen with no cursor
    // shown.
    graph.SetTrackMode(ImpliedTrackMode());
    SetReadout("");
    // Emitted here directly because this path does not run UpdateCursorReadout, which otherwise
    // sends the signal.
    emit CursorsMoved();
}

void CGraphView::HideSecondCursor()
{
    if (CGraphCursor* two = Graph().Cursors().Item(2))
        two->SetVisible(false);
    // The state changes before the read-out is updated, so the text returns from the two values to
    // the time and value of cursor 1.
    CursorPlots[1] = -1;
    CursorCount = 1;
    UpdateCursorReadout();
}

void CGraphView::OnDisplayCursor()
{
    if (Graph().Plots().Count() < 3 || PlotCount < 1 || !Plots[0].Branch)
        return;
    if (CursorCount == 0) {
        const int start = FindCursorStartPoint(1, 1);
        if (start == CURSOR_POINT_NONE) {
            ShowMessage(NO_CURSOR_POINT_MESSAGE);
            return;
        }
        // Control plot 3 is slot 0, the plot searched just above. It must be set on each showing,
        // as RemoveCursors resets it to 0.
        CursorStartPlot = 3;
        CursorStartPoint = start;
        CycleCursors();
    } else {
        RemoveCursors();
    }
    if (CursorCount > 0)
        UpdateCursorReadout();
}

void CGraphView::OnToggleSecondCursor()
{
    // With no cursor shown neither branch applies, so cursor 2 cannot appear before cursor 1.
    if (CursorCount == 1) {
        const int start = FindCursorStartPoint(1, 2);
        if (start == CURSOR_POINT_NONE) {
            ShowMessage(NO_CURSOR_POINT_MESSAGE);
            return;
        }
        CursorStartPoint = start;
        CycleCursors();
        UpdateCursorReadout();
    } else if (CursorCount == 2) {
        HideSecondCursor();
        UpdateCursorReadout();
    }
}

void CGraphView::OnGraphKeyDown(short keyCode)
{
    if (keyCode == VK_RIGHT_ARROW)
        MoveCursor(TRUE);
    else if (keyCode == VK_LEFT_ARROW)
        MoveCursor(FALSE);
}

// Moves cursor 1 by one sample and leaves cursor 2 where it is. At either end the index stays put,
// but the read-out is still refreshed.
void CGraphView::MoveCursor(BOOL right)
{
    if (CursorCount == 0)
        return;
    CGraphCursor* one = Graph().Cursors().Item(1);
    if (!one)
        return;
    const int index = one->PointIndex();
    if (right) {
        // The last valid index is one less than the point count: with 100 points, the cursor stops
        // at 99. In the bar graph, moving left stops at index 2 instead of 0.
        if (one->Plot() && index < static_cast<int>(one->Plot()->PointCount()) - 1)
            one->SetPointIndex(index + 1);
    } else if (index > (BarGraphMode ? 2 : 0)) {
        one->SetPointIndex(index - 1);
    }
    UpdateCursorReadout();
}

void CGraphView::OnCursorChange()
{
    UpdateCursorReadout();
}
