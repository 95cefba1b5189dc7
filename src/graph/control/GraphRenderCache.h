#pragma once
// What the graph renderer keeps between frames drawn into an image (see
// CGraphControl::SetCaching): the static picture and the pixel spans of each dense plot,
// each stored with everything that went into it and reused only while all of that is
// the same.
//
// The static parts are the background, the graph's caption, the border of the plot area
// and the axes with their ticks, labels and captions. They are described as a list of
// drawing steps; the same steps draw the printout and every frame that is not cached,
// and two lists compare step by step, so the picture is drawn again exactly where a step
// differs (a changed label, colour or caption; all of it when the layout changes),
// whatever caused the change.
#include "graph/control/GraphRenderer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CGraphPlot;

// One QPainter call of the static parts, with its pen colour and width.
struct GraphDrawStep {
    enum class Kind : std::uint8_t {
        Fill,         // fillRect(Rect, Colour)
        Text,         // drawText(Point, Text): Point is the start of the baseline
        TextInRect,   // drawText(Rect, Flags, Text)
        TurnedText,   // drawText(Rect, Flags, Text) turned a quarter left about Point
        Lines,        // drawLines(Lines)
        Outline,      // drawRect(Rect) without a brush
    };
    Kind Type = Kind::Fill;
    QColor Colour;
    double PenWidth = 1.0;
    QRectF Rect;
    QPointF Point;
    int Flags = 0;
    QString Text;
    std::vector<QLineF> Lines;

    // Where the step may draw (logical coordinates, generously), worked out once: texts
    // take shaping to measure. Not part of what the step draws.
    mutable std::vector<QRectF> Reach;
    mutable bool ReachKnown = false;
};
using GraphDrawSteps = std::vector<GraphDrawStep>;

// Same steps, compared exactly (no fuzzy comparison of coordinates).
bool SameSteps(const GraphDrawSteps& a, const GraphDrawSteps& b);

// The part of a dense plot's pixel column within one band of rows (and one tile of its
// columns): Width pixels from device column X, rows Y0 .. Y1 − 1 counted from the top of
// the band.
struct GraphSpanPiece {
    std::int32_t X;
    std::uint16_t Width;
    std::uint8_t Y0, Y1;
};

// The pixels of one dense plot for compositing, and what they were made from.
struct GraphPlotLayer {
    const CGraphPlot* Plot = nullptr;
    std::uint64_t Stamp = 0;   // of the plot's samples
    int Kind = 0;              // bars, solid line or dots
    double Width = 0.0;
    double XLo = 0.0, XHi = 0.0, YLo = 0.0, YHi = 0.0;
    QRectF Area;
    std::size_t Columns = 0;
    QRect Clip;
    double Dx = 0.0, Dy = 0.0;

    // By band of rows and tile of columns: the pieces of tile t of band b are those from
    // TileStarts[b · Tiles + t] up to the next start.
    std::vector<GraphSpanPiece> Pieces;
    std::vector<int> TileStarts;
    int Tiles = 0;
    std::vector<QLineF> Joins;   // lines across columns without samples, for QPainter

    // Scratch of the layer's making: its spans in device pixels (half open), and the
    // pieces counted by band, tile and height.
    struct DeviceSpan {
        int X0, X1, Y0, Y1;
    };
    std::vector<DeviceSpan> Kept;
    std::vector<int> Counts;
};

// Everything besides the control's own state that the static picture depends on.
struct GraphStaticContext {
    std::uint64_t Revision = 0;
    QRectF Target;
    QFont Font;
    int DotsX = 0, DotsY = 0;   // the image's dots per metre (the font's resolution)
    QImage::Format Format = QImage::Format_Invalid;
    double Dx = 0.0, Dy = 0.0;  // logical to device
    QPainter::RenderHints Hints;
    Qt::LayoutDirection Direction = Qt::LeftToRight;
};

// A pixel of the border or an axis line that lies where plots may draw; it is written
// again after them.
struct GraphOverPixel {
    int X, Y;   // device pixels
    std::uint32_t Pixel;
};

struct GraphRenderCache {
    bool Valid = false;
    GraphStaticContext Context;
    GraphLayout Layout;
    GraphDrawSteps Under;   // drawn before the plots
    GraphDrawSteps Over;    // drawn after them

    // The static parts as drawn straight into the image, kept where the plots do not
    // draw: the rows above and below the plot area's pixels, and beside them (per row the
    // pixels left of the area, then those right of it), packed as runs of pixels.
    bool PictureValid = false;
    bool PictureUsable = false;   // the texts keep clear of where the plots may draw
    QImage Picture;               // drawn into, then copied out
    QRect PictureRect;            // the device pixels of the target
    QRect PictureClip;            // the plot area's device pixels it was cut around
    QRect Guard;                  // the pixels plots, cursors and annotations may reach
    QRect Inner;                  // the guard but its edge, where the axes' lines keep out
    // Device pixels where the steps differ from those the picture was drawn with (the
    // layout staying the same): drawn again there before the picture is used.
    std::vector<QRect> PictureDirty;
    std::vector<std::uint32_t> Above, Below, Beside;
    std::vector<std::uint32_t> AboveRows, BelowRows, BesideRows;   // where each row starts in them
    std::vector<GraphOverPixel> OverPixels;

    std::vector<GraphPlotLayer> Plots;   // by plot number − 1

    // The sizes of annotation captions' texts in this font and resolution.
    QFont CaptionFont;
    int CaptionDotsX = 0, CaptionDotsY = 0;
    std::vector<std::pair<QString, QSizeF>> CaptionSizes;
    std::vector<std::uint32_t> Band;     // rows being composited, a band for each part of a frame
};
