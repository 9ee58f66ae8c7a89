// Where a tab on a line goes and how much room it takes. Positions are
// Fixed pixels from the destination's left edge.
//
// The stop for a position x: the first tab stop right of x when it lies
// within the line's limit; else a default left stop without leader: at the
// left margin on a paragraph's first line when x is left of it, otherwise
// at the first multiple of the default tab interval right of x.
//
// The room a tab takes up to its stop p: a left stop p - x; right and
// character stops p - x less the width of their segment (the text after
// the tab up to the next tab or return, or for a character stop also up to
// its character), at least 0; a centred stop puts half its segment before
// p and, when the other half does not fit between p and the line's right
// edge, gives up the overflow as well, at least 0. A segment is measured
// only as far as it can change the answer (TabSegmentNeed).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "text/para_style.h"
#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

TabStop FindTabStop(const ParaStyle& style, Fixed x, Fixed limit, bool firstLine);

// The end of the tab's segment in text[from, end): the first return or tab
// (and for a character stop its character); from for a left stop.
int32_t TabSegmentEnd(const uint8_t* text, int32_t from, int32_t end, const TabStop& stop);
// The segment width past which the room no longer changes (it is 0).
Fixed TabSegmentNeed(const TabStop& stop, Fixed x);
// Widths of text[from, end) added while the sum is at most need: the sum
// stops once it exceeds it. widthOf(offset) gives one character's width.
template <class WidthOf>
Fixed SegmentWidth(int32_t from, int32_t end, Fixed need, WidthOf widthOf) {
    int64_t sum = 0;
    for (int32_t i = from; i < end && sum <= need; ++i) sum += widthOf(i);
    return Fixed(sum > 0x7FFFFFFF ? 0x7FFFFFFF : sum);
}
// The room the tab takes at x up to the stop, given its segment's width.
Fixed TabSpace(const TabStop& stop, Fixed x, Fixed rightEdge, Fixed segmentWidth);

}  // namespace text

#pragma GCC visibility pop
