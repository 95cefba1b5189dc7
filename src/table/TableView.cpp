/*
 * Shows the samples of the shown plots in a grid in which a row stands for a sample number, so a
 * plot has a cell only where one of its samples carries that number. FillVisibleRows is the hub:
 * adding callers, the timer, scrolling, resizing and unit changes end there. It recomputes the
 * last row, clamps the top row and has the grid repaint, upon which the grid fetches texts and
 * colours through GetDataCell. ShownDataSets and Fits are parallel arrays, valid below
 * ShownDataSetCount. Plot sync rewrites Times and StartTime in the plot records themselves, so
 * RestoreOriginalTimes has to run while a plot is still listed here.
 */
#include "table/TableView.h"

#include "app/ViewDocumentInterface.h"
#include "core/CommonHelpers.h"
#include "core/PreciseTime.h"
#include "platform/Prompts.h"
#include "storage/ContactTexts.h"
#include "storage/Settings.h"
#include "table/grid/GridCtrl.h"

#include <QFont>
#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Table rows are sample numbers; beyond this a sample number is not taken for a row.
constexpr int MAX_ROW_INDEX = 1 << 30;

constexpr const char* TIME_HEADING = "Time (Date)";
constexpr const char* TABLE_FONT = "Tahoma";
constexpr int TABLE_FONT_POINTS = 8;

// Samples present in a plot: both arrays, as far as both go.
int SampleCount(const CDataTreeBranch& plot)
{
    if (!plot.Times || !plot.Values)
        return 0;
    // With 120 times and 119 values the count is 119, so an index below it is valid in both
    // arrays.
    return static_cast<int>(std::min(plot.Times->size(), plot.Values->size()));
}

// A sample number as a whole row number (truncated, limited to the rows a table can have).
int WholeSampleNumber(float number)
{
    if (!(number > 0.0f))  // negative, zero or not a number
        return 0;
    // Tested before the cast, because converting a float beyond the range of int is undefined. A
    // number such as 12.9 passes both tests and becomes 12.
    if (number >= static_cast<float>(MAX_ROW_INDEX))
        return MAX_ROW_INDEX;
    return static_cast<int>(number);
}

// Index of the sample whose number equals row among the first count samples (ascending
// numbers), -1 when there is none.
int FindSample(const FloatArray& times, int count, int row)
{
    // A double holds every int exactly, whereas a float would round large row numbers and could
    // match the wrong sample.
    const double wanted = row;
    int low = 0;
    int high = count;
    // Halves the range until low is the first sample whose number is not below row. With the
    // numbers 0, 1, 3 and row 2, low ends at index 2; its number is 3, so the result is -1. Were a
    // number present twice, the first of the two would be found.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (static_cast<double>(times[middle]) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < count && static_cast<double>(times[low]) == wanted)
        return low;
    return -1;
}

// The text with every digit replaced by the digit that is widest in the font: the widest
// text of that shape, whatever its digits.
QString WithWidestDigits(const std::string& text, const QFontMetrics& metrics)
{
    // Only digits are replaced, so signs, separators and month names keep their own widths. If 8
    // is the widest digit, "-10.5" is measured as "-88.8", and a column fitted to that need not
    // change as the digits do.
    QChar widest = '0';
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    QString shaped = QString::fromStdString(text);
    for (QChar& c : shaped)
        if (c.isDigit())
            c = widest;
    return shaped;
}

}  // namespace

CTableView::CTableView(IViewDocument* document, QWidget* parent) : QWidget(parent), Document(document) {}

CTableView::~CTableView()
{
    // The grid goes first: it must not report to a view that is half gone.
    delete Grid;
    Grid = nullptr;
}

// ---------------------------------------------------------------------------- settings

const CSettings* CTableView::Settings() const
{
    // Null without a document. The getters below then fall back to fixed defaults, so the table
    // also works on its own.
    return Document ? &Document->GetSettings() : nullptr;
}

