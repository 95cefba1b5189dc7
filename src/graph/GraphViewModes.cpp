// The graph's mouse modes and the control's events: the zoom mode with its stack of the
// ranges before each zoom, the pan mode, the crop of the shown plots to the visible time
// window, the axis zones (a drag along an axis moves its maximum, a double click
// autoscales it), the pointer shapes, and the graph tool bar's commands.
#include "graph/GraphView.h"

#include "app/ViewDocumentInterface.h"
#include "app/ViewFrameInterface.h"
#include "core/CommonHelpers.h"
#include "graph/GraphFrame.h"
#include "graph/control/GraphControl.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The axis zones: the time axis along the bottom 45 pixels of the control, the left Y axis
// along its first 40 pixels and the right one along its last 45, both above H - 100.
constexpr int TIME_ZONE_HEIGHT = 45;
constexpr int LEFT_ZONE_WIDTH = 40;
constexpr int RIGHT_ZONE_WIDTH = 45;
constexpr int SIDE_ZONE_BOTTOM_MARGIN = 100;

// The step of an axis drag: a tenth of the range, at least 0.1.
double DragStep(const CGraphAxis& axis)
{
    // A range from 20 to 70 gives a step of 5. A range only 0.4 wide would give 0.04 and gets 0.1
    // instead, which can be too much to take off its maximum; DragAxis checks for that.
    return std::max((axis.Maximum() - axis.Minimum()) / 10.0, 0.1);
}

}  // namespace

void CGraphView::ConnectControl()
{
    CGraphControl* graph = GraphCtrl;
    connect(graph, &CGraphControl::MouseDown, this,
            [this](short button, short shift, int x, int y, double, double) { OnGraphMouseDown(button, shift, x, y); });
    connect(graph, &CGraphControl::MouseMove, this,
            [this](short button, short shift, int x, int y, double, double) { OnGraphMouseMove(button, shift, x, y); });
    connect(graph, &CGraphControl::MouseUp, this,
            [this](short button, short shift, int x, int y, double, double) { OnGraphMouseUp(button, shift, x, y); });
    connect(graph, &CGraphControl::DblClick, this, [this] { OnGraphDblClick(); });
    connect(graph, &CGraphControl::KeyDown, this, [this](short key, short) { OnGraphKeyDown(key); });
    connect(graph, &CGraphControl::CursorChange, this, [this](int, double, double, bool) { OnCursorChange(); });
    connect(graph, &CGraphControl::PlotMouseDown, this,
            [this](short, short, double, double, short plotIndex, int pointIndex) {
                OnPlotMouseDown(plotIndex, pointIndex);
            });
    connect(graph, &CGraphControl::AnnotationChange, this,
            [this](short annotation, bool tracking) { OnAnnotationChange(annotation, tracking); });
}

// ---------------------------------------------------------------------------- modes

short CGraphView::ImpliedTrackMode() const
{
    // The order decides which mode wins when more than one flag is set: zoom, then pan, then
    // moving annotations. With none of them set, a first cursor on a plot (CursorPlots[0] not
    // negative) asks for the cursor mode.
    if (ZoomMode)
        return GRAPH_TRACK_ZOOM_RECT;
    if (PanMode)
        return GRAPH_TRACK_PAN;
    if (MoveAnnotationMode)
        return GRAPH_TRACK_DRAG_ANNOTATION;
    return CursorPlots[0] < 0 ? GRAPH_TRACK_NORMAL : GRAPH_TRACK_CURSORS;
}

void CGraphView::LeaveZoomMode(short trackMode)
{
    // The flag has to be cleared before UpdatePointer, because PointerAt chooses the shape from
    // it. The caller names the track mode that follows, so a switch straight to pan does not pass
    // through the normal mode.
    ZoomMode = 0;
    ZoomStack.clear();
    ZoomStack.shrink_to_fit();
    if (CGraphFrame* frame = ParentFrame())
        frame->ZoomChecked = 0;
    Graph().SetTrackMode(trackMode);
    UpdatePointer();
}

