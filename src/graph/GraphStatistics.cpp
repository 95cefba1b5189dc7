// The graph view's statistics bar and the histogram's highlighted bar.
#include "graph/GraphView.h"

#include "app/ViewDocumentInterface.h"
#include "app/ViewFrameInterface.h"
#include "core/Analysis.h"
#include "graph/StatisticsBar.h"
#include "graph/control/GraphControl.h"
#include "storage/Settings.h"

#include <algorithm>

// The range is in sample positions, as on the time axis. Two cursors give it in cursor order, not
// sorted; with fewer, or if one of them cannot be had, it is the part of the time axis now shown.
void CGraphView::GetStatisticsRange(double& a, double& b) const
{
    if (CursorCount == 2) {
        const CGraphCursor* first = Graph().Cursors().Item(1);
        const CGraphCursor* second = Graph().Cursors().Item(2);
        if (first && second) {
            a = first->X();
            b = second->X();
            return;
        }
    }
    a = GetAxisMinimum(1);
    b = GetAxisMaximum(1);
}

// Without settings the default MKT parameters and Celsius apply. A null summaries pointer is
// passed on for a caller that keeps none.
void CGraphView::BuildShownStatistics(const CSettings* settings, StatisticsColumnsStruct& columns,
                                      CPlotSummaries* summaries) const
{
    double a = 0.0;
    double b = 0.0;
    GetStatisticsRange(a, b);
    MKTParametersStruct mkt;
    BOOL celsius = TRUE;
    if (settings) {
        mkt = MKTParametersStruct{settings->MKTActivationEnergy, settings->MKTLowLimit, settings->MKTHighLimit};
        celsius = settings->Celsius != 0 ? TRUE : FALSE;
    }
    BuildStatisticsColumns(ShownPlots(), a, b, celsius, mkt, columns, summaries);
}

void CGraphView::ShowStatisticsBar(BOOL show, WORD rows)
{
    // ShowBar comes first, because the height handed on below is read from the bar once it knows
    // its rows.
    StatsBar->ShowBar(show, rows);
    // Its place under the control takes the bar's height; StatisticsShown and the check
    // mark follow.
    SetStatisticsBarShown(show, StatsBar->BarHeight());
}

void CGraphView::UpdateStatistics()
{
    StatisticsColumnsStruct columns;
    BuildShownStatistics(Settings(), columns, &StatisticsSummaries);
    // A bar that is off stays off while no plot counts. In the other cases this method switches it
    // on, which is why callers that only want a refresh test StatisticsShown first.
    if (columns.PlotsCounted == 0 && !StatisticsShown)
        return;
    // With no plot taking part the bar stays on without height: the graph takes the view.
    ShowStatisticsBar(TRUE, columns.Rows);
    StatsBar->SetColumns(columns);
}

void CGraphView::HighlightHistogramBar(const FloatArray& times, const FloatArray& values, short slot, int i)
{
    const int count = static_cast<int>(std::min(times.size(), values.size()));
    // At least two entries are needed, since a bar's width is taken from the distance to its
    // neighbour.
    if (i < 0 || i >= count || count < 2)
        return;
    CGraphAnnotation* highlight = Graph().Annotations().Item(1);
    if (!highlight)
        return;
    const auto at = [&](const FloatArray& a, int k) { return static_cast<double>(a[static_cast<std::size_t>(k)]); };
    // Each time is the right edge of its bar. Times 10, 12, 14 give bar 1 the span 10 to 12; bar 0
    // has no left neighbour, borrows the next distance and spans 8 to 10.
    const double width = i > 0 ? at(times, i) - at(times, i - 1) : at(times, 1) - at(times, 0);
    const double right = at(times, i);
    const double left = right - width;
    const double height = at(values, i);
    CGraphAnnotationShape& shape = highlight->Shape();
    shape.SetType(4);
    highlight->SetCoordinateType(0);
    // The corners run lower left, upper left, upper right, lower right. Annotation 1 is reused on
    // each call, so a new highlight replaces the one before.
    shape.SetCoordinates({left, left, right, right}, {0.0, height, height, 0.0});
    shape.SetFilled(true);
    shape.SetFillColor(HISTOGRAM_HIGHLIGHT_COLOUR);
    highlight->SetSnapMode(3);
    // On the axes of the slot's control plot (the first Y axis without one).
    highlight->SetPlot(slot >= 0 && slot < PlotCount ? Graph().Plots().Item(Plots[slot].PlotNumber) : nullptr);
    highlight->SetVisible(true);
}
