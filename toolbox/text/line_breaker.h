// Breaking one line: from a line start, the characters that fit the line's
// width limit, with the line's measures. Widths come from the metric cache
// through a MeasureContext, heights from the metrics of the runs touched.
#pragma once

#include <cstdint>

#include "text/editor_record.h"
#include "text/line_table.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// The paragraph style at an offset (the run holding it, or starting
// there); the default without runs.
ParaStyle ParagraphAt(const Editor& editor, int32_t offset);
// Whether the offset starts a paragraph (0, or just after a return).
bool StartsParagraph(const Editor& editor, int32_t offset);

// The line starting at start: its record (top 0) and, in next, the start
// of the line after it. Every line takes at least one character.
LineRecord BreakLine(const Editor& editor, int32_t start, int32_t& next);
// The record of an empty line at the offset: the empty text's, or the one
// after a final return (width -1).
LineRecord EmptyLine(const Editor& editor, int32_t offset);

}  // namespace text

#pragma GCC visibility pop
