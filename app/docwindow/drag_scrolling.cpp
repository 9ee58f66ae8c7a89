// Drag auto-scroll: where a point asks to scroll and how fast.
#include "app/docwindow/drag_scrolling.h"

#include <algorithm>

#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "toolbox/port_coords.h"

namespace {

// The timing of the drag scrolling now going on (one drag at a time).
struct ScrollTiming {
    // AutoScrollStep scrolls only once now has reached next. Starting or changing direction sets
    // next to now plus the delay; each scroll sets it to now plus the interval.
    uint32_t start = 0, next = 0;
    uint8_t direction = 0;  // 0 none; 1 right, 2 down, 3 left, 4 up
};
ScrollTiming g_timing;

// The visible rectangle in content pixels.
Rect VisibleRect(const DocumentRecord* d) {
    // The horizontal position comes from the drawing and the vertical one from the scroll bar.
    // Every edge is clamped because Rect holds 16-bit values: scrollH 300 and width 500 give 300
    // to 800, while a sum of 40000 becomes 32767.
    const int32_t width = d->contentRect.right - d->contentRect.left;
    const int32_t height = d->contentRect.bottom - d->contentRect.top;
    return Rect{int16_t(std::clamp<int32_t>(d->drawing.scrollH, 0, INT16_MAX)),
                int16_t(std::clamp<int32_t>(d->scrollBarV, 0, INT16_MAX)),
                int16_t(std::clamp<int32_t>(d->drawing.scrollH + width, 0, INT16_MAX)),
                int16_t(std::clamp<int32_t>(d->scrollBarV + height, 0, INT16_MAX))};
}

// Signed distance outside a range whose two ends count as inside: for 10 to 90, 4 gives -6, 95
// gives 5 and 90 gives 0.
int32_t Overshoot(int32_t v, int32_t low, int32_t high) {
    if (v < low) return v - low;
    if (v > high) return v - high;
    return 0;
}

}  // namespace

// One settings object for the whole program; a change made through the reference holds from the
// next call on.
DragScrollSettings& DragScrolling() {
    static DragScrollSettings settings;
    return settings;
}

bool AutoScrollDelta(DocumentRecord* d, Point at, bool fast, int32_t ticksPast, int32_t* dh,
                     int32_t* dv) {
    *dh = *dv = 0;
    // The point must be in content pixels too, as it is compared directly with this rectangle.
    const Rect visible = VisibleRect(d);
    const int16_t inset = DragScrolling().inset;
    // A point inside the band does not scroll. With an inset of 10, a visible area 400 wide and
    // 300 high at the origin gives 10 to 390 across and 26 to 290 down; a hidden status area moves
    // the left edge to 26.
    Rect band{int16_t(visible.left + inset), int16_t(visible.top + inset + 16),
              int16_t(visible.right - inset), int16_t(visible.bottom - inset)};
    if (!StatusAreaShown(d)) band.left = int16_t(band.left + 16);
    // In a small window the insets can meet or cross on one axis. The whole band is then replaced
    // by one 7 pixels inside each edge.
    if (band.right <= band.left || band.bottom <= band.top)
        band = Rect{int16_t(visible.left + 7), int16_t(visible.top + 7), int16_t(visible.right - 7),
                    int16_t(visible.bottom - 7)};
    const int32_t h = PointH(at), v = PointV(at);
    // Only a point still over the window scrolls.
    if (h < visible.left || h >= visible.right || v < visible.top || v >= visible.bottom)
        return false;
    const int32_t extra = ticksPast > 0 ? AutoScrollExtra(ticksPast) : 0;
    const int32_t step = fast ? 6 : 3;
    *dh = ClampScrollDelta(d->drawing.scrollH, d->scrollMaximumH,
                           AutoScrollAxisDelta(Overshoot(h, band.left, band.right), step, extra));
    *dv = ClampScrollDelta(d->scrollBarV, d->scrollMaximumV,
                           AutoScrollAxisDelta(Overshoot(v, band.top, band.bottom), step, extra));
    // False also when both deltas come out as zero for a point outside the band.
    return *dh != 0 || *dv != 0;
}

bool AutoScrollStep(DocumentRecord* d, int32_t dh, int32_t dv, uint32_t now) {
    // Horizontal movement decides the direction when both deltas are set: dh 3 with dv -3 counts
    // as right. A change in dv alone then does not restart the delay.
    const uint8_t direction = dh < 0 ? 3 : dh > 0 ? 1 : dv < 0 ? 4 : dv > 0 ? 2 : 0;
    const DragScrollSettings& s = DragScrolling();
    if (g_timing.direction == 0) {
        if (direction == 0) return false;
        g_timing = ScrollTiming{now, now + s.delay, direction};
        return true;
    }
    if (direction == 0) {
        g_timing = ScrollTiming{};
        return false;
    }
    if (direction != g_timing.direction) {
        g_timing = ScrollTiming{now, now + s.delay, direction};
        return true;
    }
    // With a delay of 10 and an interval of 2, a drag begun at 100 first scrolls at 110 and again
    // from 112. Counting from now rather than from the old next keeps a late call from causing a
    // burst of catch-up scrolls.
    if (now >= g_timing.next) {
        ScrollDocumentBy(d, dh, dv);
        g_timing.next = now + s.interval;
    }
    return true;
}

void AutoScrollToPoint(DocumentRecord* d, Point at) {
    const Rect visible = VisibleRect(d);
    // The margin follows the zoom: 20 pixels at 100%, 10 at 50%. A point 30 pixels past the right
    // edge at 100% scrolls by 50, while an axis already in view does not move.
    const int32_t margin = 20 * d->drawing.zoom / 100;
    const int32_t oh = Overshoot(PointH(at), visible.left, visible.right);
    const int32_t ov = Overshoot(PointV(at), visible.top, visible.bottom);
    const int32_t dh = oh == 0 ? 0 : oh + (oh < 0 ? -margin : margin);
    const int32_t dv = ov == 0 ? 0 : ov + (ov < 0 ? -margin : margin);
    ScrollDocumentBy(d, dh, dv);
}
