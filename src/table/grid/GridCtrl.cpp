/*
 * Shows a window of a long table in a QTableView whose rows never scroll. ScrollBar stands for
 * table rows instead: bar, wheel and keys end in OnVScroll or OnKeyDown, which work out the wanted
 * top row and send it to the owner through ReportTopRow. The owner is expected to update TopRow
 * and have the data rows redrawn. Sideways scrolling is done by the view itself, while FrozenView,
 * a second view on the same model and selection, lies over the left edge and keeps the fixed
 * columns in place. SidewaysByUser records whether a sideways scroll came from the user.
 */
#include "table/grid/GridCtrl.h"

#include "table/grid/GridCellDelegate.h"
#include "table/grid/GridModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace {

// Grid column of the first plot column, and the column Tab wraps to without plots.
constexpr int FIRST_DATA_COLUMN = 2;
constexpr int TIME_COLUMN = 1;
// One notch of a mouse wheel.
constexpr int WHEEL_NOTCH = 120;

// Narrows by clamping, not wrapping: 3,000,000,000 becomes INT_MAX instead of a negative row.
int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

// The children are created before anything is configured, and setModel comes near the end, because
// it passes the model on to FrozenView and copies the column widths and row heights to it.
CGridCtrl::CGridCtrl(QWidget* parent, COLORREF gridLineColour) : QTableView(parent), GridLineColour(gridLineColour)
{
    Model = new CGridModel(*this, this);
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    FrozenView = new QTableView(this);

    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // FrozenWidth and EnsureColumnVisible calculate in pixels and set the bar's value directly,
    // which is only right while the bar counts pixels and not columns.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Lets columns and rows become narrower than the style's usual minimum.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab is handled by OnKeyDown, reached through event().
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);

    // Keyboard focus stays with the grid, even after a click in the fixed columns; eventFilter
    // sees to that.
    FrozenView->setFocusPolicy(Qt::NoFocus);
    FrozenView->setFrameShape(QFrame::NoFrame);
    FrozenView->horizontalHeader()->hide();
    FrozenView->verticalHeader()->hide();
    FrozenView->horizontalHeader()->setMinimumSectionSize(1);
    FrozenView->verticalHeader()->setMinimumSectionSize(1);
    FrozenView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FrozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FrozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FrozenView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FrozenView->setDragDropMode(QAbstractItemView::NoDragDrop);
    FrozenView->setAcceptDrops(false);
    FrozenView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FrozenView->setWordWrap(false);
    FrozenView->setAutoScroll(false);
    FrozenView->viewport()->installEventFilter(this);

    ScrollBar->setSingleStep(1);
    ScrollBar->setPageStep(1);
    // actionTriggered comes only from user actions, unlike valueChanged. The owner can therefore
    // place the bar with SetScrollPos without that coming back as a new scroll request.
    connect(ScrollBar, &QAbstractSlider::actionTriggered, this, &CGridCtrl::OnScrollBarAction);
    // The bar is moved by the user (dragged, clicked, a sideways wheel turn); the program
    // sets its value without an action.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) { SidewaysByUser = true; });

    // A fixed column's width exists in both views and also sets how wide the frozen strip is,
    // hence the copy and the new layout.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < Model->FixedColumnCount())
            FrozenView->setColumnWidth(column, size);
        LayoutChildren();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { FrozenView->setRowHeight(row, size); });

    // A view does not take ownership of its delegate. Both use this one, and the grid deletes it
    // as its parent.
    auto* delegate = new CGridCellDelegate(this);
    setItemDelegate(delegate);
    FrozenView->setItemDelegate(delegate);

    setModel(Model);
    ApplyGridStyle();
    ResetScrollBars();
}

CGridCtrl::~CGridCtrl() = default;

// An explicitly set Owner comes first, then the parent widget if it is a CTimerHost. The result
// can be null, so callers check it before sending.
CTimerHost* CGridCtrl::GetOwner() const
{
    if (Owner)
        return Owner;
    return dynamic_cast<CTimerHost*>(parentWidget());
}

// The data cells are not stored in the grid, so a new source shows only once the rows are asked
// for again.
void CGridCtrl::SetCellSource(IGridCellSource* source)
{
    Model->SetCellSource(source);
    RedrawDataRows();
}

