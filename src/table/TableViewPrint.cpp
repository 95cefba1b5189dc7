/*
 * Turns the table on screen into printed pages. Print lets the user set up the printer and hands
 * over to PrintPages, which fits the grid's columns and has MakePrintout gather row range, title,
 * alarm lines, headings and column widths into one CTablePrintout. PrintTablePages then gets that
 * printout with the device and the font. The printout does not hold the sample texts: it carries
 * callbacks into the view and plain pointers to the plots, so both have to stay alive and
 * unchanged until the pages are done.
 */
#include "table/TableView.h"

#include "core/CommonHelpers.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/qt/PrintDialog.h"
#include "storage/Settings.h"
#include "table/TablePrint.h"
#include "table/grid/GridCtrl.h"

#include <QFontMetricsF>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {

constexpr const char* PRINT_FAILED_MESSAGE = "Printing failed.";
constexpr const char* PRINT_DOCUMENT_NAME = "Corvanta";

// "%c" of the local time now: the locale's date and time.
std::string PrintedAtText()
{
    const LocalDateTime now = Clock().Now();
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0: May 2024 becomes tm_year 124 and tm_mon 4.
    fields.tm_year = now.Year - 1900;
    fields.tm_mon = now.Month - 1;
    fields.tm_mday = now.Day;
    fields.tm_hour = now.Hour;
    fields.tm_min = now.Minute;
    fields.tm_sec = now.Second;
    fields.tm_wday = now.DayOfWeek;
    fields.tm_isdst = -1;
    char text[128];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified. Building
    // the string from the returned length then gives an empty text instead of reading that buffer.
    const std::size_t length = std::strftime(text, sizeof text, "%c", &fields);
    return std::string(text, length);
}

}  // namespace

QFont CTableView::PrintFont() const
{
    return PrintFontOf(Grid ? Grid->GetItemFont(0, 0) : font(), logicalDpiY() > 0 ? logicalDpiY() : 96.0);
}

std::string CTableView::PrintedSampleText(const CDataTreeBranch& plot, float value, COLORREF& colour) const
{
    // Set before any return, so the caller's old colour never leaks into a cell without an alarm.
    colour = SAMPLE_COLOR_BLACK;
    const WORD type = plot.SensorType;
    const double v = value;
    const double low = plot.LowAlarm;
    const double high = plot.HighAlarm;
    const bool marked = !plot.IsAnalysisPlot();
    // Logged contact plots compare with their alarm levels by equality, not by range. A cradle
    // contact with a LowAlarm of 0 prints its OpenText in red for the value 0.
    if (IsContactSensorType(type) && plot.AnalysisKind == ANALYSIS_LOGGED) {
        const ContactTextsStruct texts = ContactTexts(plot);
        if (marked && type == SENSOR_CRADLE_CONTACT && v == low)
            colour = SAMPLE_COLOR_RED;
        else if (marked && type == SENSOR_EXTERNAL_CONTACT && v == high)
            colour = SAMPLE_COLOR_RED;
        else if (marked && type == SENSOR_EXTERNAL_CONTACT && v == low)
            colour = SAMPLE_COLOR_BLUE;
        return v == 0.0 ? texts.OpenText : texts.CloseText;
    }
    if (marked) {
        // Values on a limit stay black: with limits 2 and 8, the value 1 is blue, 8 is black and 9
        // is red. NaN fails both comparisons and stays black too. The comparison uses the stored
        // value, before any conversion to Fahrenheit below.
        if (v < low)
            colour = SAMPLE_COLOR_BLUE;
        else if (v > high)
            colour = SAMPLE_COLOR_RED;
    }
    if (plot.AnalysisKind != ANALYSIS_LOGGED)
        return FormatNumber(v, DecimalsFor(SENSOR_NONE));
    if (IsTemperatureSensorType(type)) {
        const CSettings* settings = Settings();
        const int decimals = settings ? settings->TemperatureDecimals : 2;
        // A reserved value is a marker, not a temperature: it is printed as it stands.
        const bool convert = !CelsiusSetting() && !IsReservedSampleValue(v);
        return FormatNumber(convert ? CelsiusToFahrenheit(v) : v, decimals);
    }
    return FormatNumber(v, DecimalsFor(type));
}

