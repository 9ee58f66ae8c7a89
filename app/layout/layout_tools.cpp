// Layout mode's tools, least forms: the outline drag, the graphic rulers
// and their marks, and the object tools' calls.
#include "app/layout/layout_tools.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/files/document_record.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_geometry.h"
#include "app/layout/size_palette_values.h"
#include "app/support/call_log.h"
#include "app/support/drawing_calls.h"
#include "app/support/layout_units.h"
#include "app/support/port_stack.h"
#include "app/support/progress.h"
#include "app/support/window_calls.h"
#include "toolbox/ports.h"
#include "win/windows.h"

namespace {

// The window parts of a document window: the whole window, and the
// layout's own pixels (below and right of the rulers).
constexpr uint8_t kWindowPart = 1;
// An object's state bit: selected.
constexpr uint8_t kObjectStateSelected = 0x40;

std::string PointText(Point p) {
    return std::to_string(PointH(p)) + "," + std::to_string(PointV(p));
}

// ---- The outline drag ----

void InvertOutlineAt(const Rect& outline, int32_t dh, int32_t dv) {
    // Inverting twice at the same offset restores the pixels, so every outline drawn must be taken
    // off with exactly the offset it was drawn at.
    Rect r = outline;
    OffsetRect(&r, int16_t(dh), int16_t(dv));
    // A one-pixel line is inverted whole; a wider outline by its frame.
    if (r.right - r.left <= 1 || r.bottom - r.top <= 1) {
        InvertRect(&r);
        return;
    }
    // The pen belongs to the port, so its state is put back after the change to the inverting
    // mode.
    PenState kept{};
    GetPenState(&kept);
    PenMode(kPatXor);
    FrameRect(&r);
    SetPenState(&kept);
}

// The scroll a point outside the visible content asks for, on the drag's
// axis only.
void AxisScroll(const OutlineDrag& drag, const Rect& v, Point mouse, int32_t* dh, int32_t* dv) {
    *dh = *dv = 0;
    // The left edge is inside the rectangle and the right edge outside it, hence the added 1. With
    // a right edge of 400, a mouse at 400 asks for 1 and at 410 for 11; with a left edge of 0, a
    // mouse at -5 asks for -5.
    if (drag.axis != kDragVertical) {
        if (PointH(mouse) < v.left) *dh = PointH(mouse) - v.left;
        if (PointH(mouse) >= v.right) *dh = PointH(mouse) - v.right + 1;
    }
    if (drag.axis != kDragHorizontal) {
        if (PointV(mouse) < v.top) *dv = PointV(mouse) - v.top;
        if (PointV(mouse) >= v.bottom) *dv = PointV(mouse) - v.bottom + 1;
    }
}

// The outline's extent on the rulers, only along the axes it moves on.
void MarkExtent(const OutlineDrag& drag, int32_t dh, int32_t dv) {
    if (!drag.marks) return;
    Rect r = drag.outline;
    OffsetRect(&r, int16_t(dh), int16_t(dv));
    // A drag along one axis leaves the other axis unmarked, which -1 stands for.
    if (drag.axis == kDragHorizontal) r.top = r.bottom = -1;
    if (drag.axis == kDragVertical) r.left = r.right = -1;
    drag.marks(r);
}

// ---- The rulers ----

struct RulerMarks {
    DocumentRecord* window = nullptr;
    int16_t mouseH = -1, mouseV = -1;  // window coordinates; -1 none
    Rect extent{-1, -1, -1, -1};       // window coordinates; -1 none
};
// This must match what is on the screen: marks are taken off by inverting them again at the places
// remembered here. At most one window has marks at a time.
RulerMarks g_marks;

int16_t ZoomOffset(const DocumentRecord* d) {
    // Whole-number division sets the steps: 150 gives 0, 200 gives 1 and 400 gives 2.
    return d->drawing.zoom > 100 ? int16_t(d->drawing.zoom / 200) : int16_t(0);
}

// Where layout pixel 0 of each axis falls in the whole window's
// coordinates.
Point LayoutOriginInWindow(const DocumentRecord* d) {
    // The scroll can put the origin left of or above the band's start. With a content left of 0, a
    // band of 18, a scroll of 50 and no zoom offset, pixel 0 falls at -32.
    const int16_t band = RulerBandSize();
    return MakePoint(int16_t(d->contentRect.left + band - d->drawing.scrollH + ZoomOffset(d)),
                     int16_t(d->contentRect.top + band - d->drawing.scrollV + ZoomOffset(d)));
}

// The band starts past the corner square, which belongs to neither band and is drawn separately by
// DrawGraphicRulers.
Rect HorizontalBand(const DocumentRecord* d) {
    const Rect& c = d->contentRect;
    return Rect{int16_t(c.left + RulerBandSize()), c.top, c.right,
                int16_t(c.top + RulerBandSize())};
}
Rect VerticalBand(const DocumentRecord* d) {
    const Rect& c = d->contentRect;
    return Rect{c.left, int16_t(c.top + RulerBandSize()), int16_t(c.left + RulerBandSize()),
                c.bottom};
}

bool ShowsBands(const DocumentRecord* d) {
    return (GetRulerFlags(d) & (kHorizontalBand | kVerticalBand)) != 0 && d->window;
}

// One mark on each band at h (horizontal band) and v (vertical band),
// inverted; -1 leaves that band alone.
void InvertMarks(const DocumentRecord* d, int16_t h, int16_t v) {
    // A position outside its band is skipped when drawing and when erasing alike, so the two calls
    // for one mark cancel out as long as the bands have not moved between them.
    const Rect hb = HorizontalBand(d), vb = VerticalBand(d);
    if (h >= hb.left && h < hb.right) {
        const Rect m{h, hb.top, int16_t(h + 1), hb.bottom};
        InvertRect(&m);
    }
    if (v >= vb.top && v < vb.bottom) {
        const Rect m{vb.left, v, vb.right, int16_t(v + 1)};
        InvertRect(&m);
    }
}

// An unmarked axis (-1) lies outside both bands.
void InvertExtent(const DocumentRecord* d, const Rect& e) {
    InvertMarks(d, e.left, e.top);
    InvertMarks(d, e.right, e.bottom);
}

// Runs draw with the whole window's port current.
template <typename F>
void InWindow(DocumentRecord* d, F draw) {
    // The caller's port returns with PopPort, so draw must come back normally. It runs before this
    // function ends, which is why the lambdas may capture locals by reference.
    PushPort();
    d->drawing.currentPart = 0;
    SetWindowPort(&d->drawing, kWindowPart);
    draw();
    d->drawing.currentPart = 0;
    PopPort();
}

// Part 4's point in the whole window's coordinates.
Point ToWindow(const DocumentRecord* d, Point p) {
    // Scroll comes off, and the content's corner and the band go on: 120 with a scroll of 50, a
    // left of 0 and a band of 18 becomes 88.
    const Rect& c = d->contentRect;
    const int16_t band = RulerBandSize();
    return MakePoint(int16_t(PointH(p) - d->drawing.scrollH + c.left + band),
                     int16_t(PointV(p) - d->drawing.scrollV + c.top + band));
}

}  // namespace