// Gives both views the same model and the same selection model, so a selection across the frozen
// edge shows as one. Connections to the previous model are cut first; otherwise its signals would
// keep calling SyncFrozenView.
void CGridCtrl::setModel(QAbstractItemModel* model)
{
    if (model == this->model())
        return;
    for (const QMetaObject::Connection& connection : ModelConnections)
        disconnect(connection);
    ModelConnections.clear();
    QTableView::setModel(model);
    FrozenView->setModel(model);
    FrozenView->setSelectionModel(selectionModel());
    if (model) {
        // After the views' own handlers, so that the frozen view has the new columns.
        ModelConnections.push_back(
            connect(model, &QAbstractItemModel::columnsInserted, this, &CGridCtrl::SyncFrozenView));
        ModelConnections.push_back(
            connect(model, &QAbstractItemModel::columnsRemoved, this, &CGridCtrl::SyncFrozenView));
        ModelConnections.push_back(
            connect(model, &QAbstractItemModel::rowsInserted, this, &CGridCtrl::SyncFrozenView));
        ModelConnections.push_back(
            connect(model, &QAbstractItemModel::modelReset, this, &CGridCtrl::SyncFrozenView));
    }
    if (QItemSelectionModel* selection = selectionModel())
        ModelConnections.push_back(
            connect(selection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
                // A click starts a new selection anchor; keyboard moves keep theirs.
                if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier))
                    SelectionAnchor = current;
            }));
    // The old anchor belongs to the previous model and must not be combined with indexes of the
    // new one.
    SelectionAnchor = QPersistentModelIndex();
    SyncFrozenView();
}

// ---------------------------------------------------------------------------- layout

void CGridCtrl::ClearAll()
{
    clearSelection();
    Model->Clear();
    SelectionAnchor = QPersistentModelIndex();
    SidewaysByUser = false;
}

BOOL CGridCtrl::SetRowCount(int rows)
{
    if (rows < 0)
        return FALSE;
    Model->SetRowCount(rows);
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int columns)
{
    if (columns < 0)
        return FALSE;
    Model->SetColumnCount(columns);
    return TRUE;
}

// The fixed rows are part of the row count, so SetRowCount has to come first: 2 fixed rows are
// refused while the grid has 1 row. The same goes for columns below.
BOOL CGridCtrl::SetFixedRowCount(int rows)
{
    if (rows < 0 || rows > Model->RowCount())
        return FALSE;
    Model->SetFixedRowCount(rows);
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int columns)
{
    if (columns < 0 || columns > Model->ColumnCount())
        return FALSE;
    Model->SetFixedColumnCount(columns);
    // The fixed count decides which columns FrozenView shows and how wide it is.
    SyncFrozenView();
    return TRUE;
}

int CGridCtrl::GetRowCount() const { return Model->RowCount(); }
int CGridCtrl::GetColumnCount() const { return Model->ColumnCount(); }
int CGridCtrl::GetFixedRowCount() const { return Model->FixedRowCount(); }
int CGridCtrl::GetFixedColumnCount() const { return Model->FixedColumnCount(); }

// Inserts before an existing column, or appends for -1, and returns the new index, or -1 on
// failure. With 3 columns, -1 appends at index 3, while passing 3 itself is refused.
int CGridCtrl::InsertColumn(const std::string& heading, UINT format, int column)
{
    if (column == -1)
        column = Model->ColumnCount();  // appending
    else if (column < 0 || column >= Model->ColumnCount())
        return -1;
    if (!Model->InsertColumn(column, format))
        return -1;
    if (Model->FixedRowCount() > 0)
        Model->SetFixedCell(0, column, heading, format);
    const QFontMetrics metrics(font());
    SetColumnWidth(column, metrics.horizontalAdvance(QString::fromStdString(heading)) + 2 * GRID_CELL_MARGIN);
    // ColumnLimit stays one above the number of used columns: at 5, columns 0 to 3 are in use and
    // the last one is ColumnLimit - 2.
    ++ColumnLimit;
    viewport()->update();
    EnsureVisible(0, column);
    // EnsureVisible may just have scrolled sideways, which was not the user's doing.
    SidewaysByUser = false;
    return column;
}

BOOL CGridCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= Model->ColumnCount() || width < 0)
        return FALSE;
    setColumnWidth(column, width);
    // sectionResized fires only when the main view's width really changes. Setting the frozen view
    // here as well brings it into line even if the main width was already right.
    if (column < Model->FixedColumnCount())
        FrozenView->setColumnWidth(column, width);
    LayoutChildren();
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int column) const
{
    if (column < 0 || column >= Model->ColumnCount())
        return 0;
    return columnWidth(column);
}

int CGridCtrl::GetRowHeight(int row) const
{
    if (row < 0 || row >= Model->RowCount())
        return 0;
    return rowHeight(row);
}

// Returns the widths of columns 0 to ColumnLimit - 2, but no more than the model has: a
// ColumnLimit of 5 gives 4 widths. A limit of 0 or 1 gives an empty list.
std::vector<int> CGridCtrl::GetUsedColumnWidths() const
{
    std::vector<int> widths;
    const int used = std::min(ColumnLimit - 1, Model->ColumnCount());
    for (int column = 0; column < used; ++column)
        widths.push_back(columnWidth(column));
    return widths;
}

