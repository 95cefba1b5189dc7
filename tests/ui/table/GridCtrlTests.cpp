// The grid window on its own: the scroll by report (codes, bar, wheel, keys), the scroll
// bar's range, Tab and the arrow keys at the edges, the Edit commands, the refusals
// (no editing, no drops, no paste) and column insertion against the column limit.
#include "TableFixture.h"

#include "app/CommandIds.h"

#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <optional>

namespace {

// The owner of the grid: records each report and, when it follows them, moves the top
// row as the table view would (clamped to the last page).
class RecordingOwner : public CTimerHost {
public:
    // Every message goes into Messages, but only the wanted top row from a scroll report goes into
    // Reports. The row arrives in lParam.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Messages.push_back(msg);
        if (msg == WM_GRID_TOP_ROW_CHANGED) {
            EXPECT_EQ(wParam, 0u);
            Reports.push_back(static_cast<int>(lParam));
            // The upper bound is inclusive because the grid does report TotalRows itself, for End
            // or a page down near the end. The clamp below turns that into a valid top row.
            if (Grid && Follow && lParam >= 0 && lParam <= Grid->TotalRows) {
                // With 100 rows and 20 a page, a report of 100 becomes 81. The inner max keeps a
                // short table at 0: 5 - 20 + 1 would be -14.
                Grid->TopRow = std::min<int>(static_cast<int>(lParam),
                                             std::max(Grid->TotalRows - Grid->RowsPerPage + 1, 0));
                Grid->SetScrollPos(Grid->TopRow);
            }
        }
        return 0;
    }
    // Not owned. Build points it at the new grid each time, and it is tested for null before use.
    CGridCtrl* Grid = nullptr;
    bool Follow = false;
    std::vector<int> Reports;
    std::vector<UINT> Messages;
};

// Data cells read "row:column" of the table row.
class LabelSource : public IGridCellSource {
public:
    void GetDataCell(int row, int column, GridCellData& cell) override
    {
        // The text names the row of the table and not of the grid, so a cell's content shows which
        // top row was in effect when it was read.
        cell.Text = std::to_string(row) + ":" + std::to_string(column);
    }
};

class GridTest : public ::testing::Test {
protected:
    // The table's layout: row numbers, time, `plots` plot columns and the filler.
    void SetUp() override { Build(3); }

    // Can be called again within a test to replace the grid by one with a different number of
    // plots.
    void Build(int plots)
    {
        Grid = std::make_unique<CGridCtrl>();
        // The assignment above has destroyed any earlier grid, so the owner must be given the new
        // pointer before messages can arrive.
        Owner.Grid = Grid.get();
        Grid->SetOwner(&Owner);
        Grid->SetCellSource(&Source);
        // Starts with row number, time and filler only. Each plot is inserted at 2 + i, in front
        // of the filler, and raises the column limit by one, so three plots end at a limit of 6.
        Grid->SetColumnCount(3);
        Grid->SetColumnLimit(3);
        // 60 grid rows, two of them headings, leave 58 for data. The table itself has 100 rows,
        // which pass through these by changing TopRow.
        Grid->SetRowCount(60);
        Grid->SetFixedRowCount(2);
        Grid->SetFixedColumnCount(1);
        for (int i = 0; i < plots; ++i)
            Grid->InsertColumn("Plot", CELL_FORMAT, 2 + i);
        for (int column = 0; column < Grid->GetColumnCount(); ++column)
            Grid->SetColumnWidth(column, 60);
        Grid->resize(500, 400);
        Grid->show();
        // Lets the layout settle first, because the visible range measured next depends on the
        // window's real size.
        QApplication::processEvents();
        // MaxRow is an index and the data starts at row 2, so a MaxRow of 14 means rows 2 to 14,
        // which is 13 a page.
        Grid->RowsPerPage = Grid->GetVisibleNonFixedCellRange().MaxRow - 1;
        Grid->TotalRows = 100;
        Grid->TopRow = 0;
        // Comes last, since the scroll range is worked out from the three values set above.
        Grid->ResetScrollBars();
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Grid.get(), static_cast<Qt::Key>(key), modifiers);
    }
    std::pair<int, int> Focus()
    {
        int row = -1, column = -1;
        Grid->GetFocusCell(&row, &column);
        return {row, column};
    }

    // Owner and Source are declared before Grid and so are destroyed after it. The grid holds
    // plain pointers to both.
    RecordingOwner Owner;
    LabelSource Source;
    std::unique_ptr<CGridCtrl> Grid;
};

}  // namespace

