// The selection's geometry and showing, activation, the caret blink, hit
// testing and the selection's paragraph readers.
#include "text/editor_selection.h"

#include <algorithm>

#include "text/editor_drawing.h"
#include "text/line_breaker.h"
#include "text/line_layout.h"
#include "text/line_positions.h"
#include "toolbox/datetime.h"
#include "toolbox/fixed.h"
#include "toolbox/ports.h"

namespace text {
namespace {

constexpr Pattern kGrey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kBlack{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr int16_t kPatXorMode = 10;

// A line set tighter than its natural height still gets its full glyph height: height 10 and
// natural 14 give 14. Rectangles of neighbouring lines can therefore overlap, which HighlightOf
// allows for.
int32_t Drop(const LineRecord& r) {
    return std::max(r.height, r.natural);
}

int32_t TopOf(const Editor& e, int32_t line) {
    return e.lines.verticalOffset + e.lines.At(line).top;
}

// The area the highlight is clipped to, in the editor's own frame.
LongRect HighlightLimit(const Editor& e) {
    return Turned(e) ? e.view : DrawingArea(e);
}

// A rectangle of the editor's frame as port pixels, 16 bits.
Rect PortRect(const Editor& e, const LongRect& r) {
    return ToRect(OnPort(e, r));
}

// The caret's rectangle on the port (one pixel wide, or two for the drag
// caret) when it lies vertically within the view; empty otherwise.
LongRect CaretOnScreen(const Editor& e, const LongRect& caret, int32_t width) {
    // Works on a copy, since the stored caret stays relative to the destination. Its bottom is
    // inclusive and its width zero, so top 10, bottom 23, x 40 becomes rows 10 to 24 and columns
    // 40 to 41 for width 1.
    LongRect c = caret;
    c.Offset(e.destination.TopLeft());
    if (c.top < e.view.top || c.bottom >= e.view.bottom) return {0, 0, 0, 0};
    return {c.top, c.left, c.bottom + 1, c.left + width};
}

// The same call draws and removes the caret, so the second one needs the same rectangle, width and
// pattern as the first, or pixels stay behind.
void PaintCaret(Editor& e, const LongRect& caret, int32_t width, bool grey) {
    GrafPtr port = PortOf(e);
    const LongRect c = CaretOnScreen(e, caret, width);
    if (c.IsEmpty()) return;
    const Rect r = PortRect(e, c);
    ML_PenNormal(port);
    ML_PenPat(port, grey ? &kGrey : &kBlack);
    ML_PenMode(port, kPatXorMode);
    ML_PaintRect(port, &r);
    ML_PenNormal(port);
}

// Draws the caret or highlight once (exclusive-or) as the activation state
// shows it.
void DrawSelectionOnce(Editor& e) {
    // The form drawn depends on the active and outline options and on the stored geometry. None of
    // these may change between the drawing that shows the highlight and the one that erases it.
    if (!Draws(e) || !SelectionShows(e)) return;
    DrawBracket bracket(e);
    GrafPtr port = PortOf(e);
    const bool active = e.options & kQTEActive;
    if (!(e.options & kQTESelection)) {
        PaintCaret(e, e.caret, 1, !active);
        return;
    }
    if (active) {
        ML_InvertRgn(port, e.selectionRegion);
        return;
    }
    // The outline one pixel wide, inverted (a region frame paints in copy
    // mode whatever the pen's): the region less its pixels whose four
    // neighbours are all inside.
    HRGN inner = NewRgn(), moved = NewRgn(), frame = NewRgn();
    CopyRgn(e.selectionRegion, inner);
    const int16_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // The copy is refilled on each pass so that the offsets do not add up. A 10 by 4 rectangle
    // shrinks to 8 by 2, leaving a frame of 24 pixels; a piece at most two pixels wide has no
    // inside and is inverted whole.
    for (const auto& step : steps) {
        CopyRgn(e.selectionRegion, moved);
        M_OffsetRgn(moved, step[0], step[1]);
        SectRgn(inner, moved, inner);
    }
    DiffRgn(e.selectionRegion, inner, frame);
    ML_InvertRgn(port, frame);
    DisposeRgn(inner);
    DisposeRgn(moved);
    DisposeRgn(frame);
}

}  // namespace

LongRect CaretRectOf(const Editor& e, int32_t offset, bool upper) {
    if (e.lines.Count() == 0) return {0, 0, 0, 0};
    const int32_t line = CaretLine(e, offset, upper);
    const int32_t width = e.destination.right - e.destination.left;
    // Held to the last column of the destination, so the caret after a full line stays inside:
    // with width 200, an x of 200 becomes 199.
    const int32_t x = std::min(XOfOffset(e, line, offset), width - 1);
    const int32_t top = TopOf(e, line);
    return {top, x, top + Drop(e.lines.At(line)) - 1, x};
}

// The pieces are built relative to the destination and moved into the editor's frame only at the
// end, just before clipping. An empty range or a missing line table gives all zeros.
HighlightPieces HighlightOf(const Editor& e, int32_t start, int32_t end) {
    HighlightPieces p{};
    const LineTable& t = e.lines;
    if (t.Count() == 0 || start >= end) return p;
    const LongRect& d = e.destination;
    const int32_t width = d.right - d.left;
    const int32_t rightEdge = std::max(e.view.right, d.right) - d.left;
    const int32_t a = CaretLine(e, start, false);
    // Never above the starting line, which the tests on b and a below rely on.
    const int32_t b = std::max(LineOfOffset(e, end), a);
    // A range beginning with its line is highlighted from the destination's left edge, whatever x
    // the first character has.
    const int32_t left =
        std::min(t.At(a).start == start ? 0 : XOfOffset(e, a, start), std::max(width - 1, 0));
    LongRect first{TopOf(e, a), left, TopOf(e, a) + Drop(t.At(a)),
                   a == b ? XOfOffset(e, a, end) : rightEdge};
    // Keeps a range without width visible: left 50 and right 50 become 50..52.
    if (first.right <= first.left) first.right = first.left + 2;
    LongRect middle{}, last{};
    int32_t bottom = first.bottom;
    // Covers the whole lines between the first and the last. It starts no higher than the first
    // piece's bottom, so if that reaches 14 and the next line's top is 10, the middle starts at 14
    // and the pieces do not overlap.
    if (b > a + 1) {
        middle = {std::max(TopOf(e, a + 1), bottom), 0, TopOf(e, b - 1) + Drop(t.At(b - 1)), width};
        bottom = std::max(bottom, middle.bottom);
    }
    if (b > a)
        last = {std::max(TopOf(e, b), bottom), 0, TopOf(e, b) + Drop(t.At(b)),
                XOfOffset(e, b, end)};
    const LongRect limit = HighlightLimit(e);
    for (LongRect* r : {&first, &middle, &last}) {
        r->Offset(d.TopLeft());
        *r = Intersect(*r, limit);
    }
    p.first = first;
    p.middle = middle;
    p.last = last;
    // The caret of a range: the left edge of the piece with the moving end.
    const bool startMoves = (e.options & kQTEBackwards) || a == b;
    // Left unclipped, unlike the pieces, so that AutoView can measure how far the caret lies
    // outside the view.
    LongRect holder{TopOf(e, startMoves ? a : b), startMoves ? left : 0, 0, 0};
    holder.bottom = holder.top + Drop(t.At(startMoves ? a : b)) - 1;
    holder.right = holder.left;
    p.caret = holder;
    return p;
}

// Leaves the region in port pixels but the caret relative to the destination. It neither draws nor
// touches the drawn option, so a caller with the highlight on the screen has to turn it off first.
void PlaceSelection(Editor& e) {
    SetEmptyRgn(e.selectionRegion);
    if (e.lines.Count() == 0) return;
    // The two ends may be stored in either order; the geometry needs them ascending.
    const int32_t lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
    if (lo == hi) {
        e.caret = CaretRectOf(e, lo, e.options & kQTECaretUpper);
        return;
    }
    const HighlightPieces p = HighlightOf(e, lo, hi);
    e.caret = p.caret;
    HRGN piece = NewRgn();
    for (const LongRect& r : {p.first, p.middle, p.last}) {
        if (r.IsEmpty()) continue;
        const Rect port = PortRect(e, r);
        RectRgn(piece, &port);
        UnionRgn(e.selectionRegion, piece, e.selectionRegion);
    }
    DisposeRgn(piece);
}

void SetSelection(Editor& e, int32_t start, int32_t end) {
    const int32_t n = e.text.Length();
    e.selStart = std::clamp(start, 0, n);
    e.selEnd = std::clamp(end, 0, n);
    // The options are settled before PlaceSelection runs, because HighlightOf reads the backward
    // option to choose the caret's end.
    e.options &= ~uint32_t(kQTEBackwards | kQTESelection);
    if (e.selStart != e.selEnd) e.options |= kQTESelection;
    if (!(e.options & kQTECalcAlways)) {
        // Regions and the caret wait for the next full layout.
        SetEmptyRgn(e.selectionRegion);
        return;
    }
    PlaceSelection(e);
}

bool SelectionShows(const Editor& e) {
    return (e.options & kQTEActive) || (e.options & kQTEOutline);
}

// The drawn option makes repeated calls harmless, but calls do not nest: after two offs, a single
// on shows the highlight again.
void HighlightOff(Editor& e) {
    if (!(e.options & kQTECaretDrawn) || !Draws(e)) return;
    DrawSelectionOnce(e);
    e.options &= ~uint32_t(kQTECaretDrawn);
}

void HighlightOn(Editor& e) {
    if ((e.options & kQTECaretDrawn) || !Draws(e) || !SelectionShows(e)) return;
    DrawSelectionOnce(e);
    e.options |= kQTECaretDrawn;
}

Hit HitTest(const Editor& e, LongPoint point) {
    const LineTable& t = e.lines;
    const int32_t n = e.text.Length();
    if (t.Count() == 0 || point.v < e.destination.top) return {0, 0, false};
    if (point.v >= e.destination.bottom) return {n, t.Count() - 1, true};
    const int32_t line = LineAtHeight(e, point.v - e.destination.top);
    const int32_t offset = OffsetAtX(e, line, point.h - e.destination.left);
    // An offset where the next line starts belongs to both lines. If that line starts at 10 and
    // the click on this one yields 10, lineEnd tells the caller which of the two was meant.
    const bool lineEnd = offset == n || (line + 1 < t.Count() && offset == t.At(line + 1).start);
    return {offset, line, lineEnd};
}

void ShowDragCaret(Editor& e, bool on) {
    const bool drawn = e.options & kQTEDragCaretDrawn;
    // A negative drop offset stops removal as well as drawing, so the drag caret has to be hidden
    // before the offset is cleared.
    if (on == drawn || e.dropOffset < 0 || !Draws(e)) return;
    // Computed only when showing; hiding reuses the stored rectangle, so it erases the right place
    // even if the drop offset has changed since.
    if (on) e.dragCaret = CaretRectOf(e, e.dropOffset, e.options & kQTEDragCaretUpper);
    {
        DrawBracket bracket(e);
        PaintCaret(e, e.dragCaret, 2, true);
    }
    e.options ^= kQTEDragCaretDrawn;
}

}  // namespace text

using namespace text;

QXTOOLS_API void QTESetSelect(int32_t start, int32_t end, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    // Clamped just as SetSelection does it, so that two ends beyond the text, which collapse to a
    // caret, do not count as a range.
    const bool ranges = (e.options & kQTESelection) && std::clamp(start, 0, e.text.Length()) !=
                                                           std::clamp(end, 0, e.text.Length());
    // The shortcut needs a highlight that is on the screen, fully inverted and backed by a current
    // region. An outline does not qualify, as the frame of a difference is not the difference of
    // two frames.
    const bool inverted = Draws(e) && (e.options & kQTEActive) && (e.options & kQTECaretDrawn) &&
                          (e.options & kQTECalcAlways);
    if (ranges && inverted) {
        // One range to another: only what differs is inverted.
        HRGN old = NewRgn();
        CopyRgn(e.selectionRegion, old);
        SetSelection(e, start, end);
        // Pixels in both regions drop out: going from 3..8 to 3..12 on one line inverts only
        // 8..12. The drawn option stays set throughout, since a highlight is showing before and
        // after.
        XorRgn(old, e.selectionRegion, old);
        {
            DrawBracket bracket(e);
            ML_InvertRgn(PortOf(e), old);
        }
        DisposeRgn(old);
        return;
    }
    DrawBracket bracket(e);
    HighlightOff(e);
    SetSelection(e, start, end);
    HighlightOn(e);
}

QXTOOLS_API void QTEActivate(QTEHandle editor) {
    if (!editor || (editor->options & kQTEActive)) return;
    Editor& e = Of(editor);
    {
        DrawBracket bracket(e);
        HighlightOff(e);
        // Changed only while the highlight is off, because these options decide whether it is
        // drawn solid, grey or outlined.
        e.options = (e.options | kQTEActive) & ~uint32_t(kQTEOutline);
        HighlightOn(e);
    }
    // Restarts the interval, so the caret just shown stays for a full blink time before QTEIdle
    // removes it.
    e.lastBlink = TickCount();
    ReportToControl(e, 2);
}

QXTOOLS_API void QTEDeactivate(int16_t outline, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    const bool active = e.options & kQTEActive;
    // An inactive editor has work here only when it shows an outline and the caller passes 0,
    // which takes the outline away.
    if (!active && !((e.options & kQTEOutline) && outline == 0)) return;
    {
        DrawBracket bracket(e);
        HighlightOff(e);
        e.options &= ~uint32_t(kQTEActive | kQTEOutline);
        if (outline & 1) e.options |= kQTEOutline;
        HighlightOn(e);
    }
    ReportToControl(e, 2);
}

QXTOOLS_API void QTEIdle(QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    if (!(e.options & kQTEActive) || (e.options & kQTESelection) || !Draws(e)) return;
    // The unsigned difference stays right across the tick counter's wrap.
    const uint32_t now = TickCount();
    if (TicksBetween(e.lastBlink, now) < GetCaretTime()) return;
    if (e.options & kQTECaretDrawn)
        HighlightOff(e);
    else
        HighlightOn(e);
    // Set to the present rather than advanced by one interval, so a long gap between idle calls
    // causes one blink and not a burst.
    e.lastBlink = now;
}

QXTOOLS_API Boolean QTEIsPtInSelection(Point point, QTEHandle editor) {
    if (!editor || !(editor->options & kQTESelection)) return 0;
    return PtInRgn(point, Of(editor).selectionRegion) ? 1 : 0;
}

// Hands out the editor's own region, not a copy. Later selection changes alter it in place, and
// the caller must not dispose of it.
QXTOOLS_API HRGN QTEGetSelectionRgn(QTEHandle editor) {
    if (!editor || !(editor->options & kQTESelection)) return nullptr;
    return Of(editor).selectionRegion;
}

QXTOOLS_API void QTEDoShowDragCaret(QTEHandle editor) {
    if (editor) ShowDragCaret(Of(editor), true);
}

QXTOOLS_API void QTEDoHideDragCaret(QTEHandle editor) {
    if (editor) ShowDragCaret(Of(editor), false);
}

QXTOOLS_API int32_t QTEDoGetDragPosition(QTEHandle editor) {
    return editor ? Of(editor).dropOffset : -1;
}

namespace {

// One value read from each paragraph of the selection; -2 when they differ.
template <class Read>
int16_t SameInParagraphs(const Editor& e, Read read) {
    const int32_t lo = std::min(e.selStart, e.selEnd), hi = std::max(e.selStart, e.selEnd);
    int16_t value = read(ParagraphAt(e, lo));
    // A paragraph that merely begins where the selection ends is not read: with paragraphs 0..10
    // and 10..20, selecting 2..10 reads the first alone. A caret reads just its own paragraph.
    for (int32_t at = ParagraphEnd(e, lo); at < hi; at = ParagraphEnd(e, at))
        if (read(ParagraphAt(e, at)) != value) return -2;
    return value;
}

}  // namespace

QXTOOLS_API int16_t QTEGetJust(QTEHandle editor) {
    if (!editor) return 0;
    return SameInParagraphs(Of(editor), [](const ParaStyle& p) { return p.justification; });
}

QXTOOLS_API int16_t QTEGetSpacing(QTEHandle editor) {
    if (!editor) return 0;
    // Spacing is reduced to 0 for single, 1 for double and -1 for anything else before the
    // comparison, so two paragraphs with different unusual spacings yield -1, not -2.
    return SameInParagraphs(Of(editor), [](const ParaStyle& p) {
        return int16_t(p.lineSpacing == kFixedOne ? 0 : p.lineSpacing == 2 * kFixedOne ? 1 : -1);
    });
}