CTablePrintout CTableView::MakePrintout(const std::string& title, int firstRow, int lastRow, BYTE allRows) const
{
    CTablePrintout printout;
    if (!Grid || ShownDataSetCount <= 0)
        return printout;

    const int span = ComputeRowSpan();
    if (allRows) {
        firstRow = 0;
        lastRow = span;
    }
    // A range reaching outside the table is cut to it: rows -5 to 500 of a table with a span of
    // 200 become 0 to 200.
    printout.FirstRow = std::max(firstRow, 0);
    printout.LastRow = std::min(lastRow, span);

    bool aligned = false;
    // Null branches are pushed as well, so an index into Plots matches the same index in
    // ShownDataSets. A single plot with TimesOverride makes the whole printout aligned.
    for (int i = 0; i < ShownDataSetCount; ++i) {
        const CDataTreeBranch* plot = ShownDataSets[i].Branch;
        printout.Plots.push_back(plot);
        if (plot && plot->TimesOverride)
            aligned = true;
    }
    printout.Aligned = aligned;
    printout.Title = title;
    // Only the first plot's comment and serial number go into the title, and only when no plot is
    // aligned.
    if (!aligned && ShownDataSets[0].Branch) {
        const CDataTreeBranch& first = *ShownDataSets[0].Branch;
        char serial[32];
        std::snprintf(serial, sizeof serial, "%lu", static_cast<unsigned long>(first.SerialNumber));
        printout.Title += "          Comment: " + first.Comment + "         S/N: " + serial;
    }
    printout.PrintedAt = PrintedAtText();

    // Alarm levels of the plots; analysis plots have none of their own.
    printout.AlarmLines.push_back("Alarm levels setup");
    const BOOL celsius = CelsiusSetting();
    for (const CDataTreeBranch* plot : printout.Plots) {
        if (!plot || plot->IsAnalysisPlot())
            continue;
        std::string name;
        std::string levels;
        GetPlotAlarmLevelParts(plot, celsius, ContactTexts(*plot), name, levels);
        printout.AlarmLines.push_back(name + " : " + levels);
    }

    // Both callbacks capture this view, so the printout must not be used after the view is gone.
    printout.RowTime = [this](int row) { return FormatRowTime(row); };
    printout.SampleText = [this](const CDataTreeBranch& plot, float value, COLORREF& colour) {
        return PrintedSampleText(plot, value, colour);
    };

    // The columns as the screen has them, widened where a printed text needs more.
    const QFontMetricsF metrics(PrintFont());
    // Measured in the print font and rounded up, so a fraction of a pixel cannot cut the text: an
    // advance of 41.2 counts as 42, plus both margins and 2 spare pixels.
    const auto needs = [&metrics](const std::string& text) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromStdString(text)))) +
               2 * GRID_CELL_MARGIN + 2;
    };
    printout.ColumnWidths = Grid->GetUsedColumnWidths();
    const int columns = static_cast<int>(printout.ColumnWidths.size());
    for (int h = 0; h < 2; ++h)
        for (int c = 0; c < columns; ++c)
            printout.Headings[h].push_back(Grid->GetItemText(h, c));
    // Only ever widens, and ignores a column outside the grid's used ones, so a data set's Column
    // needs no check before the call.
    auto widen = [&](int column, const std::string& text) {
        if (column >= 0 && column < columns)
            printout.ColumnWidths[static_cast<std::size_t>(column)] =
                std::max(printout.ColumnWidths[static_cast<std::size_t>(column)], needs(text));
    };
    for (int h = 0; h < 2; ++h)
        for (int c = 0; c < columns; ++c)
            widen(c, printout.Headings[h][static_cast<std::size_t>(c)]);
    // The last row number has the most digits, so it stands for the whole column.
    widen(0, FormatNumber(std::max(printout.LastRow, 0), 3));
    widen(1, FormatRowTime(printout.FirstRow));
    widen(1, FormatRowTime(std::max(printout.LastRow, 0)));
    for (int i = 0; i < ShownDataSetCount; ++i) {
        const CDataTreeBranch* plot = ShownDataSets[i].Branch;
        if (!plot || !plot->Times || !plot->Values)
            continue;
        const int column = ShownDataSets[i].Column;
        // The widest printed text is that of an extreme value (or a contact text).
        const std::size_t count = std::min(plot->Times->size(), plot->Values->size());
        float lowest = std::numeric_limits<float>::max();
        float highest = std::numeric_limits<float>::lowest();
        bool any = false;
        for (std::size_t k = 0; k < count; ++k) {
            // Sample times are compared directly with row numbers; samples outside the printed
            // rows do not widen the column.
            const double t = (*plot->Times)[k];
            if (t < printout.FirstRow || t > printout.LastRow)
                continue;
            const float v = (*plot->Values)[k];
            if (std::isnan(v))
                continue;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            any = true;
        }
        // Without one usable sample, lowest and highest still hold the float limits, whose very
        // long texts would blow up the column.
        if (!any)
            continue;
        // 0 and 1 are added for contact plots, where they produce the open and the close text.
        for (const float v : {lowest, highest, 0.0f, 1.0f}) {
            COLORREF colour = SAMPLE_COLOR_BLACK;
            widen(column, AlarmFramedText(PrintedSampleText(*plot, v, colour)));
        }
    }
    return printout;
}

BOOL CTableView::PrintPages(QPagedPaintDevice& device, const std::string& title, int firstRow, int lastRow,
                            BYTE allRows)
{
    // Nothing to print counts as success, so Print shows no failure message.
    if (!Grid || ShownDataSetCount <= 0)
        return TRUE;
    // The columns are fitted to their cells; the widths stay on screen.
    const int last = allRows ? ComputeRowSpan() : lastRow;
    // Must run before MakePrintout, which starts from these widths. The grid holds only the rows
    // on screen, so column 0 is also fitted to the last row number, which may be scrolled out of
    // view.
    for (int column = 0; column < Grid->ColumnLimit - 1; ++column)
        Grid->AutoSizeColumn(column, column == 0 ? std::to_string(std::max(last, 0)) : std::string());
    CTablePrintout printout = MakePrintout(title, firstRow, lastRow, allRows);
    return PrintTablePages(printout, device, PrintFont());
}

void CTableView::Print(const std::string& title, int firstRow, int lastRow, BYTE allRows, QPrinter& printer)
{
    if (!Grid || ShownDataSetCount <= 0)
        return;
    if (!RunPrintDialog(printer, window()))
        return;
    printer.setDocName(PRINT_DOCUMENT_NAME);
    if (!PrintPages(printer, title, firstRow, lastRow, allRows))
        ShowMessage(PRINT_FAILED_MESSAGE, MSG_TYPE_OK);
}
