// Layout of the whole text or a changed range, and the steps after it.
#include "text/line_layout.h"

#include <algorithm>
#include <vector>

#include "text/line_breaker.h"
#include "text/para_style.h"

namespace text {
namespace {

// Rebuilds the line table after a change and brings the editor's rectangles into step with it.
// LayOutChange breaks lines into a separate list from a little before the change until an old line
// turns up at its moved start, then splices the list into the table and shifts the starts below
// it. AfterLayout follows each successful layout and derives tops, vertical offset, page shifts
// and growth from the line heights. The look-ups by offset and height are binary searches, so they
// rely on starts and tops that rise down the table.
constexpr uint8_t kReturn = 13;

// The last line for which the test holds, the tests rising with the line
// (0 when none holds).
template <class Test>
int32_t LastLineWhere(const LineTable& t, Test holds) {
    int32_t lo = 0, hi = t.Count() - 1, line = 0;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (holds(t.At(mid)))
            line = mid, lo = mid + 1;
        else
            hi = mid - 1;
    }
    return line;
}

// Tops as the sums of the heights above (64,000 lines of the tallest
// height pass 32 bits: held at the largest top).
void PlaceLines(Editor& e) {
    LineTable& t = e.lines;
    int64_t top = 0;
    for (int32_t i = 0; i < t.Count(); ++i) {
        t.At(i).top = int32_t(std::min<int64_t>(top, INT32_MAX / 2));
        top += t.At(i).height;
    }
}

void MoveToPages(Editor& e) {
    LineTable& t = e.lines;
    const int64_t page = e.pageHeight;
    if (page <= 0 || t.Count() == 0) return;
    // The first boundary at or below the vertical offset.
    const int64_t offset = t.verticalOffset;
    int64_t boundary = e.pageOrigin;
    // Rounds up to a whole number of pages: origin 0, offset 250 and pages of 100 give 300.
    if (boundary < offset) boundary += (offset - boundary + page - 1) / page * page;
    int64_t shift = 0;
    for (int32_t i = 0; i < t.Count(); ++i) {
        LineRecord& line = t.At(i);
        const int64_t top = offset + line.top + shift;
        while (boundary <= top - page) boundary += page;
        const int64_t bottom = top + line.height;
        if (bottom >= boundary && top < boundary && line.height <= page) {
            shift += boundary - top;
            boundary += page;
        } else if (top >= boundary) {
            boundary += page;
        }
        line.top = int32_t(std::min<int64_t>(line.top + shift, INT32_MAX / 2));
    }
}

void JustifyVertically(Editor& e) {
    const int32_t before = e.lines.verticalOffset;
    int32_t offset = 0;
    const int64_t viewHeight = int64_t(e.view.bottom) - e.view.top;
    const int64_t height = TextHeight(e);
    if (e.verticalJustification != 0 && height < viewHeight && e.lines.Count() > 0) {
        const LineRecord& last = e.lines.At(e.lines.Count() - 1);
        if (e.verticalJustification == 2) {
            offset = int32_t(viewHeight - height);
        } else {
            const int64_t larger = std::max(last.height, last.natural);
            offset = int32_t(((larger - last.ascent) / 2 + viewHeight - height) / 2);
        }
    }
    e.lines.verticalOffset = offset;
    if (offset != before) e.options |= kQTERedrawAll;
}

void GrowDown(Editor& e) {
    // The limit procedure takes a 16-bit position, so the bottom is held to that range before it
    // is asked.
    int32_t bottom = std::min(e.destination.bottom, 32767);
    if (e.procs.bottomLimit) {
        int16_t asked = int16_t(std::max(bottom, -32768));
        uint8_t permission = 0;
        // A nonzero low byte means the procedure answered: its position replaces the bottom, bit 0
        // of the permission switches automatic viewing on or off, and a permission of 0 also
        // records the limit and the error.
        if (e.procs.bottomLimit(&asked, &permission) & 0xFF) {
            if (permission & 1)
                e.options |= kQTEAutoView;
            else
                e.options &= ~uint32_t(kQTEAutoView);
            bottom = asked;
            if (permission == 0) {
                e.bottomLimit = asked;
                e.lastError = kBottomLimitReached;
            }
        }
    }
    // The view only grows here; shorter text leaves its bottom alone.
    if (e.view.bottom < bottom) {
        e.bounds.bottom += bottom - e.view.bottom;
        e.view.bottom = bottom;
        e.growth |= 2;
    }
}

// The widest line with its margins, plus 1 (pixels).
int32_t WidestLine(const Editor& e) {
    int64_t widest = 0;
    for (int32_t i = 0; i < e.lines.Count(); ++i) {
        const LineRecord& line = e.lines.At(i);
        const ParaStyle para = ParagraphAt(e, line.start);
        int64_t w = int64_t(line.width) << 16;
        w += int64_t(para.leftMargin) + para.rightMargin;
        if (StartsParagraph(e, line.start)) w += para.indent;
        widest = std::max(widest, w);
    }
    // Rounds up, so a fraction of a pixel still gets room: 100.25 becomes 101, and 102 with the
    // extra pixel.
    return int32_t(std::min<int64_t>((widest + 0xFFFF) >> 16, INT32_MAX - 1)) + 1;
}

void MoveSideways(Editor& e, int32_t dh) {
    if (dh == 0) return;
    for (LongRect* r : {&e.destination, &e.view, &e.bounds}) r->Offset({0, dh});
}

void GrowSideways(Editor& e) {
    const int32_t width = WidestLine(e);
    // The paragraph at the change decides which edge stays put for the whole destination, so
    // firstChangedOffset must be set before AfterLayout runs.
    const ParaStyle para = ParagraphAt(e, std::max(e.firstChangedOffset, 0));
    LongRect& d = e.destination;
    int32_t left = d.left, right = d.right;
    switch (para.justification) {
        case -1:
            left = right - width;
            break;
        case 1: {
            const int32_t centre = int32_t((int64_t(d.left) + d.right) / 2);
            left = centre - (width + 1) / 2;
            right = centre + (width + 1) / 2;
            break;
        }
        default:
            right = left + width;
            break;
    }
    // Only a wider result is taken, so the destination never narrows here. Centred text of width
    // 121 in 0 to 100 gives -11 to 111, as the half width rounds up to 61.
    if (width > int64_t(d.right) - d.left) {
        const int32_t dl = left - d.left, dr = right - d.right;
        d.left = left;
        d.right = right;
        for (LongRect* r : {&e.view, &e.bounds}) {
            r->left += dl;
            r->right += dr;
        }
        e.growth |= 1;
        e.options |= kQTERedrawAll;
        if (e.procs.ruler) e.procs.ruler();
    }
    int32_t dh = 0;
    const bool byLeft = para.justification == -1 || para.justification == 1;
    const bool byRight = para.justification != -1;
    if (byRight && d.right >= e.maximumWidth) dh = e.maximumWidth - 1 - d.right;
    // Tested last, so for centred text a left edge below 1 wins over the right limit: a left edge
    // of -11 moves all three rectangles by 12.
    if (byLeft && d.left + dh < 1) dh = 1 - d.left;
    MoveSideways(e, dh);
}

// The order matters. Tops are summed afresh first, so earlier page shifts do not add up; the
// vertical offset comes next because MoveToPages measures boundaries from it; and the
// destination's bottom must be known before GrowDown reads it.
void AfterLayout(Editor& e) {
    PlaceLines(e);
    JustifyVertically(e);
    MoveToPages(e);
    e.destination.bottom = int32_t(std::clamp<int64_t>(
        int64_t(e.destination.top) + TextHeight(e) + e.lines.verticalOffset, INT32_MIN, INT32_MAX));
    if (e.expandOptions & kGrowDown) GrowDown(e);
    if (e.expandOptions & kGrowSideways) GrowSideways(e);
    e.lastDestination = e.destination;
    e.lastBounds = e.bounds;
}

bool EndsWithReturn(const Editor& e) {
    const int32_t n = e.text.Length();
    return n > 0 && e.text.Bytes()[n - 1] == kReturn;
}

// The line where layout of a change at offset begins (old table): the
// paragraph's first line when it has an indent or tabs, else one line
// before the changed one.
int32_t FirstLineToLayOut(const Editor& e, int32_t from) {
    const LineTable& t = e.lines;
    int32_t line = LastLineWhere(t, [from](const LineRecord& r) { return r.start <= from; });
    const ParaStyle para = ParagraphAt(e, t.At(line).start);
    if (para.indent != 0 || para.tabCount > 0) {
        while (line > 0 && !(t.At(line - 1).flags & kLineEndsParagraph)) --line;
        return line;
    }
    // One line back, because a shortened word at the start of the changed line may now fit on the
    // line above.
    return std::max(line - 1, 0);
}

}  // namespace

