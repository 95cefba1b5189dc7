// What the graph lays over its data plots: the text annotations of the plots (a caption
// linked to its sample, kept at a fixed pixel offset from it whatever the zoom), the white
// marks over the runs of missing samples, and the alarm-level lines of one plot.
//
// The control's first two annotations (one in the bar graph) are reserved; every caption
// and gap mark is an annotation added after them and rebuilt from the plots on each redraw.
#include "graph/GraphView.h"

#include "app/ViewDocumentInterface.h"
#include "app/ViewFrameInterface.h"
#include "graph/AnnotationCaptionDialog.h"
#include "graph/GraphFrame.h"
#include "graph/control/GraphControl.h"
#include "platform/qt/ModalRunner.h"
#include "storage/SensorTypes.h"

#include <QEvent>

#include <cmath>
#include <cstdlib>

namespace {

// A new annotation: its caption 50 pixels up and to the right of its sample.
constexpr double NEW_SLOPE = 1.0;
constexpr double NEW_DISTANCE = 100.0;
// A caption straight above or below its sample: a slope this steep stands for it.
constexpr double VERTICAL_SLOPE = 1.0e9;
// Controls this small have no room for a plot area worth placing captions in.
constexpr int SMALLEST_WINDOW = 45;

constexpr short ANNOTATION_SNAP_TO_POINT = 5;
constexpr short ANNOTATION_DRAGGABLE = 2;
constexpr short CAPTION_BOTTOM_LEFT = 6;
constexpr short SHAPE_LINE = 2;
constexpr COLORREF GAP_COLOUR = 0xFFFFFF;

int SampleCount(const CDataTreeBranch& plot)
{
    if (!plot.Times || !plot.Values)
        return 0;
    return static_cast<int>(std::min(plot.Times->size(), plot.Values->size()));
}

}  // namespace

// ---------------------------------------------------------------------------- geometry

BOOL CGraphView::PixelScales(short slot, double& ux, double& uy) const
{
    const CGraphControl& graph = Graph();
    if (graph.width() <= SMALLEST_WINDOW || graph.height() <= SMALLEST_WINDOW)
        return FALSE;
    const QRectF area = graph.PlotArea();
    if (area.width() < 1.0 || area.height() < 1.0)
        return FALSE;
    const double xSpan = GetAxisMaximum(1) - GetAxisMinimum(1);
    const double ySpan = GetAxisMaximum(static_cast<short>(slot + 2)) - GetAxisMinimum(static_cast<short>(slot + 2));
    if (!(xSpan > 0.0) || !(ySpan > 0.0) || !std::isfinite(xSpan) || !std::isfinite(ySpan))
        return FALSE;
    // Axis units per pixel of the plot area.
    ux = xSpan / area.width();
    uy = ySpan / area.height();
    return TRUE;
}

int CGraphView::FindAnnotation(short slot, DWORD pointIndex) const
{
    if (slot < 0 || slot >= PlotCount || !Plots[slot].Branch)
        return -1;
    const std::vector<GraphTextAnnotation>& annotations = Plots[slot].Branch->Annotations;
    for (std::size_t i = 0; i < annotations.size(); ++i)
        if (annotations[i].PointIndex == pointIndex)
            return static_cast<int>(i);
    return -1;
}