void CGraphView::LeavePanMode(short trackMode)
{
    PanMode = 0;
    if (CGraphFrame* frame = ParentFrame())
        frame->PanChecked = 0;
    Graph().SetTrackMode(trackMode);
    UpdatePointer();
}

void CGraphView::ToggleZoomMode()
{
    if (ZoomMode) {
        // Leaving zoom goes back to the cursors if there are any, but a move-annotation mode that
        // is still on takes precedence and sets the track mode once more.
        LeaveZoomMode(CursorPlots[0] < 0 ? GRAPH_TRACK_NORMAL : GRAPH_TRACK_CURSORS);
        if (MoveAnnotationMode)
            Graph().SetTrackMode(GRAPH_TRACK_DRAG_ANNOTATION);
        return;
    }
    // Pan is ended before zoom begins, and TogglePanMode does the reverse, so these two toggles
    // never leave both flags set.
    if (PanMode)
        LeavePanMode(GRAPH_TRACK_ZOOM_RECT);
    ZoomMode = 1;
    // UpdateZoomStack compares this with the control's plot count less two to notice that plots
    // were added or removed. That works only as long as the control holds exactly two plots more
    // than PlotCount.
    ZoomPlotCount = PlotCount;
    if (CGraphFrame* frame = ParentFrame())
        frame->ZoomChecked = 1;
    Graph().SetTrackMode(GRAPH_TRACK_ZOOM_RECT);
    UpdatePointer();
}

void CGraphView::TogglePanMode()
{
    if (PanMode) {
        LeavePanMode(MoveAnnotationMode ? GRAPH_TRACK_DRAG_ANNOTATION : GRAPH_TRACK_CURSORS);
        return;
    }
    if (ZoomMode)
        LeaveZoomMode(GRAPH_TRACK_PAN);
    PanMode = 1;
    if (CGraphFrame* frame = ParentFrame())
        frame->PanChecked = 1;
    Graph().SetTrackMode(GRAPH_TRACK_PAN);
    UpdatePointer();
}

// With push set, the present ranges are saved as a step to return to; without it, the newest step
// is taken off the stack and applied. An empty stack with an unchanged plot count does nothing and
// leaves the zoom mode on.
void CGraphView::UpdateZoomStack(BOOL push)
{
    const int dataPlots = Graph().Plots().Count() - 2;
    if (push) {
        // Plots came or went since the zoom mode began: their old ranges mean nothing now.
        if (dataPlots != ZoomPlotCount)
            LeaveZoomMode(GRAPH_TRACK_NORMAL);
        ZoomDataStruct step;
        // Axis 1 is the time axis and the plot in slot k has axis k + 2, so slot 0 is on axis 2
        // and slot 3 on axis 5. The other methods here count the same way.
        step.XMinimum = GetAxisMinimum(1);
        step.XMaximum = GetAxisMaximum(1);
        TimeAxisInfo.Autoscale = 0;
        for (short k = 0; k < PlotCount; ++k) {
            step.YMinimum[k] = GetAxisMinimum(static_cast<short>(k + 2));
            step.YMaximum[k] = GetAxisMaximum(static_cast<short>(k + 2));
            Plots[k].Autoscale = 0;
        }
        // A step equal to the newest one is not saved again. Two left presses with small moves
        // that change no range therefore leave one step, and stepping back does not have to pass
        // through duplicates.
        bool differs = ZoomStack.empty();
        if (!differs) {
            const ZoomDataStruct& newest = ZoomStack.back();
            differs = newest.XMinimum != step.XMinimum || newest.XMaximum != step.XMaximum;
            for (short k = 0; k < PlotCount && !differs; ++k)
                differs = newest.YMinimum[k] != step.YMinimum[k] || newest.YMaximum[k] != step.YMaximum[k];
        }
        if (differs)
            ZoomStack.push_back(step);
        // Any value but 0 stops OnGraphMouseMove from saving again, so each left press gives at
        // most one step, taken at the first move after it.
        ZoomState = 3;
        return;
    }
    if (dataPlots == ZoomPlotCount && !ZoomStack.empty()) {
        // The step is copied, not referenced, because pop_back destroys the element before its
        // ranges are applied.
        const ZoomDataStruct step = ZoomStack.back();
        ZoomStack.pop_back();
        SetAxisRange(1, step.XMinimum, step.XMaximum);
        for (short k = 0; k < PlotCount; ++k)
            SetAxisRange(static_cast<short>(k + 2), step.YMinimum[k], step.YMaximum[k]);
    } else if (dataPlots != ZoomPlotCount) {
        LeaveZoomMode(GRAPH_TRACK_NORMAL);
    }
}