// Only the main header becomes adjustable. FrozenView's header stays fixed and follows through the
// sectionResized connection.
void CGridCtrl::SetRowResize(BOOL allow)
{
    RowResize = allow;
    verticalHeader()->setSectionResizeMode(allow ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void CGridCtrl::SetGridLineColor(COLORREF colour)
{
    // A style sheet polishes the grid and its children again: only for a new colour.
    if (colour == GridLineColour)
        return;
    GridLineColour = colour;
    ApplyGridStyle();
}

void CGridCtrl::ApplyGridStyle()
{
    // A COLORREF keeps red in the lowest byte: 0x00C0A080 gives rgb(128, 160, 192).
    const QString sheet = QString("QTableView { gridline-color: rgb(%1, %2, %3); }")
                              .arg(GridLineColour & 0xFF)
                              .arg((GridLineColour >> 8) & 0xFF)
                              .arg((GridLineColour >> 16) & 0xFF);
    // The frozen columns' view is a child of the grid and takes the sheet from it.
    setStyleSheet(sheet);
}

// One row height is derived from the font and used for both views. The default size serves rows
// added later, while the loop sets the rows that exist now; a changed height reaches FrozenView
// through sectionResized.
void CGridCtrl::SetGridFont(const QFont& font)
{
    setFont(font);
    FrozenView->setFont(font);
    Model->SetFont(font);
    const int height = QFontMetrics(font).height() + 2 * GRID_CELL_MARGIN;
    verticalHeader()->setDefaultSectionSize(height);
    FrozenView->verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < Model->RowCount(); ++row)
        setRowHeight(row, height);
    viewport()->update();
    FrozenView->viewport()->update();
}

// ---------------------------------------------------------------------------- cells

BOOL CGridCtrl::SetItemText(int row, int column, const std::string& text, UINT format)
{
    // Writes to the model's fixed cells only; data rows take their text from the cell source.
    // FALSE means the model refused the cell.
    if (!Model->SetFixedCell(row, column, text, format))
        return FALSE;
    return TRUE;
}

BOOL CGridCtrl::SetItemFgColour(int row, int column, COLORREF colour)
{
    return Model->SetFixedColour(row, column, colour);
}

// For a data row this is the text of the table row shown there at the moment, so the same
// arguments can give another text after scrolling.
std::string CGridCtrl::GetItemText(int row, int column) const
{
    return Model->Cell(row, column).Text;
}

UINT CGridCtrl::GetItemFormat(int row, int column) const
{
    if (!Model->IsValid(row, column))
        return 0;
    return Model->Cell(row, column).Format;
}

COLORREF CGridCtrl::GetItemFgColour(int row, int column) const
{
    return Model->Cell(row, column).Colour;
}

// All cells share the grid's font, so row and column do not matter.
QFont CGridCtrl::GetItemFont(int, int) const
{
    return font();
}

BOOL CGridCtrl::IsValid(int row, int column) const
{
    return Model->IsValid(row, column);
}

// Counts a row only when it is completely in view: in a viewport 100 pixels high, a row from 90 to
// 110 is not visible. OnKeyDown relies on this to choose between moving the cell and asking for a
// scroll.
BOOL CGridCtrl::IsRowVisible(int row) const
{
    if (row < 0 || row >= Model->RowCount())
        return FALSE;
    const int top = rowViewportPosition(row);
    return top >= 0 && top + rowHeight(row) <= viewport()->height();
}

BOOL CGridCtrl::IsCellVisible(int row, int column) const
{
    if (!Model->IsValid(row, column) || !IsRowVisible(row))
        return FALSE;
    // Fixed columns are drawn by FrozenView and do not move sideways.
    if (column < Model->FixedColumnCount())
        return TRUE;
    const int left = columnViewportPosition(column);
    // The frozen strip covers the left part of the viewport: with a strip of 120 pixels, a cell
    // starting at 100 is partly hidden and does not count.
    return left >= FrozenWidth() && left + columnWidth(column) <= viewport()->width();
}

void CGridCtrl::RedrawCell(int row, int column)
{
    Model->CellChanged(row, column);
}

void CGridCtrl::RedrawDataRows()
{
    Model->DataRowsChanged();
}

// Takes the tallest text of the row, but at least one line of the font, so an empty row does not
// collapse.
BOOL CGridCtrl::AutoSizeRow(int row)
{
    if (row < 0 || row >= Model->RowCount())
        return FALSE;
    const QFontMetrics metrics(font());
    int height = metrics.height();
    for (int column = 0; column < Model->ColumnCount(); ++column) {
        const QString text = QString::fromStdString(Model->Cell(row, column).Text);
        height = std::max(height, metrics.boundingRect(text).height());
    }
    setRowHeight(row, height + 2 * GRID_CELL_MARGIN);
    return TRUE;
}

// Measures the headings and the data rows the grid holds now, not the whole table. alsoFit lets
// the caller reserve room for a text that is not among them, as printing does with the last row
// number.
BOOL CGridCtrl::AutoSizeColumn(int column, const std::string& alsoFit)
{
    if (column < 0 || column >= Model->ColumnCount())
        return FALSE;
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(QString::fromStdString(alsoFit));
    for (int row = 0; row < Model->RowCount(); ++row)
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(Model->Cell(row, column).Text)));
    return SetColumnWidth(column, width + 2 * GRID_CELL_MARGIN);
}