// ---- The outline drag -----------------------------------------------------------------------

void InvertDragOutline(const Rect& outline, int32_t dh, int32_t dv) {
    InvertOutlineAt(outline, dh, dv);
}

void OutlineDragOffset(const OutlineDrag& drag, Point mouse, int32_t* dh, int32_t* dv) {
    int32_t h = PointH(mouse) - PointH(drag.start);
    int32_t v = PointV(mouse) - PointV(drag.start);
    if (drag.axis == kDragHorizontal) v = 0;
    if (drag.axis == kDragVertical) h = 0;
    const Rect& o = drag.outline;
    const Rect& l = drag.limit;
    // The limit bounds the outline's top left corner, not its far edges. An outline at left 100
    // with a limit from 20 to 300 may move from -80 to 200. The limit's left must not exceed its
    // right, nor its top its bottom, as std::clamp requires.
    if (drag.axis != kDragVertical) h = std::clamp<int32_t>(h, l.left - o.left, l.right - o.left);
    if (drag.axis != kDragHorizontal) v = std::clamp<int32_t>(v, l.top - o.top, l.bottom - o.top);
    *dh = h;
    *dv = v;
}

OutlineDragResult DragOutlineRegion(DocumentRecord*, const OutlineDrag& drag) {
    OutlineDragResult result;
    // These hold the offset at which the outline now stands on the screen. They change only
    // between taking it off and drawing it again.
    int32_t dh = 0, dv = 0;
    Rect visible = drag.visible;
    InvertOutlineAt(drag.outline, 0, 0);
    MarkExtent(drag, 0, 0);
    Point mouse = drag.start;
    bool escaped = false;
    while (StillDown()) {
        GetMouse(&mouse);
        // Escape ends the drag while the button is still down; the outline and marks are removed
        // below in either case.
        if (CheckEscapeKey()) {
            escaped = true;
            break;
        }
        int32_t sh = 0, sv = 0;
        AxisScroll(drag, visible, mouse, &sh, &sv);
        if ((sh || sv) && drag.scroll) {
            // The outline goes before the pixels move, and comes back after.
            InvertOutlineAt(drag.outline, dh, dv);
            // The scroll hands back the visible rectangle that holds from now on; both later
            // scroll tests and the final drop test use it.
            visible = drag.scroll(sh, sv);
            InvertOutlineAt(drag.outline, dh, dv);
            // A scroll takes the ruler marks off with the pixels.
            MarkExtent(drag, dh, dv);
            // The content may have moved under a mouse that stayed still, so the point is read
            // again before the offset is worked out.
            GetMouse(&mouse);
        }
        int32_t h = 0, v = 0;
        OutlineDragOffset(drag, mouse, &h, &v);
        // An unchanged offset draws nothing, which keeps the outline from flickering while the
        // mouse rests.
        if (h != dh || v != dv) {
            InvertOutlineAt(drag.outline, dh, dv);
            dh = h;
            dv = v;
            InvertOutlineAt(drag.outline, dh, dv);
            MarkExtent(drag, dh, dv);
        }
    }
    // This takes off the last outline, so none remains whether the drag was accepted or not.
    InvertOutlineAt(drag.outline, dh, dv);
    if (drag.marks) drag.marks(Rect{-1, -1, -1, -1});
    Rect drop = visible;
    // A negative inset widens the rectangle, so a release slightly outside the visible content
    // still counts.
    InsetRect(&drop, -kReleaseSlop, -kReleaseSlop);
    result.accepted = !escaped && PtInRect(mouse, &drop);
    // The offsets are filled in only for an accepted drag, so a caller has to look at accepted
    // first.
    if (result.accepted) {
        result.dh = dh;
        result.dv = dv;
    }
    return result;
}