void CGraphView::PlaceAnnotation(int pointIndex, short slot, const std::string& caption, BYTE isNew)
{
    if (slot < 0 || slot >= PlotCount || !Plots[slot].Branch)
        return;
    CDataTreeBranch& plot = *Plots[slot].Branch;
    CGraphControl& graph = Graph();
    if (pointIndex < 0 || pointIndex >= SampleCount(plot) || graph.Axes().Count() < slot + 2 ||
        graph.Plots().Count() < slot + 3)
        return;
    if (isNew) {
        // Kept while annotations are hidden too: shown with them.
        plot.Annotations.push_back(
            GraphTextAnnotation{static_cast<DWORD>(pointIndex), caption, NEW_SLOPE, NEW_DISTANCE, 0});
        if (Document)
            Document->ShownDataChanged();
        RedrawAnnotationsAndGaps();
        return;
    }
    if (!AnnotationsShown)
        return;
    const int found = FindAnnotation(slot, static_cast<DWORD>(pointIndex));
    if (found < 0)
        return;
    const GraphTextAnnotation& geometry = plot.Annotations[static_cast<std::size_t>(found)];
    double ux = 0.0;
    double uy = 0.0;
    if (!PixelScales(slot, ux, uy))
        return;
    const double t = (*plot.Times)[static_cast<std::size_t>(pointIndex)];
    const double v = (*plot.Values)[static_cast<std::size_t>(pointIndex)];
    const double k = geometry.Slope;
    const double d = geometry.Distance;
    // The anchor lies d / 2 pixels from the sample along slope k.
    const double u = std::sqrt(d * d / (4.0 * (k * k + 1.0)));
    const double side = geometry.LeftOfPoint ? -1.0 : 1.0;
    const double x = t + side * u * ux;
    const double y = v + side * k * u * uy;
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    DrawAnnotation(graph.Plots().Item(static_cast<short>(slot + 3)), pointIndex, caption, x, y);
}

void CGraphView::DrawAnnotation(CGraphPlot* plot, int pointIndex, const std::string& caption, double x, double y)
{
    CGraphAnnotation* annotation = Graph().Annotations().Add();
    if (!annotation)
        return;
    annotation->SetCoordinateType(0);
    annotation->SetSnapMode(ANNOTATION_SNAP_TO_POINT);
    annotation->SetDragMode(ANNOTATION_DRAGGABLE);
    annotation->Caption().SetAlignment(CAPTION_BOTTOM_LEFT);
    annotation->Arrow().SetHeadStyle(0);
    annotation->Caption().SetText(caption);
    annotation->Caption().SetColor(0x000000);
    annotation->SetPlot(plot);
    annotation->SetPointIndex(pointIndex);
    annotation->Caption().SetX(x);
    annotation->Caption().SetY(y);
    annotation->SetVisible(true);
}

void CGraphView::DrawPlotAnnotations(short slot)
{
    if (slot < 0 || slot >= PlotCount || !Plots[slot].Branch)
        return;
    // A copy: placing reads the plot's list.
    const std::vector<GraphTextAnnotation> annotations = Plots[slot].Branch->Annotations;
    for (const GraphTextAnnotation& annotation : annotations)
        PlaceAnnotation(static_cast<int>(annotation.PointIndex), slot, annotation.Caption, FALSE);
}

void CGraphView::ClearDrawnAnnotations()
{
    CGraphAnnotations& annotations = Graph().Annotations();
    const short reserved = BarGraphMode ? 1 : 2;
    if (!BarGraphMode)
        for (short number = 1; number <= reserved; ++number)
            if (CGraphAnnotation* annotation = annotations.Item(number))
                annotation->SetVisible(false);
    while (annotations.Count() > reserved)
        annotations.Remove(annotations.Count());
}

void CGraphView::RedrawAnnotationsAndGaps()
{
    ClearDrawnAnnotations();
    for (short k = 0; k < PlotCount; ++k) {
        const CDataTreeBranch* plot = Plots[k].Branch;
        if (!plot)
            continue;
        const std::vector<PlotGapStruct> gaps = plot->Gaps;
        for (const PlotGapStruct& gap : gaps)
            DrawPlotGap(k, gap.Start, gap.End);
    }
    if (AnnotationsShown)
        for (short k = 0; k < PlotCount; ++k)
            DrawPlotAnnotations(k);
}

// The gap marks are drawn with the captions: a redraw of the marks alone would take the
// captions off the graph until the next change of scale.
void CGraphView::RedrawPlotGaps()
{
    RedrawAnnotationsAndGaps();
}

