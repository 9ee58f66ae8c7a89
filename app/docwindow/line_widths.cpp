// The line-width table.
#include "app/docwindow/line_widths.h"

namespace {
// Turns one-based menu items into line widths and back through a single table.
constexpr int16_t kWidths[kLineWidthItems] = {0, -1, 1, 2, 3, 4, 5, 6, 7, 8, 12};
constexpr int16_t kUnlistedItem = 3;
}  // namespace

int16_t LineWidthOfItem(int16_t item) {
    return item >= 1 && item <= kLineWidthItems ? kWidths[item - 1] : int16_t(0);
}

int16_t LineWidthMenuItem(int16_t width) {
    for (int16_t item = 1; item <= kLineWidthItems; ++item)
        if (kWidths[item - 1] == width) return item;
    // Width 9 is not listed, so it gives item 3, whose width is 1.
    return kUnlistedItem;
}