// ---- The graphic rulers ---------------------------------------------------------------------

int16_t GraphicRulerBand(int16_t pixelsPerInch) {
    return pixelsPerInch <= 96 ? int16_t(18) : int16_t(20);
}

// All band geometry takes its thickness from here, which keeps the drawing, the marks and the
// reported bounds in agreement.
int16_t RulerBandSize() {
    return GraphicRulerBand(ScreenResolution());
}

uint8_t GetRulerFlags(const DocumentRecord* d) {
    if (!d) return 0;
    if (d->windowMode == kModeLayout) {
        // One window flag turns both graphic bands on together. Outside Layout mode these bands
        // are never reported, and the text ruler depends on viewOptions instead.
        uint8_t set =
            (d->windowFlags & kWindowFlagGraphicRulers) ? kHorizontalBand | kVerticalBand : 0;
        if (d->windowFlags & kWindowFlagTextRuler) set |= kTextRulerBand;
        return set;
    }
    if ((d->windowMode == kModeBrowse || d->windowMode == kModeFind) &&
        (d->viewOptions & kViewOptionTextRuler))
        return kTextRulerBand;
    return 0;
}

void GetRulerBounds(const DocumentRecord* d, uint8_t set, Rect* bounds) {
    const Rect& c = d->contentRect;
    *bounds = Rect{c.left, c.top, c.left, c.top};
    // The rectangle starts empty at the content's top left and grows with each band. With a
    // content of 600 by 400 at 0,0 and a band of 18, the horizontal band alone gives 600 by 18,
    // and both give the whole content.
    if (set & kHorizontalBand) bounds->right = c.right;
    if (set & kVerticalBand) bounds->bottom = c.bottom;
    // The larger value is kept so that the thin band does not cut back the full height set for the
    // vertical one. The text ruler's bit adds nothing here.
    if (set & kHorizontalBand)
        bounds->bottom = std::max<int16_t>(bounds->bottom, HorizontalBand(d).bottom);
    if (set & kVerticalBand)
        bounds->right = std::max<int16_t>(bounds->right, VerticalBand(d).right);
}