short CTableView::DateFormat() const
{
    const CSettings* settings = Settings();
    return static_cast<short>(settings ? settings->DateFormat : DefaultDateFormat());
}

BOOL CTableView::CelsiusSetting() const
{
    const CSettings* settings = Settings();
    return settings ? (settings->Celsius != 0) : TRUE;
}

// The choice goes by the exact sensor type; every type other than these two takes the decimals for
// external sensors.
int CTableView::DecimalsFor(WORD sensorType) const
{
    const CSettings* settings = Settings();
    if (sensorType == SENSOR_TEMPERATURE)
        return settings ? settings->TemperatureDecimals : 2;
    if (sensorType == SENSOR_HUMIDITY)
        return settings ? settings->HumidityDecimals : 1;
    return settings ? settings->ExternalDecimals : 2;
}

ContactTextsStruct CTableView::ContactTexts(const CDataTreeBranch& plot) const
{
    return GetPlotContactTexts(plot, Settings(), DefinedSensors);
}

// ---------------------------------------------------------------------------- set-up

void CTableView::OnInitialUpdate()
{
    if (!Grid) {
        Grid = new CGridCtrl(this, GRID_LINE_COLOUR);
        Grid->setObjectName("100");
        Grid->setGeometry(rect());
        Grid->SetOwner(this);
        // Set before the grid is shown, so that its first paint already has a source to ask.
        Grid->SetCellSource(this);
        Grid->show();
        // Comes before the document is told of the view, so that the document finds a laid-out,
        // empty table to which it can add plots at once.
        ResetTable(TRUE);
    }
    // The document keeps the view and lays the views out.
    if (Document)
        Document->TableViewReady(*this);
}

void CTableView::ResetTable(BOOL restoreOriginalTimes)
{
    // Has to come before the entries are cleared: it finds the aligned plots through ShownDataSets
    // and ShownDataSetCount.
    if (restoreOriginalTimes)
        RestoreOriginalTimes();
    for (ShownDataSetStruct& entry : ShownDataSets)
        entry = ShownDataSetStruct();
    for (ColumnFit& fit : Fits)
        fit = ColumnFit();
    ShownDataSetCount = 0;
    if (!Grid)
        return;

    Grid->ClearAll();
    Grid->SetGridLineColor(GRID_LINE_COLOUR);
    // Row number, time and a wide filler. Plot columns are later inserted in front of the filler,
    // which stays the last column.
    Grid->SetColumnCount(3);
    Grid->SetColumnLimit(3);
    Grid->SetRowCount(GRID_ROWS);
    Grid->SetFixedRowCount(HEADING_ROWS);
    Grid->SetFixedColumnCount(1);
    Grid->SetColumnWidth(0, ROW_NUMBER_WIDTH);
    Grid->SetColumnWidth(1, TIME_COLUMN_WIDTH);
    Grid->SetColumnWidth(2, FILLER_COLUMN_WIDTH);
    Grid->SetItemText(1, 1, TIME_HEADING, CELL_FORMAT);
    Grid->RedrawCell(1, 1);
    Grid->SetRowResize(FALSE);
    Grid->SetGridFont(QFont(TABLE_FONT, TABLE_FONT_POINTS));
    Grid->TopRow = 0;
    // An empty table has no rows to scroll to.
    Grid->TotalRows = 0;
    Grid->ResetScrollBars();
    // Comes after the font is set, because the widths are measured in the grid's font.
    FitColumnWidths();
}

void CTableView::SetDecimals(WORD value)
{
    Decimals = value;
}

// A contact plot is headed by its bare name. A temperature plot takes its unit from bCelsius and
// not from plot.Unit, so "Cellar" becomes "Cellar (°F)" when bCelsius is FALSE.
std::string CTableView::BuildHeading(const CDataTreeBranch& plot, BOOL bCelsius) const
{
    if (IsContactSensorType(plot.SensorType))
        return plot.Name;
    if (IsTemperatureSensorType(plot.SensorType))
        return plot.Name + " (" + (bCelsius ? "°C" : "°F") + ")";
    return plot.Name + " (" + plot.Unit + ")";
}

