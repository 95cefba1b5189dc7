#pragma once
// The table's grid window: a QTableView over a fixed set of physical rows (the heading rows
// and one page of data rows) that never scroll vertically. Scrolling is by report: the
// scroll bar, the keys and the mouse wheel send the owner WM_GRID_TOP_ROW_CHANGED with the
// table row wanted at the top, synchronously; the owner decides, sets TopRow and refills
// (the model then computes the cells of the new rows as they are painted).
//
// Column 0 (the row numbers) stays put when the grid scrolls sideways. The last column in
// use (ColumnLimit - 1) is a filler that is never written and that Tab does not reach.
// Every cell is read-only; nothing can be dropped or pasted.
#include "platform/Timer.h"
#include "platform/Types.h"
#include "table/grid/GridCell.h"

#include <QTableView>

#include <string>
#include <vector>

class CGridModel;
class QScrollBar;

// Sent synchronously to the owner: wParam 0, lParam the table row wanted at the top.
constexpr UINT WM_GRID_TOP_ROW_CHANGED = 0xA7;
// Sent to the owner by Edit > Cut (both parameters 0).
constexpr UINT WM_GRID_CUT = 0x9B;

// Scroll codes of the vertical scroll.
constexpr UINT GRID_SCROLL_LINE_UP = 0;
constexpr UINT GRID_SCROLL_LINE_DOWN = 1;
constexpr UINT GRID_SCROLL_PAGE_UP = 2;
constexpr UINT GRID_SCROLL_PAGE_DOWN = 3;
constexpr UINT GRID_SCROLL_THUMB_POSITION = 4;
constexpr UINT GRID_SCROLL_THUMB_TRACK = 5;
constexpr UINT GRID_SCROLL_TOP = 6;
constexpr UINT GRID_SCROLL_BOTTOM = 7;

// The Edit commands the grid handles, with the framework's numbers of Edit > Copy, Cut,
// Paste and Select All (the numbers the main menu's items and the accelerators send).
enum class GridEditCommand : UINT {
    Copy = 57634,
    Cut = 57635,
    Paste = 57637,
    SelectAll = 57642,
};

// Pixels kept free on each side of a cell's text.
constexpr int GRID_CELL_MARGIN = 3;

struct GridCellRange {
    int MinRow = -1;
    int MinCol = -1;
    int MaxRow = -1;
    int MaxCol = -1;
    bool IsValid() const { return MinRow >= 0 && MinCol >= 0 && MaxRow >= MinRow && MaxCol >= MinCol; }
};

class CGridCtrl : public QTableView {
    Q_OBJECT
public:
    // The grid lines' colour is given here, so the style sheet is set once when the owner
    // has a colour of its own.
    explicit CGridCtrl(QWidget* parent = nullptr, COLORREF gridLineColour = MakeRgb(192, 192, 192));
    ~CGridCtrl() override;

    int ColumnLimit = 0;   // columns the table uses; column ColumnLimit - 1 is the filler
    int RowsPerPage = 10;  // data rows the window shows; set by the owner on every resize
    int TopRow = 0;        // table row shown in the first data row; written by the owner
    int TotalRows = 0;     // last table row index; written by the owner

    // The owner receives the grid's messages; without one they go to the parent when it
    // is a CTimerHost.
    void SetOwner(CTimerHost* owner) { Owner = owner; }
    CTimerHost* GetOwner() const;
    void SetCellSource(IGridCellSource* source);
    CGridModel* GridModel() const { return Model; }
    // Model of the view: the grid's own model, or a proxy over it that a test installed.
    void setModel(QAbstractItemModel* model) override;

    // ---- layout
    void ClearAll();                    // no rows, no columns
    BOOL SetRowCount(int rows);
    BOOL SetColumnCount(int columns);
    BOOL SetFixedRowCount(int rows);
    BOOL SetFixedColumnCount(int columns);
    int GetRowCount() const;
    int GetColumnCount() const;
    int GetFixedRowCount() const;
    int GetFixedColumnCount() const;
    void SetColumnLimit(int columns) { ColumnLimit = columns; }
    // Inserts a column before `column` (-1 appends) with the heading in row 0 and the
    // format in all its cells; sized to the heading. Raises ColumnLimit by one. The new
    // column's index, or -1 (nothing changes) for an index at or beyond the column count.
    int InsertColumn(const std::string& heading, UINT format = CELL_FORMAT, int column = -1);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    int GetRowHeight(int row) const;
    // The widths of the columns in use, the filler left out.
    std::vector<int> GetUsedColumnWidths() const;
    void SetRowResize(BOOL allow);
    BOOL GetRowResize() const { return RowResize; }
    void SetGridLineColor(COLORREF colour);
    COLORREF GetGridLineColor() const { return GridLineColour; }
    // The font of every cell.
    void SetGridFont(const QFont& font);