// Only the column is scrolled into view. The row is merely checked, since bringing in other rows
// is up to the owner.
void CGridCtrl::EnsureVisible(int row, int column)
{
    if (Model->IsValid(row, column))
        EnsureColumnVisible(column);
}

// Rows count only when completely in view, while a column counts as soon as part of it shows. The
// range comes back in its default state when there are no cells besides the fixed ones.
GridCellRange CGridCtrl::GetVisibleNonFixedCellRange() const
{
    GridCellRange range;
    const int rows = Model->RowCount();
    const int columns = Model->ColumnCount();
    const int firstRow = Model->FixedRowCount();
    const int firstColumn = Model->FixedColumnCount();
    if (firstRow >= rows || firstColumn >= columns)
        return range;
    range.MinRow = firstRow;
    // At least the first data row is reported, even if the viewport is too low to show it whole.
    range.MaxRow = firstRow;
    for (int row = firstRow; row < rows && IsRowVisible(row); ++row)
        range.MaxRow = row;
    const int frozen = FrozenWidth();
    for (int column = firstColumn; column < columns; ++column) {
        if (isColumnHidden(column))
            continue;
        const int left = columnViewportPosition(column);
        const int right = left + columnWidth(column);
        // Completely behind the frozen strip: with a strip of 120 pixels, a column from 80 to 120
        // is skipped and one from 100 to 160 counts.
        if (right <= frozen)
            continue;
        if (left >= viewport()->width())
            break;
        if (range.MinCol < 0)
            range.MinCol = column;
        range.MaxCol = column;
    }
    // No column is in view, for instance when the frozen strip fills the viewport; the first
    // non-fixed column stands in so that the range stays usable.
    if (range.MinCol < 0)
        range.MinCol = range.MaxCol = firstColumn;
    return range;
}

BOOL CGridCtrl::SetFocusCell(int row, int column)
{
    if (!Model->IsValid(row, column) || !model())
        return FALSE;
    // NoUpdate moves the current cell and leaves the selection as it is.
    selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
    return TRUE;
}

void CGridCtrl::GetFocusCell(int* row, int* column) const
{
    const QModelIndex current = currentIndex();
    // Either pointer may be null; without a current cell the result is -1.
    if (row)
        *row = current.isValid() ? current.row() : -1;
    if (column)
        *column = current.isValid() ? current.column() : -1;
}

void CGridCtrl::SetRedraw(BOOL allow)
{
    RedrawEnabled = allow;
    setUpdatesEnabled(allow != FALSE);
}

// ---------------------------------------------------------------------------- scrolling

void CGridCtrl::ResetScrollBars()
{
    const int perPage = std::max(RowsPerPage, 1);
    if (TotalRows > perPage) {
        // 100 rows with 20 on a page give the range 0 to 81. The range has to be set before the
        // value, because setValue cuts the value to the range in force.
        ScrollBar->setRange(0, ClampToInt(static_cast<long long>(TotalRows) - perPage + 1));
        ScrollBar->setPageStep(1);
        ScrollBar->setValue(TopRow);
        ScrollBar->setEnabled(true);
        ScrollBar->update();
    } else {
        // Everything fits on one page, so the bar rests at 0. It stays enabled as long as there is
        // at least one row.
        ScrollBar->setRange(0, std::max(TotalRows, 0));
        ScrollBar->setPageStep(1);
        ScrollBar->setValue(0);
        ScrollBar->setEnabled(TotalRows > 0);
    }
}

void CGridCtrl::SetScrollPos(int position, BOOL redraw)
{
    // Setting the value triggers no action, so nothing is reported back to the owner. A position
    // outside the range is cut to it.
    ScrollBar->setValue(position);
    if (redraw)
        ScrollBar->update();
}

int CGridCtrl::GetScrollPos() const { return ScrollBar->value(); }

void CGridCtrl::GetScrollRange(int* minimum, int* maximum) const
{
    if (minimum)
        *minimum = ScrollBar->minimum();
    if (maximum)
        *maximum = ScrollBar->maximum();
}

int CGridCtrl::GetScrollPageSize() const { return ScrollBar->pageStep(); }

BOOL CGridCtrl::IsScrollBarEnabled() const { return ScrollBar->isEnabled(); }

// Only a request: TopRow is not changed here, and without an owner nothing happens at all.
void CGridCtrl::ReportTopRow(long long row)
{
    if (CTimerHost* owner = GetOwner())
        owner->SendMessage(WM_GRID_TOP_ROW_CHANGED, 0, static_cast<LPARAM>(ClampToInt(row)));
}

