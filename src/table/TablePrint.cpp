/*
 * Lays out a table of samples as numbered pages and draws them on a paged device. PrintTablePages
 * measures the font and passes the sizes to Layout, which fixes the page geometry in logical
 * units; PageCount, FirstRowOfPage and LastRowOfPage then split the row range by it. For each page
 * PaintPage takes the list of lines and texts that PageItems builds and draws it under a scaling
 * from logical units to device pixels. Layout therefore has to run before anything else, and again
 * when the font or page size changes.
 */
#include "table/TablePrint.h"

#include "core/CommonHelpers.h"
#include "table/grid/GridCtrl.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A narrow table is laid out on at least this width; since the logical width is stretched to the
// whole device width, a smaller one would print with enlarged text.
constexpr int MINIMUM_LOGICAL_WIDTH = 600;
constexpr int ALARM_BLOCK_ROWS = 7;
constexpr COLORREF LINE_COLOUR = 0x808080;
constexpr COLORREF HEADING_COLOUR = 0x000000;

// A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF becomes pure red.
QColor ColourOf(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

PrintedItem TextItem(const QRect& rect, std::string text, int flags, COLORREF colour = 0, bool bold = false)
{
    PrintedItem item;
    item.Rect = rect;
    item.Text = std::move(text);
    item.Flags = flags;
    item.Colour = colour;
    item.Bold = bold;
    return item;
}

// The QRect serves only as a carrier for the two end points: PaintPage reads them back as topLeft
// and bottomRight, which return exactly the corners given here.
PrintedItem LineItem(int x1, int y1, int x2, int y2)
{
    PrintedItem item;
    item.IsLine = true;
    item.Rect = QRect(QPoint(x1, y1), QPoint(x2, y2));
    item.Colour = LINE_COLOUR;
    return item;
}

// The first sample whose number is not below row (sample numbers ascend).
std::size_t FirstSampleFrom(const FloatArray& times, std::size_t count, int row)
{
    // Only the first count entries are searched, so count must not exceed the size of times; the
    // result is count itself when every number lies below row.
    const auto end = times.begin() + static_cast<std::ptrdiff_t>(count);
    return static_cast<std::size_t>(
        std::lower_bound(times.begin(), end, static_cast<float>(row),
                         [](float t, float r) { return static_cast<double>(t) < static_cast<double>(r); }) -
        times.begin());
}

}  // namespace

// PageItems frames values whose colour is not black this way, so they stand out on a monochrome
// printer too.
std::string AlarmFramedText(const std::string& text)
{
    return "> " + text + " <";
}

// Turns a size in points into pixels at the screen's resolution: 9 points at 96 dpi give 12
// pixels. A point size would be resolved anew at the printer's resolution and no longer fit the
// logical units the cells are measured in. A font already set in pixels passes unchanged.
QFont PrintFontOf(const QFont& screenFont, double screenDpi)
{
    QFont font = screenFont;
    if (screenFont.pixelSize() <= 0) {
        const double points = screenFont.pointSizeF() > 0 ? screenFont.pointSizeF() : 8.0;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * screenDpi / 72.0))));
    }
    return font;
}

