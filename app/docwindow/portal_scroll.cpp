// The active portal: its state, its pixel scrolling and its selected row.
#include "app/docwindow/portal_scroll.h"

#include <algorithm>
#include <cstdlib>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_scroll_bar.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/files/documents.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_drawing.h"
#include "app/layout/object_geometry.h"
#include "app/support/drawing_calls.h"
#include "app/support/port_stack.h"
#include "app/support/window_calls.h"

namespace {

// Holds one active portal for the whole program: its place in the window, its scroll position and
// its selected row. SetActivePortal measures the portal from the layout, SetupPortalScroll derives
// the bar's range, and scrolling by bar, distance or selected row then passes through
// SetPortalScrollPos, which turns the pixel position into a first shown record and a remainder.
// Mirror copies that result to the field editor and the record drawing, so it has to follow a
// change of the scroll state. The geometry is in zoomed window pixels taken at activation.
ActivePortalState g_portal;
// The object flags under which a portal's rows are never erased.
constexpr uint16_t kNoEraseFlags = 0x0404;

// Accepts null. Content that is already wholly invalid counts as not drawable, since it will be
// redrawn anyway and single rectangles add nothing.
bool Drawable(const DocumentRecord* d) {
    return d && d->drawing.port && !d->wholeContentInvalid && !EditState().noDraw;
}

// Invalidates (window pixels) in the document's whole-window part.
void Invalidate(DocumentRecord* d, const Rect& r) {
    if (!Drawable(d) || EmptyRect(&r)) return;
    PushPort();
    SetWindowPort(&d->drawing, kWholeWindowPart);
    InvalRect(&r);
    PopPort();
}

// Layout units to window pixels of the record area (the list row's offset
// added).
Rect ToWindow(DocumentRecord* d, const Rect& units) {
    Rect area{};
    GetWindowPartRect(d, &area, nullptr, kRecordAreaPart);
    const int32_t h = area.left - d->drawing.scrollH;
    // The list row's offset is in layout units, so it is zoomed before it joins the pixel values;
    // scrollV is subtracted as pixels.
    const int32_t v =
        area.top - d->drawing.scrollV + ZoomedLength(d, d->listView ? d->currentRowOffset : 0);
    return Rect{Clamp16(h + ZoomedLength(d, units.left)), Clamp16(v + ZoomedLength(d, units.top)),
                Clamp16(h + ZoomedLength(d, units.right)),
                Clamp16(v + ZoomedLength(d, units.bottom))};
}

// The editor's and the record drawing's copies of the scroll state: fields
// are placed and the portal's rows drawn from the first shown record.
void Mirror() {
    FieldEditState& s = EditState();
    s.portalScroll = g_portal.scrolling;
    s.portalFirstShown = g_portal.firstShown;
    s.portalRemainder = g_portal.remainder;
    SetScrolledPortal(g_portal.scrolling ? ScrolledPortal{g_portal.window, g_portal.portal,
                                                          g_portal.firstShown, g_portal.remainder}
                                         : ScrolledPortal{});
}

void EndPortal(DocumentRecord* d) {
    // The order matters: the highlight and the scroll reset both read the row, the rows area and
    // the position, which the next assignment wipes.
    HighlightPortalRow(d, true);
    EndPortalScroll(d);
    g_portal = ActivePortalState{};
    Mirror();
}

int16_t BarSide(const DocumentRecord* d) {
    return Clamp16(ZoomedLength(d, kBarUnits));
}

// The window whose portal bar is being tracked, for the bar's scroller.
DocumentRecord* g_barWindow = nullptr;

// The bar's callback receives nothing but a distance, so the window comes from g_barWindow, which
// is set just while PortalBarClick tracks the mouse.
void ScrollTrackedPortal(int32_t distance) {
    if (g_barWindow) ScrollPortal(g_barWindow, distance, true);
}

}  // namespace

ActivePortalState& ActivePortal() {
    return g_portal;
}