RulerScale RulerScaleOf(uint8_t unit) {
    // Inches by eighths; centimetres by millimetres (72 / 25.4 units); pixels
    // by sixes with a label each 72.
    static constexpr RulerScale kScales[] = {{9.0, 8}, {72.0 / 25.4, 10}, {6.0, 12}};
    // A unit above 2 is read as pixels instead of running past the table.
    return kScales[std::min<uint8_t>(unit, 2)];
}

void DrawGraphicRulers(DocumentRecord* d) {
    if (!ShowsBands(d)) return;
    InWindow(d, [&] {
        const Rect hb = HorizontalBand(d), vb = VerticalBand(d);
        const Rect corner{d->contentRect.left, d->contentRect.top, hb.left, vb.top};
        for (const Rect* r : {&hb, &vb, &corner}) {
            EraseRect(r);
            FrameRect(r);
        }
        const RulerScale scale = RulerScaleOf(d->rulerUnit);
        const Point origin = LayoutOriginInWindow(d);
        TextFont(0);
        TextSize(9);
        // The ticks: a third of the band, half at each half label, the whole
        // band at a label with its number beside.
        auto ticks = [&](bool horizontal) {
            const Rect& band = horizontal ? hb : vb;
            const int16_t thick =
                int16_t(horizontal ? band.bottom - band.top : band.right - band.left);
            const int32_t from = horizontal ? band.left : band.top;
            const int32_t to = horizontal ? band.right : band.bottom;
            const int32_t zero = horizontal ? PointH(origin) : PointV(origin);
            for (int32_t n = 0;; ++n) {
                // Each tick is rounded from its full distance, so errors do not add up. The tenth
                // millimetre lies at 28.35 units and rounds to 28, where ten steps of a rounded 3
                // would reach 30.
                const int32_t at = zero + ZoomValue(int32_t(std::lround(n * scale.tick)));
                if (at >= to) break;
                // Ticks scrolled off before the band's start are passed over, but counting still
                // begins at 0 so that the labels keep their numbers.
                if (at < from) continue;
                const bool label = n % scale.ticksPerLabel == 0;
                const bool half = !label && n % (scale.ticksPerLabel / 2) == 0;
                // On a band of 18 pixels the lengths are 18, 9 and 6.
                const int16_t length = int16_t(label ? thick : half ? thick / 2 : thick / 3);
                if (horizontal) {
                    MoveTo(int16_t(at), int16_t(band.bottom - 1));
                    // The pen covers its starting pixel too, so a line of length - 1 steps marks
                    // length pixels.
                    Line(0, int16_t(-length + 1));
                } else {
                    MoveTo(int16_t(band.right - 1), int16_t(at));
                    Line(int16_t(-length + 1), 0);
                }
                // A label stands beside its tick while it fits in the band.
                if (label && n > 0 && at + 12 < to) {
                    // The count of labels is the number shown, times 72 for pixels: tick 16 in
                    // inches reads 2, and tick 24 in pixels reads 144.
                    const std::string text =
                        std::to_string(n / scale.ticksPerLabel * (d->rulerUnit == 2 ? 72 : 1));
                    // DrawString takes the length in the first byte. Up to 15 characters fit
                    // behind it, more than a 32-bit number needs.
                    uint8_t s[16] = {uint8_t(text.size())};
                    std::copy(text.begin(), text.end(), s + 1);
                    if (horizontal)
                        MoveTo(int16_t(at + 2), int16_t(band.top + 10));
                    else
                        MoveTo(int16_t(band.left + 2), int16_t(at + 10));
                    DrawString(s);
                }
            }
        };
        ticks(true);
        ticks(false);
        // Erasing the bands removed the marks that g_marks still lists, so they are inverted again
        // last, over the finished ticks.
        if (g_marks.window == d) {
            InvertMarks(d, g_marks.mouseH, g_marks.mouseV);
            InvertExtent(d, g_marks.extent);
        }
    });
}

