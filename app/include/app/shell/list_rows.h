// The rows of a list control: each row a run of cells holding a
// length-prefixed text. The control's drawing and input come later; this
// is what callers read and fill.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class ListRows {
  public:
    using Cell = std::array<uint8_t, 256>;

    int32_t RowCount() const { return int32_t(rows_.size()); }
    // Appends a row of the given cells (length-prefixed texts).
    void AddRow(const std::vector<const uint8_t*>& cells);
    // The cell's text (256 bytes); empty for a row or column not there.
    void CellText(int32_t row, int16_t column, uint8_t* text) const;
    void Clear() { rows_.clear(); }

  private:
    std::vector<std::vector<Cell>> rows_;
};

// The row's first cell (at most 255 characters); false, text empty, for a
// row the list does not have.
bool GetListCell(const ListRows& list, int32_t row, uint8_t* text);
