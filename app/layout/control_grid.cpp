// Check-box and radio-button items laid out in columns.
#include "app/layout/control_grid.h"

#include <algorithm>

namespace {

int16_t Clamp16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

int16_t ControlBoxSize(int16_t ascent) {
    return std::max<int16_t>(4, ascent);
}

ControlGrid LayoutControlGrid(const Rect& text, int16_t box, int16_t rowStep,
                              const std::vector<int16_t>& textWidths) {
    ControlGrid grid;
    if (box <= 0 || rowStep <= 0) return grid;
    // Centres the box in its row: a row step of 16 and a box of 11 give (16 - 11) / 2 = 2. A box
    // taller than the row gets 0, never a negative inset.
    const int16_t inset = int16_t(std::max(0, (rowStep - box) / 2));
    int32_t left = text.left + kControlTextGap, top = text.top;
    int32_t widest = 0;
    int16_t column = 0, row = 0;
    for (const int16_t width : textWidths) {
        // Row 0 is exempt, so a rectangle lower than one box still gets a row of boxes that may
        // overrun its bottom.
        if (row > 0 && top + inset + box > text.bottom) {
            // The next column, if its first box still meets the rectangle.
            left += widest + box;
            // The widest item already includes its box and gap, so the extra box width is the
            // space between columns.
            top = text.top;
            widest = 0;
            row = 0;
            ++column;
        }
        const int32_t boxTop = top + inset;
        // Tested once a column: when its first box starts outside the rectangle, the remaining
        // items get no cells, and the grid can hold fewer cells than there were widths.
        if (row == 0 && (left >= text.right || boxTop >= text.bottom)) break;
        ControlGridCell cell;
        cell.box = Rect{Clamp16(left), Clamp16(boxTop), Clamp16(left + box), Clamp16(boxTop + box)};
        cell.item = cell.box;
        cell.item.right = Clamp16(left + box + kControlTextGap + std::max<int16_t>(width, 0));
        cell.column = column;
        cell.row = row;
        widest = std::max<int32_t>(widest, cell.item.right - cell.item.left);
        grid.cells.push_back(cell);
        grid.columns = int16_t(column + 1);
        grid.rows = std::max<int16_t>(grid.rows, int16_t(row + 1));
        ++row;
        top += rowStep;
    }
    return grid;
}

int32_t ControlGridCellAt(const ControlGrid& grid, int16_t column, int16_t row) {
    for (size_t i = 0; i < grid.cells.size(); ++i)
        if (grid.cells[i].column == column && grid.cells[i].row == row) return int32_t(i);
    return -1;
}
