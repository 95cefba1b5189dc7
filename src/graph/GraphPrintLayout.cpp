/*
 * Works out by arithmetic alone where the printed graph and its statistics box stand;
 * CGraphView::PrintGraphPage does the painting. The box is sized first, from the printer's
 * resolution and the number of rows, and set at the foot of the page; the image's height is then
 * cut if it would reach into it. The image comes from millimetres and the box from page pixels, so
 * the metrics passed in must all describe the same page.
 */
#include "graph/GraphPrintLayout.h"

#include "graph/StatisticsBar.h"

#include <algorithm>
#include <cmath>

namespace {

// The statistics box's sizes on a 600 dpi page.
constexpr double REFERENCE_DPI = 600.0;
constexpr double BOX_HEIGHT = 800.0;        // from the title's top to the page's foot
constexpr double TITLE_HEIGHT = 100.0;
constexpr double COLUMNS_BELOW_TITLE = 110.0;
constexpr double GAP_ABOVE_BOX = 10.0;
constexpr double FONT_HEIGHT = 105.0;
constexpr double FONT_WIDTH = 40.0;
constexpr double STATISTICS_RESERVE_MM = 30.0;
constexpr double INCH_MM = 26.0;

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

}  // namespace

GraphPrintLayout ComputeGraphPrintLayout(const GraphPageMetrics& page, bool statistics, int statisticsRows)
{
    GraphPrintLayout layout;
    layout.Statistics = statistics;
    const double a = page.WidthMm / INCH_MM;
    double heightMm = page.HeightMm;
    if (statistics)
        heightMm -= STATISTICS_RESERVE_MM;
    // A page lower than the 30 mm reserve gives a height of zero, not a negative one.
    double b = std::max(heightMm, 0.0) / INCH_MM;
    const int X = page.WidthPixels;
    const int Y = page.HeightPixels;

    if (statistics) {
        // At 300 dpi both factors are 0.5: the font height of 105 becomes 53 after rounding and
        // the title band 50.
        const double kx = page.PrinterDpiX / REFERENCE_DPI;
        const double ky = page.PrinterDpiY / REFERENCE_DPI;
        layout.FontHeight = std::max(1, static_cast<int>(std::lround(FONT_HEIGHT * ky)));
        layout.FontWidth = std::max(1, static_cast<int>(std::lround(FONT_WIDTH * kx)));
        const int titleHeight = static_cast<int>(std::lround(TITLE_HEIGHT * ky));
        const int columnsTop = static_cast<int>(std::lround(COLUMNS_BELOW_TITLE * ky));
        const int rows = std::max(statisticsRows, 1);
        // At 600 dpi the box keeps its height of 800 up to 6 rows (110 + 6 * 105 = 740); 7 rows
        // need 845. No rows count as one.
        const int box = std::max(static_cast<int>(std::lround(BOX_HEIGHT * ky)), columnsTop + rows * layout.FontHeight);
        const int top = Y - box;
        layout.Title = QRect(0, top, X, titleHeight);
        // The columns stand as they do in the bar on the screen.
        const StatisticsColumnGeometry columns = GetStatisticsColumnGeometry(X);
        for (int i = 0; i < 5; ++i)
            layout.Columns[i] = QRect(columns.Left[i], top + columnsTop, columns.Width[i], Y - (top + columnsTop));
        // The image ends above the box.
        const int room = top - static_cast<int>(std::lround(GAP_ABOVE_BOX * ky));
        // Only the height is cut; the width stays. At 600 dpi with 6600 pixels, 279 mm and 7 rows,
        // the box starts at 5755 and leaves 5745, while the image would take 5746, so b drops to
        // 5745 / 600 = 9.575.
        if (page.PrinterDpiY > 0 && Trunc(page.PrinterDpiY * b) > room)
            b = std::max(room, 0) / page.PrinterDpiY;
    }

    layout.ControlSize = QSize(Trunc(a * page.ScreenDpiX), Trunc(b * page.ScreenDpiY));
    layout.Image = QRect(0, 0, Trunc(page.PrinterDpiX * a), Trunc(page.PrinterDpiY * b));
    return layout;
}