// ---------------------------------------------------------------------------- crop

std::vector<PlotCropStruct> CGraphView::CropCuts() const
{
    std::vector<PlotCropStruct> cuts;
    const double tmin = GetAxisMinimum(1);
    const double tmax = GetAxisMaximum(1);
    for (short k = 0; k < PlotCount; ++k) {
        const CDataTreeBranch* plot = Plots[k].Branch;
        if (!plot || !plot->Times || !plot->Values)
            continue;
        // The shorter of the two arrays sets the limit, so that every index found is valid in
        // both.
        const int count = static_cast<int>(std::min(plot->Times->size(), plot->Values->size()));
        const FloatArray& times = *plot->Times;
        // The search runs forward for the first sample at or after tmin and backward for the last
        // at or before tmax, which relies on ascending times. With samples at 0, 10, 20, 30 and
        // 40, a window from 12 to 33 gives 2 and 3. A window from 12 to 18 falls between samples
        // and gives 2 and 1, so the plot is left out.
        int first = -1;
        for (int i = 0; i < count && first < 0; ++i)
            if (static_cast<double>(times[static_cast<std::size_t>(i)]) >= tmin)
                first = i;
        int last = -1;
        for (int i = count - 1; i >= 0 && last < 0; --i)
            if (static_cast<double>(times[static_cast<std::size_t>(i)]) <= tmax)
                last = i;
        // A plot without a sample in the window stays as it is.
        if (first < 0 || last < first)
            continue;
        cuts.push_back({k, first, last});
    }
    return cuts;
}

BOOL CGraphView::Crop()
{
    // All cuts are worked out from the visible window before any plot is cut, since the cropping
    // ends by autoscaling, which would change that window.
    return Crop(CropCuts());
}

BOOL CGraphView::Crop(const std::vector<PlotCropStruct>& cuts)
{
    BOOL cut = FALSE;
    for (const PlotCropStruct& c : cuts) {
        if (c.Slot < 0 || c.Slot >= PlotCount || !Plots[c.Slot].Branch)
            continue;
        if (CropPlotSamples(*Plots[c.Slot].Branch, c.First, c.Last)) {
            cut = TRUE;
            // One below the count: the next update sends the plot again.
            Plots[c.Slot].PlottedCount = Plots[c.Slot].Branch->ValueCount() - 1;
            Plots[c.Slot].ScannedCount = 0;
        }
    }
    // The ranges before a zoom belong to data that are gone.
    ZoomStack.clear();
    // This and the steps below run even when no plot was cut, so a call with an empty list still
    // clears the zoom steps, removes the cursors and autoscales. Only the return value tells
    // whether samples were removed.
    RemoveCursors();
    if (PlotCount > 0 && Plots[0].Branch)
        SetTimeAxisFormat(Plots[0].Branch->StartTime, Plots[0].Branch->IntervalSeconds);
    UpdateTimeAxis(FALSE);
    AutoscaleAll();
    return cut;
}

// ---------------------------------------------------------------------------- events

