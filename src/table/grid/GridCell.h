#pragma once
// What a grid cell shows, and where the grid gets the cells of its data rows from.
//
// The grid stores only its heading rows. Every data-row cell is asked of the grid's cell
// source at the moment the view needs it (painting, copying, fitting a column), for the
// table row that the grid row shows at that moment; nothing of the data is kept in the
// grid, so a table of any length costs the grid only the rows on screen.
#include "platform/Types.h"

#include <string>

// Text formats of a cell (the draw-text flags the table uses).
constexpr UINT GRID_FORMAT_LEFT = 0x00;
constexpr UINT GRID_FORMAT_CENTER = 0x01;
constexpr UINT GRID_FORMAT_RIGHT = 0x02;
constexpr UINT GRID_FORMAT_VCENTER = 0x04;
constexpr UINT GRID_FORMAT_BOTTOM = 0x08;
constexpr UINT GRID_FORMAT_SINGLELINE = 0x20;
// Every cell of the table: vertically centred, single line, left aligned.
constexpr UINT CELL_FORMAT = GRID_FORMAT_VCENTER | GRID_FORMAT_SINGLELINE | GRID_FORMAT_LEFT;

constexpr COLORREF GRID_TEXT_BLACK = MakeRgb(0, 0, 0);

struct GridCellData {
    std::string Text;
    COLORREF Colour = GRID_TEXT_BLACK;
    UINT Format = CELL_FORMAT;
};

class IGridCellSource {
public:
    virtual ~IGridCellSource() = default;
    // The cell of table row `row` (0 is the first table row, whatever is scrolled) in grid
    // column `column`. The cell arrives blank, black and in CELL_FORMAT; a source that has
    // nothing for it leaves it so.
    virtual void GetDataCell(int row, int column, GridCellData& cell) = 0;
};