// The distance from the first record at the top to the last one fully in view. Ten records of 20
// pixels in an area of 100 give 9 * 20 + 20 - 100 = 100; three records give -40, which becomes 0.
// The sum is made in 64 bits so that many records cannot overflow it.
int32_t PortalScrollMaximum(int32_t records, int16_t rowHeight, int16_t firstRowBottom,
                            int16_t visibleHeight) {
    const int64_t m =
        int64_t(std::max(records, 1) - 1) * rowHeight + firstRowBottom - visibleHeight;
    return int32_t(std::clamp<int64_t>(m, 0, INT32_MAX));
}

// Splits a pixel position into a record, counted from 1, and a remainder that is zero or negative
// for positions from 0 up. Position 45 with rows of 20 gives record 3 and 2 * 20 - 45 = -5: record
// 3 begins 5 pixels above the rows area.
PortalOffset PortalOffsetAt(int32_t position, int16_t rowHeight) {
    if (rowHeight <= 0) return {};
    PortalOffset o;
    o.firstShown = position / rowHeight + 1;
    o.remainder = int32_t(int64_t(o.firstShown - 1) * rowHeight - position);
    return o;
}

int32_t RowIntoViewDistance(int32_t record, int32_t firstShown, int16_t rowsShown,
                            int16_t rowHeight, int32_t remainder) {
    int64_t rows = 0;
    // The first shown record is included because it may be cut off at the top: zero rows plus a
    // remainder of -5 scrolls back 5 pixels and lines it up.
    if (record <= firstShown)
        rows = int64_t(record) - firstShown;
    else if (record >= int64_t(firstShown) + rowsShown)
        rows = int64_t(record) - (int64_t(firstShown) + rowsShown - 1);
    else
        return 0;
    // With record 3 first, four rows of 20 and a remainder of -5, record 7 is one row too far: 20
    // - 5 = 15. From position 45 that leads to 60, where records 4 to 7 fill the area exactly.
    return int32_t(std::clamp<int64_t>(rows * rowHeight + remainder, INT32_MIN, INT32_MAX));
}

void SetActivePortal(DocumentRecord* d, int16_t portal, int32_t record) {
    if (!d || portal < 0 || d->windowMode != kModeBrowse) {
        // A call without a usable portal ends the active one when it names a record; with record 0
        // it changes nothing. The stored window is used because d may be null or another document.
        if (g_portal.portal >= 0 && record > 0) EndPortal(g_portal.window);
        return;
    }
    // For the portal already active the geometry and the scroll position stay; just the selected
    // row and the range are brought up to date below.
    if (g_portal.portal != portal || g_portal.window != d) {
        EndPortalScroll(d);
        // Cleared before the lookups, so that an early return leaves the default state and not
        // half of the old portal.
        g_portal = ActivePortalState{};
        int16_t count = 0;
        Handle list = GetLayoutObjectList(d->currentLayout, &count);
        if (!list || portal >= count) return;
        const LayoutObjectEntry& e = LayoutObjectAt(list, 0)[portal];
        if (e.kind != kPortalObject) return;
        Rect row{};
        int16_t rowHeight = 0;
        if (!GetPortalRowRect(d->currentLayout, portal, 0, 0, &row, &rowHeight)) return;
        g_portal.window = d;
        g_portal.portal = portal;
        g_portal.entry = e;
        g_portal.rowsShown = std::max<int16_t>(PortalRows(e), 1);
        g_portal.hasBar = (PortalOptions(e) & kPortalShowsAllRows) != 0;
        g_portal.rowHeight = Clamp16(ZoomedLength(d, rowHeight));
        const Rect first = ToWindow(d, row);
        // Built from the zoomed row height, so the area is a whole number of the rows that
        // scrolling counts in: four rows of 20 make 80 pixels.
        g_portal.rowsArea =
            Rect{first.left, first.top, first.right,
                 Clamp16(first.top + int32_t(g_portal.rowsShown) * g_portal.rowHeight)};
        g_portal.firstRow = first;
        // Moved to a zero origin: its bottom then serves as the row's height in the maximum, and
        // PortalRowRect can add it to any row's position.
        OffsetRect(&g_portal.firstRow, int16_t(-first.left), int16_t(-first.top));
    }
    g_portal.rowRecord = record;
    const int32_t related = PortalRowCount(d, portal, &g_portal.entry);
    SetupPortalScroll(d, related);
    if (record > related) {
        // With no row record PortalRowRect fails, so EndPortal does not try to unhighlight a row
        // that lies past the last related record.
        g_portal.rowRecord = 0;
        EndPortal(d);
    }
}

