// The record area's parts, list rows, the bar's top record and scrolling.
#include "app/docwindow/record_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_tools.h"
#include "app/layout/object_geometry.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/support/drawing_calls.h"
#include "app/support/port_stack.h"
#include "toolbox/port_coords.h"
#include "win/windows.h"

namespace {

int32_t ZoomOf(const DocumentRecord* d) {
    return DocumentZoom(d);
}

// Lengths are computed in 64 bits and pinned to the 32-bit range here, so a very long list
// saturates at the limit instead of wrapping to a negative height.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Without withCount the count keeps its default. Such metrics suit ListRowOffset, which does not
// read the count, but not ListTopFromBar or ListDocumentHeight.
ListMetrics MetricsOf(DocumentRecord* d, bool withCount) {
    ListMetrics m;
    m.zoom = ZoomOf(d);
    m.rowHeight = d->bodyHeight;
    m.leadingHeight = d->leadingSummaryHeight;
    m.trailingHeight = PartHeightOfKind(d, kPartTrailingGrandSummary);
    if (withCount && d->currentInstance) m.count = CountRelatedRecords(d->currentInstance);
    return m;
}

// The product is scaled once and truncated. Three rows of 15 units at 150 percent give 67 pixels,
// while three rows scaled singly give 66, so callers multiply by the row count first.
int64_t Zoomed(const ListMetrics& m, int64_t units) {
    return units * m.zoom / 100;
}

}  // namespace

int32_t ZoomedLength(const DocumentRecord* d, int64_t units) {
    return Clamp32(units * ZoomOf(d) / 100);
}

// Not an exact inverse of ZoomedLength, since both truncate: at 150 percent, 15 units become 22
// pixels, which come back as 14 units. The zoom must not be zero.
int32_t UnzoomedLength(const DocumentRecord* d, int64_t pixels) {
    return Clamp32(pixels * 100 / ZoomOf(d));
}

int32_t ListDocumentHeight(const ListMetrics& m) {
    const int64_t rows = Zoomed(m, int64_t(std::max(m.count, 0)) * m.rowHeight);
    return Clamp32(rows + Zoomed(m, m.leadingHeight) + Zoomed(m, m.trailingHeight));
}

// Splits a bar value into the top record and the pixels scrolled past its start. With zoom 100,
// leading height 30, rows of 20 and 10 records, a bar value of 75 leaves 45 after the summary, so
// record 3 is on top with remainder 5.
ListTop ListTopFromBar(const ListMetrics& m, int32_t barValue) {
    ListTop t;
    int64_t v = barValue;
    // While the summary or the first row is on top, the remainder still includes the summary's
    // height. Drawing and VisibleRowCount rely on this: they count the summary in whenever
    // topRecord is at most 1.
    if (v < Zoomed(m, int64_t(m.leadingHeight) + m.rowHeight)) {
        t.record = std::min(1, std::max(m.count, 0));
        t.remainder = barValue;
        return t;
    }
    v -= Zoomed(m, m.leadingHeight);
    int64_t top = 1;
    if (Zoomed(m, m.rowHeight) > 0) top = (v * 100 / m.zoom) / m.rowHeight + 1;
    // A bar value beyond the last row keeps the last record on top and leaves the excess in the
    // remainder. An empty list gives record 0.
    top = std::min<int64_t>(top, std::max(m.count, 0));
    if (top > 0) v -= Zoomed(m, (top - 1) * m.rowHeight);
    t.record = int32_t(top);
    t.remainder = Clamp32(std::max<int64_t>(v, 0));
    return t;
}

// The result is in unzoomed units and is negative for rows above first. With rows of 20, position
// 5 seen from first 3 gives 40. Position 0 stands for no current record and adds no row distance.
int64_t ListRowOffset(const ListMetrics& m, int32_t position, int32_t first) {
    int64_t offset = 0;
    if (position > 0) offset = (int64_t(position) - first) * std::max<int16_t>(m.rowHeight, 1);
    if (first <= 1) offset += m.leadingHeight;
    return offset;
}

int16_t PartHeightOfKind(const DocumentRecord* d, uint8_t kind) {
    if (!d->layoutParts) return 0;
    const int16_t i = FindPartOfKind(d, kind);
    return i >= 0 ? reinterpret_cast<const LayoutPartEntry*>(*d->layoutParts)[i].height
                  : int16_t(0);
}

bool TextRulerShown(const DocumentRecord* d) {
    return (d->windowMode == kModeBrowse || d->windowMode == kModeFind) &&
           (d->viewOptions & kViewOptionTextRuler) != 0;
}

