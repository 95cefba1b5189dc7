#pragma once
// The table: the plots shown on the graph as columns of one time-aligned table, a
// row-number column, a "Time (Date)" column and one column per plot (at most 100), one row
// per sample number. The view owns the grid window; the grid shows the heading rows and
// one page of data rows and asks this view for each data cell when it is painted, so only
// the rows on screen are ever computed. The grid reports the top row the user wants
// (scroll bar, keys, wheel); the view clamps it and refills.
//
// The document adds and removes plots, resets the table, switches the temperature unit
// and turns plot sync on and off, and scrolls the table to the sample under the graph's
// cursor. The view sees the document only through IViewDocument (the settings and the
// data tree it shows).
// Plot sync shows plots of different starts side by side: each aligned plot keeps its own
// sample numbers and start in TimesOverride and UnalignedStartTime while Times and
// StartTime hold the aligned ones.
#include "core/DataTree.h"
#include "platform/Timer.h"
#include "platform/Types.h"
#include "table/grid/GridCell.h"

#include <QWidget>

#include <string>

class CGridCtrl;
class CTablePrintout;
class QFont;
class QPagedPaintDevice;
class QPrinter;
class CSensorsDefinition;
class CSettings;
class CDataTreeList;
class IViewDocument;
struct ContactTextsStruct;

// The view's refresh timer while a download is being built.
constexpr UINT TIMER_TABLE_REFRESH = 1;
constexpr UINT TABLE_REFRESH_MS = 250;

// One plot shown as a column.
struct ShownDataSetStruct {
    CDataTreeBranch* Branch = nullptr;
    WORD Column = 0;
};

class CTableView : public QWidget, public CTimerHost, public IGridCellSource {
    Q_OBJECT
public:
    static constexpr int MAX_SHOWN_PLOTS = 100;
    static constexpr int GRID_ROWS = 60;          // two heading rows and 58 data rows
    static constexpr int HEADING_ROWS = 2;
    static constexpr int ROW_NUMBER_WIDTH = 40;
    static constexpr int TIME_COLUMN_WIDTH = 105;
    static constexpr int PLOT_COLUMN_WIDTH = 70;
    static constexpr int FILLER_COLUMN_WIDTH = 1200;
    static constexpr COLORREF GRID_LINE_COLOUR = MakeRgb(140, 213, 251);

    // The document outlives the view.
    explicit CTableView(IViewDocument* document, QWidget* parent = nullptr);
    ~CTableView() override;

    CGridCtrl* Grid = nullptr;                       // made by the first OnInitialUpdate
    ShownDataSetStruct ShownDataSets[MAX_SHOWN_PLOTS];
    short ShownDataSetCount = 0;
    int FirstDataColumn = 2;
    BYTE RefreshTimerRunning = 0;
    WORD Decimals = 0;                               // kept for SetDecimals; the texts use the settings

    // Makes the grid (once), empties the table, and tells the document about the view.
    void OnInitialUpdate();

    // Removes every plot column and lays out the row-number, time and filler columns;
    // with restoreOriginalTimes, aligned plots get their own times back first.
    void ResetTable(BOOL restoreOriginalTimes);
    // Stores the value; nothing shown depends on it.
    void SetDecimals(WORD value);
    // Adds the plot as the next column, headed in °C or °F by bCelsius; the index of its
    // entry, or -1 (nothing changes) when 100 plots are shown already or plot is null.
    // Callers refill the rows (FillVisibleRows) after adding their plots.
    int AddDataSet(CDataTreeBranch* plot, BOOL bCelsius);
    // Takes the plot's column away; the other plots keep their order. Call it before the
    // plot's record is freed.
    void RemoveDataSet(CDataTreeBranch* plot);
    // Shows table rows from topRow on (clamped to the last page); -1, or a row past the
    // last, keeps the current top row.
    void FillVisibleRows(int topRow);
    // Plot sync: plots of different starts are shifted to the earliest start.
    void AlignDataSetTimes();
    // Every aligned plot gets its own sample numbers and start back.
    void RestoreOriginalTimes();
    // New headings for the temperature columns, then a refill (in the unit the settings hold).
    void SetTemperatureUnit(BOOL bCelsius);
    void RefreshIfShown(DWORD plotId);
    // The graph's cursor: shows the row at the top when the plot is shown.
    void ScrollToRowIfShown(DWORD plotId, int row);
    void StartRefreshTimer();
    void StopRefreshTimer();
    // The last table row index: the largest last sample number over the shown plots (0
    // without samples). Rows are sample numbers.
    int ComputeRowSpan() const;
    // Widens the columns to what the grid's font needs, never below the layout's widths:
    // the widest row number, the widest time of the date format with its heading, and per
    // plot its names and its widest value in the unit and decimals shown.
    void FitColumnWidths();
    // The width those texts need in the grid's font, the cell margins included.
    int RowNumberColumnWidth() const;
    int TimeColumnWidth() const;
    int PlotColumnWidth(int entry);

