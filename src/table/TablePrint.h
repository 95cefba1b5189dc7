#pragma once
// The table printout: built row by row from the shown plots, page after page, never as an
// image of the screen. Each page has a title band, on page 1 (unless the plots are
// aligned) the alarm levels of the plots, the two heading rows of the table, as many data
// rows as fit, and a footer with "Page 2 of 3" and the date and time of printing.
//
// The page is laid out in logical units equal to the table's screen pixels: its width is
// the printed columns' widths plus eight average character widths (600 at least), its
// height follows the printer's page proportions, and the whole is scaled onto the
// printable area. C_w and C_h are the table font's average character width and height,
// R = C_h + 2 the height of a row. Only the page being printed is ever worked out.
#include "core/DataTree.h"
#include "platform/Types.h"

#include <QFont>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// One thing drawn on a page, in logical units (x from the left margin).
struct PrintedItem {
    bool IsLine = false;
    QRect Rect;               // a text's cell; a line from its top-left to its bottom-right
    std::string Text;
    int Flags = 0;            // Qt alignment flags of a text
    COLORREF Colour = 0;
    bool Bold = false;
};

class CTablePrintout {
public:
    // ---- what is printed
    std::string Title;                    // the print title, bold and centred
    std::string PrintedAt;                // the footer's date and time
    std::vector<int> ColumnWidths;        // row number, time, one per plot (screen units)
    std::vector<std::string> Headings[2]; // grid rows 0 and 1, one text per printed column
    std::vector<const CDataTreeBranch*> Plots;   // in column order
    bool Aligned = false;                 // plot sync shows aligned plots: no alarm block
    std::vector<std::string> AlarmLines;  // "Alarm levels setup" and one line per plot
    int FirstRow = 0;
    int LastRow = -1;                     // below FirstRow: no data rows
    // The time of a table row, and the printed text and colour of one sample value.
    std::function<std::string(int row)> RowTime;
    std::function<std::string(const CDataTreeBranch& plot, float value, COLORREF& colour)> SampleText;

    // ---- the page layout, from the font's character size and the printable area (pixels)
    void Layout(int charWidth, int charHeight, int deviceWidth, int deviceHeight);
    int CharWidth = 0;
    int CharHeight = 0;
    int RowHeight = 0;                    // R
    int LogicalWidth = 0;
    int LogicalHeight = 0;
    int RowsHeight = 0;                   // P: the page's height for heading and data rows
    int AlarmBlockHeight = 0;             // 7 R at least; more when the lines need it
    int FirstPageRows = 0;                // data rows on page 1 and on the pages after it
    int PageRows = 0;

    int PageCount() const;
    // The first and last table rows of a page (1-based); last < first on a page without rows.
    int FirstRowOfPage(int page) const;
    int LastRowOfPage(int page) const;
    // Everything drawn on a page, in drawing order.
    std::vector<PrintedItem> PageItems(int page) const;
    // Draws a page on a device of that size in pixels.
    void PaintPage(QPainter& painter, int page, int deviceWidth, int deviceHeight, const QFont& font) const;
};

// "> " text " <": how a red or blue cell's text is printed, so that alarms show without colour.
std::string AlarmFramedText(const std::string& text);

// The table font as the printout uses it: the same size in pixels as on screen.
QFont PrintFontOf(const QFont& screenFont, double screenDpi);

// Lays the printout out for the device and prints every page. FALSE when the device
// refused the job or a page (the job is then given up).
BOOL PrintTablePages(CTablePrintout& printout, QPagedPaintDevice& device, const QFont& font);