void CGraphView::DrawPlotGap(short slot, int first, int last)
{
    if (slot < 0 || slot >= PlotCount || !Plots[slot].Branch)
        return;
    const CDataTreeBranch& plot = *Plots[slot].Branch;
    // A gap reaching past the last sample is not drawn.
    if (first < 0 || first > last || last >= SampleCount(plot))
        return;
    CGraphPlot* controlPlot = Graph().Plots().Item(static_cast<short>(slot + 3));
    CGraphAnnotation* mark = Graph().Annotations().Add();
    if (!mark)
        return;
    mark->Shape().SetType(SHAPE_LINE);
    mark->SetCoordinateType(0);
    mark->SetPlot(controlPlot);
    mark->Shape().SetColor(GAP_COLOUR);
    mark->Shape().SetLineWidth(1);
    mark->Caption().SetText("");
    mark->Arrow().SetVisible(false);
    const auto a = static_cast<std::size_t>(first);
    const auto b = static_cast<std::size_t>(last);
    mark->Shape().SetCoordinates({(*plot.Times)[a], (*plot.Times)[b]}, {(*plot.Values)[a], (*plot.Values)[b]});
    mark->SetVisible(true);
}

bool CGraphView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GraphCtrl && event->type() == QEvent::Resize)
        RedrawAnnotationsAndGaps();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- commands

void CGraphView::AddAnnotation()
{
    const CGraphCursor* one = Graph().Cursors().Item(1);
    const short slot = CursorSlot();
    if (CursorPlots[0] < 0 || !one || slot < 0)
        return;
    AddAnnotationAt(slot, one->PointIndex());
}

void CGraphView::AddAnnotationAt(short slot, int pointIndex)
{
    CAnnotationCaptionDialog dialog(this);
    dialog.Caption.clear();
    if (RunModal(dialog) == QDialog::Accepted)
        PlaceAnnotation(pointIndex, slot, dialog.Caption, TRUE);
    GraphCtrl->setFocus();
}

void CGraphView::EditAnnotationCaption(short slot, DWORD pointIndex)
{
    const int found = FindAnnotation(slot, pointIndex);
    if (found >= 0) {
        GraphTextAnnotation& annotation = Plots[slot].Branch->Annotations[static_cast<std::size_t>(found)];
        CAnnotationCaptionDialog dialog(this);
        dialog.Caption = annotation.Caption;
        if (RunModal(dialog) == QDialog::Accepted) {
            // The list may not have changed while the dialog was open; look again.
            const int again = FindAnnotation(slot, pointIndex);
            if (again >= 0) {
                Plots[slot].Branch->Annotations[static_cast<std::size_t>(again)].Caption = dialog.Caption;
                if (Document)
                    Document->ShownDataChanged();
                RedrawAnnotationsAndGaps();
            }
        }
    }
    GraphCtrl->setFocus();
}

void CGraphView::DeleteAnnotation(short slot, DWORD pointIndex)
{
    const int found = FindAnnotation(slot, pointIndex);
    if (found >= 0) {
        std::vector<GraphTextAnnotation>& annotations = Plots[slot].Branch->Annotations;
        annotations.erase(annotations.begin() + found);
        if (Document)
            Document->ShownDataChanged();
        RedrawAnnotationsAndGaps();
    }
    GraphCtrl->setFocus();
}

void CGraphView::ToggleAnnotations()
{
    AnnotationsShown = AnnotationsShown ? 0 : 1;
    IViewFrame* frame = Frame();
    CGraphFrame* graphFrame = ParentFrame();
    if (frame)
        frame->CheckViewCommand(ViewCommand::ShowAnnotations, AnnotationsShown);
    if (graphFrame) {
        graphFrame->AddAnnotationShownReady = AnnotationsShown;
        graphFrame->MoveAnnotationEnabled = AnnotationsShown;
    }
    // With the annotations hidden only the gap marks stay.
    RedrawAnnotationsAndGaps();
    if (frame) {
        // Moving follows the annotations being shown; adding, editing and deleting wait
        // for cursor 1 to be shown again.
        frame->EnableViewCommand(ViewCommand::MoveAnnotations, AnnotationsShown);
        EnableAnnotationCommands(FALSE);
    }
}

