// Scroll bar state and arithmetic (internal to the platform layer).
#pragma once

#include "win/scroll_bars.h"

namespace plat::user {

// One bar's values; kept consistent by Clamp.
struct ScrollValues {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
};

// One bar's state: its values, its disabled arrows and the mouse on it.
struct ScrollBarState {
    ScrollValues values;
    UINT disabled = 0;  // ESB_DISABLE_ bits: the first and the last arrow
    bool tracking = false;
    int trackPos = 0;
    int trackThumb = 0;  // pixels: the dragged thumb's start, where the mouse put it
    int pressed = 0;     // the part held down, drawn pushed (0: none)
    bool given = false;  // set by a call (a window bar may be set before it shows)
};

// A window's bars: its own two and, for a "ScrollBar" control, the
// control's (SB_CTL). Kept in the window record, under the table's lock.
struct WindowBars {
    ScrollBarState horz, vert, ctl;
    ScrollBarState& Of(int bar) { return bar == SB_HORZ ? horz : bar == SB_VERT ? vert : ctl; }
};

// Win32's rules: the maximum at least the minimum, the page at most the
// range's size (max - min + 1), the position within min ... max - page + 1
// (max without a page).
void Clamp(ScrollValues& v);
// The highest position the values allow.
int TopPosition(const ScrollValues& v);

// A bar laid along one axis, in pixels from its start: two arrows, the track
// between them and the thumb in the track (thumbSize 0: no thumb, the track
// too short or nothing to scroll).
struct ScrollLayout {
    int length = 0;  // the whole bar
    int arrow = 0;   // each arrow's length
    int thumbStart = 0;
    int thumbSize = 0;
};

// `arrow` is the arrow's preferred length (the bar's thickness); a bar
// shorter than two of them shares its length between the arrows.
// `minThumb` is the smallest proportional thumb, `fixedThumb` the thumb
// without a page.
ScrollLayout LayOutScroll(const ScrollValues& v, int length, int arrow, int minThumb,
                          int fixedThumb);
// The position a thumb whose start is at `thumbStart` stands for.
int PositionAt(const ScrollValues& v, const ScrollLayout& l, int thumbStart);

}  // namespace plat::user