// Line, page and thumb codes report a wanted top row to the owner and leave the bar alone. The
// arithmetic is done in long long, so adding a page cannot overflow near INT_MAX.
void CGridCtrl::OnVScroll(UINT code)
{
    if (!hasFocus())
        setFocus();
    QToolTip::hideText();
    const long long top = TopRow;
    switch (code) {
    case GRID_SCROLL_LINE_UP:
        if (top > 0)
            ReportTopRow(top - 1);
        break;
    case GRID_SCROLL_LINE_DOWN:
        if (top + 1 < TotalRows)
            ReportTopRow(top + 1);
        break;
    case GRID_SCROLL_PAGE_UP:
        ReportTopRow(std::max<long long>(top - RowsPerPage, 0));
        break;
    case GRID_SCROLL_PAGE_DOWN:
        // Cut at the total: with top row 90, 20 rows a page and 100 rows, 110 becomes 100.
        ReportTopRow(top + RowsPerPage < TotalRows ? top + RowsPerPage : TotalRows);
        break;
    case GRID_SCROLL_THUMB_POSITION:
    case GRID_SCROLL_THUMB_TRACK:
        // While the action signal is being handled, the slider position already has the new place
        // but value() still has the old one.
        ReportTopRow(ScrollBar->sliderPosition());
        break;
    case GRID_SCROLL_TOP:
        // Top and bottom move only the bar and report nothing; the Home and End keys send the
        // report themselves.
        if (ScrollBar->value() > 0) {
            ScrollBar->setValue(0);
            viewport()->update();
        }
        break;
    case GRID_SCROLL_BOTTOM:
        if (ScrollBar->value() < ScrollBar->maximum()) {
            ScrollBar->setValue(ScrollBar->maximum());
            viewport()->update();
        }
        break;
    default:
        break;
    }
}

void CGridCtrl::OnScrollBarAction(int action)
{
    UINT code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = GRID_SCROLL_LINE_UP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = GRID_SCROLL_LINE_DOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = GRID_SCROLL_PAGE_UP; break;
    case QAbstractSlider::SliderPageStepAdd: code = GRID_SCROLL_PAGE_DOWN; break;
    case QAbstractSlider::SliderToMinimum: code = GRID_SCROLL_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = GRID_SCROLL_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = GRID_SCROLL_THUMB_TRACK; break;
    default: return;
    }
    // The owner may move the bar during this call, which is why its value is read again
    // afterwards.
    OnVScroll(code);
    // The bar ends where the owner put it (or where the code itself moved it), not one
    // step further on its own.
    ScrollBar->setSliderPosition(ScrollBar->value());
}

// ---------------------------------------------------------------------------- keys

