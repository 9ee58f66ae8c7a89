// Rows and cells of list controls.
#include "app/shell/list_rows.h"

#include <cstring>

// Copies the caller's Pascal strings into the new row, so they need not outlive the call. A cell
// of length 3 copies four bytes, length byte included.
void ListRows::AddRow(const std::vector<const uint8_t*>& cells) {
    std::vector<Cell> row(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        std::memcpy(row[i].data(), cells[i], cells[i][0] + 1u);
    rows_.push_back(std::move(row));
}

// A row or column out of range gives an empty string. The buffer must have room for the length
// byte and the cell's text.
void ListRows::CellText(int32_t row, int16_t column, uint8_t* text) const {
    text[0] = 0;
    if (row < 0 || row >= RowCount() || column < 0 || size_t(column) >= rows_[size_t(row)].size())
        return;
    const Cell& c = rows_[size_t(row)][size_t(column)];
    std::memcpy(text, c.data(), c[0] + 1u);
}

// Reads the first column. The result tells only whether the row exists; text is set in both cases.
bool GetListCell(const ListRows& list, int32_t row, uint8_t* text) {
    list.CellText(row, 0, text);
    return row >= 0 && row < list.RowCount();
}
