// Scrolling an editor: moving the destination with the view's bits,
// keeping the caret in view, and asking the program's scroll procedure to
// show the caret.
#pragma once

#include <cstdint>

#include "text/editor_record.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// Moves the destination by (dh, dv) and redraws: the view's bits moved and
// only the uncovered part drawn when the distance is less than the view,
// else the whole view. The caret or highlight goes with the text.
void ScrollBy(Editor& editor, int32_t dh, int32_t dv);
// With auto view on, scrolls the caret into view; whether it scrolled, or
// when nothing had to, whether the destination moved since the last
// layout.
bool AutoView(Editor& editor);
// The target the scroll procedure gets: the caret moved by the
// destination's top-left, 3 pixels above and below, the bounds' width when
// widened, else the 20 pixels left of the caret. Every side is held to
// -32767..32767.
Rect ScrollTarget(const Editor& editor, bool widen);
void RequestScroll(Editor& editor, bool widen);

}  // namespace text

#pragma GCC visibility pop
