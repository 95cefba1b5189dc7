/*
 * Supplies the cells the grid's views paint. Heading rows come from stored cells, while data rows
 * are computed on each request by the cell source, for the table row that the grid's TopRow puts
 * there. Requests enter through data or multiData and meet in Cell; the setters keep the counts,
 * FixedCells and ColumnFormats in step inside Qt's begin and end calls. A new TopRow or heading
 * text raises no signal here, so DataRowsChanged or CellChanged has to follow for the views to ask
 * again.
 */
#include "table/grid/GridModel.h"

#include "table/grid/GridCtrl.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <climits>

namespace {

// Background of the heading rows and the row-number column.
const QColor FixedCellBackground(240, 240, 240);

// Red is in the low byte: 0x00C08040 gives red 64, green 128, blue 192.
QColor ToQColor(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

}  // namespace

CGridModel::CGridModel(const CGridCtrl& grid, QObject* parent) : QAbstractTableModel(parent), Grid(grid) {}

int CGridModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent must report none, as Qt expects of a table.
    return parent.isValid() ? 0 : Rows;
}

int CGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

int CGridModel::ToQtAlignment(UINT format)
{
    // Centre wins over right and vertical centre over bottom when both bits are set; with none set
    // the text goes left and top.
    int alignment = Qt::AlignLeft;
    if (format & GRID_FORMAT_CENTER)
        alignment = Qt::AlignHCenter;
    else if (format & GRID_FORMAT_RIGHT)
        alignment = Qt::AlignRight;
    if (format & GRID_FORMAT_VCENTER)
        alignment |= Qt::AlignVCenter;
    else if (format & GRID_FORMAT_BOTTOM)
        alignment |= Qt::AlignBottom;
    else
        alignment |= Qt::AlignTop;
    return alignment;
}

QVariant CGridModel::data(const QModelIndex& index, int role) const
{
    // Going through multiData gives a single role the same answer as a batch; a role it doesn't
    // handle comes back as an invalid QVariant.
    QModelRoleData roleData(role);
    multiData(index, QModelRoleDataSpan(roleData));
    return roleData.data();
}

void CGridModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const
{
    // Cleared before the validity check, so that an invalid index or an unhandled role leaves no
    // old value in the span.
    for (QModelRoleData& roleData : roleDataSpan)
        roleData.clearData();
    if (!index.isValid() || !IsValid(index.row(), index.column()))
        return;

    // The cell is made once for all the roles the view asks together.
    bool made = false;
    GridCellData cell;
    // Deferred until a role needs the cell: a request for background or font alone never reaches
    // the source.
    const auto make = [&] {
        if (!made) {
            cell = Cell(index.row(), index.column());
            made = true;
        }
    };
    const bool fixed = index.row() < FixedRows || index.column() < FixedColumns;
    for (QModelRoleData& roleData : roleDataSpan) {
        switch (roleData.role()) {
        case Qt::DisplayRole:
            make();
            roleData.setData(QString::fromStdString(cell.Text));
            break;
        case Qt::ForegroundRole:
            make();
            roleData.setData(QBrush(ToQColor(cell.Colour)));
            break;
        case Qt::TextAlignmentRole:
            make();
            roleData.setData(ToQtAlignment(cell.Format));
            break;
        case Qt::BackgroundRole:
            if (fixed)
                roleData.setData(QBrush(FixedCellBackground));
            break;
        case Qt::FontRole:
            roleData.setData(Font);
            break;
        default:
            break;
        }
    }
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !IsValid(index.row(), index.column()))
        return Qt::NoItemFlags;
    // Read-only everywhere; the headings cannot be selected.
    if (index.row() < FixedRows || index.column() < FixedColumns)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void CGridModel::Clear()
{
    beginResetModel();
    Rows = Columns = FixedRows = FixedColumns = 0;
    FixedCells.clear();
    ColumnFormats.clear();
    endResetModel();
}

void CGridModel::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows == Rows)
        return;
    if (rows > Rows) {
        // Qt wants the first and last new row, inclusive: growing from 3 to 5 rows announces 3 to
        // 4. The count may change only between the begin and end calls.
        beginInsertRows(QModelIndex(), Rows, rows - 1);
        Rows = rows;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), rows, Rows - 1);
        Rows = rows;
        // Cell indexes FixedCells for every row below FixedRows, so both shrink together: with 2
        // heading rows, a cut to 1 row leaves 1 of each.
        FixedRows = std::min(FixedRows, Rows);
        FixedCells.resize(FixedRows);
        endRemoveRows();
    }
}

