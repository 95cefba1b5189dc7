/*
 * Turns a list of plots into a separated text table and hands it to a sink, a string or a file.
 * The constructor sorts the plots into columns and blocks and finds the last data row; Run then
 * writes the header lines and passes once through the rows in rising order, putting titles,
 * samples, alarm marks and the legend side by side. Text gathers in one buffer that is handed on
 * in pieces, so the writer does not hold a long export whole. Row cells go through raw pointers
 * without checks, which relies on the room reserved before each row.
 */
#include "storage/TextExport.h"

#include "core/CommonHelpers.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Prompts.h"
#include "storage/ContactTexts.h"
#include "storage/DownloadTextLog.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr const char* LINE_END = "\r\n";
constexpr const char* ALARM_MARK = "<---";
// Flush hands the buffer on once it holds this much; a piece can be longer by part of a row, since
// it is tested only between rows.
constexpr std::size_t CHUNK_BYTES = 1 << 20;
// Sample numbers beyond this are not taken for rows.
constexpr int MAX_ROW = 1 << 30;
constexpr std::int64_t TICKS_PER_DAY = 86400LL * PRECISE_TICKS_PER_SECOND;

const char* const MONTH_NAMES[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string TrimmedRight(const std::string& text)
{
    const std::size_t end = text.find_last_not_of(" \t\r\n\v\f");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The row of a sample: the integer part of its sample number (NaN gives -1: never a row).
int RowOf(float number)
{
    // The limits are tested before the cast because converting a float outside the range of int is
    // undefined. The cast cuts towards zero: 7.9 belongs to row 7, and -0.5 to row 0.
    if (std::isnan(number))
        return -1;
    if (number >= static_cast<float>(MAX_ROW))
        return MAX_ROW;
    if (number <= -static_cast<float>(MAX_ROW))
        return -MAX_ROW;
    return static_cast<int>(number);
}

// The text being written: appends that grow it as needed, and room to write a number into.
class CExportBuffer {
public:
    // Data.size() is the room and Used the length of the text. Growing at least doubles the room,
    // so long exports are seldom copied. A resize can move the storage, so a pointer from End()
    // holds only until the next Reserve or Put.
    void Reserve(std::size_t extra)
    {
        if (Used + extra > Data.size())
            Data.resize(std::max(Data.size() * 2, Used + extra));
    }
    void Put(char c)
    {
        Reserve(1);
        Data[Used++] = c;
    }
    void Put(const char* text, std::size_t length)
    {
        Reserve(length);
        std::memcpy(Data.data() + Used, text, length);
        Used += length;
    }
    CExportBuffer& operator+=(const std::string& text)
    {
        Put(text.data(), text.size());
        return *this;
    }
    CExportBuffer& operator+=(const char* text)
    {
        Put(text, std::strlen(text));
        return *this;
    }
    // Room for length characters at End(); Advance takes those written.
    char* End() { return Data.data() + Used; }
    // Nothing is checked here: the caller must have reserved at least this many bytes and filled
    // them.
    void Advance(std::size_t length) { Used += length; }
    std::size_t Size() const { return Used; }
    std::string_view View() const { return std::string_view(Data.data(), Used); }
    // Keeps the storage, so the next piece is written without a new allocation.
    void Clear() { Used = 0; }

private:
    std::string Data;
    std::size_t Used = 0;
};

// One plot of the export with what its cells need.
struct ExportColumn {
    // Plot, Times and Values point into the caller's plot, which must stay unchanged and alive
    // while the export runs.
    const CDataTreeBranch* Plot = nullptr;
    const float* Times = nullptr;
    const float* Values = nullptr;
    std::size_t Count = 0;      // samples (both arrays as far as both go); 0: an empty plot
    bool Histogram = false;     // one row per bin: row r is bin r (sample r + 1)
    bool Contact = false;
    bool Fahrenheit = false;
    bool AlarmMarked = false;
    int Decimals = 2;
    int Block = 0;              // 0-based
    bool StartsLaterBlock = false;
    std::string OpenCell;       // the contact texts as cells
    std::string CloseCell;
    // The next sample not yet written. It only moves forward, so the rows must be asked for in
    // rising order.
    std::size_t Cursor = 0;

    int LastRow() const
    {
        // Samples are the edges of the bins: 11 samples make 10 bins, rows 0 to 9. Fewer than two
        // make no bin and so no row.
        if (Histogram)
            return Count >= 2 ? static_cast<int>(Count) - 2 : -1;
        // Takes the number of the last sample, not the highest one, so an earlier sample with a
        // higher number does not lengthen the table.
        return Count > 0 ? RowOf(Times[Count - 1]) : -1;
    }
};

class CExportWriter {
public:
    CExportWriter(const std::vector<const CDataTreeBranch*>& plots, const TextExportOptions& options,
                  const TextExportSink& sink);
    BOOL Run();

private:
    void BuildColumns(const std::vector<const CDataTreeBranch*>& plots);
    void BuildLegend();
    std::string ColumnTitle(const ExportColumn& column) const;
    void HeaderLine(const char* title, const std::vector<std::string>& texts);
    void TitleLine();
    void Separator() { Out += S; }

    // The writing of the rows: each row makes room for its longest text first (RowRoom
    // and its legend item), then writes at `at` and returns where it ended.
    char* PutSeparator(char* at) const
    {
        if (SingleSeparator) {
            *at = S[0];
            return at + 1;
        }
        std::memcpy(at, S.data(), S.size());
        return at + S.size();
    }
    static char* PutText(char* at, const std::string& text)
    {
        std::memcpy(at, text.data(), text.size());
        return at + text.size();
    }
    std::size_t RowRoom() const;
    // The day text of the row's date (when the row has one).
    void PrepareRowTitles(int row);
    char* PutRowTitles(char* at, int row) const;
    char* PutNumber(char* at, double v, int decimals) const;
    // Sets its block's alarm flag (and anyAlarm) when the sample lies outside its levels.
    char* PutSample(char* at, ExportColumn& column, int row, std::vector<char>& alarms, bool& anyAlarm) const;
    bool Flush(bool force);

    // Options, Sink and S are references to what the caller passed, S to the separator inside the
    // options; all of them must outlive the writer.
    const TextExportOptions& Options;
    const TextExportSink& Sink;
    const std::string& S;
    std::vector<ExportColumn> Columns;
    std::vector<std::string> Legend;   // the legend item of each row from row 0
    std::size_t LegendRows = 0;        // rows up to the last block's last line
    int Blocks = 0;
    int LastRow = -1;
    // Points into Columns, so Columns must not grow or move once this is set.
    const ExportColumn* TitleColumn = nullptr;  // gives the date and time (or bin) columns
    CExportBuffer Out;
    bool Stopped = false;
    bool SingleSeparator = false;
    bool SinglePoint = false;

    // The row's time, when it has one; the date text of its day, and that day's first tick.
    bool RowTimeValid = false;
    std::int64_t RowTicks = 0;
    std::int64_t DayStart = 0;
    bool DayValid = false;
    std::string DayText;

    BOOL Celsius = TRUE;
    int TemperatureDecimals = 2;
    int HumidityDecimals = 1;
    int ExternalDecimals = 2;
    int DateFormat = 2;
};

CExportWriter::CExportWriter(const std::vector<const CDataTreeBranch*>& plots, const TextExportOptions& options,
                             const TextExportSink& sink)
    : Options(options), Sink(sink), S(options.Separator)
{
    SingleSeparator = S.size() == 1;
    SinglePoint = options.DecimalPoint.size() == 1;
    // Without settings the defaults of the members below stay in force.
    if (const CSettings* settings = options.Settings) {
        Celsius = settings->Celsius != 0 ? TRUE : FALSE;
        TemperatureDecimals = settings->TemperatureDecimals;
        HumidityDecimals = settings->HumidityDecimals;
        ExternalDecimals = settings->ExternalDecimals;
        DateFormat = settings->DateFormat;
    }
    BuildColumns(plots);
}

void CExportWriter::BuildColumns(const std::vector<const CDataTreeBranch*>& plots)
{
    const CDataTreeBranch* previous = nullptr;
    for (const CDataTreeBranch* plot : plots) {
        if (!plot)
            continue;
        ExportColumn column;
        column.Plot = plot;
        if (plot->Times && plot->Values) {
            // The shorter array decides, so an index below Count is valid in both.
            column.Count = std::min(plot->Times->size(), plot->Values->size());
            column.Times = plot->Times->data();
            column.Values = plot->Values->data();
        }
        const WORD type = plot->SensorType;
        column.Histogram = plot->IsHistogram();
        column.Contact = IsContactSensorType(type) && !column.Histogram;
        column.AlarmMarked = !column.Contact && !plot->IsAnalysisPlot();
        // Only logged temperatures are converted; the values of an analysis plot are written as
        // they are.
        column.Fahrenheit = !Celsius && IsTemperatureSensorType(type) && plot->AnalysisKind == ANALYSIS_LOGGED;
        if (plot->AnalysisKind != ANALYSIS_LOGGED)
            column.Decimals = ExternalDecimals;
        else if (IsTemperatureSensorType(type))
            column.Decimals = TemperatureDecimals;
        else if (type == SENSOR_HUMIDITY)
            column.Decimals = HumidityDecimals;
        else
            column.Decimals = ExternalDecimals;
        if (column.Contact) {
            const ContactTextsStruct texts = GetPlotContactTexts(*plot, Options.Settings, Options.Sensors);
            column.OpenCell = ExportTextCell(texts.OpenText, S);
            column.CloseCell = ExportTextCell(texts.CloseText, S);
        }
        // Only neighbours are compared, so a serial number that comes back later opens a block of
        // its own. Within the loop Blocks is the index of the current block, and the step after
        // the loop turns it into a count: serial numbers 5, 5, 7 give blocks 0, 0, 1 and a count
        // of 2.
        if (previous && previous->SerialNumber != plot->SerialNumber) {
            ++Blocks;
            column.StartsLaterBlock = true;
        }
        column.Block = Blocks;
        previous = plot;
        Columns.push_back(std::move(column));
    }
    if (!Columns.empty())
        ++Blocks;
    // Plots without samples are never read and make no rows.
    for (const ExportColumn& column : Columns) {
        const int last = column.LastRow();
        if (column.Count == 0 || last < 0)
            continue;
        // Done in a second loop because Columns is now complete and its addresses stay put. The
        // first plot that has rows gives the title columns for the whole table.
        if (!TitleColumn)
            TitleColumn = &column;
        LastRow = std::max(LastRow, last);
    }
}

// Lists the text to the right of the table, one item per row: serial number, comment, a heading
// and one line per plot with alarm levels. Two blocks of two plots and one plot, none of them
// analysis plots, fill rows 0 to 4 and 6 to 9 with row 5 empty, so LegendRows is 10.
void CExportWriter::BuildLegend()
{
    std::size_t first = 0;
    for (int block = 0; block < Blocks; ++block) {
        std::size_t end = first;
        while (end < Columns.size() && Columns[end].Block == block)
            ++end;
        const CDataTreeBranch& head = *Columns[first].Plot;
        const bool lastBlock = block == Blocks - 1;
        std::string serial = "S/N: ";
        serial += head.SerialNumber == 0 ? std::string("N/A") : std::to_string(head.SerialNumber);
        std::string number = "#";
        number += std::to_string(block + 1);
        Legend.push_back(number + S + ExportTextCell(serial, S));
        std::string comment = "Comment: ";
        comment += TrimmedRight(head.Comment);
        Legend.push_back(S + ExportTextCell(comment, S));
        Legend.push_back(S + "Alarm levels setup: ");
        for (std::size_t i = first; i < end; ++i) {
            const CDataTreeBranch& plot = *Columns[i].Plot;
            // Analysis plots have no alarm levels of their own.
            if (plot.IsAnalysisPlot())
                continue;
            std::string text;
            GetPlotAlarmLevelText(text, &plot, Celsius, GetPlotContactTexts(plot, Options.Settings, Options.Sensors),
                                  Options.DecimalPoint);
            Legend.push_back((lastBlock ? S + S : S) + ExportTextCell(text, S));
        }
        // Taken before the empty item is added, so the gap after the last block does not lengthen
        // the table.
        LegendRows = Legend.size();
        Legend.emplace_back();   // one row without an item before the next block
        first = end;
    }
}

std::string CExportWriter::ColumnTitle(const ExportColumn& column) const
{
    const CDataTreeBranch& plot = *column.Plot;
    const WORD type = plot.SensorType;
    std::string title;
    // The order of the tests matters: a histogram shows percent whatever its sensor type. The
    // degree sign's literal is broken before F and C because both are hex digits and the \xB0
    // escape would otherwise swallow them.
    if (column.Histogram)
        title = plot.Name + "(%)";
    else if (column.Fahrenheit)
        title = plot.Name + "(\xC2\xB0" "F)";
    else if (type == 200 && plot.AnalysisKind == ANALYSIS_LOGGED)
        title = plot.Name + "(\xC2\xB0" "C)";
    else if (column.Contact)
        title = plot.Name;
    else
        title = plot.Name + "(" + plot.Unit + ")";
    return ExportTextCell(title, S);
}

// Writes one line above the table; texts needs one entry per column, in column order. The alarm
// column closing each block repeats the text of that block's last plot. With ";" and serial
// numbers 5, 5, 7 the line is ";S/N:;5;5;5;|;7;7".
void CExportWriter::HeaderLine(const char* title, const std::vector<std::string>& texts)
{
    Separator();
    Out += title;
    Separator();
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        // The first column never starts a later block, so i - 1 is a valid index.
        if (Columns[i].StartsLaterBlock) {
            Out += texts[i - 1];
            Separator();
            Out += "|";
            Separator();
        }
        Out += texts[i];
        Separator();
    }
    Out += texts.back();
    Out += LINE_END;
}

// Must set out the same columns as HeaderLine and the rows: two title columns, the plots, and an
// alarm column and a bar between blocks.
void CExportWriter::TitleLine()
{
    if (TitleColumn && TitleColumn->Histogram) {
        Out += "Bin from";
        Separator();
        Out += "Bin to";
        Separator();
    } else {
        Out += ExportTextCell("Date(" + Options.DatePattern + ")", S);
        Separator();
        Out += "Time (hh:mm:ss)";
        Separator();
    }
    for (const ExportColumn& column : Columns) {
        if (column.StartsLaterBlock) {
            Out += "Alarm";
            Separator();
            Out += "|";
            Separator();
        }
        Out += ColumnTitle(column);
        Separator();
    }
    Out += "Alarm";
    Out += LINE_END;
}

// Upper bound for one row without its date text and legend item. It counts two bin edges or a
// time, the longest cell of each column, and per block an alarm mark, a bar and their separators,
// then the line end. The row is written without bounds checks, so anything added to a row must be
// counted here too.
std::size_t CExportWriter::RowRoom() const
{
    const std::size_t number = FORMAT_NUMBER_MAX_LENGTH + Options.DecimalPoint.size();
    std::size_t room = 2 * (number + S.size()) + 8 + S.size();   // dates are reserved apart
    for (const ExportColumn& column : Columns)
        room += std::max({number, column.OpenCell.size(), column.CloseCell.size()}) + S.size();
    room += static_cast<std::size_t>(Blocks) * (std::strlen(ALARM_MARK) + 3 * S.size() + 1);
    return room + 2;
}

char* CExportWriter::PutNumber(char* at, double v, int decimals) const
{
    if (SinglePoint)
        return at + WriteFormatNumber(at, v, decimals, Options.DecimalPoint[0]);
    // A decimal point that is not exactly one character cannot be written in place, so the number
    // is formed with '.' and copied with that character replaced.
    char text[FORMAT_NUMBER_MAX_LENGTH];
    const std::size_t length = WriteFormatNumber(text, v, decimals);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '.')
            at = PutText(at, Options.DecimalPoint);
        else
            *at++ = text[i];
    }
    return at;
}