TEST_F(GridTest, ScrollCodesReportTheWantedTopRow)
{
    struct Case {
        const char* Name;
        int Top;
        UINT Code;
        // Empty means that the code must not produce a report.
        std::optional<int> Report;
    };
    // 100 rows, RowsPerPage from the window (at least 10 here).
    const int page = Grid->RowsPerPage;
    // Some cases below depend on the page size: 3 minus a page has to reach 0, and 95 plus a page
    // has to pass 100.
    ASSERT_GE(page, 10);
    // Page scrolling is cut off at 0 and at TotalRows, so 95 reports 100. A line down from 99
    // reports nothing at all.
    const Case cases[] = {
        {"line up at the top", 0, GRID_SCROLL_LINE_UP, std::nullopt},
        {"line up", 5, GRID_SCROLL_LINE_UP, 4},
        {"line down", 5, GRID_SCROLL_LINE_DOWN, 6},
        {"line down at the last row", 99, GRID_SCROLL_LINE_DOWN, std::nullopt},
        {"page up near the top", 3, GRID_SCROLL_PAGE_UP, 0},
        {"page up", 50, GRID_SCROLL_PAGE_UP, 50 - page},
        {"page down", 5, GRID_SCROLL_PAGE_DOWN, 5 + page},
        {"page down at the end", 95, GRID_SCROLL_PAGE_DOWN, 100},
        {"top: no report", 50, GRID_SCROLL_TOP, std::nullopt},
        {"bottom: no report", 50, GRID_SCROLL_BOTTOM, std::nullopt},
        {"unknown code", 50, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Owner.Reports.clear();
        Grid->TopRow = c.Top;
        Grid->OnVScroll(c.Code);
        if (c.Report)
            EXPECT_EQ(Owner.Reports, std::vector<int>{*c.Report});
        else
            EXPECT_TRUE(Owner.Reports.empty());
        // The grid never changes the top row itself.
        EXPECT_EQ(Grid->TopRow, c.Top);
    }
    Grid->SetScrollPos(5);
    // Top and bottom act on the bar's position only, which is why the cases above expect no report
    // from them.
    Grid->OnVScroll(GRID_SCROLL_TOP);
    EXPECT_EQ(Grid->GetScrollPos(), 0);
    Grid->OnVScroll(GRID_SCROLL_BOTTOM);
    int maximum = 0;
    Grid->GetScrollRange(nullptr, &maximum);
    EXPECT_EQ(Grid->GetScrollPos(), maximum);
}

TEST_F(GridTest, ScrollBarRangeCoversTheTable)
{
    struct Case {
        int Total;
        int PerPage;
        int Top;
        int Maximum;
        int Position;
    };
    // A table longer than a page ends at Total - PerPage + 1, so 100 and 20 give 81. One that
    // fits, 5 or 20 rows here, has its own row count as maximum and its position reset to 0, even
    // when TopRow was 3.
    const Case cases[] = {{100, 20, 30, 81, 30}, {100, 20, 81, 81, 81}, {5, 20, 3, 5, 0}, {20, 20, 0, 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Total);
        Grid->TotalRows = c.Total;
        Grid->RowsPerPage = c.PerPage;
        Grid->TopRow = c.Top;
        Grid->ResetScrollBars();
        int minimum = -1, maximum = -1;
        Grid->GetScrollRange(&minimum, &maximum);
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(maximum, c.Maximum);
        EXPECT_EQ(Grid->GetScrollPos(), c.Position);
        EXPECT_EQ(Grid->GetScrollPageSize(), 1);
    }
}

TEST_F(GridTest, ScrollBarAndWheelGoThroughTheReport)
{
    Owner.Follow = true;
    QScrollBar* bar = Grid->ReportScrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The second report builds on the first: the owner has moved the top row to 1 in between, and
    // the page is added to that.
    EXPECT_EQ(Owner.Reports, (std::vector<int>{1, 1 + Grid->RowsPerPage}));
    EXPECT_EQ(bar->value(), Grid->TopRow);

    // Without an owner that follows, the bar does not move on its own.
    Owner.Follow = false;
    Owner.Reports.clear();
    const int before = bar->value();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), before);

    // One notch down: a line scroll for each wheel line.
    Owner.Follow = true;
    Owner.Reports.clear();
    Grid->TopRow = 10;
    // An angle of -120 is one notch towards the user in Qt's units. The event goes to the
    // viewport, where a scroll area receives its wheel events.
    QWheelEvent wheel(QPointF(50, 50), Grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid->viewport(), &wheel);
    // The number of lines per notch is a platform setting, so the expected reports are built from
    // it. With 3 lines they are 11, 12 and 13.
    const int lines = QApplication::wheelScrollLines();
    ASSERT_GT(lines, 0);
    std::vector<int> expected;
    for (int i = 1; i <= lines; ++i)
        expected.push_back(10 + i);
    EXPECT_EQ(Owner.Reports, expected);
    // The grid's physical rows never scrolled.
    EXPECT_EQ(Grid->rowViewportPosition(0), 0);
}

