// Layout units to pixels, objects' drawn bounds and repetitions, portal
// rows, hit tests, regions and the page rectangles.
#include "app/layout/object_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "app/files/documents.h"
#include "app/layout/current_layout.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/support/memory_calls.h"
#include "toolbox/port_coords.h"
#include "win/gdi_regions.h"

namespace {

// US Letter, points.
constexpr Rect kLetterPaper{0, 0, 612, 792};

int16_t Clamp16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

const LayoutObjectEntry* ObjectOf(int16_t layout, int16_t object, int16_t* count) {
    Handle list = GetLayoutObjectList(layout, count);
    if (!list || object < 0 || object >= *count) return nullptr;
    return LayoutObjectAt(list, object);
}

// Left and top edges count as inside, right and bottom as outside, so two repetitions sharing an
// edge cannot both claim a point.
bool Contains(const Rect& r, Point p) {
    const int16_t h = PointH(p), v = PointV(p);
    return h >= r.left && h < r.right && v >= r.top && v < r.bottom;
}

// The group begin (a button when it carries a step) around object index,
// -1 when the object stands in no group.
int16_t EnclosingGroup(const LayoutObjectEntry* objects, int16_t index) {
    // Counts the group ends passed on the way back whose begins are still to come. In begin, A,
    // end, B a search from B meets the end (depth 1), then the begin (depth 0 again) and finishes
    // with -1, while from A the begin is met at depth 0 and returned.
    int depth = 0;
    for (int16_t i = index; i >= 0; --i) {
        if (objects[i].kind == kLayoutGroupEnd && i != index) ++depth;
        if (objects[i].kind == kLayoutGroupBegin) {
            if (depth == 0) return i;
            --depth;
        }
    }
    return -1;
}

}  // namespace

// Multiplies in 64 bits so that large units cannot overflow before the division, which drops the
// fraction: 15 units at zoom 150 give 22.
int32_t ZoomUnits(int32_t units, int32_t zoom) {
    return int32_t(int64_t(units) * zoom / 100);
}

PixelRect ToPixels(const Rect& units, const LayoutView& view) {
    const Rect r = SaneRect(units);
    // Edges are scaled one by one, not as origin and size, so neighbours keep their common edge:
    // at 150, 0 to 15 and 15 to 30 become 0 to 22 and 22 to 45.
    return PixelRect{view.originH + ZoomUnits(r.left, view.zoom),
                     view.originV + ZoomUnits(r.top, view.zoom),
                     view.originH + ZoomUnits(r.right, view.zoom),
                     view.originV + ZoomUnits(r.bottom, view.zoom)};
}

Rect PortRect(const PixelRect& p) {
    return Rect{Clamp16(p.left), Clamp16(p.top), Clamp16(p.right), Clamp16(p.bottom)};
}