int32_t TextHeight(const Editor& e) {
    if (e.lines.Count() == 0) return 0;
    const LineRecord& last = e.lines.At(e.lines.Count() - 1);
    return int32_t(int64_t(last.top) + std::max(last.height, last.natural));
}

bool LayOutAll(Editor& e) {
    // A change over the whole text keeps no old line, and the old table
    // stays whole until the new lines replace it.
    return LayOutChange(e, 0, e.text.Length(), 0);
}

bool LayOutChange(Editor& e, int32_t from, int32_t to, int32_t delta) {
    LineTable& t = e.lines;
    const int32_t n = e.text.Length();
    t.textLength = n;
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    if (n == 0) {
        e.previousBottom = e.destination.bottom;
        e.boundsBefore = e.bounds;
        e.changedLineBefore = LineRecord{0, 0, 0, -1, 0, 0, 0, 0};
        if (!t.Replace(0, t.Count(), 1)) {
            e.lastError = kOutOfMemory;
            return false;
        }
        t.At(0) = EmptyLine(e, 0);
        e.firstChangedLine = e.lastChangedLine = 0;
        e.firstChangedOffset = 0;
        AfterLayout(e);
        return true;
    }
    const int32_t oldCount = t.Count();
    e.previousBottom = e.destination.bottom;
    e.boundsBefore = e.bounds;
    e.changeDelta = delta;
    const int32_t begin = oldCount > 0 ? FirstLineToLayOut(e, from) : 0;
    const int32_t oldChangeEnd = to - delta;
    int32_t start = begin < oldCount ? t.At(begin).start : 0;
    std::vector<LineRecord> fresh;
    int32_t old = begin;  // the old line compared next
    int32_t stopAt = -1;  // the old line the work stopped at
    for (;;) {
        // Once past the change, a line that starts where its moved old self
        // did lays out as before, and so does every line after it.
        while (old < oldCount &&
               (t.At(old).start < oldChangeEnd || int64_t(t.At(old).start) + delta < start))
            ++old;
        // The empty line after a final return (width -1) is no place to stop; it is made anew once
        // the text runs out.
        if (start > to && old < oldCount && int64_t(t.At(old).start) + delta == start &&
            t.At(old).width >= 0) {
            stopAt = old;
            break;
        }
        // A paragraph that lost all its text leaves no line of its own.
        if (start >= n) break;
        int32_t next = start;
        fresh.push_back(BreakLine(e, start, next));
        if (next >= n) break;
        start = next;
    }
    if (stopAt < 0) {
        if (EndsWithReturn(e)) fresh.push_back(EmptyLine(e, n));
        stopAt = oldCount;
    }
    const int32_t made = int32_t(fresh.size());
    // Copied before Replace, which may overwrite or move the record.
    e.changedLineBefore = begin < oldCount ? t.At(begin) : LineRecord{0, 0, 0, -1, 0, 0, 0, 0};
    if (!t.Replace(begin, stopAt, made)) {
        e.lastError = kOutOfMemory;
        return false;
    }
    for (int32_t i = 0; i < made; ++i) t.At(begin + i) = fresh[size_t(i)];
    for (int32_t i = begin + made; i < t.Count(); ++i) t.At(i).start += delta;
    e.firstChangedLine = begin;
    // When no line was made, this is one less than firstChangedLine.
    e.lastChangedLine = begin + made - 1;
    e.firstChangedOffset = from;
    AfterLayout(e);
    return true;
}