BOOL CGridCtrl::OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys act on the current cell. Without a valid one the key is not handled, and the caller
    // passes it on. The branches below only choose nextRow and nextColumn or report a new top row;
    // the move itself happens once, at the end.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !Model->IsValid(current.row(), current.column()))
        return FALSE;
    const int row = current.row();
    const int column = current.column();
    const int columns = Model->ColumnCount();
    const int fixedRows = Model->FixedRowCount();
    const bool shift = modifiers & Qt::ShiftModifier;
    const long long top = TopRow;

    bool handled = false;
    // This block does not return: A, C, X and V match no case further down, while Ctrl+Home still
    // works like Home.
    if (modifiers & Qt::ControlModifier) {
        if (key == Qt::Key_A) {
            OnEditSelectAll();
            handled = true;
        } else if (key == Qt::Key_C) {
            OnEditCopy();
            handled = true;
        } else if (key == Qt::Key_X || key == Qt::Key_V) {
            handled = true;  // nothing is cut or pasted
        }
    }

    int nextRow = row;
    int nextColumn = column;
    bool tab = false;
    const int lastDataColumn = ColumnLimit - 2;
    // With a ColumnLimit of 4 there is one plot column, 2, and Tab wraps to it. With 3 there is
    // none, and it wraps to column 1.
    const int firstDataColumn = ColumnLimit > FIRST_DATA_COLUMN + 1 ? FIRST_DATA_COLUMN : TIME_COLUMN;

    if (key == Qt::Key_Tab && !shift) {
        tab = true;
        if (column < lastDataColumn) {
            // At the end of a row, Tab goes to the next row while the page has one. With
            // RowsPerPage 20, row 20 leads to row 21; from row 21 the owner is asked to scroll by
            // one instead, and the cell stays in row 21 as the data moves up under it.
            nextColumn = column + 1;
        } else if (row <= RowsPerPage) {
            nextRow = row + 1;
            nextColumn = firstDataColumn;
        } else if (top <= static_cast<long long>(TotalRows) - RowsPerPage) {
            ReportTopRow(top + 1);
            nextColumn = firstDataColumn;
        }
        // Below the full page there may be a row only partly in view. Tab does not move within it,
        // so both targets are put back.
        if (nextRow > RowsPerPage + 1) {
            nextRow = row;
            nextColumn = column;
        }
        // Handled even where it cannot move, so Tab does not carry the focus out of the grid.
        handled = true;
    } else if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift)) {
        tab = true;
        // The way back: left to the first plot column, then up one row to the right end, or a
        // scroll by one when already in the first data row. columns - 2 passes over the grid's
        // last column: with 6 columns it is column 4.
        if (column > FIRST_DATA_COLUMN) {
            nextColumn = column - 1;
        } else if (row > fixedRows) {
            nextRow = row - 1;
            nextColumn = columns - 2;
        } else if (top > 0) {
            ReportTopRow(top - 1);
            nextColumn = columns - 2;
        }
        handled = true;
    } else {
        switch (key) {
        case Qt::Key_PageUp:
            OnVScroll(GRID_SCROLL_PAGE_UP);
            handled = true;
            break;
        case Qt::Key_PageDown:
            OnVScroll(GRID_SCROLL_PAGE_DOWN);
            handled = true;
            break;
        case Qt::Key_Home:
            // OnVScroll only moves the bar here; the report below is what makes the owner show the
            // first rows.
            OnVScroll(GRID_SCROLL_TOP);
            ReportTopRow(0);
            handled = true;
            break;
        case Qt::Key_End:
            OnVScroll(GRID_SCROLL_BOTTOM);
            ReportTopRow(TotalRows);
            handled = true;
            break;
        case Qt::Key_Left:
            // Stops at column 1, so the arrow does not lead into column 0.
            if (column > 1)
                nextColumn = column - 1;
            handled = true;
            break;
        case Qt::Key_Right:
            if (column < columns - 1)
                nextColumn = column + 1;
            handled = true;
            break;
        case Qt::Key_Up:
            // Not while a selection is being dragged with the mouse.
            if (QApplication::mouseButtons() == Qt::NoButton && row > 0) {
                // From the first data row, or when the row above is not completely in view, the
                // table is scrolled instead. The current cell keeps its place on the grid and the
                // data moves under it.
                if (row == fixedRows || !IsRowVisible(row - 1)) {
                    if (top > 0)
                        ReportTopRow(top - 1);
                } else {
                    nextRow = row - 1;
                }
            }
            handled = true;
            break;
        case Qt::Key_Down:
            if (row < Model->RowCount() - 1) {
                // The mirror of Up: the cell moves while the next row is completely in view, after
                // that the table scrolls until its last row is on top.
                if (IsRowVisible(row + 1))
                    nextRow = row + 1;
                else if (top + 1 < TotalRows)
                    ReportTopRow(top + 1);
            }
            handled = true;
            break;
        case Qt::Key_Delete:
            handled = true;  // nothing is deleted
            break;
        default:
            break;
        }
    }

    // A target outside the grid is dropped here, so the branches above need no checks of their
    // own. Shift extends the selection, except with Tab, where it only means backwards.
    if ((nextRow != row || nextColumn != column) && Model->IsValid(nextRow, nextColumn))
        MoveToCell(nextRow, nextColumn, shift && !tab);
    return handled ? TRUE : FALSE;
}

void CGridCtrl::MoveToCell(int row, int column, bool extend)
{
    QAbstractItemModel* viewModel = model();
    QItemSelectionModel* selection = selectionModel();
    if (!viewModel || !selection)
        return;
    const QModelIndex target = viewModel->index(row, column);
    if (!target.isValid())
        return;
    // The selection becomes the rectangle between anchor and target, whichever way it was drawn:
    // anchor row 5, column 3 and target row 2, column 4 select rows 2 to 5 in columns 3 and 4.
    if (extend && SelectionAnchor.isValid()) {
        const QModelIndex topLeft = viewModel->index(std::min(row, SelectionAnchor.row()),
                                                     std::min(column, SelectionAnchor.column()));
        const QModelIndex bottomRight = viewModel->index(std::max(row, SelectionAnchor.row()),
                                                         std::max(column, SelectionAnchor.column()));
        // setCurrentIndex fires currentChanged, whose handler replaces the anchor when it does not
        // see Shift held down. The copy restores it, so the next extension starts from the same
        // cell.
        const QPersistentModelIndex anchor = SelectionAnchor;
        selection->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        SelectionAnchor = anchor;
    } else {
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        SelectionAnchor = target;
    }
    // Moved by the keys: a sideways scroll that follows is the user's.
    const int before = horizontalScrollBar()->value();
    EnsureColumnVisible(column);
    // Setting the bar from code triggers no action, so the connection made in the constructor does
    // not notice this scroll; it is found by comparing the values.
    if (horizontalScrollBar()->value() != before)
        SidewaysByUser = true;
    viewport()->update();
    FrozenView->viewport()->update();
}

bool CGridCtrl::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The grid's own Ctrl keys come before the window's accelerators.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_A || key->key() == Qt::Key_C || key->key() == Qt::Key_X || key->key() == Qt::Key_V)) {
            // Accepting the override makes Qt deliver the keys as an ordinary key press, which
            // then reaches OnKeyDown.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab moves between cells rather than to the next window.
        auto* key = static_cast<QKeyEvent*>(event);
        // Has to be caught here, because QWidget::event uses Tab for changing the focus before
        // keyPressEvent is called. With no current cell OnKeyDown returns FALSE and Tab does just
        // that.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && OnKeyDown(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

// Unhandled keys go to QWidget and not to QTableView, whose own cursor movement and keyboard
// search would otherwise work beside OnKeyDown.
void CGridCtrl::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    // A click on a cell half in view scrolls it in: the user's sideways scroll.
    const int before = horizontalScrollBar()->value();
    QTableView::mousePressEvent(event);
    if (horizontalScrollBar()->value() != before)
        SidewaysByUser = true;
}