void CTablePrintout::Layout(int charWidth, int charHeight, int deviceWidth, int deviceHeight)
{
    CharWidth = std::max(charWidth, 1);
    CharHeight = std::max(charHeight, 1);
    RowHeight = CharHeight + 2;
    int columns = 0;
    for (const int width : ColumnWidths)
        columns += std::max(width, 0);
    // The 8 extra character widths are the side margins, 4 on each side; PaintPage shifts the
    // origin by the left one.
    LogicalWidth = std::max(columns + 8 * CharWidth, MINIMUM_LOGICAL_WIDTH);
    // The logical page keeps the device's proportions, so the scaling is the same both ways: width
    // 600 on a device of 4800 x 6800 gives height 850.
    LogicalHeight = deviceWidth > 0
                        ? static_cast<int>(std::llround(static_cast<double>(LogicalWidth) *
                                                        static_cast<double>(deviceHeight) / deviceWidth))
                        : LogicalWidth;
    // Takes off the title band (3 character heights), two heading rows, and 3 character heights at
    // the bottom for the footer and a gap above it. With height 850, character height 13 and row
    // height 15, this leaves 850 - 30 - 78 = 742, or 49 full rows.
    RowsHeight = LogicalHeight - 2 * RowHeight - 6 * CharHeight;
    // The block grows with its lines: the first starts 2 C_h + 1 down, each is R - 1 high.
    const int lines = static_cast<int>(AlarmLines.size());
    AlarmBlockHeight = std::max(ALARM_BLOCK_ROWS * RowHeight, 2 * CharHeight + 1 + lines * (RowHeight - 1));
    const int firstArea = Aligned ? RowsHeight : RowsHeight - AlarmBlockHeight;
    // A page too small for one row still prints one: the job always ends.
    FirstPageRows = std::max(1, firstArea / RowHeight);
    PageRows = std::max(1, RowsHeight / RowHeight);
}

// The rows after the first page are divided by PageRows, rounding up: 100 rows with 30 on page one
// and 40 on the others give 1 + (70 + 39) / 40 = 3 pages. An empty range still counts as one page,
// which carries the headings but no data rows.
int CTablePrintout::PageCount() const
{
    const long long rows = static_cast<long long>(LastRow) - FirstRow + 1;
    if (rows <= FirstPageRows || PageRows <= 0)
        return 1;
    return static_cast<int>(1 + (rows - FirstPageRows + PageRows - 1) / PageRows);
}

// Pages count from 1. For rows 0 to 99 with 30 and then 40 per page, page 2 starts at 30 and page
// 3 at 70. A page past the end gets LastRow + 1, so its range is empty.
int CTablePrintout::FirstRowOfPage(int page) const
{
    if (page <= 1)
        return FirstRow;
    return static_cast<int>(std::min<long long>(
        static_cast<long long>(FirstRow) + FirstPageRows + static_cast<long long>(page - 2) * PageRows,
        static_cast<long long>(LastRow) + 1));
}

int CTablePrintout::LastRowOfPage(int page) const
{
    const long long first = FirstRowOfPage(page);
    const long long count = page <= 1 ? FirstPageRows : PageRows;
    return static_cast<int>(std::min<long long>(first + count - 1, LastRow));
}