void CExportWriter::PrepareRowTitles(int row)
{
    RowTimeValid = false;
    // Rows below the data, which carry only the legend, get no date, and histogram rows show bin
    // edges instead.
    if (row > LastRow || !TitleColumn || TitleColumn->Histogram)
        return;
    // The row's time in ticks: the first plot's start plus row intervals.
    const CDataTreeBranch& first = *TitleColumn->Plot;
    // A start time or interval large enough to overflow the tick count leaves the row without a
    // time rather than with a wrong one.
    std::int64_t offset = 0;
    if (!first.StartTime.IsValid() ||
        __builtin_mul_overflow(static_cast<std::int64_t>(row), static_cast<std::int64_t>(first.IntervalSeconds) *
                                                                   PRECISE_TICKS_PER_SECOND,
                               &offset) ||
        __builtin_add_overflow(first.StartTime.Ticks, offset, &RowTicks))
        return;
    RowTimeValid = true;
    // The date text changes once a day; the time of day is worked out from the ticks.
    if (!DayValid || RowTicks < DayStart || RowTicks - DayStart >= TICKS_PER_DAY) {
        // Division cuts towards zero, which for ticks below zero gives the end of the day instead
        // of its start. Tick -1 first gives 0 and is then moved back one day.
        std::int64_t day = RowTicks / TICKS_PER_DAY * TICKS_PER_DAY;
        if (RowTicks < day)
            day -= TICKS_PER_DAY;
        DayStart = day;
        DayValid = true;
        DayText = FormatTextLogDate(CPreciseTime::FromTicks(RowTicks), DateFormat);
    }
}

