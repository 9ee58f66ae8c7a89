// The standard text sizes read from the Size menu.
#include "app/support/font_sizes.h"

#include <charconv>

#include "app/support/menu_calls.h"

namespace {

FontSizeTable& Table() {
    static FontSizeTable table;
    return table;
}

// An item's text as a size: a positive whole number, else 0.
int16_t SizeOf(const uint8_t* text) {
    const char* begin = reinterpret_cast<const char*>(text + 1);
    int16_t value = 0;
    const auto [end, error] = std::from_chars(begin, begin + text[0], value);
    return error == std::errc() && end == begin + text[0] && value > 0 ? value : 0;
}

}  // namespace

const FontSizeTable& FontSizes() {
    return Table();
}

void ReadFontSizeTable() {
    FontSizeTable& table = Table();
    table = {};
    MenuHandle size = MenuHandles(kSizeMenuNumber);
    if (!size) return;
    for (int16_t item = 1; item <= kFontSizeItems; ++item) {
        uint8_t text[256] = {};
        GetItem(size, item, text);
        // An item that is no number would put 0 into the table: skipped.
        if (const int16_t value = SizeOf(text)) table.sizes[table.count++] = value;
    }
}