void CGridModel::SetColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == Columns)
        return;
    if (columns > Columns) {
        beginInsertColumns(QModelIndex(), Columns, columns - 1);
        Columns = columns;
        ColumnFormats.resize(Columns, CELL_FORMAT);
        // Each heading row stays exactly Columns wide, because Cell indexes it without a further
        // check.
        for (auto& row : FixedCells)
            row.resize(Columns);
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), columns, Columns - 1);
        Columns = columns;
        FixedColumns = std::min(FixedColumns, Columns);
        ColumnFormats.resize(Columns);
        for (auto& row : FixedCells)
            row.resize(Columns);
        endRemoveColumns();
    }
}

void CGridModel::SetFixedRowCount(int rows)
{
    // The row count has to be set first: with no rows, any request is clamped to 0. Lowering the
    // number discards the text of the headings dropped.
    rows = std::clamp(rows, 0, Rows);
    FixedRows = rows;
    FixedCells.resize(FixedRows);
    for (auto& row : FixedCells)
        row.resize(Columns);
    // A row that turns from heading to data, or back, changes its content, background and flags.
    // An empty grid has no valid corner index to announce.
    if (Rows > 0 && Columns > 0)
        emit dataChanged(index(0, 0), index(Rows - 1, Columns - 1));
}

void CGridModel::SetFixedColumnCount(int columns)
{
    FixedColumns = std::clamp(columns, 0, Columns);
    if (Rows > 0 && Columns > 0)
        emit dataChanged(index(0, 0), index(Rows - 1, Columns - 1));
}

BOOL CGridModel::InsertColumn(int column, UINT format)
{
    // An index equal to Columns appends; a negative one is refused here.
    if (column < 0 || column > Columns)
        return FALSE;
    beginInsertColumns(QModelIndex(), column, column);
    ++Columns;
    ColumnFormats.insert(ColumnFormats.begin() + column, format);
    // The headings shift along with the formats, so the texts right of the new column stay with
    // their columns.
    for (auto& row : FixedCells) {
        GridCellData blank;
        blank.Format = format;
        row.insert(row.begin() + column, blank);
    }
    endInsertColumns();
    return TRUE;
}

BOOL CGridModel::IsValid(int row, int column) const
{
    return row >= 0 && row < Rows && column >= 0 && column < Columns;
}

GridCellData CGridModel::Cell(int row, int column) const
{
    GridCellData cell;
    if (!IsValid(row, column))
        return cell;
    if (row < FixedRows)
        return FixedCells[row][column];
    // Set before the source is asked, so a cell that returns early still has its column's format.
    cell.Format = ColumnFormats[column];
    // The filler column and anything past the columns in use are never written.
    if (Grid.ColumnLimit > 0 && column >= Grid.ColumnLimit - 1)
        return cell;
    if (!Source)
        return cell;
    // With TopRow 100 and one heading row, grid row 3 shows table row 102. The sum is widened
    // because a TopRow near INT_MAX would overflow an int; a result out of range gives a blank
    // cell.
    const long long tableRow = static_cast<long long>(Grid.TopRow) + (row - FixedRows);
    if (tableRow < 0 || tableRow > INT_MAX)
        return cell;
    Source->GetDataCell(static_cast<int>(tableRow), column, cell);
    return cell;
}

BOOL CGridModel::SetFixedCell(int row, int column, const std::string& text, UINT format)
{
    if (!IsValid(row, column) || row >= FixedRows)
        return FALSE;
    // The colour is left alone, so text and colour can be set in either order.
    GridCellData& cell = FixedCells[row][column];
    cell.Text = text;
    cell.Format = format;
    return TRUE;
}

BOOL CGridModel::SetFixedColour(int row, int column, COLORREF colour)
{
    if (!IsValid(row, column) || row >= FixedRows)
        return FALSE;
    FixedCells[row][column].Colour = colour;
    return TRUE;
}

void CGridModel::DataRowsChanged()
{
    // With one heading row and ten data rows this announces rows 1 to 10. With no data rows the
    // range would be reversed, so nothing is sent.
    if (Rows > FixedRows && Columns > 0)
        emit dataChanged(index(FixedRows, 0), index(Rows - 1, Columns - 1));
}

void CGridModel::CellChanged(int row, int column)
{
    if (IsValid(row, column))
        emit dataChanged(index(row, column), index(row, column));
}