char* CExportWriter::PutRowTitles(char* at, int row) const
{
    if (row <= LastRow && TitleColumn && TitleColumn->Histogram) {
        // The bin's edges: the position before its bar and its own.
        const ExportColumn& column = *TitleColumn;
        const bool fahrenheit = !Celsius && IsTemperatureSensorType(column.Plot->SensorType);
        // A row with no bin falls through to the two empty cells below.
        if (static_cast<std::size_t>(row) + 1 < column.Count) {
            for (const std::size_t index : {static_cast<std::size_t>(row), static_cast<std::size_t>(row) + 1}) {
                const double v = column.Times[index];
                at = PutSeparator(PutNumber(at, fahrenheit ? CelsiusToFahrenheit(v) : v, TemperatureDecimals));
            }
            return at;
        }
    }
    // The empty cells keep the plots in their columns.
    if (!RowTimeValid)
        return PutSeparator(PutSeparator(at));
    at = PutSeparator(PutText(at, DayText));
    // DayStart is at most one day behind, so seconds lies between 0 and 86399 and each part fits
    // two digits: 3725 gives 01:02:05.
    const auto seconds = static_cast<unsigned>((RowTicks - DayStart) / PRECISE_TICKS_PER_SECOND);
    const unsigned h = seconds / 3600;
    const unsigned m = seconds / 60 % 60;
    const unsigned sec = seconds % 60;
    at[0] = static_cast<char>('0' + h / 10);
    at[1] = static_cast<char>('0' + h % 10);
    at[2] = ':';
    at[3] = static_cast<char>('0' + m / 10);
    at[4] = static_cast<char>('0' + m % 10);
    at[5] = ':';
    at[6] = static_cast<char>('0' + sec / 10);
    at[7] = static_cast<char>('0' + sec % 10);
    return PutSeparator(at + 8);
}

