// Hit testing of a Browse or Find window's record area.
#include "app/docwindow/record_hit.h"

#include <algorithm>
#include <cstdlib>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_parts.h"
#include "app/layout/object_geometry.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/support/memory_calls.h"
#include "toolbox/port_coords.h"

namespace {

// Works out what lies under a point of the record area: the list row, the layout part, then the
// button, field or portal row. HitTestRecordArea runs the steps in a fixed order: HitRecordRow
// chooses row and part and shifts the point to the current record's row, PointToPartFrame turns it
// into unzoomed units, and HitTestObjects walks the layout's objects. HitPortalRow calls
// HitTestObjects again for the objects inside one portal. The RecordHit carries the findings
// between steps, so partKind must be set before objects are tested. HitTestForDrop asks the active
// field first.
Point MovedV(Point p, int64_t dv) {
    return MakePoint(PointH(p), Clamp16(int64_t(PointV(p)) + dv));
}

// Left and top edges count as inside, right and bottom do not, so a point on the edge shared by
// two rectangles belongs to one of them.
bool Inside(const Rect& r, Point p) {
    return PointH(p) >= r.left && PointH(p) < r.right && PointV(p) >= r.top && PointV(p) < r.bottom;
}

// Floor division, so that a point above the list's start counts back from
// the top record.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // For -5 / 20 the quotient is 0 with a remainder and differing signs, so the result is -1; 5 /
    // 20 stays 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The record area in its own coordinates (pixels): its window rectangle
// moved to the scroll position, as selecting part 4 makes it.
Rect RecordAreaRect(DocumentRecord* d) {
    Rect r{};
    GetWindowPartRect(d, &r, nullptr, kRecordAreaPart);
    const int32_t h = d->drawing.scrollH, v = d->drawing.scrollV;
    // Only the size of the window rectangle is kept: with scrollV 300 and a part from 40 to 440
    // the area runs from 300 to 700.
    return Rect{Clamp16(h), Clamp16(v), Clamp16(int64_t(h) + r.right - r.left),
                Clamp16(int64_t(v) + r.bottom - r.top)};
}

const LayoutPartEntry* PartsOf(const DocumentRecord* d) {
    return d->layoutParts ? reinterpret_cast<const LayoutPartEntry*>(*d->layoutParts) : nullptr;
}

int16_t PartTop(const DocumentRecord* d, uint8_t kind) {
    const int16_t i = FindPartOfKind(d, kind);
    return i >= 0 ? PartsOf(d)[i].top : int16_t(0);
}

int32_t CurrentPosition(const DocumentRecord* d) {
    RelationInstance* set = d->currentInstance;
    // Position 0 stands for no current record, which PointToPartFrame tests for.
    return set && HasCurrentRecord(set) ? RelationRecordPosition(set) : 0;
}

// The part kind whose extent holds the object's top; 4 outside list view.
uint8_t PartKindOfObject(const DocumentRecord* d, const LayoutObjectEntry& e) {
    const int16_t i = LayoutPartAt(d, &e);
    return i >= 0 ? PartsOf(d)[i].kind : uint8_t(0xFF);
}

}  // namespace

bool LayoutAccessible(const DocumentRecord* d) {
    return d && d->currentLayout >= 0 && !d->layoutNoAccess &&
           !(d->windowFlags & kWindowFlagNoLayoutAccess);
}

Point WindowToRecordArea(DocumentRecord* d, Point p) {
    Rect r{};
    GetWindowPartRect(d, &r, nullptr, kRecordAreaPart);
    // Undoes the part's place in the window and adds the scroll position: with r.top 40 and
    // scrollV 300, a point at 100 becomes 360. It yields the coordinates that HitRecordRow
    // expects.
    return MakePoint(Clamp16(int64_t(PointH(p)) - r.left + d->drawing.scrollH),
                     Clamp16(int64_t(PointV(p)) - r.top + d->drawing.scrollV));
}