void CGraphView::ToggleMoveAnnotationMode()
{
    SetMoveAnnotationMode(MoveAnnotationMode ? 0 : 1);
}

void CGraphView::SetMoveAnnotationMode(BYTE on)
{
    CGraphFrame* graphFrame = ParentFrame();
    IViewFrame* frame = Frame();
    if (on) {
        if (ZoomMode)
            LeaveZoomMode(GRAPH_TRACK_DRAG_ANNOTATION);
        if (PanMode)
            LeavePanMode(GRAPH_TRACK_DRAG_ANNOTATION);
        MoveAnnotationMode = 1;
        Graph().SetTrackMode(GRAPH_TRACK_DRAG_ANNOTATION);
    } else {
        // Back to what the tool bar shows now: zoom, pan, the cursors or nothing.
        MoveAnnotationMode = 0;
        Graph().SetTrackMode(ImpliedTrackMode());
    }
    if (graphFrame)
        graphFrame->MoveAnnotationChecked = MoveAnnotationMode;
    if (frame)
        frame->CheckViewCommand(ViewCommand::MoveAnnotations, MoveAnnotationMode);
}

void CGraphView::OnAnnotationChange(short annotation, bool tracking)
{
    if (!tracking)
        OnAnnotationMoved(annotation);
}

void CGraphView::OnAnnotationMoved(short number)
{
    const CGraphAnnotation* annotation = Graph().Annotations().Item(number);
    if (!annotation || !annotation->Plot())
        return;
    const short slot = static_cast<short>(std::atoi(annotation->Plot()->Name().c_str()) - 3);
    const int p = annotation->PointIndex();
    if (slot < 0 || slot >= PlotCount || !Plots[slot].Branch || p < 0 || p >= SampleCount(*Plots[slot].Branch))
        return;
    const CDataTreeBranch& plot = *Plots[slot].Branch;
    double ux = 0.0;
    double uy = 0.0;
    if (!PixelScales(slot, ux, uy))
        return;
    const double t = (*plot.Times)[static_cast<std::size_t>(p)];
    const double v = (*plot.Values)[static_cast<std::size_t>(p)];
    // The caption's offset from its sample in pixels, y pointing up.
    const double dx = (annotation->Caption().X() - t) / ux;
    const double dy = (annotation->Caption().Y() - v) / uy;
    double slope = 1.0;
    if (dx != 0.0)
        slope = dy / dx;
    else if (dy != 0.0)
        slope = dy > 0.0 ? VERTICAL_SLOPE : -VERTICAL_SLOPE;
    const double distance = 2.0 * std::hypot(dx, dy);
    if (!std::isfinite(slope) || !std::isfinite(distance))
        return;
    const int found = FindAnnotation(slot, static_cast<DWORD>(p));
    if (found >= 0) {
        GraphTextAnnotation& stored = Plots[slot].Branch->Annotations[static_cast<std::size_t>(found)];
        stored.Slope = slope;
        stored.Distance = distance;
        stored.LeftOfPoint = dx < 0.0 ? 1 : 0;
        if (Document)
            Document->ShownDataChanged();
    }
    RedrawAnnotationsAndGaps();
}

// ---------------------------------------------------------------------------- alarm lines

void CGraphView::ShowAlarmLevels(short comboIndex, BOOL show)
{
    if (BarGraphMode)
        return;
    CGraphControl& graph = Graph();
    if (!show) {
        for (short number : {1, 2})
            if (CGraphPlot* line = graph.Plots().Item(number))
                line->ClearData();
        AlarmLevelsDataSetId = 0;
        return;
    }
    if (comboIndex < 0 || comboIndex >= static_cast<short>(AlarmComboPlots.size()))
        return;
    const short slot = AlarmComboPlots[static_cast<std::size_t>(comboIndex)];
    if (slot < 0 || slot >= PlotCount || !Plots[slot].Branch)
        return;
    const CDataTreeBranch& plot = *Plots[slot].Branch;
    DrawAlarmLines(slot, plot.HighAlarm, plot.LowAlarm);
    AlarmLevelsDataSetId = plot.Id;
}

