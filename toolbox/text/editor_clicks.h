// The mouse in an editor: the click count (rapid clicks on one offset),
// the unit each count selects (a caret, a word, a line, a paragraph,
// everything), extension with shift, and the tracking rounds while the
// button stays down, which extend from the anchor range by the unit.
#pragma once

#include <cstdint>

#include "text/editor_keys.h"
#include "text/editor_record.h"
#include "text/editor_selection.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

constexpr int32_t kMostClicks = 5;  // everything; more clicks change nothing

struct Span {
    int32_t start;
    int32_t end;
};

// The count of a click at the offset at tick now: one more than the last
// click's when it fell on the same offset within the double-click time
// (ticks compared as an unsigned difference, so a wrapping tick counter
// keeps working), held at 5 past it; else 1. The offset is remembered.
int32_t CountClick(Editor& editor, int32_t offset, uint32_t now, uint32_t doubleTime);

// The unit of a count around a hit: 1 the offset, 2 the word holding the
// character after it (at a line's end: the line's last word, the blanks it
// broke after passed over), 3 the line from its start to the next line's,
// 4 the paragraph with its return, 5 the text.
Span UnitAt(const Editor& editor, const Hit& hit, int32_t count);

// What a click makes of the selection (count 1 to 5; more: nothing
// moves), and the anchor range the tracking rounds extend from.
struct ClickMove {
    KeyMove move;
    Span anchor;
};
ClickMove ClickSelection(const Editor& editor, const Hit& hit, int32_t count, bool extend);
// One tracking round: the anchor range extended by the unit at the hit (a
// point before it moves the start, which becomes the moving end; one
// after it moves the end; one inside gives the anchor). Count 5 and above
// keep the selection.
KeyMove TrackSelection(const Editor& editor, const Hit& hit, int32_t count, Span anchor);

}  // namespace text

#pragma GCC visibility pop
