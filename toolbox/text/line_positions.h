// Positions inside a line, for hit testing, the caret and the arrow keys:
// the x of every offset of a line (justification, tabs and the shares of
// full justification included) and the offset nearest an x. Positions
// are pixels from the destination's left edge.
#pragma once

#include <cstdint>
#include <vector>

#include "text/editor_record.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// x (16.16) at each offset from the line's start to its end, both ends
// included.
std::vector<int64_t> LineEdges(const Editor& editor, int32_t line);
// The x reached at the offset on its line, rounded.
int32_t XOfOffset(const Editor& editor, int32_t line, int32_t offset);
// The offset a click at x on the line falls before: characters whose right
// edge is at or left of x count, the one under x when x is past its
// middle; never after a return that ends the line.
int32_t OffsetAtX(const Editor& editor, int32_t line, int32_t x);
// The line a caret at the offset shows on: the empty line after a final
// return for the text's end; with upper, the line before for an offset
// that starts a line other than the first.
int32_t CaretLine(const Editor& editor, int32_t offset, bool upper);

}  // namespace text

#pragma GCC visibility pop