void TrackMouseOnRulers(DocumentRecord* d, Point at) {
    if (!ShowsBands(d)) return;
    // Marks in another window go first, since only one window's marks can be remembered. A null
    // window is accepted by the call.
    if (g_marks.window != d) ClearRulerMarksOf(g_marks.window);
    // The point -1,-1 means that the mouse mark should go. It is tested before the conversion,
    // which would turn it into an ordinary window position.
    const bool hide = PointH(at) == -1 && PointV(at) == -1;
    const Point w = hide ? at : ToWindow(d, at);
    const int16_t h = hide ? int16_t(-1) : PointH(w), v = hide ? int16_t(-1) : PointV(w);
    if (g_marks.window == d && h == g_marks.mouseH && v == g_marks.mouseV) return;
    InWindow(d, [&] {
        // The old mark comes off at its remembered place before the new one is drawn, so g_marks
        // may be updated only afterwards.
        if (g_marks.window == d) InvertMarks(d, g_marks.mouseH, g_marks.mouseV);
        InvertMarks(d, h, v);
    });
    g_marks.window = d;
    g_marks.mouseH = h;
    g_marks.mouseV = v;
}

void ShowSelectionOnRulers(DocumentRecord* d, uint8_t set, const Rect& extent) {
    if (!ShowsBands(d) || !(set & (kHorizontalBand | kVerticalBand))) return;
    if (g_marks.window != d) ClearRulerMarksOf(g_marks.window);
    Rect e{-1, -1, -1, -1};
    const Point tl = ToWindow(d, MakePoint(extent.left, extent.top));
    const Point br = ToWindow(d, MakePoint(extent.right, extent.bottom));
    // The test uses the extent as given, because ToWindow would turn -1 into a real position: with
    // no scroll, a content left of 0 and a band of 18 it becomes 17. An axis with -1 at both ends
    // stays unmarked.
    if (extent.left != -1 || extent.right != -1) {
        e.left = PointH(tl);
        e.right = PointH(br);
    }
    if (extent.top != -1 || extent.bottom != -1) {
        e.top = PointV(tl);
        e.bottom = PointV(br);
    }
    InWindow(d, [&] {
        // Only the extent is exchanged here; the mouse mark keeps its place.
        if (g_marks.window == d) InvertExtent(d, g_marks.extent);
        InvertExtent(d, e);
    });
    g_marks.window = d;
    g_marks.extent = e;
}

void ClearRulerMarksOf(DocumentRecord* d) {
    // g_marks holds a plain pointer to the document, so this must run before a record with marks
    // is freed.
    if (!d || g_marks.window != d) return;
    if (d->window && RulerMarksShown(d))
        InWindow(d, [&] {
            InvertMarks(d, g_marks.mouseH, g_marks.mouseV);
            InvertExtent(d, g_marks.extent);
        });
    // The marks are forgotten even when there is no window left to erase them in.
    g_marks = RulerMarks{};
}

bool RulerMarksShown(const DocumentRecord* d) {
    return d && g_marks.window == d &&
           (g_marks.mouseH != -1 || g_marks.mouseV != -1 || g_marks.extent.left != -1 ||
            g_marks.extent.right != -1 || g_marks.extent.top != -1 || g_marks.extent.bottom != -1);
}

// ---- The object tools -----------------------------------------------------------------------

