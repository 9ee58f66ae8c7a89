// The Size palette's values for the selection.
#include "app/layout/size_palette_values.h"

#include <algorithm>
#include <cstdlib>

#include "app/files/document_record.h"
#include "app/layout/layout_events.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_geometry.h"
#include "app/support/drawing_calls.h"
#include "app/support/layout_units.h"
#include "toolbox/port_coords.h"

namespace {

// An object's state bits: selected, deleted and kept for undo.
constexpr uint8_t kSelected = 0x40, kDeletedForUndo = 0x80;

bool g_open = false;
SizeValues g_shown;

// Redraws only on a change. While the palette is closed nothing is stored either, so g_shown keeps
// the zeros that closing gave it.
void ShowValues(const SizeValues& values) {
    if (!g_open || values == g_shown) return;
    g_shown = values;
    DrawSizePalette();
}

}  // namespace

void SetSizePaletteOpen(bool open) {
    g_open = open;
    if (!open) g_shown = SizeValues{};
}

bool SizePaletteOpen() {
    return g_open;
}

const SizeValues& SizePaletteShown() {
    return g_shown;
}

bool SizePaletteAllZero() {
    return g_shown == SizeValues{};
}

void ClearSizePalette() {
    ShowValues(SizeValues{});
}

void ShowRectInSizePalette(DocumentRecord* d, const Rect& rect, bool zoomed) {
    if (rect.left < 0 || rect.top < 0) {
        ClearSizePalette();
        return;
    }
    if (!g_open) return;
    Rect r = rect;
    if (zoomed) UnzoomRect(&r);
    Rect page{};
    GetPageRect(d, &page);
    // Added after the zoom is removed, so the page's corner is not itself scaled. With that corner
    // at 5, 5 the rectangle 10, 20, 110, 70 shows as 15, 25, 115, 75, 100 wide and 50 high.
    OffsetRect(&r, page.left, page.top);
    ShowValues(SizeValues{r.left, r.top, r.right, r.bottom, int16_t(std::abs(r.right - r.left)),
                          int16_t(std::abs(r.bottom - r.top))});
}

// A point is passed on as a square of one unit, so the palette shows 1 for both its width and its
// height.
void ShowPointInSizePalette(DocumentRecord* d, Point at) {
    const int16_t h = PointH(at), v = PointV(at);
    ShowRectInSizePalette(d, Rect{h, v, int16_t(h + 1), int16_t(v + 1)}, false);
}

// Joins the bounds of the selected objects that are not deleted. A null document or an empty
// selection gives false and an empty rectangle.
bool SelectionBounds(DocumentRecord* d, Rect* bounds) {
    *bounds = Rect{};
    int16_t count = 0;
    Handle list = d ? GetLayoutObjectList(d->currentLayout, &count) : nullptr;
    // Marks the first object found, which replaces the empty rectangle. Joining it to that
    // rectangle instead would stretch the result to the point 0, 0.
    bool any = false;
    for (int16_t i = 0; list && i < count; ++i) {
        const LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        if (!(e.state & kSelected) || (e.state & kDeletedForUndo)) continue;
        const Rect r = SaneRect(e.bounds);
        *bounds = any ? Rect{std::min(bounds->left, r.left), std::min(bounds->top, r.top),
                             std::max(bounds->right, r.right), std::max(bounds->bottom, r.bottom)}
                      : r;
        any = true;
    }
    return any;
}

void ShowSelectionInSizePalette(DocumentRecord* d, bool clear) {
    Rect bounds{};
    if (clear || !SelectionBounds(d, &bounds)) {
        ClearSizePalette();
        return;
    }
    ShowRectInSizePalette(d, bounds, false);
}