int CTableView::AddDataSet(CDataTreeBranch* plot, BOOL bCelsius)
{
    if (!plot || !Grid)
        return -1;
    const std::string heading = BuildHeading(*plot, bCelsius);
    const std::string dataSetName = Document ? Document->GetDataTree().GetDataSetName(plot->Id) : std::string();
    // Keeps index inside ShownDataSets and Fits, which both have MAX_SHOWN_PLOTS entries.
    if (ShownDataSetCount >= MAX_SHOWN_PLOTS)
        return -1;

    const int index = ShownDataSetCount;
    // The third plot has index 2 and goes to column 4, which moves the filler to column 5.
    const int column = FirstDataColumn + index;
    // Nothing has been recorded yet, so a failed insertion leaves the entries and their count as
    // they were.
    if (Grid->InsertColumn(heading, Grid->GetItemFormat(0, 0), column) < 0)
        return -1;
    ShownDataSets[index].Branch = plot;
    ShownDataSets[index].Column = static_cast<WORD>(column);
    // Forgets the value range of a plot that had this entry before.
    Fits[index] = ColumnFit();
    Grid->SetColumnWidth(column, PLOT_COLUMN_WIDTH);
    Grid->SetColumnWidth(column + 1, FILLER_COLUMN_WIDTH);
    Grid->SetItemText(0, column, dataSetName, CELL_FORMAT);
    Grid->SetItemText(1, column, heading, CELL_FORMAT);
    Grid->RedrawCell(0, column);
    Grid->RedrawCell(1, column);
    Grid->AutoSizeRow(0);

    // Raised before the calls below, since ComputeRowSpan, AlignDataSetTimes and FitColumnWidths
    // look only at entries below the count.
    ++ShownDataSetCount;
    if (plot->Times) {
        Grid->TotalRows = ComputeRowSpan();
        Grid->ResetScrollBars();
    }
    // Alignment can move sample numbers to later rows than the span computed above; the caller's
    // FillVisibleRows works the span out again.
    if (const CSettings* settings = Settings(); settings && settings->PlotSync == 1)
        AlignDataSetTimes();
    FitColumnWidths();
    return index;
}

void CTableView::RemoveDataSet(CDataTreeBranch* plot)
{
    if (ShownDataSetCount <= 0)
        return;
    // The plot being removed must get its own times back too, and after the reset it could no
    // longer be found here. That is why ResetTable is called with FALSE below.
    RestoreOriginalTimes();
    // The remaining plots are copied out because ResetTable empties ShownDataSets. The table is
    // then rebuilt from them, which closes the gap in the columns.
    CDataTreeBranch* kept[MAX_SHOWN_PLOTS] = {};
    int keptCount = 0;
    for (int i = 0; i < ShownDataSetCount; ++i)
        if (ShownDataSets[i].Branch != plot)
            kept[keptCount++] = ShownDataSets[i].Branch;
    ResetTable(FALSE);
    const BOOL celsius = CelsiusSetting();
    // With plot sync on, adding the plots again also aligns them anew, so the earliest start is
    // taken from the remaining plots only.
    for (int i = 0; i < keptCount; ++i)
        AddDataSet(kept[i], celsius);
    // -1 keeps the top row, which ResetTable has put back to 0.
    FillVisibleRows(-1);
}

int CTableView::ComputeRowSpan() const
{
    int last = 0;
    for (int i = 0; i < ShownDataSetCount; ++i) {
        const CDataTreeBranch* plot = ShownDataSets[i].Branch;
        if (!plot)
            continue;
        const int count = SampleCount(*plot);
        // Sample numbers ascend, so a plot's last one is its largest. Plots ending at 40 and 57
        // give 57: an index, not a count, as the rows run from 0 to 57.
        if (count > 0)
            last = std::max(last, WholeSampleNumber((*plot->Times)[count - 1]));
    }
    return last;
}