void SelectWindowPart(DocumentRecord* d, uint8_t part) {
    // The part's origin is recomputed even when it is the part selected
    // last: the scroll values may have moved since.
    d->drawing.currentPart = kNoPart;
    SetWindowPort(&d->drawing, part);
}

// Parts are compared by number, so each deduction also applies to every higher-numbered part.
// Renumbering them would change which bands are taken off.
void GetWindowPartRect(DocumentRecord* d, Rect* rect, Point* topLeft, uint8_t part) {
    Rect r = d->contentRect;
    if (part >= kContentBelowRulerPart && TextRulerShown(d))
        r.top = Clamp16(r.top + 28 + kRulerBandSize);
    // Layout's graphic rulers take a band along the top and the left.
    if (part >= kContentBelowRulerPart && d->windowMode == kModeLayout &&
        (d->windowFlags & kWindowFlagGraphicRulers)) {
        r.top = Clamp16(r.top + RulerBandSize());
        r.left = Clamp16(r.left + RulerBandSize());
    }
    if (part >= kRecordAreaPart && InListView(d)) {
        const int32_t header = ZoomedLength(d, PartHeightOfKind(d, kPartHeader));
        const int32_t footer = ZoomedLength(d, PartHeightOfKind(d, kPartFooter));
        // Header and footer are both taken off only if some room for rows remains. In 300 pixels
        // at zoom 100, a header of 200 and a footer of 100 exceed the 295 allowed, so only the
        // header is kept.
        const int32_t room = r.bottom - r.top - ZoomedLength(d, 5);
        if (header + footer < room) {
            r.top = Clamp16(r.top + header);
            r.bottom = Clamp16(r.bottom - footer);
        } else if (header < room) {
            r.top = Clamp16(r.top + header);
        }
    }
    *rect = r;
    if (topLeft) *topLeft = MakePoint(r.left, r.top);
}

// The strip lies left of the content and stops one pixel short of it; DrawCurrentRecordMarker
// draws its vertical line in that column.
void GetMarkerRect(const DocumentRecord* d, Rect* rect) {
    const Rect& c = d->contentRect;
    *rect = Rect{int16_t(c.left - kMarkerColumns), c.top, int16_t(c.left - 1), c.bottom};
}

// Counts whole rows in the currently selected part, so the record area must be selected first.
// DrawListRows adds two for rows cut off at the edges.
int32_t VisibleRowCount(DocumentRecord* d) {
    const Rect& part = d->drawing.partRect;
    int64_t height = part.bottom - part.top;
    if (d->topRecord <= 1)
        height -=
            std::max<int64_t>(0, ZoomedLength(d, d->leadingSummaryHeight) - d->drawing.scrollV);
    const int64_t row = std::max(ZoomedLength(d, d->bodyHeight), 1);
    return Clamp32(std::max<int64_t>(height, 0) / row);
}

// The offset is written even when the answer is false, which means it is too large to place the
// row.
bool GetRecordRowOffset(RelationInstance* r, int32_t first, int32_t* offset) {
    DocumentRecord* d = r->document;
    const ListMetrics m = MetricsOf(d, false);
    const int64_t o = ListRowOffset(m, HasCurrentRecord(r) ? RelationRecordPosition(r) : 0, first);
    *offset = Clamp32(o);
    return std::llabs(o) < kRowOffsetLimit;
}

// With rows of 20 pixels, 47 becomes 40. Amounts up to one row, and negative ones, stay as they
// are.
void RoundScrollToRows(const DocumentRecord* d, int32_t* amount) {
    if (!InListView(d) || d->bodyPart < 0) return;
    const int32_t row = ZoomedLength(d, d->bodyHeight);
    if (row > 0 && row < *amount) *amount = *amount / row * row;
}

// The active field moves by the difference between the old and new offsets: from 40 to 100 it
// shifts by 60. The old offset must be read before the fields are overwritten. A row that can no
// longer be placed takes its old shift back.
void UpdateCurrentRowOffset(DocumentRecord* d) {
    const int32_t old = d->currentRowPlaced ? -ZoomedLength(d, d->currentRowOffset) : 0;
    int32_t offset = 0;
    d->currentRowPlaced = 0;
    if (d->currentInstance)
        d->currentRowPlaced = GetRecordRowOffset(d->currentInstance, d->topRecord, &offset) ? 1 : 0;
    d->currentRowOffset = offset - d->bodyTop;
    const int32_t shift = d->currentRowPlaced ? old + ZoomedLength(d, d->currentRowOffset) : old;
    OffsetActiveField(d, shift, true);
}