char* CExportWriter::PutSample(char* at, ExportColumn& column, int row, std::vector<char>& alarms,
                               bool& anyAlarm) const
{
    // Each row takes at most one sample per plot. With sample numbers 0, 2, 2, 3, row 1 stays
    // empty, row 2 takes the first 2, and row 3 passes over the second 2 and takes the 3. The
    // quick comparison stops at row 2^24 because a float no longer tells neighbouring whole
    // numbers apart beyond it.
    std::size_t index = 0;
    if (column.Histogram) {
        index = static_cast<std::size_t>(row) + 1;
        if (row < 0 || index >= column.Count)
            return at;
    } else if (column.Cursor < column.Count && column.Times[column.Cursor] == static_cast<float>(row) &&
               row < (1 << 24)) {
        // The usual case: the next sample is the row's (its number exact in a float).
        index = column.Cursor++;
    } else {
        // Samples whose number lies below the row (out of order, or sharing a row with the
        // one before) are passed over: the cursor never stalls.
        while (column.Cursor < column.Count && RowOf(column.Times[column.Cursor]) < row)
            ++column.Cursor;
        // A sample of a later row waits under the cursor. Returning `at` unmoved leaves an empty
        // cell, as the caller writes the separator in any case.
        if (column.Cursor >= column.Count || RowOf(column.Times[column.Cursor]) != row)
            return at;
        index = column.Cursor++;
    }
    const float value = column.Values[index];
    if (column.Contact)
        return PutText(at, value == 0.0f ? column.OpenCell : column.CloseCell);
    const CDataTreeBranch& plot = *column.Plot;
    // A reserved value is a marker, not a temperature: it is written as it stands.
    const bool convert = column.Fahrenheit && !IsReservedSampleValue(value);
    // Only the written number is converted. The alarm test below uses the stored value, and a
    // value equal to a level does not count as an alarm.
    at = PutNumber(at, convert ? CelsiusToFahrenheit(value) : static_cast<double>(value), column.Decimals);
    if (column.AlarmMarked && (value > plot.HighAlarm || value < plot.LowAlarm)) {
        alarms[static_cast<std::size_t>(column.Block)] = 1;
        anyAlarm = true;
    }
    return at;
}

