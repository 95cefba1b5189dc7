/*
 * Keeps a graph cursor either at a free position or on a sample of a plot. While the attached plot
 * has sample Index, X and Y read that sample directly; FreeX and FreeY hold a copy, which takes
 * over when the plot has no such sample or is let go. PlotChanged and Detach request no repaint
 * themselves, so SetPlot calls Changed after them.
 */
#include "graph/control/GraphCursor.h"

#include "graph/control/GraphControl.h"
#include "graph/control/GraphPlot.h"

#include <cmath>

namespace {

// The sample nearest in X; the plot has samples.
int NearestSample(const CGraphPlot& plot, double x)
{
    const CGraphPlotData& data = plot.Data();
    const auto& xs = data.X();
    std::size_t n = xs.size();
    if (data.XAscending()) {
        // LowerBound gives the first sample at or after x, so the nearest is that one or its left
        // neighbour, and a tie goes left. With X of 1, 2, 4 and x = 3, i is 2, both distances are
        // 1, and the result is 1.
        std::size_t i = data.LowerBound(x);
        if (i >= n)
            return static_cast<int>(n - 1);
        if (i > 0 && std::fabs(xs[i - 1] - x) <= std::fabs(xs[i] - x))
            --i;
        return static_cast<int>(i);
    }
    // Unordered X needs a full scan. A NaN or infinite sample never passes the strict comparison,
    // and equal distances keep the earlier index.
    std::size_t best = 0;
    double bestDistance = INFINITY;
    for (std::size_t i = 0; i < n; ++i) {
        double d = std::fabs(xs[i] - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<int>(best);
}

}  // namespace

void CGraphCursor::SetName(const std::string& name)
{
    CursorName = name;
    Changed();
}

double CGraphCursor::X() const
{
    if (SnapPlot && Index >= 0 && static_cast<std::size_t>(Index) < SnapPlot->PointCount())
        return SnapPlot->XData()[static_cast<std::size_t>(Index)];
    return FreeX;
}

double CGraphCursor::Y() const
{
    if (SnapPlot && Index >= 0 && static_cast<std::size_t>(Index) < SnapPlot->PointCount())
        return SnapPlot->YData()[static_cast<std::size_t>(Index)];
    return FreeY;
}

BOOL CGraphCursor::SetX(double x)
{
    if (!std::isfinite(x))
        return FALSE;
    if (SnapPlot && SnapPlot->PointCount() > 0)
        return SetPointIndex(NearestSample(*SnapPlot, x));
    FreeX = x;
    Changed();
    return TRUE;
}

BOOL CGraphCursor::SetY(double y)
{
    if (!std::isfinite(y))
        return FALSE;
    if (SnapPlot && SnapPlot->PointCount() > 0)
        return TRUE;
    FreeY = y;
    Changed();
    return TRUE;
}

BOOL CGraphCursor::SetPointIndex(int index)
{
    if (!SnapPlot || index < 0 || static_cast<std::size_t>(index) >= SnapPlot->PointCount())
        return FALSE;
    Index = index;
    // Index must be set first, since X and Y read the sample through it.
    FreeX = X();
    FreeY = Y();
    Changed();
    return TRUE;
}

BOOL CGraphCursor::SetPlot(CGraphPlot* plot)
{
    if (!plot) {
        Detach();
        Changed();
        return TRUE;
    }
    if (!Owner || Owner->Plots().IndexOf(plot) == 0)
        return FALSE;
    SnapPlot = plot;
    PlotChanged();
    Changed();
    return TRUE;
}

void CGraphCursor::PlotChanged()
{
    if (!SnapPlot)
        return;
    std::size_t n = SnapPlot->PointCount();
    if (Index < 0)
        Index = 0;
    if (n > 0 && static_cast<std::size_t>(Index) >= n)
        Index = static_cast<int>(n - 1);
    // With no samples, the free position stays as it was, so the cursor keeps its last place.
    if (n > 0) {
        FreeX = X();
        FreeY = Y();
    }
}

void CGraphCursor::Detach()
{
    // Read while SnapPlot is still set; afterwards X and Y would return the old copy.
    FreeX = X();
    FreeY = Y();
    SnapPlot = nullptr;
}

void CGraphCursor::SetStyle(short style)
{
    CursorStyle = style;
    Changed();
}

void CGraphCursor::SetPointStyle(short style)
{
    Point = style;
    Changed();
}

void CGraphCursor::SetVisible(bool visible)
{
    Shown = visible;
    Changed();
}

void CGraphCursor::SetColor(COLORREF color)
{
    Colour = color;
    Changed();
}