TEST_F(GridTest, TabWalksThePlotColumnsAndWraps)
{
    // Columns: 0 row number, 1 time, 2-4 plots, 5 filler (ColumnLimit 6).
    ASSERT_EQ(Grid->ColumnLimit, 6);
    struct Case {
        const char* Name;
        int Row;
        int Column;
        int Top;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        std::pair<int, int> Focus;
        std::vector<int> Reports;
    };
    // The two heading rows push the data down: with 13 rows a page, the last one in view is grid
    // row 14.
    const int last = Grid->RowsPerPage + 1;  // last data row in view
    const std::vector<int> none;
    // Row, Column and Focus are grid positions, while Top and Reports are table rows. At an edge
    // the focus keeps its grid row and a report asks for the table to move instead. The top row
    // 100 - RowsPerPage + 1 is the last page, where Tab has nowhere left to go.
    const Case cases[] = {
        {"Tab to the next column", 2, 2, 0, Qt::Key_Tab, Qt::NoModifier, {2, 3}, none},
        {"Tab wraps to the next row", 2, 4, 0, Qt::Key_Tab, Qt::NoModifier, {3, 2}, none},
        {"Tab from the time column", 2, 1, 0, Qt::Key_Tab, Qt::NoModifier, {2, 2}, none},
        {"Tab at the last visible row scrolls one row", last, 4, 0, Qt::Key_Tab, Qt::NoModifier, {last, 2}, {1}},
        {"Tab at the end of the table stays", last, 4, 100 - Grid->RowsPerPage + 1, Qt::Key_Tab, Qt::NoModifier,
         {last, 4}, none},
        {"Shift+Tab to the previous column", 3, 3, 0, Qt::Key_Backtab, Qt::ShiftModifier, {3, 2}, none},
        {"Shift+Tab wraps to the row before", 3, 2, 0, Qt::Key_Backtab, Qt::ShiftModifier, {2, 4}, none},
        {"Shift+Tab in the first row scrolls up", 2, 2, 5, Qt::Key_Backtab, Qt::ShiftModifier, {2, 4}, {4}},
        {"Shift+Tab at the top of the table", 2, 2, 0, Qt::Key_Backtab, Qt::ShiftModifier, {2, 2}, none},
        {"Right reaches the filler", 2, 4, 0, Qt::Key_Right, Qt::NoModifier, {2, 5}, none},
        {"Right stops at the filler", 2, 5, 0, Qt::Key_Right, Qt::NoModifier, {2, 5}, none},
        {"Left stops at the time column", 2, 1, 0, Qt::Key_Left, Qt::NoModifier, {2, 1}, none},
        {"Up in the first row scrolls", 2, 3, 7, Qt::Key_Up, Qt::NoModifier, {2, 3}, {6}},
        {"Up at the top of the table", 2, 3, 0, Qt::Key_Up, Qt::NoModifier, {2, 3}, none},
        {"Up moves", 4, 3, 0, Qt::Key_Up, Qt::NoModifier, {3, 3}, none},
        {"Down moves", 4, 3, 0, Qt::Key_Down, Qt::NoModifier, {5, 3}, none},
        {"Down at the last visible row scrolls", last, 3, 0, Qt::Key_Down, Qt::NoModifier, {last, 3}, {1}},
        {"Page Down", 4, 3, 0, Qt::Key_PageDown, Qt::NoModifier, {4, 3}, {Grid->RowsPerPage}},
        {"Page Up", 4, 3, 3, Qt::Key_PageUp, Qt::NoModifier, {4, 3}, {0}},
        {"Home", 4, 3, 30, Qt::Key_Home, Qt::NoModifier, {4, 3}, {0}},
        {"End", 4, 3, 0, Qt::Key_End, Qt::NoModifier, {4, 3}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Owner.Reports.clear();
        // Set afresh for each case, since the owner does not follow reports here and the focus is
        // left wherever the previous key put it.
        Grid->TopRow = c.Top;
        ASSERT_TRUE(Grid->SetFocusCell(c.Row, c.Column));
        Key(c.Key, c.Modifiers);
        EXPECT_EQ(Focus(), c.Focus);
        EXPECT_EQ(Owner.Reports, c.Reports);
    }
}

TEST_F(GridTest, TabWithoutPlotsStaysInTheTimeColumn)
{
    Build(0);
    ASSERT_EQ(Grid->ColumnLimit, 3);
    // With only row number, time and filler there is no plot column to go to, so Tab moves down a
    // row and stays in column 1.
    Grid->SetFocusCell(2, 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), std::make_pair(3, 1));
}