int32_t LineOfOffset(const Editor& e, int32_t offset, bool* exact) {
    const LineTable& t = e.lines;
    int32_t line = LastLineWhere(t, [offset](const LineRecord& r) { return r.start <= offset; });
    if (line > 0 && t.At(line).width < 0 && t.At(line).start == offset) --line;
    if (exact) *exact = line < t.Count() && t.At(line).start == offset;
    return line;
}

int32_t LineAtHeight(const Editor& e, int32_t v) {
    const int64_t top = int64_t(v) - e.lines.verticalOffset;
    return LastLineWhere(e.lines, [top](const LineRecord& r) { return r.top <= top; });
}

// An offset on a return belongs to the paragraph that return ends: in "ab", return, "cd", offset 2
// gives 0 here and 3 from ParagraphEnd, while offset 3 gives 3 and 5.
int32_t ParagraphStart(const Editor& e, int32_t offset) {
    const uint8_t* text = e.text.Bytes();
    offset = std::clamp(offset, 0, e.text.Length());
    while (offset > 0 && text[offset - 1] != kReturn) --offset;
    return offset;
}

int32_t ParagraphEnd(const Editor& e, int32_t offset) {
    const uint8_t* text = e.text.Bytes();
    const int32_t n = e.text.Length();
    offset = std::clamp(offset, 0, n);
    while (offset < n && text[offset] != kReturn) ++offset;
    return offset < n ? offset + 1 : n;
}

}  // namespace text