bool HitRecordRow(RecordHit* hit, Point* point) {
    DocumentRecord* d = hit->window;
    const int32_t current = CurrentPosition(d);
    // The defaults are set before any early return, so outside list view the hit is the body of
    // the current record and the point stays unmoved.
    hit->position = current;
    hit->partKind = kPartBody;
    if (!InListView(d)) return false;
    const Rect area = RecordAreaRect(d);
    const int16_t v = PointV(*point);
    if (d->bodyPart < 0) {
        hit->partKind = kHitBesideArea;
        return false;
    }
    // Outside the area the position stays that of the current record; only the part kind tells
    // where the point fell. A point beside the area at the height of the rows gets kHitBesideArea.
    if (!Inside(area, *point)) {
        // On the bottom edge the point is neither below the area nor in it.
        hit->partKind = v < area.top      ? uint8_t(kPartHeader)
                        : v > area.bottom ? uint8_t(kPartFooter)
                                          : kHitBesideArea;
        return false;
    }
    int64_t y = v;
    // The leading summary takes up room only while the list shows its start. Taking its height off
    // makes y negative inside the summary, which leads to an index below 1.
    if (d->topRecord <= 1) y -= ZoomedLength(d, d->leadingSummaryHeight);
    // A body height of zero would otherwise divide by zero in FloorDiv.
    const int64_t h = std::max<int16_t>(d->bodyHeight, 1);
    // The length is unzoomed as a positive number and the sign put back afterwards.
    const int64_t units = y < 0 ? -int64_t(UnzoomedLength(d, -y)) : UnzoomedLength(d, y);
    // With topRecord 5, a row height of 20 and units 47, the index is 2 + 5 = 7.
    int64_t idx = FloorDiv(units, h) + d->topRecord;
    const int32_t n = d->currentInstance ? CountRelatedRecords(d->currentInstance) : 0;
    // A point before the first or past the last record takes the nearest record's position, and
    // the part kind tells that it was a summary. Without records both branches give position 0.
    if (idx < 1) {
        hit->partKind = kPartLeadingGrandSummary;
        idx = std::min(1, n);
    } else if (idx > n) {
        hit->partKind = kPartTrailingGrandSummary;
        idx = n;
    }
    // The layout is tested against the current row alone, so the point is moved by the rows
    // between the two: index 7, current 5 and height 20 at full size move it up by 40. The result
    // is true only if the position differs from the current one.
    hit->position = int32_t(idx);
    *point = MovedV(*point, -int64_t(ZoomedLength(d, (idx - current) * h)));
    return hit->position != current;
}

// Expects the point as HitRecordRow left it. The offset receives the zoomed distance taken off for
// a part other than the body, and stays 0 for the body.
void PointToPartFrame(DocumentRecord* d, Point* point, uint8_t kind, int16_t* offset) {
    *offset = 0;
    if (kind == kPartBody || kind == kHitBesideArea) {
        *point = MovedV(*point, -int64_t(ZoomedLength(d, d->currentRowOffset)));
    } else {
        int64_t frame = 0;
        if (kind == kPartHeader || kind == kPartFooter) {
            // Bands are drawn in part 3, above and below the record area.
            Rect band{}, area{};
            // The point counts from the top of the record area. Adding the gap between the two
            // tops makes it count from the band: area.top 60 and band.top 20 add 40.
            GetWindowPartRect(d, &band, nullptr, kContentBelowRulerPart);
            GetWindowPartRect(d, &area, nullptr, kRecordAreaPart);
            *point = MovedV(*point, int64_t(area.top) - band.top);
            const int32_t top = d->drawing.scrollV;
            if (kind == kPartHeader)
                frame = top;
            else
                frame = int64_t(top) + (area.bottom - band.top) -
                        ZoomedLength(d, PartHeightOfKind(d, kPartFooter));
        } else if (kind == kPartTrailingGrandSummary) {
            *point = MovedV(*point, -int64_t(ZoomedLength(d, d->currentRowOffset)));
            // HitRecordRow has already shifted the point so that the last record lies on the
            // current row, so this summary begins one body height below bodyTop, or at bodyTop
            // itself without a current record.
            frame = ZoomedLength(d, d->bodyTop);
            if (CurrentPosition(d) > 0) frame += ZoomedLength(d, d->bodyHeight);
        }
        // Taking off the part's own top in the layout lets the point land on the coordinates its
        // objects are stored in. If the layout lacks the part, point and offset keep their values.
        if (FindPartOfKind(d, kind) >= 0) {
            frame -= ZoomedLength(d, PartTop(d, kind));
            *offset = Clamp16(frame);
            *point = MovedV(*point, -frame);
        }
    }
    *point = MakePoint(Clamp16(UnzoomedLength(d, PointH(*point))),
                       Clamp16(UnzoomedLength(d, PointV(*point))));
}