short CGraphView::HitTestAxisZone(int x, int y) const
{
    const int w = GraphCtrl->width();
    const int h = GraphCtrl->height();
    const int sideBottom = h - SIDE_ZONE_BOTTOM_MARGIN;
    // With the statistics bar shown under the graph, a position at or below the control's bottom
    // edge belongs to no zone. With the bar hidden, such a position still counts as the time zone.
    const bool insideControl = !StatisticsShown || y < h;
    // In a control 600 wide and 400 high, the side zones end above y = 300 and the time zone
    // starts below y = 355, so x = 20 is the left zone at y = 150, no zone at y = 320 and the time
    // zone at y = 380. The right zone covers x from 556 to 599 and needs a third axis.
    if (x < LEFT_ZONE_WIDTH && y < sideBottom && insideControl)
        return AXIS_ZONE_LEFT;
    if (x > w - RIGHT_ZONE_WIDTH && x < w && y < sideBottom && Graph().Axes().Count() > 2 && insideControl)
        return AXIS_ZONE_RIGHT;
    if (y > h - TIME_ZONE_HEIGHT && insideControl)
        return AXIS_ZONE_TIME;
    return AXIS_ZONE_NONE;
}

void CGraphView::OnGraphMouseDown(short button, short shift, int x, int y)
{
    (void)shift;
    GraphCtrl->setFocus(Qt::MouseFocusReason);
    // The double click event brings no position, so OnGraphDblClick uses the one kept here.
    PressX = x;
    PressY = y;
    // A press away from every plot point starts no cursor (the control reports a point
    // right after this event).
    CursorStartPlot = 0;
    if (HitTestAxisZone(x, y) != AXIS_ZONE_NONE) {
        // A press with any button in an axis zone starts a drag and ends here, so it neither
        // begins a zoom nor steps back from one.
        AxisDrag = 1;
        DragX = x;
        DragY = y;
        return;
    }
    if (!ZoomMode)
        return;
    // A left press only arms the zoom: the ranges are saved at the first move, so a plain click
    // saves nothing. Any other button goes back one step at once.
    if (button == GRAPH_BUTTON_LEFT)
        ZoomState = 0;
    else
        UpdateZoomStack(FALSE);
}

void CGraphView::OnGraphMouseMove(short button, short shift, int x, int y)
{
    GraphCtrl->setCursor(PointerAt(x, y));
    if (ZoomMode && ZoomState == 0)
        UpdateZoomStack(TRUE);
    DragAxis(button, shift, x, y);
}

void CGraphView::OnGraphMouseUp(short button, short shift, int x, int y)
{
    (void)button;
    (void)shift;
    (void)x;
    (void)y;
    // This has to be read before AxisDrag is cleared below, or the ranges set by an axis drag
    // would not be kept.
    const bool rangesMayHaveMoved = AxisDrag || ZoomMode || PanMode;
    ZoomState = 3;
    AxisDrag = 0;
    if (rangesMayHaveMoved)
        KeepMouseRanges();
    RedrawAnnotationsAndGaps();
    // The signal is sent on every release, also when no range changed, so a receiver must not take
    // it as proof of a new range.
    emit ShownRangeChanged();
}

void CGraphView::KeepMouseRanges()
{
    TimeAxisInfo.Minimum = GetAxisMinimum(1);
    TimeAxisInfo.Maximum = GetAxisMaximum(1);
    for (short k = 0; k < PlotCount; ++k) {
        Plots[k].Minimum = GetAxisMinimum(static_cast<short>(k + 2));
        Plots[k].Maximum = GetAxisMaximum(static_cast<short>(k + 2));
    }
}

