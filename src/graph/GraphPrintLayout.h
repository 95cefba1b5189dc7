#pragma once
// Where the graph printout puts things on its one page. The graph fills the printable
// width and height counted in "inches" of 26 millimetres (a = W / 26, b = H / 26, W and H
// the printable size in millimetres): the image covers (0, 0) to (a x px, b x py) printer
// pixels, and the control would be a x sx by b x sy screen pixels at those proportions.
//
// With the statistics box the height counts 30 mm less, and the box stands at the foot of
// the page: a title band, then five columns (names, minima, maxima, averages, MKT) at
// 0, 9, 14, 19 and 26 of 32 parts of the width. Its sizes are those of a 600 dpi page
// scaled by the printer's resolution; it grows with its rows (each one font height) and
// the image then ends above it, so that neither covers the other and no row is cut.
#include <QRect>
#include <QSize>

struct GraphPageMetrics {
    double ScreenDpiX = 96.0;   // sx, sy
    double ScreenDpiY = 96.0;
    double PrinterDpiX = 600.0; // px, py
    double PrinterDpiY = 600.0;
    double WidthMm = 0.0;       // W, H: the printable area
    double HeightMm = 0.0;
    int WidthPixels = 0;        // X, Y
    int HeightPixels = 0;
};

struct GraphPrintLayout {
    QSize ControlSize;          // screen pixels
    QRect Image;                // printer pixels
    bool Statistics = false;
    QRect Title;                // the band of " Statistics "
    QRect Columns[5];           // names, minima, maxima, averages, MKT
    int FontHeight = 0;         // the statistics font's height and average width, printer pixels
    int FontWidth = 0;
};

GraphPrintLayout ComputeGraphPrintLayout(const GraphPageMetrics& page, bool statistics, int statisticsRows);
