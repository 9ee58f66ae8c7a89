// Breaking one line: from a line start, the characters that fit the line's
// width limit, with the line's measures. Widths come from the metric cache
// through a MeasureContext, heights from the metrics of the runs touched.
#pragma once

#include <cstdint>

#include "text/editor_record.h"
#include "text/line_table.h"
#include "text/para_style.h"
#include "toolbox/text_measure.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// The widths of one style run at a time, and the tallest metrics of the
// runs met.
class RunReader {
  public:
    explicit RunReader(const Editor& editor);
    RunReader(const RunReader&) = delete;
    RunReader& operator=(const RunReader&) = delete;

    // Moves to the run holding offset i; true when the run changed.
    bool Enter(int32_t i);
    // Takes the metrics of a style (an empty line's).
    void Touch(const RunStyle& style) { Use(style, nullptr); }
    // A character's width; previous is the byte before it (title case).
    Fixed Width(uint8_t c, uint8_t previous) const;
    // Where the run entered last ends (INT32_MAX for the last run).
    int32_t RunEnd() const { return runEnd_; }
    bool Italic() const { return (face_ & kFaceItalic) != 0; }
    Fixed HalfWidest() const { return widest_ / 2; }
    uint8_t CharSet() const { return charSet_; }
    int16_t Ascent() const;
    int16_t Natural() const;

  private:
    void Use(const RunStyle& style, const TextRuns::Entry* entry);

    const Editor& e_;
    MeasureContext context_;
    int32_t run_ = -1;
    int32_t runEnd_ = 0;
    const Fixed* widths_ = nullptr;
    uint16_t face_ = 0;
    uint8_t charSet_ = 0;
    Fixed widest_ = 0;
    int64_t ascent_ = 0;
    int64_t natural_ = 0;
};

// Where a line lies: its paragraph, whether it starts it, where its text
// begins (left margin and indent) and its width limit, all 16.16 from the
// destination's left edge.
struct LineFrame {
    ParaStyle para;
    bool firstLine;
    int64_t limit;
    int64_t origin;
    Fixed rightEdge;  // origin + limit
};
LineFrame FrameOf(const Editor& editor, int32_t start);
// The stop of a tab at x. A stop past the right edge is taken as the edge;
// beyond says the tab must begin the next line instead (it is not at the
// line's start).
TabStop TabStopAt(const LineFrame& frame, Fixed x, bool lineStart, bool& beyond);
// The room of the tab at offset tab up to its stop.
Fixed TabRoom(const Editor& editor, const LineFrame& frame, const TabStop& stop, Fixed x,
              int32_t tab, RunReader& segment);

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