// ---------------------------------------------------------------------------- widths

int CTableView::TextWidth(const std::string& text) const
{
    // The cell's text is drawn inside its margins, and the grid line takes a pixel.
    const QFontMetrics metrics(Grid->font());
    return metrics.horizontalAdvance(QString::fromStdString(text)) + 2 * GRID_CELL_MARGIN + 1;
}

int CTableView::RowNumberColumnWidth() const
{
    const QFontMetrics metrics(Grid->font());
    // The last row number has the most digits. With each digit at its widest, no smaller row
    // number can need more room.
    const std::string widest = std::to_string(std::max(Grid->TotalRows, 0));
    const int needed = metrics.horizontalAdvance(WithWidestDigits(widest, metrics)) + 2 * GRID_CELL_MARGIN + 1;
    return std::max(ROW_NUMBER_WIDTH, needed);
}

int CTableView::TimeColumnWidth() const
{
    const QFontMetrics metrics(Grid->font());
    const short format = DateFormat();
    int needed = TextWidth(TIME_HEADING);
    // Every month, for the formats that name it; the digits at their widest. An empty table
    // shows no time.
    for (int month = 1; ShownDataSetCount > 0 && month <= 12; ++month) {
        // Day 28 exists in every month and has two digits. Which digits the date holds does not
        // matter, since they are replaced before measuring.
        const std::string text = CPreciseTime(2000, month, 28, 20, 0, 0).Format(format, false);
        needed = std::max(needed, metrics.horizontalAdvance(WithWidestDigits(text, metrics)) + 2 * GRID_CELL_MARGIN + 1);
    }
    return std::max(TIME_COLUMN_WIDTH, needed);
}

int CTableView::PlotColumnWidth(int entry)
{
    const CDataTreeBranch* plot = ShownDataSets[entry].Branch;
    if (!plot)
        return PLOT_COLUMN_WIDTH;
    // The data set name is read back from its grid cell, while the heading is built afresh so that
    // it follows the unit in the settings.
    int needed = std::max(TextWidth(Grid->GetItemText(0, ShownDataSets[entry].Column)),
                          TextWidth(BuildHeading(*plot, CelsiusSetting())));
    if (IsContactSensorType(plot->SensorType)) {
        const ContactTextsStruct texts = ContactTexts(*plot);
        // Either text can turn up in the column, so both are measured. A contact plot shows no
        // numbers, so the value range is not needed.
        needed = std::max({needed, TextWidth(texts.OpenText), TextWidth(texts.CloseText)});
        return std::max(PLOT_COLUMN_WIDTH, needed);
    }

    // The range of the values, taking only the samples not seen before.
    ColumnFit& fit = Fits[entry];
    const std::size_t count = plot->Values ? plot->Values->size() : 0;
    // Starts over when the entry holds another plot or the values have become fewer. Otherwise
    // only appended values are read, which keeps the repeated refreshes of a growing plot cheap; a
    // value changed in place below Scanned is not read again.
    if (fit.Branch != plot || count < fit.Scanned)
        fit = ColumnFit{plot, 0, false, 0.0f, 0.0f};
    for (std::size_t i = fit.Scanned; i < count; ++i) {
        const float value = (*plot->Values)[i];
        // A NaN taken as the first minimum or maximum would never be replaced, as every comparison
        // with it is false.
        if (!std::isfinite(value))
            continue;
        // While Any is false, the first finite value sets both ends of the range, whatever the
        // zeros in them.
        if (!fit.Any || value < fit.Minimum)
            fit.Minimum = value;
        if (!fit.Any || value > fit.Maximum)
            fit.Maximum = value;
        fit.Any = true;
    }
    fit.Scanned = count;
    if (!fit.Any)
        return std::max(PLOT_COLUMN_WIDTH, needed);

    const QFontMetrics metrics(Grid->font());
    const bool fahrenheit = IsTemperatureSensorType(plot->SensorType) && !CelsiusSetting();
    // The two ends suffice, since no value between them has more digits on its side of zero. With
    // -5 and 100 at one decimal, "-5.0" and "100.0" are measured. Conversion to Fahrenheit keeps
    // the order, so the ends remain the ends.
    for (float value : {fit.Minimum, fit.Maximum}) {
        const double shown = fahrenheit ? CelsiusToFahrenheit(value) : value;
        const std::string text = FormatFixed(shown, DecimalsFor(plot->SensorType));
        needed = std::max(needed, metrics.horizontalAdvance(WithWidestDigits(text, metrics)) + 2 * GRID_CELL_MARGIN + 1);
    }
    return std::max(PLOT_COLUMN_WIDTH, needed);
}