// Each mouse move shifts the maximum by one step, whatever the distance covered, so the speed
// depends on the number of moves. The step is worked out afresh each time: a range from 0 to 100
// dragged right goes to 90, and one move back left adds 9 and gives 99. The zone is looked up from
// the present position, so a drag that wanders into another zone moves that zone's axis instead.
void CGraphView::DragAxis(short button, short shift, int x, int y)
{
    (void)button;
    (void)shift;
    if (!AxisDrag)
        return;
    CGraphControl& graph = Graph();
    const int w = GraphCtrl->width();
    const int h = GraphCtrl->height();
    const int sideBottom = h - SIDE_ZONE_BOTTOM_MARGIN;
    const CGraphAxis* timeAxis = graph.Axes().Item(1);
    const CGraphAxis* leftAxis = graph.Axes().Item(2);
    const CGraphAxis* rightAxis = graph.Axes().Count() > 2 ? graph.Axes().Item(ActiveAxis) : nullptr;
    const double timeStep = timeAxis ? DragStep(*timeAxis) : 0.1;
    const double leftStep = leftAxis ? DragStep(*leftAxis) : 0.1;
    const double rightStep = rightAxis ? DragStep(*rightAxis) : 0.1;

    // A new maximum is taken only while it stays above the minimum.
    auto moveMaximum = [this](short axis, double maximum) {
        // With a range from 5 to 5.08 the step is 0.1 and the lowered maximum would be 4.98, below
        // the minimum, so the range stays as it is.
        if (maximum > GetAxisMinimum(axis))
            SetAxisMaximum(axis, maximum);
    };

    if (timeAxis && y > h - TIME_ZONE_HEIGHT) {
        const double m0 = GetAxisMinimum(1);
        const double M0 = GetAxisMaximum(1);
        // Moving right lowers the maximum and stretches the curves along with the pointer; moving
        // left raises it and squeezes them.
        const bool right = DragX < x;
        if (DragX < x)
            moveMaximum(1, M0 - timeStep);
        else if (DragX > x)
            moveMaximum(1, M0 + timeStep);
        // An axis drag must not move the minimum. If it dropped after the maximum was set, it is
        // put back, and the return keeps the old drag position as the reference for the next move.
        if (GetAxisMinimum(1) < m0) {
            SetAxisRange(1, m0, right ? M0 : GetAxisMaximum(1) + timeStep);
            return;
        }
        DragX = x;
        DragY = y;
    }
    if (leftAxis && x < LEFT_ZONE_WIDTH && y < sideBottom) {
        const double m0 = GetAxisMinimum(2);
        const double M0 = GetAxisMaximum(2);
        // Pixel rows count downwards, so a larger y is a move down: it raises the maximum and
        // lowers the curves, and a move up does the opposite.
        if (DragY < y)
            moveMaximum(2, M0 + leftStep);
        else if (DragY > y)
            moveMaximum(2, M0 - leftStep);
        if (GetAxisMinimum(2) < m0) {
            SetAxisRange(2, m0, M0);
            return;
        }
        DragX = x;
        DragY = y;
    }
    if (rightAxis && x > w - RIGHT_ZONE_WIDTH && x < w && y < sideBottom) {
        const double m0 = GetAxisMinimum(ActiveAxis);
        const double M0 = GetAxisMaximum(ActiveAxis);
        if (DragY < y)
            moveMaximum(ActiveAxis, M0 + rightStep);
        else if (DragY > y)
            moveMaximum(ActiveAxis, M0 - rightStep);
        if (GetAxisMinimum(ActiveAxis) < m0) {
            SetAxisRange(ActiveAxis, m0, M0);
            return;
        }
        DragX = x;
        DragY = y;
    }
}

void CGraphView::OnGraphDblClick()
{
    GraphCtrl->setFocus(Qt::MouseFocusReason);
    // The double click comes where the press before it was.
    switch (HitTestAxisZone(PressX, PressY)) {
    case AXIS_ZONE_TIME:
        TimeAxisInfo.Autoscale = 1;
        FitTimeAxis();
        break;
    case AXIS_ZONE_LEFT:
        if (PlotCount > 0) {
            Plots[0].Autoscale = 1;
            AutoscaleAxis(2, 0, 0);
        }
        break;
    case AXIS_ZONE_RIGHT:
        // The right zone works on the active axis, whose plot is in slot ActiveAxis - 2 (axis 3 is
        // slot 1). The check keeps the index inside the slots in use.
        if (ActiveAxis - 2 >= 0 && ActiveAxis - 2 < PlotCount) {
            Plots[ActiveAxis - 2].Autoscale = 1;
            AutoscaleAxis(ActiveAxis, 0, 0);
        }
        break;
    default:
        // The press cleared this value and OnPlotMouseDown set it again if a point was hit, so 1
        // or more means the double click was on a plot point.
        if (CursorStartPlot < 1)
            CursorStartPlot = 0;  // no plot point was clicked
        else if (!ZoomMode)
            CycleCursors();
        break;
    }
}

