// The rows of the in-field pop-up list: custom values stored row by row,
// a field's values read through the list's link as their rows are drawn.
#include <algorithm>
#include <string>
#include <vector>

#include "app/docwindow/popup_list_window.h"
#include "app/records/list_data.h"
#include "app/records/value_lists.h"
#include "app/support/pascal_strings.h"

namespace {

// A row that cannot be read gives an empty string, which callers cannot tell from an empty row.
std::string RowText(ListHandle list, int32_t row) {
    uint8_t cell[256] = {0};
    if (!RowDisplayText(list, row, cell)) return {};
    return PStrText(cell);
}

}  // namespace

std::string MoreRowsText(int32_t more) {
    return "(" + std::to_string(more) + " more)";
}

std::vector<PopupRow> PopupRowsOf(const std::vector<ValueListItem>& items, int32_t total) {
    std::vector<PopupRow> rows;
    const size_t shown = std::min<size_t>(items.size(), size_t(kItemRowsMost));
    // One place more than the items, for the row that sums up the rest.
    rows.reserve(shown + 1);
    for (size_t i = 0; i < shown; ++i) {
        const std::string& t = items[i].text;
        PopupRow row;
        // An overlong text loses its end so that the closing byte still fits: if the limit were
        // 10, a 12-byte text would keep 9 bytes plus that one.
        row.text = t.size() > size_t(shell::kTextMost)
                       ? t.substr(0, size_t(shell::kTextMost) - 1) + char(0xC9)
                       : items[i].shown;
        row.separator = t == "-";
        rows.push_back(std::move(row));
    }
    // With 1200 values and 1000 shown, the last row reads "(200 more)". It is flagged as a
    // separator so that it cannot be selected.
    if (total > int32_t(shown))
        rows.push_back(PopupRow{MoreRowsText(total - int32_t(shown)), true});
    return rows;
}

bool FillPopupRows(ListHandle list, const std::vector<ValueListItem>& items, int32_t total) {
    const std::vector<PopupRow> rows = PopupRowsOf(items, total);
    // All rows are added before any cell is set, so row i of the vector is row i of a list that
    // must start empty.
    if (!AddListRows(list, -1, int32_t(rows.size()))) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        uint8_t p[256];
        PStrFromText(rows[i].text, p);
        SetListCell(list, int32_t(i), p);
        if (rows[i].separator) SetListRowFlag(list, int32_t(i), shell::kRowNotSelectable, 1);
    }
    return true;
}

bool LinkPopupRows(ListHandle list, DocumentRecord* document, ValueListReader* reader,
                   int32_t total) {
    // The reader is attached first, and no rows are added if that fails.
    return AttachValueListReader(list, document, reader) && AddListRows(list, -1, total);
}

int32_t FindPopupRow(ListHandle list, ValueListReader* reader, const std::string& text) {
    if (list->dataLink && reader) {
        // Found by the index; the reader moved, so the link starts anew.
        if (text.size() > 255) return -1;
        uint8_t p[256];
        PStrFromText(text, p);
        // Entries count from 1 and rows from 0, so a result of 0 becomes -1 and is refused below.
        const int32_t row = FindValueListEntry(reader, p) - 1;
        RewindListData(list);
        // The row is read back after the rewind and must match exactly, so an index hit with a
        // differing text counts as not found.
        return row >= 0 && RowText(list, row) == text ? row : -1;
    }
    // Without a link the rows hold their own text, and the first of several equal rows is taken.
    for (int32_t r = 0; r < CountListRows(list); ++r)
        if (RowText(list, r) == text) return r;
    return -1;
}