TEST_F(GridTest, CopyTakesTheSelectionAsTabSeparatedText)
{
    // Grid row 2 is the first data row and now shows table row 40. The two Shift keys then widen
    // the selection to rows 40 and 41 in columns 2 and 3.
    Grid->TopRow = 40;
    Grid->SetFocusCell(2, 2);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Grid->CopyTextFromGrid(), "40:2\t40:3\n41:2\t41:3");

    // A known text beforehand, so the check cannot pass on something left in the clipboard.
    QApplication::clipboard()->setText("before");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "40:2\t40:3\n41:2\t41:3");
    EXPECT_TRUE(Grid->IsCommandEnabled(ID_EDIT_COPY));

    // Cut, paste and delete change nothing and are not offered.
    QApplication::clipboard()->setText("pasted");
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    // Paste and cut count as handled even though no cell changes; undo further down is not handled
    // at all.
    EXPECT_TRUE(Grid->OnCmdMsg(ID_EDIT_PASTE));
    EXPECT_TRUE(Grid->OnCmdMsg(ID_EDIT_CUT));
    EXPECT_EQ(Grid->GetItemText(2, 2), "40:2");
    EXPECT_FALSE(Grid->IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_FALSE(Grid->IsCommandEnabled(ID_EDIT_CUT));
    // Cut only tells the owner (0x9B), which does nothing with it.
    EXPECT_EQ(std::count(Owner.Messages.begin(), Owner.Messages.end(), WM_GRID_CUT), 1);
    EXPECT_FALSE(Grid->OnCmdMsg(ID_EDIT_UNDO));

    // Ctrl+A selects every data cell, headings and row numbers left out.
    Key(Qt::Key_A, Qt::ControlModifier);
    const QModelIndexList selected = Grid->selectionModel()->selectedIndexes();
    // 60 rows less 2 headings, times 6 columns less the row numbers, is 290 cells. Only the grid's
    // own rows are selected, not all 100 of the table.
    EXPECT_EQ(selected.size(), 58 * 5);
    for (const QModelIndex& index : selected) {
        EXPECT_GE(index.row(), 2);
        EXPECT_GE(index.column(), 1);
    }
}