void SyncListScroll(DocumentRecord* d) {
    if (!InListView(d)) {
        if (d->rowInstance) CloseRelationInstance(&d->rowInstance);
        d->drawing.scrollV = d->scrollBarV;
        d->currentRowOffset = 0;
        d->currentRowPlaced = 1;
        return;
    }
    if (d->drawing.scrollV > d->scrollMaximumV) InvalidateRecordArea(d, 0);
    const ListTop top = ListTopFromBar(MetricsOf(d, true), d->scrollBarV);
    d->topRecord = top.record;
    if (!d->rowInstance && d->currentInstance)
        (void)CopyRelationInstance(d->currentInstance, &d->rowInstance);
    // If the top record can't be reached, the instance gets the empty key, and DrawListRows then
    // draws no rows.
    if (d->rowInstance && !(top.record > 0 && GotoRelatedRecord(d->rowInstance, top.record) &&
                            HasCurrentRecord(d->rowInstance)))
        SetCurrentRecordKey(d->rowInstance, kNoRecordKey.data());
    d->drawing.scrollV = top.remainder;
    // Must follow the change of topRecord, from which the row offset is measured.
    UpdateCurrentRowOffset(d);
}

void ScrollRecordContent(DocumentRecord* d, int32_t dh, int32_t dv) {
    if (!d->window) return;
    const bool list = InListView(d);
    Rect area{};
    GetWindowPartRect(d, &area, nullptr, kRecordAreaPart);
    auto scroll = [&](const Rect& r, int32_t x, int32_t y) {
        const RECT w{r.left, r.top, r.right, r.bottom};
        if (w.right > w.left && w.bottom > w.top)
            ScrollWindowEx(d->window, x, y, &w, &w, nullptr, nullptr, SW_INVALIDATE);
    };
    if (dh != 0) {
        Rect moved = area;
        if (list) {
            moved = d->contentRect;
            if (TextRulerShown(d)) moved.top = Clamp16(moved.top + 25);
        } else if (TextRulerShown(d)) {
            moved.top = Clamp16(moved.top - (kRulerBandSize + 5));
        }
        scroll(moved, -dh, 0);
    }
    if (dv != 0) {
        // Vertically only the rows and their marker move, so the header and footer stay in place;
        // a horizontal scroll moves them too.
        if (list) {
            Rect marker{};
            GetMarkerRect(d, &marker);
            marker.top = area.top;
            marker.bottom = area.bottom;
            scroll(marker, 0, -dv);
        }
        scroll(area, 0, -dv);
    }
}

void GetRecordDocumentSize(DocumentRecord* d, int32_t* width, int32_t* height) {
    *width = ZoomedLength(d, d->layoutWidth);
    if (InListView(d))
        *height = ListDocumentHeight(MetricsOf(d, true));
    else
        *height = ZoomedLength(d, d->layoutParts ? LayoutHeight(d) : 0);
}

void ScrollRecordIntoView(RelationInstance* instance) {
    RelationInstance* r = instance ? RelationSource(instance) : nullptr;
    if (instance && !r) r = instance;
    DocumentRecord* d = r ? r->document : nullptr;
    NoteRedrawCall(d, RedrawCall::kScrollRecordIntoView);
    if (!d || d->drawing.inUse == kWindowRecordFree || !InListView(d)) return;
    int32_t y = 0;
    (void)GetRecordRowOffset(r, 1, &y);
    const int32_t top = ZoomedLength(d, y);
    const int32_t bottom = ZoomedLength(d, int64_t(y) + d->bodyHeight);
    const int32_t s = d->scrollBarV;
    Rect area{};
    GetWindowPartRect(d, &area, nullptr, kRecordAreaPart);
    const int32_t h = area.bottom - area.top;
    // A row at least as tall as the area is aligned by its top. Otherwise the scroll is the least
    // needed: with 100 pixels shown from 40, a row ending at 150 scrolls by 10.
    if (top < s || h - (bottom - top) <= 0)
        ScrollDocumentBy(d, 0, top - s);
    else if (bottom > s + h)
        ScrollDocumentBy(d, 0, bottom - (s + h));
}

bool IsRecordRowValid(DocumentRecord* d, Point point) {
    if (!InListView(d)) return true;
    if (d->bodyPart < 0) return false;
    const int32_t v = PointV(point);
    return v >= d->bodyTop && v < d->bodyTop + d->bodyHeight && d->currentInstance &&
           CountRelatedRecords(d->currentInstance) > 0;
}
