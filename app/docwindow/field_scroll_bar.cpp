// The program's own vertical scroll bar: layout, drawing, tracking.
#include "app/docwindow/field_scroll_bar.h"

#include <algorithm>

#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/files/documents.h"
#include "app/files/sharing.h"
#include "app/support/bitmap_resources.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/datetime.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/text_editor.h"

namespace {

// Lays out, draws and tracks a vertical scroll bar whose thumb is a fixed-size box. LayoutBar
// turns a position and maximum into rectangles, and drawing, hit testing and tracking work from
// that layout. Tracking never sets a position itself: it hands signed distances to the scroller
// callback. Two file-level values remember the position and maximum last recorded, so that a later
// thumb move can work out which pixels the old thumb covered. ActiveFieldBar connects this to the
// field being edited and scrolls its text.
constexpr int16_t kArrowBitmap = 520, kUpCell = 4, kDownCell = 5, kPressedCells = 2;
constexpr int32_t kPortalLineStep = 12, kAltLineStep = 2;

// One pair shared by every bar drawn through this code; kBarRemember and kBarMoveThumb write it,
// tracking does not.
int32_t g_position = 0, g_maximum = 0;

void DrawArrow(const Rect& square, int16_t cell) {
    // Centred in its square (the bitmap is 13 pixels at any zoom).
    const int16_t h = int16_t(square.left + std::max(0, (square.right - square.left - 13) / 2));
    const int16_t v = int16_t(square.top + std::max(0, (square.bottom - square.top - 13) / 2));
    DrawBitmapResource(kArrowBitmap, cell, MakePoint(h, v), 0);
    FrameRect(&square);
}

void FillTrack(const Rect& r, bool scrolling) {
    FillRect(&r, &StandardPatterns[scrolling ? kLightGrayPattern : kWhitePattern]);
}

// Painted white first and framed after, so the outline stays on top; the foreground colour is left
// black.
void DrawThumb(const Rect& thumb) {
    if (EmptyRect(&thumb)) return;
    ForeColor(kClassicWhite);
    PaintRect(&thumb);
    ForeColor(kClassicBlack);
    FrameRect(&thumb);
}

}  // namespace

// Rounds to the nearest pixel and then takes one off, with the result held to the track. With a
// track of 100 and a maximum of 200, position 100 gives 10100 / 200 - 1 = 49. The product is
// formed in 64 bits because length times position can exceed 32.
int32_t ThumbOffset(int32_t trackLength, int32_t position, int32_t maximum) {
    if (maximum <= 0) return 0;
    const int64_t offset = (int64_t(trackLength) * position + maximum / 2) / maximum - 1;
    return int32_t(std::clamp<int64_t>(offset, 0, std::max(trackLength, 0)));
}

// Not an exact inverse of ThumbOffset: offset 49 on a track of 100 with maximum 200 gives 9850 /
// 100 = 98, where the thumb stood for 100.
int32_t ThumbPosition(int32_t offset, int32_t trackLength, int32_t maximum) {
    if (trackLength <= 0) return 0;
    const int64_t p = (int64_t(offset) * maximum + trackLength / 2) / trackLength;
    return int32_t(std::clamp<int64_t>(p, 0, maximum));
}

BarLayout LayoutBar(const Rect& bar, int16_t side, int32_t position, int32_t maximum) {
    BarLayout l;
    l.up = Rect{bar.left, bar.top, bar.right, Clamp16(bar.top + side)};
    l.down = Rect{bar.left, Clamp16(bar.bottom - side), bar.right, bar.bottom};
    l.track = Rect{bar.left, l.up.bottom, bar.right, l.down.top};
    // The thumb's top can travel only the track less the thumb's own height. A bar from 0 to 200
    // with side 16 has its track at 16 to 184 and a travel of 152.
    const int32_t length = l.track.bottom - l.track.top - side;
    if (length > 0 && maximum > 0) {
        const int32_t top = l.track.top + ThumbOffset(length, position, maximum);
        l.thumb = Rect{bar.left, Clamp16(top), bar.right, Clamp16(top + side)};
    }
    return l;
}