void CGridCtrl::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (delta.y() == 0) {
        QTableView::wheelEvent(event);  // sideways
        return;
    }
    // Fine wheels and touchpads send less than a notch at a time, so the parts are added up: three
    // turns of 50 make 150, which is one notch with 30 kept for the next event.
    WheelRemainder += delta.y();
    const int lines = QApplication::wheelScrollLines();
    // A line setting of zero or less, or one of at least a page, scrolls by whole pages.
    const bool byPage = lines <= 0 || lines >= RowsPerPage;
    while (WheelRemainder >= WHEEL_NOTCH) {
        WheelRemainder -= WHEEL_NOTCH;
        if (byPage)
            OnVScroll(GRID_SCROLL_PAGE_UP);
        else
            for (int i = 0; i < lines; ++i)
                OnVScroll(GRID_SCROLL_LINE_UP);
    }
    while (WheelRemainder <= -WHEEL_NOTCH) {
        WheelRemainder += WHEEL_NOTCH;
        if (byPage)
            OnVScroll(GRID_SCROLL_PAGE_DOWN);
        else
            for (int i = 0; i < lines; ++i)
                OnVScroll(GRID_SCROLL_LINE_DOWN);
    }
    event->accept();
}

bool CGridCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // FrozenView would otherwise swallow these events over the fixed columns. The wheel is handed
    // to the grid completely, whereas a click only moves the focus there and is then processed by
    // FrozenView as usual.
    if (FrozenView && watched == FrozenView->viewport()) {
        if (event->type() == QEvent::Wheel) {
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            setFocus();
    }
    return QTableView::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- view plumbing

void CGridCtrl::scrollContentsBy(int dx, int dy)
{
    (void)dy;  // the rows never scroll: the owner refills them
    QTableView::scrollContentsBy(dx, 0);
}

// The view calls this itself when the current cell changes. Only the column is followed, so the
// rows cannot be shifted from here.
void CGridCtrl::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    (void)hint;
    if (index.isValid())
        EnsureColumnVisible(index.column());
}

int CGridCtrl::FrozenWidth() const
{
    int width = 0;
    for (int column = 0; column < Model->FixedColumnCount(); ++column)
        width += columnWidth(column);
    return width;
}

void CGridCtrl::EnsureColumnVisible(int column)
{
    // Fixed columns are in view through FrozenView and need no scrolling.
    if (column < Model->FixedColumnCount() || column >= Model->ColumnCount())
        return;
    QScrollBar* bar = horizontalScrollBar();
    const int frozen = FrozenWidth();
    // A position in the whole row of columns, independent of scrolling, so it can be compared with
    // the bar's value.
    const int left = horizontalHeader()->sectionPosition(column);
    const int right = left + columnWidth(column);
    int offset = bar->value();
    if (left < offset + frozen)
        offset = left - frozen;
    else if (right > offset + viewport()->width())
        offset = std::min(left - frozen, right - viewport()->width());
    bar->setValue(std::max(offset, 0));
}

void CGridCtrl::updateGeometries()
{
    // The base class works out a vertical range of its own here, so it has to run before that
    // range is set to zero.
    QTableView::updateGeometries();
    // Our own bar takes the right edge; the view's vertical bar stays at 0 for good.
    const int barWidth = ScrollBar ? ScrollBar->sizeHint().width() : 0;
    setViewportMargins(0, 0, barWidth, 0);
    if (QScrollBar* vertical = verticalScrollBar()) {
        // Keeps the change of range from being taken for a scroll.
        const QSignalBlocker blocker(vertical);
        vertical->setRange(0, 0);
    }
    LayoutChildren();
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    LayoutChildren();
}

void CGridCtrl::LayoutChildren()
{
    // Moving the children can lead back here through resize events; LayingOut ends such a second
    // round at once.
    if (LayingOut || !ScrollBar || !FrozenView)
        return;
    LayingOut = true;
    const QRect area = viewport()->geometry();
    // QRect::right() is the last pixel inside the viewport, so + 1 puts the bar right beside it,
    // in the margin that updateGeometries reserves.
    ScrollBar->setGeometry(area.right() + 1, area.top(), ScrollBar->sizeHint().width(), area.height());
    ScrollBar->raise();
    // Never wider than the viewport, so the frozen strip cannot cover the scroll bar.
    FrozenView->setGeometry(area.left(), area.top(), std::min(FrozenWidth(), area.width()), area.height());
    FrozenView->raise();
    LayingOut = false;
}

