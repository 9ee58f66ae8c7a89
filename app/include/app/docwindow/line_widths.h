// The line-width menu's widths by item: 1 none (0), 2 hairline (-1), then
// 1 to 8 and 12 points.
//
// Thread: any.
#pragma once

#include <cstdint>

constexpr int16_t kLineWidthItems = 11;

// The width of item 1 to 11; 0 for any other item.
int16_t LineWidthOfItem(int16_t item);
// The item that shows the pen width; 3 (one point) when no item does.
int16_t LineWidthMenuItem(int16_t width);