void CTableView::FitColumnWidths()
{
    if (!Grid || Grid->GetColumnCount() < 3)
        return;
    // Every refill comes through here, on the timer several times a second, so a width is set only
    // when it differs.
    auto fit = [this](int column, int width) {
        if (Grid->GetColumnWidth(column) != width)
            Grid->SetColumnWidth(column, width);
    };
    fit(0, RowNumberColumnWidth());
    fit(1, TimeColumnWidth());
    for (int i = 0; i < ShownDataSetCount; ++i)
        fit(ShownDataSets[i].Column, PlotColumnWidth(i));
}

// ---------------------------------------------------------------------------- filling

void CTableView::FillVisibleRows(int topRow)
{
    if (!Grid)
        return;
    if (ShownDataSetCount > 0) {
        const int last = ComputeRowSpan();
        Grid->TotalRows = last;
        Grid->ResetScrollBars();
        // The top row at which the last row is the bottom one on screen. With last row 100 and 20
        // rows per page it is 81, showing 81 to 100; with last row 5 the result would be negative
        // and becomes 0. A page counts as at least one row.
        const int lastTop = std::max(last - std::max(Grid->RowsPerPage, 1) + 1, 0);
        if (topRow >= 0 && topRow <= last)
            Grid->TopRow = std::min(topRow, lastTop);
        else if (Grid->TopRow > lastTop)
            Grid->TopRow = lastTop;  // the table got shorter under a kept top row
        // The grid asks for the cells of the rows on screen as it paints them.
        Grid->RedrawDataRows();
    }
    // The date format, the decimals or the unit may have changed, or the data grown.
    FitColumnWidths();
    QWidget* top = Grid->window();
    if (top && !top->isMinimized() && top->isActiveWindow())
        Grid->viewport()->update();
    // The time column comes back into view (adding a column scrolls the grid to it), in an
    // active window or not, unless the user scrolled sideways to look at other columns.
    if (const CSettings* settings = Settings();
        settings && settings->TableDisplayMode != 0 && !Grid->ScrolledSidewaysByUser())
        Grid->EnsureVisible(HEADING_ROWS, 1);
    // Comes last so that the scroll bar shows the clamped row and not the one asked for: a request
    // for 95 with a last top row of 81 puts it at 81.
    Grid->SetScrollPos(Grid->TopRow, TRUE);
}