// Returns false once the sink has refused a piece, and the sink is not called again after that.
// The sink never receives an empty piece.
bool CExportWriter::Flush(bool force)
{
    if (Stopped)
        return false;
    if (!force && Out.Size() < CHUNK_BYTES)
        return true;
    if (Out.Size() > 0 && !Sink(Out.View()))
        Stopped = true;
    Out.Clear();
    return !Stopped;
}

BOOL CExportWriter::Run()
{
    // Leaves before anything reaches the sink; SaveTextExport relies on this to tell "nothing to
    // export" from a failure.
    if (Columns.empty() || LastRow < 0)
        return FALSE;
    BuildLegend();
    // The extra bytes take the end of the row that passes the chunk limit, so the buffer rarely
    // has to grow.
    Out.Reserve(CHUNK_BYTES + 4096);
    Out += BYTE_ORDER_MARK;

    std::vector<std::string> texts;
    for (const ExportColumn& column : Columns)
        texts.push_back(column.Plot->SerialNumber == 0 ? std::string("N/A")
                                                       : std::to_string(column.Plot->SerialNumber));
    HeaderLine("S/N:", texts);
    texts.clear();
    for (const ExportColumn& column : Columns) {
        std::string comment = "[";
        comment += TrimmedRight(column.Plot->Comment);
        comment += "]";
        texts.push_back(ExportTextCell(comment, S));
    }
    HeaderLine("Comment:", texts);
    TitleLine();

    const std::size_t plotCount = Columns.size();
    const std::size_t rowRoom = RowRoom();
    const std::size_t markLength = std::strlen(ALARM_MARK);
    std::vector<char> alarms(static_cast<std::size_t>(Blocks), 0);
    bool anyAlarm = false;
    for (long long row = 0;; ++row) {
        const bool dataRow = row <= LastRow;
        const bool legendRow = static_cast<std::size_t>(row) < LegendRows;
        // Keeps the table at least two rows longer than the number of plots, even when data and
        // legend are shorter. Five analysis plots in one block have only three legend rows, but
        // the table runs on to row 6.
        const bool spacerRow = row > 1 && static_cast<std::size_t>(row) < plotCount + 2;
        if (!dataRow && !legendRow && !spacerRow)
            break;
        const int r = static_cast<int>(row);
        const std::string* legend = static_cast<std::size_t>(row) < Legend.size()
                                        ? &Legend[static_cast<std::size_t>(row)]
                                        : nullptr;
        PrepareRowTitles(r);
        // Must follow PrepareRowTitles, which may change DayText, and come before End(), because
        // making room can move the buffer. Until Advance below, nothing else may be appended to
        // Out.
        Out.Reserve(rowRoom + DayText.size() + (legend ? legend->size() : 0));
        char* const begin = Out.End();
        char* at = PutRowTitles(begin, r);
        // The flags are cleared only when the row before set one, which spares the work on
        // ordinary rows.
        if (anyAlarm) {
            std::fill(alarms.begin(), alarms.end(), 0);
            anyAlarm = false;
        }
        for (ExportColumn& column : Columns) {
            if (column.StartsLaterBlock) {
                // The block before this column is complete by now, so its flag is final and its
                // mark goes in front of the bar.
                if (alarms[static_cast<std::size_t>(column.Block) - 1]) {
                    std::memcpy(at, ALARM_MARK, markLength);
                    at += markLength;
                }
                at = PutSeparator(at);
                *at++ = '|';
                at = PutSeparator(at);
            }
            if (dataRow)
                at = PutSample(at, column, r, alarms, anyAlarm);
            at = PutSeparator(at);
        }
        // The last block has no following column to write its mark, so it is done here.
        if (alarms.back()) {
            std::memcpy(at, ALARM_MARK, markLength);
            at += markLength;
        }
        at = PutSeparator(at);
        if (legend)
            at = PutText(at, *legend);
        at[0] = '\r';
        at[1] = '\n';
        Out.Advance(static_cast<std::size_t>(at + 2 - begin));
        if (!Flush(false))
            return FALSE;
    }
    return Flush(true) ? TRUE : FALSE;
}

