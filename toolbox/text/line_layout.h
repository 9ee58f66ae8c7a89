// Laying out an editor's lines: the whole text, or a changed range with
// the work stopped at the first line that starts where its moved old self
// did, then the steps after every layout (text height, vertical
// justification, pages, the destination's bottom, growing down and
// sideways).
#pragma once

#include <cstdint>

#include "text/editor_record.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// Both false (the last error 2) when the line table could not grow: the
// table is then as it was before the call (the old text's lines).
bool LayOutAll(Editor& editor);
// [from, to) changed; to is in the new text, delta the length change (the
// old text had the range [from, to - delta)).
bool LayOutChange(Editor& editor, int32_t from, int32_t to, int32_t delta);

// Top of the last line plus the larger of its height and natural height.
int32_t TextHeight(const Editor& editor);

// The line holding the offset (binary search over starts); exact tells
// whether the offset is that line's start. The start of the empty line
// after a final return counts as inside the line before.
int32_t LineOfOffset(const Editor& editor, int32_t offset, bool* exact = nullptr);
// The line at a vertical position below the destination's top.
int32_t LineAtHeight(const Editor& editor, int32_t v);
// The paragraph around an offset: just after the nearest return before it
// (0 at the start), and just after the next one (the length at the end).
int32_t ParagraphStart(const Editor& editor, int32_t offset);
int32_t ParagraphEnd(const Editor& editor, int32_t offset);

}  // namespace text

#pragma GCC visibility pop