    // ---- cells
    // Heading rows only: the data rows are the cell source's. FALSE outside the headings.
    BOOL SetItemText(int row, int column, const std::string& text, UINT format = CELL_FORMAT);
    BOOL SetItemFgColour(int row, int column, COLORREF colour);
    std::string GetItemText(int row, int column) const;
    UINT GetItemFormat(int row, int column) const;
    COLORREF GetItemFgColour(int row, int column) const;
    // The grid's font (the same for every cell, and for an invalid one).
    QFont GetItemFont(int row, int column) const;
    BOOL IsValid(int row, int column) const;
    // Wholly inside the window (the fixed column counts as always in view sideways).
    BOOL IsCellVisible(int row, int column) const;
    BOOL IsRowVisible(int row) const;
    void RedrawCell(int row, int column);
    // The data rows show other table rows now: repaint them.
    void RedrawDataRows();
    BOOL AutoSizeRow(int row);
    // Sizes a column to its widest cell (the heading and data rows there are now), and to
    // alsoFit when given.
    BOOL AutoSizeColumn(int column, const std::string& alsoFit = std::string());
    // Scrolls sideways so that the cell's column is in view (rows never scroll).
    void EnsureVisible(int row, int column);
    // TRUE once the user moved the grid sideways (scroll bar, wheel, keys, a click on a
    // cell half in view) since the columns were last laid out (ClearAll, InsertColumn).
    BOOL ScrolledSidewaysByUser() const { return SidewaysByUser ? TRUE : FALSE; }
    // The data cells wholly in view.
    GridCellRange GetVisibleNonFixedCellRange() const;
    BOOL SetFocusCell(int row, int column);
    // Row and column of the current cell, -1 and -1 without one.
    void GetFocusCell(int* row, int* column) const;
    // Drawing off: nothing is painted, and the print path draws nothing.
    void SetRedraw(BOOL allow);
    BOOL IsRedrawEnabled() const { return RedrawEnabled; }

    // ---- scrolling by report
    // The vertical scroll bar from TotalRows, RowsPerPage and TopRow.
    void ResetScrollBars();
    void SetScrollPos(int position, BOOL redraw = TRUE);
    int GetScrollPos() const;
    void GetScrollRange(int* minimum, int* maximum) const;
    int GetScrollPageSize() const;
    BOOL IsScrollBarEnabled() const;
    QScrollBar* ReportScrollBar() const { return ScrollBar; }
    // One vertical scroll code; the thumb codes report the scroll box's tracking position.
    void OnVScroll(UINT code);
    // A key with the grid's keyboard rules; FALSE when the key was left to the window.
    BOOL OnKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // ---- Edit commands
    // TRUE when the grid handles the command (a GridEditCommand).
    BOOL OnCmdMsg(UINT id);
    BOOL IsCommandEnabled(UINT id) const;
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();
    // The selection as text: cells separated by tabs, rows by line breaks.
    std::string CopyTextFromGrid() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = QAbstractItemView::EnsureVisible) override;
    void updateGeometries() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReportTopRow(long long row);
    void OnScrollBarAction(int action);
    void MoveToCell(int row, int column, bool extend);
    void EnsureColumnVisible(int column);
    int FrozenWidth() const;
    void LayoutChildren();
    void SyncFrozenView();
    void ApplyGridStyle();

    CGridModel* Model = nullptr;
    QTableView* FrozenView = nullptr;   // the fixed column, laid over the left edge
    QScrollBar* ScrollBar = nullptr;    // the vertical bar of the report scroll
    CTimerHost* Owner = nullptr;
    COLORREF GridLineColour = MakeRgb(192, 192, 192);
    BOOL RowResize = TRUE;
    BOOL RedrawEnabled = TRUE;
    bool LayingOut = false;
    int WheelRemainder = 0;
    QPersistentModelIndex SelectionAnchor;
    bool SidewaysByUser = false;
    std::vector<QMetaObject::Connection> ModelConnections;  // ours, on the model the view shows
};