// The reason at the end of an error text ("...: Permission denied").
std::string ReasonOf(const std::string& error)
{
    const std::size_t colon = error.rfind(": ");
    return colon == std::string::npos ? error : error.substr(colon + 2);
}

}  // namespace

// Makes a text fit for one cell. A leading character that a spreadsheet would read as the start of
// a formula gets an apostrophe, and this comes before the quoting so that it lands inside the
// quotes. With ";" as separator, =A;"b" becomes "'=A;""b""". Sample values do not pass through
// here, so negative numbers stay numbers.
std::string ExportTextCell(const std::string& text, const std::string& separator)
{
    std::string cell = text;
    if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@' || cell[0] == '\t' ||
                          cell[0] == '\r'))
        cell.insert(cell.begin(), '\'');
    const bool quote = (!separator.empty() && cell.find(separator) != std::string::npos) ||
                       cell.find_first_of("\"\r\n") != std::string::npos;
    if (!quote)
        return cell;
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

BOOL WriteTextExport(const std::vector<const CDataTreeBranch*>& plots, const TextExportOptions& options,
                     const TextExportSink& sink)
{
    CExportWriter writer(plots, options, sink);
    return writer.Run();
}

// Holds the whole text in memory; an empty result means there was nothing to export, since this
// sink never refuses a piece.
std::string BuildTextExport(const std::vector<const CDataTreeBranch*>& plots, const TextExportOptions& options)
{
    std::string text;
    const TextExportSink sink = [&text](std::string_view piece) {
        text.append(piece);
        return true;
    };
    if (!WriteTextExport(plots, options, sink))
        return std::string();
    return text;
}