std::string CTableView::FormatRowTime(int row) const
{
    // The time column belongs to the first plot alone: its start and interval date the rows for
    // all columns.
    if (ShownDataSetCount <= 0 || !ShownDataSets[0].Branch)
        return std::string();
    const CDataTreeBranch& first = *ShownDataSets[0].Branch;
    // The start to whole seconds, then row intervals of the first plot.
    std::int64_t startTicks = first.StartTime.Ticks;
    // In C++ the remainder of a negative number is negative. Adding a second makes the start round
    // down on both sides of zero: a quarter of a second before zero becomes one second before it.
    std::int64_t remainder = startTicks % PRECISE_TICKS_PER_SECOND;
    if (remainder < 0)
        remainder += PRECISE_TICKS_PER_SECOND;
    startTicks -= remainder;
    const CPreciseTime start = CPreciseTime::FromTicks(startTicks, first.StartTime.Status);
    // A start of 10:00:00.4 and an interval of 60 seconds give 10:03:00 for row 3.
    const CPreciseTime time = SampleTimeAt(start, first.IntervalSeconds, row);
    return time.Format(DateFormat(), false);
}

BOOL CTableView::GetSampleCell(const CDataTreeBranch& plot, int row, std::string& text, COLORREF& colour) const
{
    // Text and colour are set before any return, so a caller gets a blank, black cell even when
    // the result is FALSE.
    text.clear();
    colour = SAMPLE_COLOR_BLACK;
    const int count = SampleCount(plot);
    if (count <= 0 || row < 0)
        return FALSE;
    // Looks the sample up by its number and not by its position, because numbers can have gaps and
    // an aligned plot's numbers need not begin at 0.
    const int index = FindSample(*plot.Times, count, row);
    if (index < 0)
        return FALSE;

    const float value = (*plot.Values)[index];
    const WORD type = plot.SensorType;
    if (type == SENSOR_CRADLE_CONTACT) {
        const ContactTextsStruct texts = ContactTexts(plot);
        text = value == 0.0f ? texts.OpenText : texts.CloseText;
        // This contact type has a single alarm state, kept in LowAlarm, and it is shown in red.
        colour = value == plot.LowAlarm ? SAMPLE_COLOR_RED : SAMPLE_COLOR_BLACK;
    } else if (type == SENSOR_EXTERNAL_CONTACT) {
        const ContactTextsStruct texts = ContactTexts(plot);
        text = value == 0.0f ? texts.OpenText : texts.CloseText;
        // HighAlarm is tested first, so red wins if both levels hold the same state.
        if (value == plot.HighAlarm)
            colour = SAMPLE_COLOR_RED;
        else if (value == plot.LowAlarm)
            colour = SAMPLE_COLOR_BLUE;
    } else {
        // Conversion affects the printed number only. A value equal to a level is not an alarm:
        // with levels 2 and 8, the value 8 stays black.
        double shown = value;
        if (IsTemperatureSensorType(type) && !CelsiusSetting())
            shown = CelsiusToFahrenheit(value);
        text = FormatFixed(shown, DecimalsFor(type));
        // The levels are compared with the stored (Celsius) value.
        if (value < plot.LowAlarm)
            colour = SAMPLE_COLOR_BLUE;
        else if (value > plot.HighAlarm)
            colour = SAMPLE_COLOR_RED;
    }
    // Comes after the branches above because it overrides whatever alarm colour they chose.
    if (plot.DewPointSource != 0)
        colour = SAMPLE_COLOR_BLACK;
    return TRUE;
}

void CTableView::GetDataCell(int row, int column, GridCellData& cell)
{
    // TotalRows is the index of the last row, so that row itself is still valid. A cell that gets
    // no data is left as the grid passed it in.
    if (ShownDataSetCount <= 0 || !Grid || row < 0 || row > Grid->TotalRows)
        return;
    if (column == 0 || column == 1) {
        // The row number and time come with the first plot; without samples it has none.
        const CDataTreeBranch* first = ShownDataSets[0].Branch;
        if (!first || SampleCount(*first) <= 0)
            return;
        cell.Text = column == 0 ? std::to_string(row) : FormatRowTime(row);
        return;
    }
    // Column 4 is entry 2. The filler column gives an entry equal to the count and so stays blank.
    const int entry = column - FirstDataColumn;
    if (entry < 0 || entry >= ShownDataSetCount || !ShownDataSets[entry].Branch)
        return;
    GetSampleCell(*ShownDataSets[entry].Branch, row, cell.Text, cell.Colour);
}