bool HitFieldObject(RecordHit* hit, Point point, const LayoutObjectEntry& field, int16_t index) {
    DocumentRecord* d = hit->window;
    const uint8_t first = FirstObjectFlags(field);
    if ((first & kObjectNoInsertion) ||
        (d->windowMode == kModeBrowse && (first & kObjectNotInBrowse)))
        return false;
    // In list view a field that starts above the body does not belong to a row.
    if (InListView(d) && SaneRect(field.bounds).top < d->bodyTop) return false;
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    hit->hitKind = kHitField;
    hit->object = index;
    hit->repetition = 1;
    hit->portalObject = list ? ObjectPortalIndex(LayoutObjectAt(list, 0), count, field) : -1;
    // Outside Browse mode a portal's fields are tested directly, without HitPortalRow choosing a
    // row, so the first row is assumed.
    if (hit->portalObject >= 0 && hit->portalRow == 0) hit->portalRow = 1;
    if (ShownRepetitions(field, nullptr) > 1) {
        const int16_t at = RepetitionAtPoint(d->currentLayout, index, point);
        // When no repetition lies under the point, the hit stays on repetition 1.
        if (at > 0) hit->repetition = at;
    }
    return true;
}

bool HitPortalRow(RecordHit* hit, Point* point, const LayoutObjectEntry& portal, int16_t index,
                  bool allowButtons) {
    DocumentRecord* d = hit->window;
    if (InListView(d) && (hit->partKind != kPartBody || SaneRect(portal.bounds).top < d->bodyTop))
        return false;
    Rect row{};
    int16_t height = 1;
    if (!GetPortalRowRect(d->currentLayout, index, 0, 0, &row, &height)) return false;
    // The point is in layout units here. With row.top 100 and height 20, a point at 145 gives 45 /
    // 20 + 1 = 3. The clamp keeps points above or below the rows on the first or last shown row.
    const int32_t n = (int32_t(PointV(*point)) - row.top) / std::max<int16_t>(height, 1) + 1;
    hit->portalRow = std::clamp<int32_t>(n, 1, ShownPortalRows(portal));
    const bool scrolls = (PortalOptions(portal) & kPortalShowsAllRows) != 0;
    // A hit on the scroll bar strip names the portal itself with row 0, so HitTestRecordArea does
    // not take it for a change of row.
    if (scrolls && PointH(*point) >= row.right - kPortalBarWidth) {
        hit->portalRow = 0;
        hit->hitKind = kHitPortal;
        hit->portalObject = index;
        return true;
    }
    // The portal's objects are tested in its first row, so a hit in row 3 of height 20 moves the
    // point up by 40. The same shift, zoomed, is added to partOffset.
    const int32_t shift = (hit->portalRow - 1) * int32_t(height);
    *point = MovedV(*point, -shift);
    hit->partOffset = Clamp16(int64_t(hit->partOffset) + ZoomedLength(d, shift));
    HitTestObjects(hit, *point, index, allowButtons);
    // An empty spot in a row still counts as a hit on the portal, with its row kept.
    if (hit->hitKind == kHitNothing) {
        hit->hitKind = kHitPortal;
        hit->portalObject = index;
    }
    return true;
}

