// The layout of a check-box or radio-button field's items: columns filled
// top to bottom inside the field's text rectangle. Drawing, clicks and the
// arrow keys all walk the same grid, so that what is hit is what is drawn.
//
// Units: pixels of the port the field is drawn in.
// Thread: any.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/types.h"

// Space between a box and its text.
constexpr int16_t kControlTextGap = 2;

struct ControlGridCell {
    Rect box{};   // the box (or circle)
    Rect item{};  // the box widened by the gap and the text
    int16_t column = 0, row = 0;
};
struct ControlGrid {
    std::vector<ControlGridCell> cells;  // one per item laid out, in item order
    int16_t columns = 0, rows = 0;
};

// The box side and the row step of a font's metrics (pixels).
int16_t ControlBoxSize(int16_t ascent);
// Lays items out with the text widths given: each item one row step below
// the previous; when the next box would not lie wholly inside the
// rectangle the walk goes back to the top of the next column, moved right
// by the widest item of the column plus one box; it stops when the first
// box of a new column does not meet the rectangle (the items after it are
// not laid out).
ControlGrid LayoutControlGrid(const Rect& text, int16_t box, int16_t rowStep,
                              const std::vector<int16_t>& textWidths);
// The cell at the column and row; -1 when the grid has none there.
int32_t ControlGridCellAt(const ControlGrid& grid, int16_t column, int16_t row);