TEST_F(GridTest, CellsCannotBeEditedOrDroppedOn)
{
    const QModelIndex cell = Grid->model()->index(5, 3);
    const Qt::ItemFlags flags = Grid->model()->flags(cell);
    EXPECT_FALSE(flags & Qt::ItemIsEditable);
    EXPECT_FALSE(flags & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(Grid->acceptDrops());
    EXPECT_FALSE(Grid->viewport()->acceptDrops());
    EXPECT_EQ(Grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // A drop that arrives anyway is refused and changes nothing.
    QMimeData data;
    data.setText("99");
    QDropEvent drop(QPointF(100, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the viewport, so the refusal is tested even though the widget does not
    // accept drops in the first place.
    QApplication::sendEvent(Grid->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    // Grid row 5 is table row 3 while TopRow is 0, because two heading rows come before the data.
    EXPECT_EQ(Grid->GetItemText(5, 3), "3:3");

    // Only the heading rows take texts; the data rows are the source's.
    EXPECT_FALSE(Grid->SetItemText(5, 3, "x"));
    EXPECT_TRUE(Grid->SetItemText(1, 3, "Heading"));
    EXPECT_EQ(Grid->GetItemText(1, 3), "Heading");
    // Row 60 is one past the last and is refused; reading row -1 gives an empty text.
    EXPECT_FALSE(Grid->SetItemText(60, 0, "x"));
    EXPECT_EQ(Grid->GetItemText(-1, 0), "");
}

TEST_F(GridTest, InsertColumnRaisesTheLimitAndRefusesBadIndexes)
{
    const int columns = Grid->GetColumnCount();
    // An index equal to the column count is already too far. Of the negative values only -1 is
    // accepted, where it means append. A refusal leaves both the count and the limit as they were.
    EXPECT_EQ(Grid->InsertColumn("New", CELL_FORMAT, columns), -1);
    EXPECT_EQ(Grid->InsertColumn("New", CELL_FORMAT, -2), -1);
    EXPECT_EQ(Grid->GetColumnCount(), columns);
    EXPECT_EQ(Grid->ColumnLimit, columns);

    EXPECT_EQ(Grid->InsertColumn("New", CELL_FORMAT, 2), 2);
    EXPECT_EQ(Grid->GetItemText(0, 2), "New");
    EXPECT_EQ(Grid->ColumnLimit, columns + 1);
    // The insertion before made one more column, so appending returns columns + 1, the index of
    // the new last column.
    EXPECT_EQ(Grid->InsertColumn("End", CELL_FORMAT, -1), columns + 1);
    EXPECT_EQ(Grid->ColumnLimit, columns + 2);
    // Column limit moved with the filler: the last column stays blank.
    EXPECT_EQ(Grid->GetItemText(5, Grid->ColumnLimit - 1), "");
    // Starting from 6 columns the limit is now 8, so column 6 holds data and reads "3:6".
    EXPECT_EQ(Grid->GetItemText(5, Grid->ColumnLimit - 2), "3:" + std::to_string(Grid->ColumnLimit - 2));
    // The filler's width is not among the used ones, so there is one fewer than the limit.
    EXPECT_EQ(Grid->GetUsedColumnWidths().size(), static_cast<size_t>(Grid->ColumnLimit - 1));
}

TEST_F(GridTest, RowNumberColumnStaysWhenScrolledSideways)
{
    // 23 columns of 60 pixels make 1380, far more than the 500 pixel window, so moving right has
    // to scroll.
    Build(20);
    Grid->SetFocusCell(3, 2);
    for (int i = 0; i < 15; ++i)
        Key(Qt::Key_Right);
    // Fifteen steps from column 2 end at 17, still a plot column in this layout.
    EXPECT_EQ(Focus(), std::make_pair(3, 17));
    EXPECT_GT(Grid->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(Grid->IsCellVisible(3, 17));
    // Column 0 is a fixed column and stays in view although the others have moved to the left.
    EXPECT_TRUE(Grid->IsCellVisible(3, 0));
    // Scrolling back to the time column brings the grid back to its left edge.
    Grid->EnsureVisible(2, 1);
    EXPECT_EQ(Grid->horizontalScrollBar()->value(), 0);
}