// Builds the page from top to bottom in logical units, with x = 0 at the left edge of the band
// between the margins. It draws nothing itself.
std::vector<PrintedItem> CTablePrintout::PageItems(int page) const
{
    std::vector<PrintedItem> items;
    const int Cw = CharWidth;
    const int Ch = CharHeight;
    const int R = RowHeight;
    const int bandWidth = LogicalWidth - 8 * Cw;
    const int centred = Qt::AlignCenter | Qt::TextSingleLine;
    const int left = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

    // Title band.
    items.push_back(TextItem(QRect(0, 0, bandWidth, 2 * Ch), Title, centred, 0, true));
    items.push_back(LineItem(0, 2 * Ch, bandWidth, 2 * Ch));
    int y = 3 * Ch;

    // This condition must match the one in Layout that shortens the first page; otherwise the rows
    // would run into the footer or leave a gap.
    if (page == 1 && !Aligned) {
        int lineTop = y + 2 * Ch + 1;
        for (const std::string& line : AlarmLines) {
            items.push_back(TextItem(QRect(0, lineTop, bandWidth, R - 1), line, left));
            lineTop += R - 1;
        }
        y += AlarmBlockHeight;
    }

    // The cells of one row, with their grid lines.
    const int columnCount = static_cast<int>(ColumnWidths.size());
    // Each cell draws its bottom and right lines, starting one unit early to meet its neighbour's
    // line; only column 0 adds a left line and only the upper heading row a top line. The first
    // data row starts its right lines at top, because the heading's bottom line already lies at
    // top - 1.
    auto gridLines = [&](int top, bool headingTop, bool firstDataRow) {
        int x = 0;
        for (int c = 0; c < columnCount; ++c) {
            const int w = ColumnWidths[static_cast<std::size_t>(c)];
            const int right = x + w - 1;
            const int bottom = top + R - 1;
            items.push_back(LineItem(c == 0 ? x : x - 1, bottom, right, bottom));
            items.push_back(LineItem(right, firstDataRow ? top : top - 1, right, bottom));
            if (c == 0)
                items.push_back(LineItem(x, top - 1, x, bottom));
            if (headingTop)
                items.push_back(LineItem(x - 1, top, right, top));
            x += w;
        }
    };

    for (int h = 0; h < 2; ++h) {
        int x = 0;
        for (int c = 0; c < columnCount; ++c) {
            const int w = ColumnWidths[static_cast<std::size_t>(c)];
            const std::vector<std::string>& texts = Headings[h];
            // A column without a heading text still gets its width and grid lines.
            if (static_cast<std::size_t>(c) < texts.size())
                items.push_back(TextItem(QRect(x, y, w, R), texts[static_cast<std::size_t>(c)], centred,
                                         HEADING_COLOUR));
            x += w;
        }
        gridLines(y, h == 0, false);
        y += R;
    }

    // Data rows: each plot's cursor starts at the page's first row and only moves on.
    const int first = FirstRowOfPage(page);
    const int last = LastRowOfPage(page);
    std::vector<std::size_t> cursors(Plots.size(), 0);
    for (std::size_t p = 0; p < Plots.size(); ++p) {
        const CDataTreeBranch* plot = Plots[p];
        if (plot && plot->Times && plot->Values)
            cursors[p] = FirstSampleFrom(*plot->Times, std::min(plot->Times->size(), plot->Values->size()), first);
    }
    for (int row = first; row <= last; ++row) {
        const int top = y + (row - first) * R;
        int x = 0;
        for (int c = 0; c < columnCount; ++c) {
            const int w = ColumnWidths[static_cast<std::size_t>(c)];
            const QRect cell(x, top, w, R);
            x += w;
            if (c == 0) {
                items.push_back(TextItem(cell, FormatNumber(row, 3), centred));
                continue;
            }
            if (c == 1) {
                items.push_back(TextItem(cell, RowTime ? RowTime(row) : std::string(), centred));
                continue;
            }
            // Columns 0 and 1 are the row number and time, so column 2 shows Plots[0]. A missing
            // plot leaves the cell blank, but its lines are still drawn after the loop.
            const std::size_t p = static_cast<std::size_t>(c - 2);
            if (p >= Plots.size() || !Plots[p] || !Plots[p]->Times || !Plots[p]->Values)
                continue;
            const CDataTreeBranch& plot = *Plots[p];
            const std::size_t count = std::min(plot.Times->size(), plot.Values->size());
            std::size_t& cursor = cursors[p];
            // The cursor waits on the next sample until its row comes. With sample numbers 0, 1, 4
            // it stands on 4 during rows 2 and 3, which stay blank, and prints at row 4. Of
            // several samples with the same number the first is shown.
            while (cursor < count && static_cast<double>((*plot.Times)[cursor]) < row)
                ++cursor;
            if (cursor >= count || static_cast<double>((*plot.Times)[cursor]) != row)
                continue;
            COLORREF colour = SAMPLE_COLOR_BLACK;
            std::string text = SampleText ? SampleText(plot, (*plot.Values)[cursor], colour) : std::string();
            if (colour != SAMPLE_COLOR_BLACK)
                text = AlarmFramedText(text);
            items.push_back(TextItem(cell, std::move(text), centred, colour));
        }
        gridLines(top, false, row == first);
    }

    // Footer band.
    const int footerTop = LogicalHeight - 2 * Ch;
    items.push_back(LineItem(0, footerTop, bandWidth, footerTop));
    // Both footer texts share this rectangle, one aligned left and the other right.
    const QRect footerText(0, footerTop + Ch / 2, bandWidth, Ch + 1);
    items.push_back(TextItem(footerText,
                             "Page " + std::to_string(page) + " of " + std::to_string(PageCount()),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, 0, true));
    items.push_back(TextItem(footerText, PrintedAt, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, 0, true));
    return items;
}

