#pragma once
// Drawing of the graph control: the layout of the plot area and the axes stacked around
// it, and the painting of every part with one QPainter path for the screen, printing and
// images. A plot is drawn over its visible index range only (found by binary search when
// X ascends); when more samples are visible than the plot area has pixel columns, each
// column is drawn from the minimum and maximum of its samples, so a redraw costs about
// the width of the plot area per plot.
//
// Into a 32-bit image the renderer keeps, per control, the static picture and each dense
// plot's pixel spans (see GraphRenderCache.h): a frame in which they have not changed
// copies the picture around the plot area and writes the plot area row band by row band,
// each pixel of the image once. A frame after a pan or a zoom draws the picture again
// where its labels moved, and each plot's columns from those of the frame before where
// they hold (nearly) the same samples (see CGraphPlotData::Columns). Every other device
// (printers, pictures, widgets drawn directly) gets the QPainter calls, the same ones a
// first frame is drawn with.
#include "graph/control/GraphScale.h"

#include <QFont>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <vector>

class CGraphAxis;
class CGraphControl;
class CGraphPlot;
class QPainter;
class QPaintDevice;

struct GraphAxisPlacement {
    const CGraphAxis* Axis = nullptr;
    bool Opposite = false;   // right of (above) the plot area
    double Line = 0.0;       // x of a Y axis' line, y of the X axis' line
    double Band = 0.0;       // width (height) the axis takes
    GraphAxisTicks Ticks;
};

// An image the renderer may write plot pixels into directly, bypassing QPainter: used
// when the painter draws on a 32-bit image, unclipped and without a transform other than
// a whole-pixel shift.
struct GraphRasterTarget {
    std::uint32_t* Bits = nullptr;
    qsizetype Stride = 0;   // pixels per row
    QRect Clip;             // device pixels that may be written
    double Dx = 0.0;        // logical to device
    double Dy = 0.0;
};

struct GraphLayout {
    QRectF Target;
    QRectF PlotArea;         // empty when the target is too small for one
    QRectF CaptionRect;
    double PixelScale = 1.0; // device pixels per screen pixel (printers)
    std::vector<GraphAxisPlacement> Axes;   // the visible axes
};

class CGraphRenderer {
public:
    static GraphLayout Layout(const CGraphControl& control, const QRectF& target, const QFont& font,
                              const QPaintDevice* device);
    // Draws the graph; rubberBand, when given, is the zoom rectangle being dragged.
    static void Render(const CGraphControl& control, QPainter& painter, const QRectF& target,
                       const QRectF* rubberBand = nullptr);

    // Axis units and pixels of a plot area.
    static double ToPixel(const CGraphAxis& axis, const QRectF& area, double value);
    static double ToValue(const CGraphAxis& axis, const QRectF& area, double pixel);

    // Draws one plot into the plot area on its axes (the painter clipped to the area;
    // raster, when given, is the same image for direct writes, clipped to the area).
    static void DrawPlot(QPainter& painter, const CGraphPlot& plot, const CGraphAxis& xAxis, const CGraphAxis& yAxis,
                         const QRectF& area, double pixelScale, const GraphRasterTarget* raster = nullptr);
    // The direct-write target for a painter drawing into area, when there is one.
    static bool RasterTarget(QPainter& painter, const QRectF& area, GraphRasterTarget& out);
    // The box of a caption of that size whose alignment point sits at anchor.
    static QRectF CaptionBox(const QPointF& anchor, short alignment, const QSizeF& size);
    // Draws a point marker of a point style centred on p.
    static void DrawMarker(QPainter& painter, short style, const QPointF& p, double size);
};
