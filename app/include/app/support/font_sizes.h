// The standard text sizes: the Size menu's first items (6 to 72 points),
// read into a table when the menu bar is loaded. The size commands and the
// keyboard's size steps choose among them.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

constexpr int16_t kSizeMenuNumber = 13;
constexpr int kFontSizeItems = 11;

struct FontSizeTable {
    int16_t sizes[kFontSizeItems] = {};
    int count = 0;  // Size menu items that are numbers (others are skipped)
};
const FontSizeTable& FontSizes();
// Reads the table again from the Size menu's items.
void ReadFontSizeTable();
