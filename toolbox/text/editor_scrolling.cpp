// Scrolling, auto view, the scroll request, QTEPinScroll and QTESelView.
#include "text/editor_scrolling.h"

#include <algorithm>
#include <cstdlib>

#include "text/editor_drawing.h"
#include "text/editor_selection.h"
#include "toolbox/ports.h"

namespace text {
namespace {

// Saturates instead of letting the 16-bit cast wrap: 40000 becomes 32767, where a bare cast would
// give -25536.
int16_t Held(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, -32767, 32767));
}

}  // namespace

void ScrollBy(Editor& e, int32_t dh, int32_t dv) {
    if (dh == 0 && dv == 0) return;
    // With drawing off the destination and the selection's geometry still move together, so the
    // caret rectangle and highlight region fit the text when drawing comes back.
    if (!Draws(e)) {
        e.destination.Offset({dv, dh});
        PlaceSelection(e);
        return;
    }
    DrawBracket bracket(e);
    GrafPtr port = PortOf(e);
    // Must come before the destination moves: PlaceSelection replaces the region and caret, and
    // the old pixels can only be inverted back from the old ones.
    HighlightOff(e);
    e.destination.Offset({dv, dh});
    PlaceSelection(e);
    const LongRect area = DrawingArea(e);
    const int64_t height = int64_t(e.view.bottom) - e.view.top;
    const int64_t width = int64_t(e.view.right) - e.view.left;
    // Both distances must be less than the view, or no pixel on the screen could be kept: in a
    // view 200 high, a dv of 200 redraws everything.
    const bool near = std::llabs(dv) < height && std::llabs(dh) < width;
    if (near && !Turned(e) && port->window) {
        const Rect r = ToRect(area);
        ML_ScrollRect(port, &r, int16_t(dh), int16_t(dv), e.scratch);
        const Rect box = RegionBounds(e.scratch);
        const LongRect uncovered = Intersect({box.top, box.left, box.bottom, box.right}, area);
        if (!uncovered.IsEmpty()) {
            // The scratch region now becomes the uncovered part's bounding box, cut to the clip in
            // use so that drawing never reaches outside it.
            RectRgn(e.scratch, &box);
            SectRgn(e.scratch, e.clipInUse, e.scratch);
            ML_SetClip(port, e.scratch);
            EraseBackground(e, uncovered);
            DrawLinesIn(e, uncovered);
            ML_SetClip(port, e.clipInUse);
        }
    } else {
        EraseBackground(e, area);
        DrawLinesIn(e, Turned(e) ? e.view : area);
    }
    HighlightOn(e);
}

bool AutoView(Editor& e) {
    if (!(e.options & kQTEAutoView)) return false;
    LongRect c = e.caret;
    c.Offset(e.destination.TopLeft());
    const LongRect& v = e.view;
    int64_t dh = 0, dv = 0;
    // A caret at x 200 in a view of 0..200 gives dh = -1 and lands on 199, the last visible
    // column.
    if (c.left < v.left)
        dh = int64_t(v.left) - c.left;
    else if (c.right >= v.right)
        dh = int64_t(v.right) - 1 - c.right;
    // The top is tested first, so a caret taller than the view is aligned by its top when that is
    // above the view. The caret's bottom is inclusive, hence the + 1 below.
    if (c.top < v.top)
        dv = int64_t(v.top) - c.top;
    else if (c.bottom >= v.bottom)
        dv = int64_t(v.bottom) - (int64_t(c.bottom) + 1);
    if (dh == 0 && dv == 0) return !(e.destination == e.lastDestination);
    ScrollBy(e, int32_t(std::clamp<int64_t>(dh, INT32_MIN / 2, INT32_MAX / 2)),
             int32_t(std::clamp<int64_t>(dv, INT32_MIN / 2, INT32_MAX / 2)));
    return true;
}

Rect ScrollTarget(const Editor& e, bool widen) {
    const int64_t top = int64_t(e.caret.top) + e.destination.top;
    const int64_t bottom = int64_t(e.caret.bottom) + e.destination.top;
    const int64_t right = int64_t(e.caret.right) + e.destination.left;
    Rect target{};
    target.top = Held(top - 3);
    target.bottom = Held(bottom + 3);
    if (widen) {
        target.left = Held(e.bounds.left);
        target.right = Held(e.bounds.right);
    } else {
        // The left side is taken from the right after it is held: 150 gives 130..150, and 40000
        // gives 32747..32767.
        target.right = Held(right);
        target.left = Held(int64_t(target.right) - 20);
    }
    return target;
}

void RequestScroll(Editor& e, bool widen) {
    if (!e.procs.scroll) return;
    const Rect target = ScrollTarget(e, widen);
    e.procs.scroll(&target);
}

}  // namespace text

using namespace text;

QXTOOLS_API void QTEPinScroll(int32_t dh, int32_t dv, QTEHandle editor) {
    if (!editor) return;
    Editor& e = Of(editor);
    const LongRect &d = e.destination, &v = e.view;
    // The text never leaves the view further than its ends.
    if (dv < 0)
        dv = int32_t(std::min<int64_t>(0, std::max<int64_t>(dv, int64_t(v.bottom) - d.bottom)));
    // With the view's top at 0 and the destination's at -30, a dv of 100 becomes 30. If the
    // destination's top is already at or below the view's, it becomes 0.
    if (dv > 0) dv = int32_t(std::max<int64_t>(0, std::min<int64_t>(dv, int64_t(v.top) - d.top)));
    if (dh < 0)
        dh = int32_t(std::min<int64_t>(0, std::max<int64_t>(dh, int64_t(v.right) - d.right)));
    if (dh > 0) dh = int32_t(std::max<int64_t>(0, std::min<int64_t>(dh, int64_t(v.left) - d.left)));
    if (dh == 0 && dv == 0) return;
    ScrollBy(e, dh, dv);
    ReportToControl(e, 4);
}

QXTOOLS_API void QTESelView(QTEHandle editor, int16_t widen) {
    if (!editor) return;
    Editor& e = Of(editor);
    // Compared by value because AutoView also returns true when it scrolled nothing but the
    // destination had moved since the last layout.
    const LongRect before = e.destination;
    (void)AutoView(e);
    if (e.destination != before) ReportToControl(e, 4);
    RequestScroll(e, widen & 1);
}