void CTablePrintout::PaintPage(QPainter& painter, int page, int deviceWidth, int deviceHeight,
                               const QFont& font) const
{
    painter.save();
    // Window and viewport together scale logical units to device pixels. The save and restore
    // around the page keep this scaling and the margin shift from carrying over to the next page.
    painter.setWindow(0, 0, LogicalWidth, LogicalHeight);
    painter.setViewport(0, 0, deviceWidth, deviceHeight);
    painter.translate(4 * CharWidth, 0);
    painter.setBackgroundMode(Qt::TransparentMode);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF plainMetrics(font);
    const QFontMetricsF boldMetrics(bold);
    const std::vector<PrintedItem> items = PageItems(page);

    // The grid lines in one go.
    std::vector<QLineF> lines;
    lines.reserve(items.size());
    for (const PrintedItem& item : items)
        if (item.IsLine)
            lines.emplace_back(item.Rect.topLeft(), item.Rect.bottomRight());
    QPen linePen(ColourOf(LINE_COLOUR));
    linePen.setWidthF(0.5);
    painter.setPen(linePen);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));

    // Each text on one line inside its cell's margins, placed by its alignment.
    bool boldSet = false;
    painter.setFont(font);
    // No text colour has this value, so the first text always sets its own pen; starting from 0
    // would leave black text in the grey line pen.
    COLORREF pen = 0xFFFFFFFF;
    for (const PrintedItem& item : items) {
        if (item.IsLine || item.Text.empty())
            continue;
        if (item.Bold != boldSet) {
            painter.setFont(item.Bold ? bold : font);
            boldSet = item.Bold;
        }
        if (item.Colour != pen) {
            painter.setPen(ColourOf(item.Colour));
            pen = item.Colour;
        }
        const QFontMetricsF& metrics = item.Bold ? boldMetrics : plainMetrics;
        const QString text = QString::fromStdString(item.Text);
        // Text is placed but not clipped, so one wider than its cell runs over the edges.
        const QRectF inner = QRectF(item.Rect).adjusted(GRID_CELL_MARGIN, 0, -GRID_CELL_MARGIN, 0);
        const double width = metrics.horizontalAdvance(text);
        double x = inner.left();
        if (item.Flags & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - width) / 2.0;
        else if (item.Flags & Qt::AlignRight)
            x = inner.right() - width;
        // drawText takes the baseline, hence the added ascent. In a cell 15 high, a font of height
        // 13 and ascent 10 centres at 1 + 10 = 11 below the top.
        double y = inner.top() + metrics.ascent();
        if (item.Flags & Qt::AlignVCenter)
            y = inner.top() + (inner.height() - metrics.height()) / 2.0 + metrics.ascent();
        painter.drawText(QPointF(x, y), text);
    }
    painter.restore();
}

BOOL PrintTablePages(CTablePrintout& printout, QPagedPaintDevice& device, const QFont& font)
{
    QPainter painter;
    if (!painter.begin(&device))
        return FALSE;
    const QFontMetricsF metrics(font);
    const int charWidth =
        static_cast<int>(metrics.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ") / 52);
    // Rounded up so that a row is never lower than the font's line.
    const int charHeight = static_cast<int>(std::ceil(metrics.height()));
    const int width = device.width();
    const int height = device.height();
    printout.Layout(charWidth, charHeight, width, height);
    const int pages = printout.PageCount();
    for (int page = 1; page <= pages; ++page) {
        // The painter's begin already opened page one, so a new page is asked for only from the
        // second on. If that fails, a QPrinter job is aborted, while other devices merely end
        // painting.
        if (page > 1 && !device.newPage()) {
            if (auto* printer = dynamic_cast<QPrinter*>(&device))
                printer->abort();
            painter.end();
            return FALSE;
        }
        printout.PaintPage(painter, page, width, height, font);
    }
    return painter.end() ? TRUE : FALSE;
}