// ---------------------------------------------------------------------------- plot sync

void CTableView::RestoreOriginalTimes()
{
    for (int i = 0; i < ShownDataSetCount; ++i) {
        CDataTreeBranch* plot = ShownDataSets[i].Branch;
        // A filled TimesOverride is the mark of an aligned plot; the others already hold their own
        // times.
        if (!plot || !plot->TimesOverride)
            continue;
        plot->StartTime = plot->UnalignedStartTime;
        plot->Times = *plot->TimesOverride;
        // Reset only after the numbers are copied back. The plot then counts as unaligned, so a
        // second call changes nothing.
        plot->TimesOverride.reset();
    }
}

// Works in two passes: the first compares the starts and finds the earliest, the second shifts the
// plots that begin later. It can be called again after each added plot, because an aligned plot's
// own start and numbers stay stored beside the shifted ones.
void CTableView::AlignDataSetTimes()
{
    if (ShownDataSetCount <= 0 || !ShownDataSets[0].Branch)
        return;
    const CDataTreeBranch* first = ShownDataSets[0].Branch;
    const CPreciseTime reference = first->TimesOverride ? first->UnalignedStartTime : first->StartTime;
    CPreciseTime earliest = first->StartTime;
    bool sameOwnStart = true;
    bool sameCurrentStart = true;
    for (int i = 0; i < ShownDataSetCount; ++i) {
        const CDataTreeBranch* plot = ShownDataSets[i].Branch;
        if (!plot)
            continue;
        // For a plot aligned earlier, StartTime is already the common start, so its own start has
        // to come from UnalignedStartTime.
        const CPreciseTime& own = plot->TimesOverride ? plot->UnalignedStartTime : plot->StartTime;
        if (own != reference)
            sameOwnStart = false;
        if (plot->StartTime != first->StartTime)
            sameCurrentStart = false;
        if (plot->StartTime < earliest)
            earliest = plot->StartTime;
    }
    // With one plot or equal own starts there is nothing to shift. Plots still shifted from an
    // earlier alignment go back to their own numbers.
    if (ShownDataSetCount == 1 || sameOwnStart) {
        RestoreOriginalTimes();
        return;
    }
    if (sameCurrentStart)
        return;  // aligned already

    for (int i = 0; i < ShownDataSetCount; ++i) {
        CDataTreeBranch* plot = ShownDataSets[i].Branch;
        // A plot already at the earliest start keeps its numbers, whether it begins there itself
        // or was shifted there before.
        if (!plot || !plot->Times || plot->StartTime == earliest)
            continue;
        // Saved on the first alignment only. When a plot with a still earlier start joins, the
        // stored numbers must remain the plot's own and not the shifted ones.
        if (!plot->TimesOverride) {
            plot->TimesOverride = *plot->Times;
            plot->UnalignedStartTime = plot->StartTime;
        }
        plot->StartTime = earliest;
        // Whole seconds from the earliest start to the plot's own, in its own intervals.
        const std::int64_t seconds = (plot->UnalignedStartTime.Ticks - earliest.Ticks) / PRECISE_TICKS_PER_SECOND;
        // A plot starting 300 seconds after the earliest, with an interval of 60, is shifted by 5,
        // so its sample 0 lands in row 5. A start 330 seconds later also gives 5, as a part of an
        // interval is dropped. An interval of 0 gives no shift instead of a division by zero.
        const std::int64_t shift = plot->IntervalSeconds != 0 ? seconds / plot->IntervalSeconds : 0;
        FloatArray& times = *plot->Times;
        times.clear();
        times.reserve(plot->TimesOverride->size());
        // Computed from the stored own numbers, so repeated alignments do not add up their shifts.
        for (float own : *plot->TimesOverride)
            times.push_back(static_cast<float>(static_cast<double>(own) + static_cast<double>(shift)));
    }
}

