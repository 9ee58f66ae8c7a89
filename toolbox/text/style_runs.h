// The text-style side of a StyleRunArray: applying a style to a range with
// the toggle rule, and the continuity of a range or a caret.
#pragma once

#include <cstdint>

#include "text/run_array.h"
#include "text/style_modes.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// Applies the mode to [from, to). With toggle the range's common face
// decides first: toggle stays when it shares a bit with the given face,
// otherwise the given bits are set in every run.
bool ApplyTextStyle(StyleRunArray& runs, int32_t from, int32_t to, const RunStyle& values,
                    int16_t mode);

// The style continuous over [from, to) and the requested mode reduced to
// its continuous attributes; true when every requested bit stayed. At a
// caret (from == to) the answer is the pending style when there is one,
// else the run before the caret (the first run at the text's start), and
// always true. False with the mode emptied when there are no runs.
bool ContinuousStyle(const StyleRunArray& runs, int32_t from, int32_t to, const RunStyle* pending,
                     int16_t& mode, RunStyle& style);

}  // namespace text

#pragma GCC visibility pop