int16_t BarPartAt(const BarLayout& l, Point p) {
    if (PtInRect(p, &l.up)) return kBarUpArrow;
    if (PtInRect(p, &l.down)) return kBarDownArrow;
    if (!EmptyRect(&l.thumb) && PtInRect(p, &l.thumb)) return kBarThumb;
    if (!PtInRect(p, &l.track)) return 0;
    // Without a thumb there is no above or below, so a press on the bare track counts as no part.
    if (EmptyRect(&l.thumb)) return 0;
    return PointV(p) < l.thumb.top ? kBarPageUp : kBarPageDown;
}

// Counted in ticks, sixtieths of a second; arrows repeat at a quicker pace than paging.
RepeatTicks BarRepeatTicks(int16_t part) {
    switch (part) {
        case kBarUpArrow:
        case kBarDownArrow:
            return {8, 6};
        case kBarPageUp:
        case kBarPageDown:
            return {10, 8};
        default:
            return {};
    }
}

// Alt takes precedence over the field's line height, and a height of zero or less falls back to
// the portal step.
int32_t ArrowStep(int16_t part, bool alt, int16_t fieldLineHeight) {
    const int32_t step =
        alt ? kAltLineStep : (fieldLineHeight > 0 ? fieldLineHeight : kPortalLineStep);
    return part == kBarUpArrow ? -step : step;
}

int16_t FieldScrollBar(int16_t action, Point point, int32_t position, int32_t maximum,
                       const Rect& bar, int16_t side, bool enabled, int16_t fieldLineHeight,
                       int32_t visible, BarScroller scroller) {
    switch (action) {
        case kBarRemember:
            g_position = position;
            g_maximum = maximum;
            return 0;
        case kBarDraw: {
            const BarLayout l = LayoutBar(bar, side, position, maximum);
            // The point (0, 0) stands for no press, so both arrows are drawn unpressed.
            const int16_t pressed =
                PointH(point) == 0 && PointV(point) == 0 ? int16_t(0) : BarPartAt(l, point);
            FillTrack(l.track, enabled && maximum > 0);
            DrawArrow(l.up, int16_t(kUpCell + (pressed == kBarUpArrow ? kPressedCells : 0)));
            DrawArrow(l.down, int16_t(kDownCell + (pressed == kBarDownArrow ? kPressedCells : 0)));
            DrawThumb(l.thumb);
            FrameRect(&bar);
            return pressed;
        }
        case kBarMoveThumb: {
            // The old thumb is rebuilt from the remembered values, so these must match what is on
            // screen, and bar and side must be unchanged since it was drawn.
            const BarLayout was = LayoutBar(bar, side, g_position, g_maximum);
            const BarLayout now = LayoutBar(bar, side, position, maximum);
            g_position = position;
            g_maximum = maximum;
            if (EqualRect(&was.thumb, &now.thumb)) return kBarThumb;
            // Only what the old thumb leaves uncovered is filled again.
            Rect gone = was.thumb;
            // Both thumbs are equally tall, so an overlap leaves one strip. Moving from 40-56 to
            // 44-60 leaves 40-44 to fill; without an overlap the whole old thumb is filled.
            if (!EmptyRect(&now.thumb) && gone.bottom > now.thumb.top &&
                gone.top < now.thumb.bottom) {
                if (gone.top < now.thumb.top)
                    gone.bottom = now.thumb.top;
                else
                    gone.top = now.thumb.bottom;
            }
            if (!EmptyRect(&gone)) FillTrack(gone, enabled && maximum > 0);
            DrawThumb(now.thumb);
            return kBarThumb;
        }
        case kBarTrack:
            break;
        default:
            return 0;
    }
    const BarLayout l = LayoutBar(bar, side, position, maximum);
    const int16_t part = BarPartAt(l, point);
    // With no scroller this is a plain hit test.
    if (!part || !scroller) return part;
    KeyMap keys{};
    GetKeys(keys);
    // Read once at the press, so pressing or releasing Alt later does not change the step.
    const bool alt = keys[kKeyMapAlt] != 0;
    if (part == kBarThumb) {
        // The thumb follows as an outline; the position goes where it ends.
        int32_t offset = l.thumb.top - l.track.top;
        Point now = point;
        while (ML_StillDown(0)) {
            ML_GetMouse(&now, nullptr);
            PollHostsNow();
        }
        // Released where it was pressed: the position stays (the thumb's
        // pixels would round it).
        if (PointV(now) == PointV(point)) return part;
        // The drag is added to the thumb's old offset, so the point where it was gripped does not
        // matter.
        offset += PointV(now) - PointV(point);
        const int32_t length = l.track.bottom - l.track.top - side;
        const int32_t target =
            ThumbPosition(std::clamp(offset, 0, std::max(length, 0)), length, maximum);
        // The scroller takes a distance. With a travel of 152 and a maximum of 304, position 152
        // puts the thumb at 75; dragged 10 down, 85 becomes position 170 and the scroller gets 18.
        if (target != position) scroller(target - position);
        return part;
    }
    const int32_t page = std::max<int32_t>(visible, 1);
    const int32_t step = part == kBarUpArrow || part == kBarDownArrow
                             ? ArrowStep(part, alt, fieldLineHeight)
                             : (part == kBarPageUp ? -page : page);
    const RepeatTicks repeat = BarRepeatTicks(part);
    // The first step comes before the button is polled, so even a quick click scrolls once.
    scroller(step);
    uint32_t next = TickCount() + repeat.first;
    int32_t at = position + step;
    while (ML_StillDown(0)) {
        Point now = point;
        ML_GetMouse(&now, nullptr);
        PollHostsNow();
        // The layout is recomputed from the expected position, so paging pauses once the thumb
        // reaches the pointer.
        const BarLayout moved = LayoutBar(bar, side, std::clamp(at, 0, maximum), maximum);
        // Leaving the part only suspends the repeat; it resumes if the pointer returns with the
        // button still down.
        if (BarPartAt(moved, now) != part || TickCount() < next) continue;
        scroller(step);
        at += step;
        next = TickCount() + repeat.next;
    }
    return part;
}