// Brings FrozenView back into line after a change of model, columns, rows or fixed columns. It has
// all columns of the shared model and hides those from the fixed count on: with 2 fixed, columns 0
// and 1 remain.
void CGridCtrl::SyncFrozenView()
{
    if (!FrozenView)
        return;
    const int fixed = Model->FixedColumnCount();
    QAbstractItemModel* frozenModel = FrozenView->model();
    const int columns = frozenModel ? frozenModel->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        FrozenView->setColumnHidden(column, column >= fixed);
        if (column < fixed)
            FrozenView->setColumnWidth(column, columnWidth(column));
    }
    FrozenView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    const int rows = frozenModel ? frozenModel->rowCount() : 0;
    // Row heights must match exactly, or the fixed columns would no longer line up with the rest
    // of their row.
    for (int row = 0; row < rows; ++row)
        FrozenView->setRowHeight(row, rowHeight(row));
    FrozenView->setVisible(fixed > 0);
    LayoutChildren();
}

void CGridCtrl::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void CGridCtrl::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void CGridCtrl::dropEvent(QDropEvent* event) { event->ignore(); }

// ---------------------------------------------------------------------------- Edit commands

BOOL CGridCtrl::OnCmdMsg(UINT id)
{
    // FALSE tells the caller that the command is not one of the grid's. Paste counts as taken
    // although it changes nothing.
    switch (static_cast<GridEditCommand>(id)) {
    case GridEditCommand::Copy: OnEditCopy(); return TRUE;
    case GridEditCommand::Cut: OnEditCut(); return TRUE;
    case GridEditCommand::Paste: OnEditPaste(); return TRUE;
    case GridEditCommand::SelectAll: OnEditSelectAll(); return TRUE;
    default: return FALSE;
    }
}

BOOL CGridCtrl::IsCommandEnabled(UINT id) const
{
    switch (static_cast<GridEditCommand>(id)) {
    // Copy needs a selection, and Select All needs at least one row below the headings.
    case GridEditCommand::Copy: return selectionModel() && selectionModel()->hasSelection();
    case GridEditCommand::SelectAll: return Model->RowCount() > Model->FixedRowCount();
    default: return FALSE;  // the cells are read-only: no Cut, no Paste
    }
}

void CGridCtrl::OnEditCopy()
{
    const std::string text = CopyTextFromGrid();
    // With nothing selected the clipboard keeps its content.
    if (!text.empty())
        QApplication::clipboard()->setText(QString::fromStdString(text));
}

void CGridCtrl::OnEditCut()
{
    // The grid removes nothing itself; it only tells the owner that Cut was asked for.
    if (CTimerHost* owner = GetOwner())
        owner->SendMessage(WM_GRID_CUT, 0, 0);
}

void CGridCtrl::OnEditPaste()
{
    // Nothing: the table shows the data and takes no input.
}

// Selects the cells outside the fixed rows and columns. These are the rows the grid holds at the
// moment, not the whole table, so a following Copy takes just those.
void CGridCtrl::OnEditSelectAll()
{
    QAbstractItemModel* viewModel = model();
    QItemSelectionModel* selection = selectionModel();
    const int rows = Model->RowCount();
    const int columns = Model->ColumnCount();
    const int firstRow = Model->FixedRowCount();
    const int firstColumn = Model->FixedColumnCount();
    if (!viewModel || !selection || firstRow >= rows || firstColumn >= columns)
        return;
    selection->select(QItemSelection(viewModel->index(firstRow, firstColumn), viewModel->index(rows - 1, columns - 1)),
                      QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

// Writes the smallest rectangle around the selection, with tabs between columns and line breaks
// between rows. Cells inside it that are not selected become empty fields, so the columns stay
// aligned when pasted: "a" in row 3, column 2 and "b" in row 4, column 4 give a, two tabs, a line
// break, two tabs, b.
std::string CGridCtrl::CopyTextFromGrid() const
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return {};
    const QModelIndexList indexes = selection->selectedIndexes();
    if (indexes.isEmpty())
        return {};
    // The selection comes as an unordered list and may have gaps; the set answers for each cell of
    // the rectangle whether it belongs.
    std::set<std::pair<int, int>> selected;
    int minRow = INT_MAX, maxRow = -1, minColumn = INT_MAX, maxColumn = -1;
    for (const QModelIndex& index : indexes) {
        selected.emplace(index.row(), index.column());
        minRow = std::min(minRow, index.row());
        maxRow = std::max(maxRow, index.row());
        minColumn = std::min(minColumn, index.column());
        maxColumn = std::max(maxColumn, index.column());
    }
    std::string text;
    for (int row = minRow; row <= maxRow; ++row) {
        for (int column = minColumn; column <= maxColumn; ++column) {
            if (selected.count({row, column}))
                text += Model->Cell(row, column).Text;
            if (column != maxColumn)
                text += '\t';
        }
        if (row != maxRow)
            text += '\n';
    }
    return text;
}