// Portal -1 tests the whole layout, any other index only the objects of that portal. The hit is
// left as it was when nothing matches.
void HitTestObjects(RecordHit* hit, Point point, int16_t portal, bool allowButtons) {
    DocumentRecord* d = hit->window;
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    if (!list || count <= 0) return;
    HLock(list);
    const bool topLevel = portal < 0 && d->windowMode == kModeBrowse;
    // The walk runs backwards and stops at the first hit, so of two overlapping objects the later
    // one in the list wins.
    for (int16_t i = int16_t(count - 1); i >= 0; --i) {
        const LayoutObjectEntry e = *LayoutObjectAt(list, i);
        const int16_t inPortal = ObjectPortalIndex(LayoutObjectAt(list, 0), count, e);
        // At the top level a portal's objects are reached through its rows.
        if (topLevel && inPortal >= 0) continue;
        if (portal >= 0 && inPortal != portal) continue;
        int16_t index = i, button = -1, group = -1;
        if (!HitLayoutObject(d, point, list, 0, &index, &button, &group)) continue;
        // List view shows several parts at once, so a button counts only if it belongs to the part
        // the point was found in.
        const bool samePart = !InListView(d) || PartKindOfObject(d, e) == hit->partKind;
        if (allowButtons && button >= 0 && LayoutObjectAt(list, button)->stepCode != 0 &&
            samePart) {
            hit->hitKind = kHitButton;
            hit->object = button;
            hit->portalObject = inPortal;
            if (inPortal >= 0 && hit->portalRow == 0) hit->portalRow = 1;
            break;
        }
        // Outside the body only buttons can be hit. A field that HitFieldObject refuses does not
        // end the walk, so an object earlier in the list can still be found.
        if (hit->partKind != kPartBody) continue;
        if (e.kind == kLayoutFieldObject && HitFieldObject(hit, point, e, i)) break;
        if (e.kind == kLayoutPortalObject && topLevel) {
            Point inRow = point;
            if (HitPortalRow(hit, &inRow, e, i, allowButtons)) break;
        }
    }
    HUnlock(list);
    // Portal details have no meaning outside the body and are cleared, even for a button that set
    // them.
    if (hit->partKind != kPartBody) {
        hit->portalObject = -1;
        hit->portalRow = 0;
    }
}

bool HitTestRecordArea(DocumentRecord* d, RecordHit* hit, Point* point, bool allowButtons) {
    *hit = RecordHit{};
    hit->window = d;
    bool changed = HitRecordRow(hit, point);
    PointToPartFrame(d, point, hit->partKind, &hit->partOffset);
    HitTestObjects(hit, *point, -1, allowButtons);
    const ActiveFieldState& a = ActiveField();
    // A portal row counts as a change unless this window's active field already sits in the same
    // row of the same portal.
    if (hit->portalRow > 0 && !(DocumentHoldsActiveField(d) && a.portalRow == hit->portalRow &&
                                a.portalObject == hit->portalObject))
        changed = true;
    return changed;
}

bool HitTestForDrop(DocumentRecord* d, Point point, RecordHit* hit) {
    *hit = RecordHit{};
    hit->window = d;
    if (!LayoutAccessible(d)) return false;
    const ActiveFieldState& a = ActiveField();
    Rect active{};
    if (DocumentHoldsActiveField(d) && ActiveFieldRect(d, &active)) {
        // A separate probe and a copy of the point leave both untouched for the full test below,
        // should the active field not be under the point.
        RecordHit probe;
        probe.window = d;
        Point at = point;
        (void)HitRecordRow(&probe, &at);
        int16_t offset = 0;
        PointToPartFrame(d, &at, probe.partKind, &offset);
        // The active field's rectangle belongs to the current record, and HitRecordRow moves
        // points of other rows onto that row. Without the position test a drop on another record
        // would land in the active field.
        if (probe.partKind == kPartBody && probe.position == CurrentPosition(d) &&
            Inside(SaneRect(active), at)) {
            hit->partKind = kPartBody;
            hit->position = CurrentPosition(d);
            hit->portalRow = a.portalRow;
            hit->portalObject = a.portalObject;
            hit->hitKind = kHitField;
            hit->object = a.object;
            hit->repetition = a.repetition;
            return true;
        }
    }
    (void)HitTestRecordArea(d, hit, &point, false);
    // Only a field takes a drop; a hit on a portal without a field gives false, though the hit
    // stays filled in.
    return hit->hitKind == kHitField;
}