void ApplyPenFillCommand(DocumentRecord*, int16_t code, int16_t item) {
    LogCall("ApplyPenFillCommand " + std::to_string(code) + " " + std::to_string(item));
}

void DragNewField(DocumentRecord*, Point from) {
    LogCall("DragNewField " + PointText(from));
}

void DragNewPart(DocumentRecord*, Point from, int16_t offset) {
    LogCall("DragNewPart " + PointText(from) + " " + std::to_string(offset));
}

bool SelectionHandleClick(DocumentRecord*, Point) {
    // The answer is the same for every point: no click is taken as one on a handle.
    return false;
}

bool ObjectOwnClick(DocumentRecord*, Point) {
    return false;
}

bool InPlaceObjectClick(DocumentRecord*, Point) {
    return false;
}

bool LayoutToolClick(DocumentRecord* d, Point at) {
    // A tool other than 1 only logs the click and reports it as taken; the selection does not
    // change.
    if (d->currentTool != 1) {
        LogCall("LayoutToolClick " + std::to_string(d->currentTool) + " " + PointText(at));
        return true;
    }
    // The pointer takes every click, whether or not it met an object.
    Point units = at;
    // The objects are hit in unzoomed layout units, so the click is converted first. The result of
    // the selection call tells whether anything changed, not whether the click was taken, and is
    // therefore dropped.
    UnzoomPoint(&units);
    (void)SelectLayoutObjectAt(d, units, false);
    return true;
}

void DeselectLayoutObjects(DocumentRecord* d, bool redraw) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    bool changed = false;
    for (int16_t i = 0; list && i < count; ++i) {
        LayoutObjectEntry* e = LayoutObjectAt(list, i);
        // The bit must be noted before the next line clears it.
        changed |= (e->state & kObjectStateSelected) != 0;
        e->state = uint8_t(e->state & ~kObjectStateSelected);
    }
    // Text editing ends even when nothing was selected or the layout has no list.
    d->layoutTextEditing = 0;
    if (changed) ShowSelectionInSizePalette(d, false);
    // With redraw false the caller takes care of the window itself, as SelectLayoutObjectAt does
    // with one invalidation at its end.
    if (changed && redraw && d->window) {
        const RECT all{d->contentRect.left, d->contentRect.top, d->contentRect.right,
                       d->contentRect.bottom};
        InvalidateRect(d->window, &all, FALSE);
    }
}

bool SelectLayoutObjectAt(DocumentRecord* d, Point at, bool shift) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    if (!list) return false;
    int16_t index = -1, button = -1, group = -1;
    const bool hit = HitLayoutObject(d, at, list, 0, &index, &button, &group);
    std::vector<uint8_t> before(static_cast<size_t>(count));
    // The states are copied before any change, so the comparison at the end sees the net effect,
    // including objects that DeselectLayoutObjects cleared.
    for (int16_t i = 0; i < count; ++i) before[size_t(i)] = LayoutObjectAt(list, i)->state;
    if (!hit) {
        if (!shift) DeselectLayoutObjects(d, false);
    } else {
        LayoutObjectEntry* e = LayoutObjectAt(list, index);
        const bool selected = (e->state & kObjectStateSelected) != 0;
        // A plain click on an object already selected keeps the whole selection; on an unselected
        // one it replaces it. With shift, only the object hit is toggled, and a miss changes
        // nothing.
        if (!shift && !selected) DeselectLayoutObjects(d, false);
        if (shift)
            e->state = uint8_t(e->state ^ kObjectStateSelected);
        else
            e->state = uint8_t(e->state | kObjectStateSelected);
    }
    bool changed = false;
    for (int16_t i = 0; i < count; ++i)
        changed |= before[size_t(i)] != LayoutObjectAt(list, i)->state;
    // DeselectLayoutObjects may have updated the palette already, but before the new object was
    // selected, so it is updated again for the final state.
    if (changed) ShowSelectionInSizePalette(d, false);
    if (changed && d->window) {
        const RECT all{d->contentRect.left, d->contentRect.top, d->contentRect.right,
                       d->contentRect.bottom};
        InvalidateRect(d->window, &all, FALSE);
    }
    return changed;
}