void CGraphView::DrawAlarmLines(short slot, float high, float low)
{
    if (slot < 0 || slot >= PlotCount || !Plots[slot].Branch)
        return;
    const CDataTreeBranch& plot = *Plots[slot].Branch;
    const int n = SampleCount(plot);
    if (n == 0)
        return;
    CGraphControl& graph = Graph();
    CGraphAxis* axis = graph.Axes().Item(static_cast<short>(slot + 2));
    CGraphPlot* highLine = graph.Plots().Item(1);
    CGraphPlot* lowLine = graph.Plots().Item(2);
    if (!axis || !highLine || !lowLine)
        return;
    // Each line runs over the whole recording on the plot's own axis.
    const std::vector<float> x = {0.0f, (*plot.Times)[static_cast<std::size_t>(n - 1)]};
    auto draw = [axis, &x](CGraphPlot* line, float level) {
        line->PlotXvsY(x, std::vector<float>{level, level});
        line->SetYAxis(axis);
    };
    auto clear = [axis](CGraphPlot* line) {
        line->ClearData();
        line->SetYAxis(axis);
    };
    const WORD type = plot.SensorType;
    if (type == SENSOR_EXTERNAL_CONTACT) {
        // A contact's levels are its alarm states: a line for each state set, none else.
        if (low == 0.0f)
            draw(lowLine, low);
        else
            clear(lowLine);
        if (high == 1.0f)
            draw(highLine, high);
        else
            clear(highLine);
    } else if (type == SENSOR_CRADLE_CONTACT) {
        // The cradle contact's alarm state is held in the low level alone.
        if (low == 0.0f || low == 1.0f)
            draw(highLine, low);
        else
            clear(highLine);
        clear(lowLine);
    } else {
        draw(highLine, high);
        if (high != low)
            draw(lowLine, low);
        else
            clear(lowLine);
    }

    // The axis widens so that the lines can be seen.
    if (type == SENSOR_CRADLE_CONTACT)
        high = low;
    double minimum = axis->Minimum();
    double maximum = axis->Maximum();
    bool widened = false;
    if (maximum < high) {
        maximum = high > 0.0f ? static_cast<double>(1.1f * high) : 0.0;
        widened = true;
    }
    if (type != SENSOR_CRADLE_CONTACT && type != SENSOR_EXTERNAL_CONTACT && minimum > low) {
        if (low < 0.0f)
            minimum = static_cast<double>(1.1f * low);
        else if (low > 0.0f)
            minimum = static_cast<double>(0.9f * low);
        else
            minimum = -std::fabs(0.1 * high);
        widened = true;
    }
    if (widened && maximum > minimum)
        SetAxisRange(static_cast<short>(slot + 2), minimum, maximum);
}

void CGraphView::ShowAlarmLevelsForSensor(DWORD plotId)
{
    // The plot's entry in the alarm-plot combo box (a plot without levels has none).
    const short slot = FindPlotSlot(plotId);
    short entry = -1;
    for (std::size_t i = 0; i < AlarmComboPlots.size() && slot >= 0 && entry < 0; ++i)
        if (AlarmComboPlots[i] == slot)
            entry = static_cast<short>(i);
    if (entry >= 0) {
        ShowAlarmLevels(entry, TRUE);
        if (IViewFrame* frame = Frame())
            frame->SelectAlarmPlot(entry);
        return;
    }
    ShowAlarmLevels(0, FALSE);
    AlarmLevelsDataSetId = 0;
    if (Document)
        Document->AlarmLevelsHidden();
}