TextExportResult SaveTextExport(const std::vector<const CDataTreeBranch*>& plots, const TextExportOptions& options,
                                const std::string& path, std::string* error)
{
    // The file is made with the first piece: nothing to export makes no file.
    std::unique_ptr<CFileReplacement> file;
    bool cannotCreate = false;
    bool writeFailed = false;
    const TextExportSink sink = [&](std::string_view piece) {
        if (!file) {
            file = CFileReplacement::Begin(std::filesystem::path(path), error);
            if (!file) {
                cannotCreate = true;
                return false;
            }
        }
        if (!file->Write(reinterpret_cast<const BYTE*>(piece.data()), piece.size())) {
            if (error)
                *error = file->Error();
            writeFailed = true;
            return false;
        }
        return true;
    };
    // A FALSE has three causes, and the flags set by the sink tell them apart: with neither set,
    // the sink was never called.
    if (!WriteTextExport(plots, options, sink)) {
        if (cannotCreate)
            return TextExportResult::CannotCreate;
        return writeFailed ? TextExportResult::WriteError : TextExportResult::NothingToExport;
    }
    // file is set here: success means the sink has taken at least the byte order mark.
    if (!file->Commit(error))
        return TextExportResult::WriteError;
    return TextExportResult::Written;
}

BOOL ExportToText(const CDataTreeList& tree, const std::vector<DWORD>& ids, const std::string& path,
                  const TextExportOptions& options)
{
    std::vector<const CDataTreeBranch*> plots;
    // IDs that are unknown or do not name a plot are dropped without a word. If none is left, the
    // result is FALSE and no message appears.
    for (const DWORD id : ids) {
        const CDataTreeBranch* plot = tree.FindBranch(id);
        if (plot && plot->IsPlot())
            plots.push_back(plot);
    }
    std::string error;
    switch (SaveTextExport(plots, options, path, &error)) {
    case TextExportResult::Written:
        // Opened with the program the desktop associates with the file; its answer is not looked at.
        Desktop().OpenPath(path);
        return TRUE;
    case TextExportResult::NothingToExport:
        return FALSE;
    case TextExportResult::CannotCreate:
        ShowMessage("The file " + path + " could not be created.\n" + ReasonOf(error), MSG_TYPE_OK);
        return FALSE;
    case TextExportResult::WriteError:
        ShowMessage(EXPORT_WRITE_ERROR_MESSAGE, MSG_TYPE_OK);
        return FALSE;
    }
    return FALSE;
}