// A reversed side collapses onto left or top instead of being swapped: left 50 with right 20 gives
// zero width at 50.
Rect SaneRect(const Rect& r) {
    return Rect{r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Angles are in tenths of a degree. One outside 0 to 3599 counts as unturned and is not reduced by
// full turns, so 4500 gives 0, not 900.
int16_t ObjectRotation(const LayoutObjectEntry& e) {
    constexpr int16_t kFullTurn = 3600;
    return e.rotation >= 0 && e.rotation < kFullTurn ? e.rotation : int16_t(0);
}

Rect UnturnedFrame(const Rect& drawn, int16_t angle) {
    const Rect r = SaneRect(drawn);
    if (angle != 900 && angle != 2700) return r;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Width and height change places around the same centre: drawn 0, 0, 100, 40 gives 30, -30,
    // 70, 70.
    const int32_t left = r.left + (w - h) / 2, top = r.top + (h - w) / 2;
    const auto clamp16 = [](int32_t v) {
        return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
    };
    return Rect{clamp16(left), clamp16(top), clamp16(left + h), clamp16(top + w)};
}

int16_t ShownRepetitions(const LayoutObjectEntry& e, bool* sideBySide) {
    // Read as signed, the word gives the direction by its sign and the number by its size: 0xFFFD
    // is three side by side. Zero counts as one, so callers can divide by the result.
    const auto shown = int16_t(e.kindWord1);
    if (sideBySide) *sideBySide = shown < 0;
    return int16_t(std::clamp<int32_t>(std::abs(int32_t(shown)), 1, kMaxRepetitions));
}

int16_t ShownPortalRows(const LayoutObjectEntry& e) {
    return int16_t(std::clamp<int32_t>(PortalRows(e), 1, kMaxPortalRows));
}

bool GetObjectDrawBounds(int16_t layout, int16_t object, bool withFrame, int16_t repetition,
                         Rect* bounds, int16_t* dh, int16_t* dv) {
    int16_t count = 0;
    const LayoutObjectEntry* e = ObjectOf(layout, object, &count);
    if (!e) return false;
    Rect r = SaneRect(e->bounds);
    *dh = *dv = 0;
    if (e->kind == kLayoutFieldObject) {
        bool across = false;
        const int16_t shown = ShownRepetitions(*e, &across);
        // Repetitions count from 1, and one out of range is pulled to the nearest shown: with
        // three shown, 0 gives the first and 9 the third.
        const int32_t n = std::clamp<int32_t>(repetition, 1, shown) - 1;
        if (across) {
            const auto step = int16_t((r.right - r.left) / shown);
            r.right = int16_t(r.left + step);
            *dh = step;
        } else {
            // The division drops the remainder: 100 units with three repetitions give steps of 33,
            // so the third ends at 99 and the last unit belongs to none. RepetitionAtPoint returns
            // 0 there.
            const auto step = int16_t((r.bottom - r.top) / shown);
            r.bottom = int16_t(r.top + step);
            *dv = step;
        }
        r.left = Clamp16(r.left + n * *dh), r.right = Clamp16(r.right + n * *dh);
        r.top = Clamp16(r.top + n * *dv), r.bottom = Clamp16(r.bottom + n * *dv);
    }
    if (withFrame) {
        r.left = Clamp16(r.left - 1), r.top = Clamp16(r.top - 1);
        r.right = Clamp16(r.right + 1), r.bottom = Clamp16(r.bottom + 1);
    }
    *bounds = r;
    return true;
}

int16_t RepetitionAtPoint(int16_t layout, int16_t object, Point point) {
    int16_t count = 0;
    const LayoutObjectEntry* e = ObjectOf(layout, object, &count);
    if (!e) return 0;
    const int16_t shown = e->kind == kLayoutFieldObject ? ShownRepetitions(*e, nullptr) : 1;
    for (int16_t n = 1; n <= shown; ++n) {
        Rect r;
        int16_t dh, dv;
        if (GetObjectDrawBounds(layout, object, false, n, &r, &dh, &dv) && Contains(r, point))
            return n;
    }
    return 0;
}

bool GetPortalRowRect(int16_t layout, int16_t portal, int16_t, int16_t, Rect* row,
                      int16_t* rowHeight) {
    int16_t count = 0;
    const LayoutObjectEntry* e = ObjectOf(layout, portal, &count);
    if (!e || e->kind != kLayoutPortalObject) return false;
    // The row height is at least 1, even for a portal of no height or with more rows than units;
    // 100 units with three rows give 33.
    const Rect r = SaneRect(e->bounds);
    *rowHeight = int16_t(std::max(1, (r.bottom - r.top) / ShownPortalRows(*e)));
    *row = Rect{r.left, r.top, r.right, Clamp16(r.top + *rowHeight)};
    return true;
}

// On entry *index chooses the search: zero or more tests just that object, a negative value looks
// through the whole list. It is changed only on a hit, while *button and *group are reset to -1
// first, so a miss leaves them so.
bool HitLayoutObject(DocumentRecord*, Point point, Handle objects, int16_t, int16_t* index,
                     int16_t* button, int16_t* group) {
    *button = *group = -1;
    if (!objects) return false;
    const auto count = int16_t(GetHandleSize(objects) / sizeof(LayoutObjectEntry));
    const LayoutObjectEntry* all = LayoutObjectAt(objects, 0);
    const auto hits = [&](int16_t i) {
        const LayoutObjectEntry& e = all[i];
        if (e.state & kObjectDeletedForUndo) return false;
        if (e.kind == kLayoutGroupEnd) return false;
        return Contains(SaneRect(e.bounds), point);
    };
    int16_t hit = -1;
    if (*index >= 0) {
        if (*index < count && hits(*index)) hit = *index;
    } else {
        // Going from the end lets the later of two overlapping objects win.
        for (int16_t i = int16_t(count - 1); i >= 0 && hit < 0; --i)
            if (hits(i)) hit = i;
    }
    if (hit < 0) return false;
    *index = hit;
    // A hit on a group begin returns that begin itself. Only the innermost group is reported, and
    // *button repeats its index when it has a step, so a plain group inside a button leaves
    // *button at -1.
    const int16_t begin = EnclosingGroup(all, hit);
    if (begin >= 0) {
        *group = begin;
        if (all[begin].stepCode != 0) *button = begin;
    }
    return true;
}

void GetObjectRegion(DocumentRecord* document, int16_t index, int16_t frameOffset, int16_t,
                     HRGN region) {
    // Emptied first, so an object that cannot be found leaves an empty region.
    SetRectRgn(region, 0, 0, 0, 0);
    Rect r;
    int16_t dh, dv;
    if (!GetObjectDrawBounds(document->currentLayout, index, true, 1, &r, &dh, &dv)) return;
    int16_t count = 0;
    // Not null here, because GetObjectDrawBounds has just found the same index in the same layout.
    const LayoutObjectEntry* e = ObjectOf(document->currentLayout, index, &count);
    // Every repetition (or portal row) lies within the object's bounds.
    if (e->kind == kLayoutFieldObject) r = SaneRect(e->bounds);
    LayoutView view{0, frameOffset, DocumentZoom(document)};
    const Rect p = PortRect(ToPixels(r, view));
    SetRectRgn(region, p.left, p.top, p.right, p.bottom);
}

void GetPageRect(DocumentRecord*, Rect* page) {
    *page = kLetterPaper;
}

PixelRect PageDisplayRect(DocumentRecord* document) {
    Rect page;
    GetPageRect(document, &page);
    return ToPixels(page, LayoutView{0, 0, DocumentZoom(document)});
}

void LayoutDisplayRects(DocumentRecord* document, Rect* content, Rect* page) {
    ClientAreaOf(&document->drawing, content);
    *page = PortRect(PageDisplayRect(document));
}

// A missing document or a zoom of zero or less counts as 100, so scaled rectangles neither vanish
// nor turn over.
int32_t DocumentZoom(const DocumentRecord* document) {
    const int32_t zoom = document ? document->drawing.zoom : 100;
    return zoom > 0 ? zoom : 100;
}