// Code 2 records and draws, 3 tracks a press, and 4 moves the thumb against what was recorded
// before.
void ActiveFieldBar(int16_t code, int32_t range, int32_t position, Point point, bool active) {
    FieldEditState& s = EditState();
    if (!(s.flags & kEditOwnScrollBar) || !s.editor || !s.editWindow) return;
    const int32_t zoom = s.editWindow->drawing.zoom > 0 ? s.editWindow->drawing.zoom : 100;
    // The width follows the window's zoom, and the bar is taken from the right edge inside the
    // field's frame.
    const int16_t side = Clamp16(int64_t(kBarUnits) * zoom / 100);
    const Rect bar{Clamp16(s.frame.right - side), s.frame.top, s.frame.right, s.frame.bottom};
    const int32_t visible = s.textRect.bottom - s.textRect.top;
    switch (code) {
        case 2:
            FieldScrollBar(kBarRemember, 0, position, range, bar, side, active, 0, 0, nullptr);
            FieldScrollBar(kBarDraw, 0, position, range, bar, side, active, 0, 0, nullptr);
            break;
        case 3:
            // The line height is at least 1 here, so ArrowStep's portal fallback is not used for a
            // field.
            FieldScrollBar(kBarTrack, point, position, range, bar, side, active,
                           std::max<int16_t>(s.textLineHeight, 1), visible, [](int32_t distance) {
                               // Down the bar: the text moves up.
                               if (EditState().editor)
                                   QTEPinScroll(0, -distance, EditState().editor);
                           });
            break;
        case 4:
            FieldScrollBar(kBarMoveThumb, 0, position, range, bar, side, active, 0, 0, nullptr);
            break;
        default:
            break;
    }
}

int32_t RememberedBarPosition() {
    return g_position;
}

int32_t RememberedBarMaximum() {
    return g_maximum;
}