    // ---- printing (TableViewPrint.cpp)
    // File > Print with the table chosen: the print dialog on printer, then the rows
    // firstRow..lastRow (every row with allRows) under the title; the fitted column
    // widths stay on screen. A refused job or page is reported with "Printing failed.".
    void Print(const std::string& title, int firstRow, int lastRow, BYTE allRows, QPrinter& printer);
    // Everything after the dialog, onto any paged device; FALSE when it refused the job or
    // a page. Nothing is printed (TRUE) while no plot is shown.
    BOOL PrintPages(QPagedPaintDevice& device, const std::string& title, int firstRow, int lastRow, BYTE allRows);
    // The printout of those rows, with the columns as wide as the screen has them or as
    // their printed texts need. The title gets the first plot's comment and serial number
    // unless the plots are aligned.
    CTablePrintout MakePrintout(const std::string& title, int firstRow, int lastRow, BYTE allRows) const;
    // The printed text of a sample value of the plot and its colour (red or blue for an
    // alarm, never for an analysis plot).
    std::string PrintedSampleText(const CDataTreeBranch& plot, float value, COLORREF& colour) const;
    // The table's font at its screen size in pixels.
    QFont PrintFont() const;

    // Edit commands go to the grid first; TRUE when it handled the command.
    BOOL OnCmdMsg(UINT id);
    BOOL IsCommandEnabled(UINT id) const;

    // Texts of the table, as shown.
    std::string BuildHeading(const CDataTreeBranch& plot, BOOL bCelsius) const;
    std::string FormatRowTime(int row) const;
    // Text and colour of the plot's sample whose sample number is row; FALSE (blank, black)
    // when it has none.
    BOOL GetSampleCell(const CDataTreeBranch& plot, int row, std::string& text, COLORREF& colour) const;

    // The user-defined sensors whose contact texts external contact plots use; without
    // them the sensor-type table's texts are used.
    void SetDefinedSensors(const CSensorsDefinition* sensors) { DefinedSensors = sensors; }

    // IGridCellSource
    void GetDataCell(int row, int column, GridCellData& cell) override;

    // CTimerHost
    void OnTimer(UINT id) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTopRowChanged(WPARAM wParam, LPARAM lParam);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSize();
    const CSettings* Settings() const;
    BOOL CelsiusSetting() const;
    short DateFormat() const;
    int DecimalsFor(WORD sensorType) const;
    ContactTextsStruct ContactTexts(const CDataTreeBranch& plot) const;

    // What a plot column's width was fitted to: the range of the values taken so far (new
    // samples of a growing download are taken as they come).
    struct ColumnFit {
        const CDataTreeBranch* Branch = nullptr;
        std::size_t Scanned = 0;
        bool Any = false;
        float Minimum = 0.0f;
        float Maximum = 0.0f;
    };
    ColumnFit Fits[MAX_SHOWN_PLOTS];
    int TextWidth(const std::string& text) const;

    IViewDocument* Document = nullptr;
    const CSensorsDefinition* DefinedSensors = nullptr;
};
