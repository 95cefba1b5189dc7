#pragma once
// The grid's item model. It has the grid's physical rows and columns: the heading rows
// (fixed rows) are stored here, every other cell is computed by the cell source when the
// view asks for it, for the table row that the grid's top row puts under it. Nothing is
// editable and nothing can be dropped.
#include "table/grid/GridCell.h"

#include <QAbstractTableModel>
#include <QFont>

#include <vector>

class CGridCtrl;

class CGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CGridModel(const CGridCtrl& grid, QObject* parent = nullptr);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }

    // Layout. Growing keeps the cells there are; shrinking drops the cells beyond.
    void Clear();
    void SetRowCount(int rows);
    void SetColumnCount(int columns);
    void SetFixedRowCount(int rows);
    void SetFixedColumnCount(int columns);
    // A blank column before `column` (0..count); FALSE for any other index.
    BOOL InsertColumn(int column, UINT format);
    int RowCount() const { return Rows; }
    int ColumnCount() const { return Columns; }
    int FixedRowCount() const { return FixedRows; }
    int FixedColumnCount() const { return FixedColumns; }

    BOOL IsValid(int row, int column) const;
    BOOL IsFixedRow(int row) const { return row >= 0 && row < FixedRows; }

    // The cell as the view shows it: stored for a heading row, asked of the source for a
    // data row (blank without a source, in the filler column and past the columns in use).
    GridCellData Cell(int row, int column) const;
    // Heading cells only: FALSE for a data row or a cell outside the grid.
    BOOL SetFixedCell(int row, int column, const std::string& text, UINT format);
    BOOL SetFixedColour(int row, int column, COLORREF colour);

    void SetCellSource(IGridCellSource* source) { Source = source; }
    IGridCellSource* CellSource() const { return Source; }

    void SetFont(const QFont& font) { Font = font; }

    // The data rows show other table rows now (or their cells changed).
    void DataRowsChanged();
    void CellChanged(int row, int column);

private:
    static int ToQtAlignment(UINT format);

    const CGridCtrl& Grid;
    IGridCellSource* Source = nullptr;
    int Rows = 0;
    int Columns = 0;
    int FixedRows = 0;
    int FixedColumns = 0;
    std::vector<std::vector<GridCellData>> FixedCells;  // [fixed row][column]
    std::vector<UINT> ColumnFormats;                    // format of each column's data cells
    QFont Font;
};
