/*
 * Holds a plot's look, Y axis and samples, and tells the control what kind of change was made.
 * Setters of name, styles, width and colours only ask for a repaint through Changed; bars,
 * autoscale, axis and samples go through the owner's PlotDataChanged, since they bear on the data
 * or the scaling. Refused calls return before either.
 */
#include "graph/control/GraphPlot.h"

#include "graph/control/GraphAxis.h"
#include "graph/control/GraphControl.h"

CGraphPlot::CGraphPlot(CGraphControl* owner, CGraphAxis* yAxis) : CGraphObject(owner), Axis(yAxis) {}

void CGraphPlot::SetName(const std::string& name)
{
    PlotName = name;
    Changed();
}

void CGraphPlot::SetLineStyle(short style)
{
    Line = style;
    Changed();
}

void CGraphPlot::SetPointStyle(short style)
{
    Point = style;
    Changed();
}

BOOL CGraphPlot::SetLineWidth(short width)
{
    if (width > 50)
        return FALSE;
    // Widths of 0 or -3 are stored as 1, so LineWidth returns the width drawn.
    Width = width < 1 ? 1 : width;
    Changed();
    return TRUE;
}

void CGraphPlot::SetLineColor(COLORREF color)
{
    LineColour = color;
    Changed();
}

void CGraphPlot::SetPointColor(COLORREF color)
{
    PointColour = color;
    Changed();
}

void CGraphPlot::SetFillColor(COLORREF color)
{
    FillColour = color;
    Changed();
}

void CGraphPlot::SetBars(bool on)
{
    BarStyle = on;
    if (Owner)
        Owner->PlotDataChanged(*this);
}

void CGraphPlot::SetAutoscale(bool on)
{
    TakesPartInAutoscale = on;
    if (Owner)
        Owner->PlotDataChanged(*this);
}

BOOL CGraphPlot::SetYAxis(CGraphAxis* axis)
{
    // An IndexOf of 0 is taken to mean that the axis is not in this control.
    if (!axis || axis->IsXAxis() || !Owner || Owner->Axes().IndexOf(axis) == 0)
        return FALSE;
    Axis = axis;
    Owner->PlotDataChanged(*this);
    return TRUE;
}

BOOL CGraphPlot::PlotXvsY(const float* x, const float* y, std::size_t count)
{
    if (!Samples.Assign(x, y, count))
        return FALSE;
    if (Owner)
        Owner->PlotDataChanged(*this);
    return TRUE;
}

BOOL CGraphPlot::PlotXvsY(const std::vector<float>& x, const std::vector<float>& y)
{
    // The pointer overload takes one count for both arrays, so it would read past the end of a
    // shorter y.
    if (x.size() != y.size())
        return FALSE;
    return PlotXvsY(x.data(), y.data(), x.size());
}

void CGraphPlot::ClearData()
{
    Samples.Clear();
    if (Owner)
        Owner->PlotDataChanged(*this);
}
