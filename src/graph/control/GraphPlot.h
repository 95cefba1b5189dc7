#pragma once
// A plot of the graph control: a name, a line and point style, colours, the Y axis it is
// drawn on (the X axis is always axis 1) and its samples, sent as X and Y float arrays
// with X the sample position.
//
// Line styles: 0 no line, 1 solid, 2 dotted, 3 dash-dot, 4 dashed (others are drawn solid).
// Point styles: 0 none, 1 empty square, 2 filled square, 3 asterisk, 4 cross, 5 dot,
// 6 filled diamond, 7 empty diamond, 8 empty circle, 10 filled circle, 16 plus sign
// (others are drawn as a dot).
#include "graph/control/GraphObject.h"
#include "graph/control/GraphPlotData.h"
#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <vector>

class CGraphAxis;

class CGraphPlot : public CGraphObject {
public:
    CGraphPlot(CGraphControl* owner, CGraphAxis* yAxis);

    const std::string& Name() const { return PlotName; }
    void SetName(const std::string& name);

    short LineStyle() const { return Line; }
    void SetLineStyle(short style);
    short PointStyle() const { return Point; }
    void SetPointStyle(short style);
    // 1 to 50 pixels; a smaller width is drawn 1 wide, a larger refused (FALSE).
    short LineWidth() const { return Width; }
    BOOL SetLineWidth(short width);
    COLORREF LineColor() const { return LineColour; }
    void SetLineColor(COLORREF color);
    COLORREF PointColor() const { return PointColour; }
    void SetPointColor(COLORREF color);
    COLORREF FillColor() const { return FillColour; }
    void SetFillColor(COLORREF color);
    // Bars: sample i is a bar from X[i-1] to X[i] and from 0 to Y[i], filled with the
    // fill colour and outlined by the line (the bar graph's plots).
    bool Bars() const { return BarStyle; }
    void SetBars(bool on);

    // Whether the plot's data take part when its axes scale themselves.
    bool Autoscale() const { return TakesPartInAutoscale; }
    void SetAutoscale(bool on);

    // The Y axis: a Y axis of the same control (FALSE otherwise). When that axis is
    // removed the plot moves to the first Y axis.
    CGraphAxis* YAxis() const { return Axis; }
    BOOL SetYAxis(CGraphAxis* axis);

    // Replaces the samples: X and Y of count points. FALSE (nothing changes) for null
    // arrays with count > 0 or arrays of different sizes.
    BOOL PlotXvsY(const float* x, const float* y, std::size_t count);
    BOOL PlotXvsY(const std::vector<float>& x, const std::vector<float>& y);
    void ClearData();

    std::size_t PointCount() const { return Samples.Count(); }
    const std::vector<float>& XData() const { return Samples.X(); }
    const std::vector<float>& YData() const { return Samples.Y(); }
    const CGraphPlotData& Data() const { return Samples; }

private:
    friend class CGraphControl;

    std::string PlotName;
    short Line = 1;
    short Point = 0;
    short Width = 1;
    COLORREF LineColour = 0x000000;
    COLORREF PointColour = 0x000000;
    COLORREF FillColour = 0xFF0000;
    bool BarStyle = false;
    bool TakesPartInAutoscale = true;
    CGraphAxis* Axis;
    CGraphPlotData Samples;
};