void SetupPortalScroll(DocumentRecord* d, int32_t records) {
    ActivePortalState& p = g_portal;
    if (p.hasBar) {
        const int16_t side = BarSide(d);
        // The bar is placed once per activation, so later calls for the same portal keep the
        // position and recompute just the range.
        if (!p.barPlaced) {
            p.bar = Rect{int16_t(p.rowsArea.right - side), int16_t(p.rowsArea.top - 1),
                         p.rowsArea.right, int16_t(p.rowsArea.bottom + 1)};
            p.position = p.maximum = 0;
            p.barPlaced = true;
        }
        const int32_t maximum = PortalScrollMaximum(records, p.rowHeight, p.firstRow.bottom,
                                                    int16_t(p.rowsArea.bottom - p.rowsArea.top));
        if (maximum != p.maximum) {
            p.maximum = maximum;
            Invalidate(d, p.bar);
        }
        p.scrolling = true;
    } else {
        p.scrolling = false;
        p.position = p.maximum = 0;
    }
    // A distance of 0 recomputes the first record and the remainder from the kept position and
    // mirrors them, without moving the active field.
    SetPortalScrollPos(d, 0);
}

// Adds the distance unchecked; ScrollPortal limits it to the range beforehand.
void SetPortalScrollPos(DocumentRecord* d, int32_t distance) {
    ActivePortalState& p = g_portal;
    if (p.scrolling && p.rowHeight != 0) {
        p.position += distance;
        const PortalOffset o = PortalOffsetAt(p.position, p.rowHeight);
        p.firstShown = o.firstShown;
        p.remainder = o.remainder;
        // The field being edited moves against the scroll, so that it stays on its row.
        if (distance != 0) OffsetActiveField(d, -distance, true);
    } else {
        p.remainder = 0;
        p.firstShown = 1;
    }
    Mirror();
}

void ScrollPortal(DocumentRecord* d, int32_t distance, bool invalidateBar) {
    ActivePortalState& p = g_portal;
    if (!p.scrolling) return;
    const int32_t target =
        int32_t(std::clamp<int64_t>(int64_t(p.position) + distance, 0, p.maximum));
    // Cut to what can really be moved: at position 90 of 100, a distance of 40 becomes 10. At
    // either end it is 0 and nothing is redrawn.
    distance = target - p.position;
    if (distance == 0) return;
    Invalidate(d, p.rowsArea);
    SetPortalScrollPos(d, distance);
    if (invalidateBar) Invalidate(d, p.bar);
}

void ScrollPortalRowIntoView(DocumentRecord* d) {
    const ActivePortalState& p = g_portal;
    if (p.rowRecord <= 0) return;
    ScrollPortal(
        d, RowIntoViewDistance(p.rowRecord, p.firstShown, p.rowsShown, p.rowHeight, p.remainder),
        true);
}

void EndPortalScroll(DocumentRecord* d) {
    ActivePortalState& p = g_portal;
    // Tested before the position is cleared: rows that were scrolled must be redrawn from record
    // 1, while an unscrolled portal already shows them so.
    if (p.position != 0 && Drawable(d)) {
        Invalidate(d, p.rowsArea);
        Invalidate(d, p.bar);
    }
    p.scrolling = false;
    p.position = 0;
    p.firstShown = 1;
    p.remainder = 0;
    Mirror();
}

