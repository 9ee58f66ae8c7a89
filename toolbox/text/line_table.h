// The editor's lines: one record per line in text order, the empty line
// after a final carriage return included. A table holds as many lines as
// the text needs (at most one per byte and that empty line).
#pragma once

#include <cstdint>

#include "text/handle_array.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

enum : uint8_t {
    kLineHasTab = 1,
    kLineFancyTab = 2,  // a tab of another kind than a plain left one, or a leader
    kLineEndsParagraph = 4,
    kLineWrapped = 8,
};

// The count of lines an ordinary text stays below; nothing depends on it.
constexpr int32_t kOrdinaryLineCount = 3200;

struct LineRecord {
    int32_t start;    // byte offset
    int32_t top;      // pixels below the destination's top, before the vertical offset
    int16_t width;    // pixels, trailing blanks aside; -1: the empty line after a final return
    int16_t height;   // with line spacing and paragraph spaces
    int16_t natural;  // ascent + descent + leading of the largest runs
    int16_t ascent;   // with the space before
    int16_t drawn;    // characters less trailing blanks and the return
    uint8_t flags;
    friend bool operator==(const LineRecord&, const LineRecord&) = default;
};

class LineTable {
  public:
    bool Create() { return lines_.Create(4, sizeof(LineRecord)); }
    void Dispose() { lines_.Dispose(); }

    int32_t Count() const { return lines_.Used(); }
    const LineRecord& At(int32_t i) const { return *lines_.At<LineRecord>(i); }
    LineRecord& At(int32_t i) { return *lines_.At<LineRecord>(i); }
    // The start of line i; the text length for any line past the last.
    int32_t Start(int32_t i) const { return i < Count() ? At(i).start : textLength; }
    // Records [from, to) become n records (contents unset); room grows by
    // half again so that a long text is laid out in few reallocations.
    bool Replace(int32_t from, int32_t to, int32_t n);

    int32_t verticalOffset = 0;  // added to every top
    int32_t textLength = 0;

  private:
    HandleArray lines_;
};

}  // namespace text

#pragma GCC visibility pop