// ---------------------------------------------------------------------------- unit, refresh

void CTableView::SetTemperatureUnit(BOOL bCelsius)
{
    if (Grid) {
        for (int i = 0; i < ShownDataSetCount; ++i) {
            const CDataTreeBranch* plot = ShownDataSets[i].Branch;
            if (!plot || !IsTemperatureSensorType(plot->SensorType))
                continue;
            Grid->SetItemText(1, ShownDataSets[i].Column, BuildHeading(*plot, bCelsius), CELL_FORMAT);
            Grid->RedrawCell(1, ShownDataSets[i].Column);
        }
    }
    // The values and widths follow the unit in the settings, while the headings above follow
    // bCelsius. The settings must therefore hold the new unit before this is called, or headings
    // and values would disagree.
    FillVisibleRows(-1);
}

void CTableView::RefreshIfShown(DWORD plotId)
{
    for (int i = 0; i < ShownDataSetCount; ++i)
        if (ShownDataSets[i].Branch && ShownDataSets[i].Branch->Id == plotId) {
            // One refill covers every column, so the first match is enough.
            FillVisibleRows(-1);
            return;
        }
}

void CTableView::ScrollToRowIfShown(DWORD plotId, int row)
{
    for (int i = 0; i < ShownDataSetCount; ++i)
        if (ShownDataSets[i].Branch && ShownDataSets[i].Branch->Id == plotId)
            FillVisibleRows(row);
}

void CTableView::StartRefreshTimer()
{
    if (RefreshTimerRunning)
        return;
    if (!SetTimer(TIMER_TABLE_REFRESH, TABLE_REFRESH_MS)) {
        ShowMessage("SetTimer failed");
        return;
    }
    // Set only once the timer runs, so that a failed start can be tried again.
    RefreshTimerRunning = TRUE;
}

void CTableView::StopRefreshTimer()
{
    // Brings in samples that arrived after the last tick. It runs even when no timer was started.
    FillVisibleRows(-1);
    if (RefreshTimerRunning) {
        RefreshTimerRunning = FALSE;
        KillTimer(TIMER_TABLE_REFRESH);
    }
}

void CTableView::OnTimer(UINT id)
{
    if (id == TIMER_TABLE_REFRESH)
        FillVisibleRows(-1);
}

LRESULT CTableView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_GRID_TOP_ROW_CHANGED)
        return OnTopRowChanged(wParam, lParam);
    return 0;
}

LRESULT CTableView::OnTopRowChanged(WPARAM, LPARAM lParam)
{
    // lParam carries the top row the grid asks for; the grid gets it back clamped, in TopRow.
    FillVisibleRows(static_cast<int>(lParam));
    return 0;
}

// ---------------------------------------------------------------------------- window

void CTableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize();
}

void CTableView::OnSize()
{
    // The widget can be resized before OnInitialUpdate has made the grid.
    if (!Grid)
        return;
    Grid->setGeometry(rect());
    // A view without area shows no rows, so the last known RowsPerPage is kept.
    if (width() <= 0 || height() <= 0)
        return;
    const GridCellRange visible = Grid->GetVisibleNonFixedCellRange();
    // Visible rows 2 to 21 make a page of 20.
    if (visible.IsValid())
        Grid->RowsPerPage = visible.MaxRow - visible.MinRow + 1;
    // The current top row is clamped again for the new page size. With last row 100 and top row
    // 81, growing from 20 to 40 rows moves the top to 61, so that the page stays full.
    FillVisibleRows(Grid->TopRow);
}

BOOL CTableView::OnCmdMsg(UINT id)
{
    return Grid && Grid->OnCmdMsg(id);
}

BOOL CTableView::IsCommandEnabled(UINT id) const
{
    return Grid && Grid->IsCommandEnabled(id);
}