std::string MakeExportFileName(const std::string& openedFileName, const CPreciseTime& now)
{
    // Characters, not bytes: the last three go.
    std::vector<std::size_t> starts;
    // In UTF-8 the bytes 10xxxxxx continue a character, so starts holds the position of each
    // character's first byte and the cut cannot split one.
    for (std::size_t i = 0; i < openedFileName.size(); ++i)
        if ((static_cast<unsigned char>(openedFileName[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    // Cutting three characters leaves the dot in place: "run.cvg" becomes "run." plus the
    // extension, which is why only the name built below adds a dot itself. Names of three
    // characters or fewer, the empty one included, get the dated name.
    if (starts.size() > 3)
        return openedFileName.substr(0, starts[starts.size() - 3]) + EXPORT_FILE_EXTENSION;

    std::string when;
    if (now.IsValid()) {
        // For 5 March 2008, 14:07, this gives "March-05-2008, 14-07". With an invalid time the
        // date part stays empty.
        char text[64];
        std::snprintf(text, sizeof text, "%s-%02d-%04d, %02d-%02d", MONTH_NAMES[now.GetMonth() - 1], now.GetDay(),
                      now.GetYear(), now.GetHour(), now.GetMinute());
        when = text;
    }
    return "Download " + when + "." + EXPORT_FILE_EXTENSION;
}

// Gives the folder for the export in folder and makes it if needed. The settings change only when
// their own folder cannot be made and the program's data folder takes its place; an empty
// DataFolder whose substitute works at once stays empty.
BOOL PrepareExportFolder(CSettings& settings, std::string& folder)
{
    const std::string programData = GetApplicationDirectory() + "Corvanta Data/";
    folder = settings.DataFolder.empty() ? programData : settings.DataFolder;
    if (MakeFolders(folder))
        return TRUE;
    folder = programData;
    // If this fails too, the settings keep their old folder, so a later export tries that one
    // again.
    if (!MakeFolders(folder)) {
        ShowMessage(DATA_FOLDER_MESSAGE, MSG_TYPE_OK);
        return FALSE;
    }
    settings.DataFolder = folder;
    settings.Save();
    return TRUE;
}
