// The vertical scroll bar of a field with its own bar (display style 5)
// and of the active portal: drawn by the program (arrows from bitmap 520),
// tracked by part with repeats, its thumb dragged.
//
// Units: pixels; times in ticks.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Part codes.
enum : int16_t {
    kBarUpArrow = 20,
    kBarDownArrow = 21,
    kBarPageUp = 22,
    kBarPageDown = 23,
    kBarThumb = 129,
};
// Actions of FieldScrollBar.
enum : int16_t { kBarRemember = 1, kBarDraw = 2, kBarTrack = 3, kBarMoveThumb = 4 };
// The bar's width (and its arrows' and thumb's side) at 100 %.
constexpr int16_t kBarUnits = 13;

struct BarLayout {
    Rect up{}, down{}, track{}, thumb{};  // thumb empty when there is none
};
// The parts of a bar in the rectangle at the position of the maximum
// (side: the zoomed 13 units).
BarLayout LayoutBar(const Rect& bar, int16_t side, int32_t position, int32_t maximum);
// The thumb's offset in a track of that length.
int32_t ThumbOffset(int32_t trackLength, int32_t position, int32_t maximum);
// The part of the bar under the point; 0 when none.
int16_t BarPartAt(const BarLayout& layout, Point point);
// Ticks before the first repeat and between repeats of a part.
struct RepeatTicks {
    uint32_t first = 0, next = 0;
};
RepeatTicks BarRepeatTicks(int16_t part);
// An arrow's step: 2 pixels with Alt, the line height of a field's own
// bar, else 12; negative for the up arrow.
int32_t ArrowStep(int16_t part, bool alt, int16_t fieldLineHeight);
// The position a thumb dragged to offset in the track gives.
int32_t ThumbPosition(int32_t offset, int32_t trackLength, int32_t maximum);

// What a bar scrolls when tracked: called with each distance.
using BarScroller = void (*)(int32_t distance);
// action kBarRemember: keeps position and maximum of a field's own bar;
// kBarDraw: draws it (pressed: the arrow part shown pressed, 0 none);
// kBarTrack: tracks a mouse-down at point, scrolling through scroller by
// the line step (fieldLineHeight, 0 for a portal) and the page (visible);
// kBarMoveThumb: moves the thumb to the position. Returns the part hit.
int16_t FieldScrollBar(int16_t action, Point point, int32_t position, int32_t maximum,
                       const Rect& bar, int16_t side, bool enabled, int16_t fieldLineHeight,
                       int32_t visible, BarScroller scroller);
// The active field's own bar as the editor's control procedure reports
// (code 2 drawn, 3 a click outside the text: tracked, 4 scrolled: the
// thumb follows), at the right of the field's frame; range and position
// in pixels of the text.
void ActiveFieldBar(int16_t code, int32_t range, int32_t position, Point point, bool active);
// The remembered position and maximum of a field's own bar.
int32_t RememberedBarPosition();
int32_t RememberedBarMaximum();