// Gives the selected row's place even when it is scrolled out of the area; callers clip where it
// matters. With the area's top at 100, record 3 first, rows of 20 and a remainder of -5, record 4
// starts at 100 + 20 - 5 = 115.
bool PortalRowRect(Rect* row) {
    const ActivePortalState& p = g_portal;
    if (p.portal < 0 || p.rowRecord <= 0) return false;
    const int64_t down =
        p.rowsArea.top + int64_t(p.rowRecord - p.firstShown) * p.rowHeight + p.remainder;
    *row = p.firstRow;
    row->left = Clamp16(p.rowsArea.left + p.firstRow.left);
    row->right = Clamp16(p.rowsArea.left + p.firstRow.right);
    row->top = Clamp16(down + p.firstRow.top);
    row->bottom = Clamp16(down + p.firstRow.bottom);
    return true;
}

void HighlightPortalRow(DocumentRecord* d, bool erase) {
    Rect row{};
    if (!g_portal.highlighted || !Drawable(d) || !PortalRowRect(&row)) return;
    // Clipped so that a partly scrolled row marks nothing outside the portal; a row wholly out of
    // view ends up with an empty rectangle.
    row.top = std::max(row.top, g_portal.rowsArea.top);
    row.bottom = std::min(row.bottom, g_portal.rowsArea.bottom);
    if (erase && !(g_portal.entry.flags & kNoEraseFlags)) {
        Invalidate(d, row);
        return;
    }
    PushPort();
    SetWindowPort(&d->drawing, kWholeWindowPart);
    // Inverting is its own undoing, so a second call at the same place restores the pixels.
    InvertRect(&row);
    PopPort();
}

void SelectPortalRow(DocumentRecord* d, int16_t portal, int32_t record, bool highlight) {
    SetActivePortal(d, portal, record);
    // SetActivePortal may have refused or ended the portal, for instance when the record lies
    // beyond the related ones.
    if (g_portal.portal < 0) {
        g_portal.highlighted = false;
        return;
    }
    FieldEditState& s = EditState();
    s.displayKind = kDisplayPortalRow;
    s.objectPosition = -1;
    g_portal.highlighted = highlight;
    if (!highlight) return;
    Rect row{};
    // Needed for a row already in view, where the scroll below has distance 0 and invalidates
    // nothing.
    if (PortalRowRect(&row)) Invalidate(d, row);
    ScrollPortalRowIntoView(d);
}

void EndActivePortal(DocumentRecord* d) {
    if (g_portal.portal >= 0 && g_portal.window == d) EndPortal(d);
}

// Forgets the portal without touching its window: unlike EndPortal it invalidates and inverts
// nothing.
void ClearActivePortal() {
    g_portal = ActivePortalState{};
    Mirror();
}

// Returns true when the click belonged to the bar, which tells the caller to do nothing more with
// it. Tracking scrolls through ScrollTrackedPortal while the call runs.
bool PortalBarClick(DocumentRecord* d, Point where) {
    const ActivePortalState& p = g_portal;
    if (!d || p.window != d || !p.scrolling || !p.hasBar || !PtInRect(where, &p.bar)) return false;
    g_barWindow = d;
    (void)FieldScrollBar(kBarTrack, where, p.position, p.maximum, p.bar, BarSide(d), true, 0,
                         p.rowsArea.bottom - p.rowsArea.top, ScrollTrackedPortal);
    g_barWindow = nullptr;
    return true;
}

void DrawActivePortalBar(DocumentRecord* d) {
    const ActivePortalState& p = g_portal;
    if (!d || p.window != d || !p.scrolling || !p.hasBar || !Drawable(d)) return;
    PushPort();
    SetWindowPort(&d->drawing, kWholeWindowPart);
    (void)FieldScrollBar(kBarDraw, 0, p.position, p.maximum, p.bar, BarSide(d), true, 0, 0,
                         nullptr);
    PopPort();
}