void CGraphView::OnPlotMouseDown(short plotIndex, int pointIndex)
{
    // Stored one higher than the index, so that 0 can mean no plot: plot 0 is kept as 1.
    CursorStartPlot = static_cast<short>(plotIndex + 1);
    CursorStartPoint = pointIndex;
}

QCursor CGraphView::PointerAt(int x, int y) const
{
    // The axis zones come before the modes, as in OnGraphMouseDown, where a press in a zone drags
    // the axis even while zoom or pan is on.
    switch (HitTestAxisZone(x, y)) {
    case AXIS_ZONE_TIME: return QCursor(Qt::SizeHorCursor);
    case AXIS_ZONE_LEFT:
    case AXIS_ZONE_RIGHT: return QCursor(Qt::SizeVerCursor);
    default: break;
    }
    if (PanMode)
        return QCursor(Qt::SizeAllCursor);
    if (ZoomMode)
        return ZoomPointer;
    return QCursor(Qt::ArrowCursor);
}

void CGraphView::UpdatePointer()
{
    // A mode can change without a mouse move, for instance from the tool bar, so the pointer's
    // position is asked for here; otherwise the old shape would stay until the next move.
    const QPoint at = GraphCtrl->mapFromGlobal(QCursor::pos());
    GraphCtrl->setCursor(PointerAt(at.x(), at.y()));
}

// ---------------------------------------------------------------------------- tool bar

void CGraphView::OnGraphBarCommand(UINT id)
{
    switch (id) {
    case ID_GRAPHBAR_ADD_ANNOTATION: AddAnnotation(); break;
    case ID_GRAPHBAR_MOVE_ANNOTATION: ToggleMoveAnnotationMode(); break;
    case ID_GRAPHBAR_ZOOM_IN: ToggleZoomMode(); break;
    case ID_GRAPHBAR_PAN: TogglePanMode(); break;
    case ID_GRAPHBAR_AUTOSCALE: AutoscaleAll(); break;
    case ID_GRAPHBAR_CURSOR: OnDisplayCursor(); break;
    case ID_GRAPHBAR_SECOND_CURSOR: OnToggleSecondCursor(); break;
    case ID_GRAPHBAR_PROPERTIES:
        if (Document)
            Document->OpenGraphProperties();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------- statistics bar

void CGraphView::AttachStatisticsBar(QWidget* bar)
{
    if (StatisticsBarWidget == bar)
        return;
    if (StatisticsBarWidget) {
        // The previous bar is taken out of the layout and hidden but not deleted, and it stays a
        // child of this view until it is given another parent.
        Layout->removeWidget(StatisticsBarWidget);
        StatisticsBarWidget->hide();
    }
    StatisticsBarWidget = bar;
    if (!bar)
        return;
    bar->setParent(this);
    Layout->addWidget(bar, 0);
    bar->setVisible(StatisticsShown != 0);
}

void CGraphView::SetStatisticsBarShown(BOOL shown, int height)
{
    // The state is kept even when no bar is attached: AttachStatisticsBar applies it to a bar that
    // comes later, and HitTestAxisZone reads it.
    StatisticsShown = shown ? 1 : 0;
    if (StatisticsBarWidget) {
        if (shown)
            StatisticsBarWidget->setFixedHeight(std::max(height, 0));
        // A height of 0 or less hides the bar although StatisticsShown stays set.
        StatisticsBarWidget->setVisible(shown && height > 0);
    }
    if (IViewFrame* frame = Frame())
        frame->CheckViewCommand(ViewCommand::Statistics, shown ? TRUE : FALSE);
    RedrawAnnotationsAndGaps();
}
