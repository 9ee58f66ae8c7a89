// Records drawn in form and list view, the list's bands, marker and
// drawn-rows list, and one record redrawn after a change.
#include "app/docwindow/record_drawing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/calc/summary_fields.h"
#include "app/docwindow/active_field_display.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/record_redraw.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/support/colours.h"
#include "app/support/cursors.h"
#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "win/gdi_regions.h"
#include "win/windows.h"

namespace {

// A record key as kept in an instance: length byte and at most 7 bytes.
constexpr size_t kKeyRoom = 8;
using RowKey = std::array<uint8_t, kKeyRoom>;

RowKey KeyOf(const RelationInstance* r) {
    RowKey key{};
    uint8_t buffer[16] = {};
    CopyCurrentRecordKey(r, buffer);
    const size_t n = std::min<size_t>(buffer[0], kKeyRoom - 1);
    key[0] = uint8_t(n);
    std::memcpy(key.data() + 1, buffer + 1, n);
    return key;
}

// The padded size of a drawn-rows entry.
size_t EntrySize(uint8_t length) {
    const size_t n = std::min<size_t>(length, kKeyRoom - 1) + 1u;
    return n + (n & 1);
}

LayoutPartEntry* PartsOf(DocumentRecord* d) {
    return d->layoutParts ? reinterpret_cast<LayoutPartEntry*>(*d->layoutParts) : nullptr;
}

// This window holds the field being edited in Browse or Find.
bool EditedHere(const DocumentRecord* d) {
    return (d->windowMode == kModeBrowse || d->windowMode == kModeFind) &&
           DocumentHoldsActiveField(d);
}

bool Partial() {
    return (PassState().flags & kPassNoFill) != 0;
}

void StartPass(DocumentRecord* d, RelationInstance* instance) {
    LayoutPassState& p = PassState();
    p.document = d;
    p.instance = instance;
}

// The body part given the list row height for the pass, its own height
// back afterwards.
class RowHeightScope {
  public:
    explicit RowHeightScope(DocumentRecord* d) : part_(&PartsOf(d)[d->bodyPart]) {
        saved_ = part_->height;
        part_->height = d->bodyHeight;
    }
    ~RowHeightScope() { part_->height = saved_; }
    RowHeightScope(const RowHeightScope&) = delete;
    RowHeightScope& operator=(const RowHeightScope&) = delete;

  private:
    LayoutPartEntry* part_;
    int16_t saved_ = 0;
};

// Below the last row: the trailing grand summary, else in a full paint the
// body's fill down to the record area's bottom.
void DrawTrailingArea(DocumentRecord* d, int32_t y) {
    const Rect area = d->drawing.partRect;
    if (ZoomedLength(d, y) >= area.bottom) return;
    const int16_t trailing = FindPartOfKind(d, kPartTrailingGrandSummary);
    if (trailing >= 0) {
        DrawRecordParts(trailing, 0, y);
        return;
    }
    const PartRecord body = PartOfEntry(PartsOf(d)[d->bodyPart]);
    if (Partial() || body.fillPattern <= 1 || (body.fillColor & 0xFFFFFF) == kPackedWhite) return;
    RGBColor colour;
    RGBFromColorRef(body.fillColor & 0xFFFFFF, &colour);
    RGBForeColor(&colour);
    const Rect below{area.left,
                     int16_t(std::clamp<int32_t>(ZoomedLength(d, y), INT16_MIN, INT16_MAX)),
                     area.right, area.bottom};
    PaintRect(&below);
    ForeColor(kClassicBlack);
    BackColor(kClassicWhite);
}

// The row instance on the top record, made on first use; false when no
// instance is free.
bool RowInstanceReady(DocumentRecord* d) {
    if (d->rowInstance) return true;
    if (!d->currentInstance || !CopyRelationInstance(d->currentInstance, &d->rowInstance))
        return false;
    if (!(d->topRecord > 0 && GotoRelatedRecord(d->rowInstance, d->topRecord) &&
          HasCurrentRecord(d->rowInstance)))
        SetCurrentRecordKey(d->rowInstance, kNoRecordKey.data());
    return true;
}

// The document-coordinate rectangle of the current part, invalidated in
// the window.
void InvalidatePartRect(DocumentRecord* d, const Rect& r, uint8_t part) {
    if (!d->window) return;
    Rect w{};
    GetWindowPartRect(d, &w, nullptr, part);
    const int32_t dx = w.left - d->drawing.partRect.left, dy = w.top - d->drawing.partRect.top;
    const RECT inWindow{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    InvalidateRect(d->window, &inWindow, FALSE);
}

}  // namespace

bool VisibleRegionEmpty(const DocumentRecord* d) {
    if (d->drawing.inUse == kWindowRecordFree || !d->drawing.port) return true;
    if (d->window && !IsWindowVisible(d->window)) return true;
    RECT box{};
    const GrafPtr port = d->drawing.port;
    if (port->visRgn) return GetRgnBox(port->visRgn, &box) == NULLREGION;
    return port->portRect.right <= port->portRect.left ||
           port->portRect.bottom <= port->portRect.top;
}

void ClearDrawnRows(DocumentRecord* d) {
    if (!d->drawnRecordIds)
        d->drawnRecordIds = NewHandle(0);
    else
        SetHandleSize(d->drawnRecordIds, 0);
    d->drawnRowCount = 0;
}

void AddDrawnRow(DocumentRecord* d, const uint8_t* key) {
    if (!d->drawnRecordIds) return;
    const uint32_t at = GetHandleSize(d->drawnRecordIds);
    const size_t size = EntrySize(key[0]);
    if (GrowHandle(d->drawnRecordIds, int32_t(size)) != noErr) {
        // The list is dropped: later single-record redraws find no row.
        DisposeDrawnRows(d);
        return;
    }
    uint8_t* entry = reinterpret_cast<uint8_t*>(*d->drawnRecordIds) + at;
    std::memset(entry, 0, size);
    const uint8_t n = uint8_t(std::min<size_t>(key[0], kKeyRoom - 1));
    entry[0] = n;
    std::memcpy(entry + 1, key + 1, n);
}

void DisposeDrawnRows(DocumentRecord* d) {
    if (d->drawnRecordIds) DisposeHandle(d->drawnRecordIds);
    d->drawnRecordIds = nullptr;
}

int32_t DrawnRowEntries(const DocumentRecord* d) {
    if (!d->drawnRecordIds) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*d->drawnRecordIds);
    const size_t size = GetHandleSize(d->drawnRecordIds);
    int32_t n = 0;
    for (size_t at = 0; at < size; at += EntrySize(p[at])) ++n;
    return n;
}

bool FindDrawnRow(DocumentRecord* d, const uint8_t* key, bool skipSearch, int32_t* y) {
    bool found = d->drawnRowCount != 0;
    int64_t index = d->drawnRowCount;
    if (d->drawnRecordIds && !skipSearch) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*d->drawnRecordIds);
        const size_t size = GetHandleSize(d->drawnRecordIds);
        int64_t i = 0;
        for (size_t at = 0; at < size; at += EntrySize(p[at]), ++i)
            if (SameKey(p + at, key)) {
                found = true;
                index = i;
                break;
            }
    }
    *y = ZoomedLength(d, std::max<int16_t>(d->bodyHeight, 1) * index);
    if (d->topRecord <= 1) *y += ZoomedLength(d, d->leadingSummaryHeight);
    return found;
}

void DrawCurrentRecordMarker(DocumentRecord* d) {
    SelectWindowPart(d, kWholeWindowPart);
    Rect r{};
    GetMarkerRect(d, &r);
    EraseRect(&r);
    MoveTo(r.right, r.top);
    LineTo(r.right, r.bottom);
    RelationInstance* current = d->currentInstance;
    if (!d->currentRowPlaced || !current || !HasCurrentRecord(current) ||
        CountRelatedRecords(current) <= 0)
        return;
    Rect a{};
    GetWindowPartRect(d, &a, nullptr, kRecordAreaPart);
    const int64_t t = int64_t(a.top) + ZoomedLength(d, d->currentRowOffset) - d->drawing.scrollV +
                      ZoomedLength(d, d->bodyTop);
    r.top = int16_t(std::max<int64_t>(a.top, t));
    r.bottom = int16_t(std::min<int64_t>(a.bottom, t + ZoomedLength(d, d->bodyHeight)));
    if (r.bottom <= r.top) return;
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    PaintRect(&r);
    ForeColor(kClassicBlack);
}

void DrawListBands(DocumentRecord* d) {
    SelectWindowPart(d, kContentBelowRulerPart);
    ClipOutProtectedField(d);
    const Rect part = d->drawing.partRect;
    Rect ruled{}, area{};
    GetWindowPartRect(d, &ruled, nullptr, kContentBelowRulerPart);
    GetWindowPartRect(d, &area, nullptr, kRecordAreaPart);
    OffsetRect(&area, int16_t(part.left - ruled.left), int16_t(part.top - ruled.top));
    StartPass(d, d->currentInstance);
    const bool lines = !Partial();
    if (!BeginLayoutPass()) return;
    const int16_t header = FindPartOfKind(d, kPartHeader);
    if (header >= 0 && area.top > part.top) {
        if (lines) {
            MoveTo(area.left, int16_t(area.top - 1));
            LineTo(area.right, int16_t(area.top - 1));
        }
        // The header stays at the top of the view.
        DrawRecordParts(header, 0, UnzoomedLength(d, d->drawing.scrollV));
    }
    const int16_t footer = FindPartOfKind(d, kPartFooter);
    if (footer >= 0 && area.bottom < part.bottom) {
        if (lines) {
            MoveTo(area.left, area.bottom);
            LineTo(area.right, area.bottom);
        }
        DrawRecordParts(footer, 0, UnzoomedLength(d, area.bottom));
    }
    EndLayoutPass();
}

void DrawFormRecord(DocumentRecord* d, bool) {
    SelectWindowPart(d, kRecordAreaPart);
    ClipOutProtectedField(d);
    DisposeDrawnRows(d);
    StartPass(d, d->currentInstance);
    if (!BeginLayoutPass()) return;
    LayoutPassState& p = PassState();
    if (EditedHere(d)) p.flags |= kPassEditedRecord;
    const LayoutPartEntry* parts = PartsOf(d);
    for (int16_t i = 0; parts && i < d->layoutPartCount; ++i) DrawRecordParts(i, 0, parts[i].top);
    p.flags &= ~kPassEditedRecord;
    EndLayoutPass();
}

void DrawListRows(DocumentRecord* d, const uint8_t* filter, bool, bool firstRowOnly) {
    DrawListBands(d);
    if (!firstRowOnly) {
        ClearDrawnRows(d);
        if (!filter) DrawCurrentRecordMarker(d);
    }
    SelectWindowPart(d, kRecordAreaPart);
    ClipOutProtectedField(d);
    if (d->bodyPart < 0 || d->bodyPart >= d->layoutPartCount || !d->currentInstance) return;
    StartPass(d, d->currentInstance);
    if (!BeginLayoutPass()) return;
    RelationInstance* rows = nullptr;
    if (!RowInstanceReady(d) || !CopyRelationInstance(d->rowInstance, &rows)) {
        // No free instance for the rows: the pass closes as it opened.
        EndLayoutPass();
        return;
    }
    LayoutPassState& p = PassState();
    p.instance = rows;
    // The reduced redraw brings the marked objects of the visible rows and
    // the summaries up to date, leaving the rest as drawn.
    if (firstRowOnly) p.redrawOption = kRedrawMarked;
    const bool drawable = HasCurrentRecord(d->rowInstance);
    int32_t y = 0;
    const int16_t leading = FindPartOfKind(d, kPartLeadingGrandSummary);
    if (d->topRecord <= 1 && leading >= 0) {
        DrawRecordParts(leading, 0, 0);
        y = d->leadingSummaryHeight;
    }
    const int32_t count = drawable ? VisibleRowCount(d) + 2 : 0;
    {
        const RowHeightScope rowHeight(d);
        const bool edited = EditedHere(d);
        const RowKey current = KeyOf(d->currentInstance);
        RowKey key = KeyOf(rows);
        WalkPosition walk;
        const bool walking = count > 0 && BeginRelationWalk(rows, 0, &walk);
        // The count of rows is kept in 16 bits: the walk ends there too.
        for (int32_t i = 1; walking && i <= count && i <= INT16_MAX; ++i) {
            if (!filter || SameKey(key.data(), filter)) {
                if (edited && SameKey(key.data(), current.data())) p.flags |= kPassEditedRecord;
                DrawRecordParts(d->bodyPart, 0, y);
                p.flags &= ~kPassEditedRecord;
            }
            y += d->bodyHeight;
            if (!firstRowOnly) AddDrawnRow(d, key.data());
            if (!StepRelationWalk(rows, 1)) {
                if (!firstRowOnly) d->drawnRowCount = int16_t(i);
                break;
            }
            key = KeyOf(rows);
        }
        if (walking) EndRelationWalk(rows);
        DrawTrailingArea(d, y);
    }
    EndLayoutPass();
    CloseRelationInstance(&rows);
}

void DrawRecordContent(DocumentRecord* d) {
    // The full paint draws every object; marks made while it draws stay
    // for the next partial pass.
    ClearObjectMarks(d);
    LayoutPassState& p = PassState();
    p.flags = kPassRecordDisplay;
    if (d->windowMode == kModeFind) p.flags |= kPassFindWindow;
    if (d->windowFlags & kWindowFlagShowObjects) p.flags |= kPassShowObjects;
    // A full paint draws every object with its values, whatever the last
    // single-record redraw asked for.
    p.drawKind = kDrawValues;
    p.redrawOption = kRedrawAll;
    // The field being edited is the shared editor's to draw.
    SavedFieldClip field;
    (void)ProtectActiveFieldForUpdate(d, &field, true);
    if (InListView(d))
        DrawListRows(d, nullptr, true, false);
    else
        DrawFormRecord(d, true);
    RestoreAfterUpdate(d, &field, true);
    if (d->summaryRefreshArmed && SummaryComputingAllowed() && !EditedHere(d))
        d->summariesInvalidated = 0;
    d->summaryRefreshArmed = 0;
}

void DrawRelationRecord(RelationInstance* r, int16_t drawKind, int16_t option) {
    DocumentRecord* d = r ? r->document : nullptr;
    NoteRedrawCall(d, RedrawCall::kDrawRelationRecord);
    if (!d) return;
    if (RedrawUnderWay(d)) {
        // Asked while a pass of this window draws: the pass is not
        // entered again; the whole content waits for the next update.
        d->wholeContentInvalid = 0;
        InvalidateContent(d);
        return;
    }
    const bool request = RelationModeFlag(r) != 0;
    const bool shown = request ? d->windowMode == kModeFind : d->windowMode == kModeBrowse;
    LayoutPassState& p = PassState();
    p.flags = kPassNoFill | kPassRecordDisplay | (request ? kPassFindWindow : 0u);
    if (shown && !d->wholeContentInvalid && !d->layoutNoAccess &&
        !(d->windowFlags & kWindowFlagNoLayoutAccess) && !VisibleRegionEmpty(d)) {
        PushCursor(kWatchKind);
        PushPort();
        // The objects show the record's values; which of them a pass
        // redraws follows the redraw option.
        p.drawKind = kDrawValues;
        const bool redrawEditor =
            ActiveField().editorKind == kEditorPortalRow && drawKind != kDrawChangedValues;
        p.redrawOption = option == kRedrawDisplay ? uint8_t(kRedrawMarked) : uint8_t(option);
        // The whole display's update of a form shows the current record,
        // which may be another one than drawn: the record area is erased
        // and every object drawn, the parts with their fills. (A list's
        // update draws only its bands; its rows come by their own
        // invalidations. A field being edited keeps its editor.)
        const bool wholeForm =
            option == kRedrawDisplay && !InListView(d) && !DocumentHoldsActiveField(d);
        if (wholeForm) {
            p.redrawOption = kRedrawAll;
            p.flags &= ~kPassNoFill;
            SelectWindowPart(d, kRecordAreaPart);
            BackColor(kClassicWhite);
            const Rect area = d->drawing.partRect;
            EraseRect(&area);
        }
        if (d->windowFlags & kWindowFlagShowObjects) p.flags |= kPassShowObjects;
        constexpr uint8_t kPendingRow = kPending2RedrawRecord | kPending2Summaries;
        SavedFieldClip field;
        (void)ProtectActiveFieldForUpdate(d, &field, true);
        if (InListView(d) && option == kRedrawDisplay) {
            DrawListBands(d);
        } else if (InListView(d)) {
            const RowKey key = KeyOf(r);
            int32_t y = 0;
            bool found = FindDrawnRow(d, key.data(), false, &y);
            if (option == kRedrawChanged && drawKind == kDrawChangedValues) {
                // Rows below may have moved: they are drawn again by the
                // update.
                SelectWindowPart(d, kRecordAreaPart);
                Rect below = d->drawing.partRect;
                below.top = int16_t(std::clamp<int32_t>(y, below.top, below.bottom));
                EraseRect(&below);
                InvalidatePartRect(d, below, kRecordAreaPart);
                found = false;
            }
            if (found)
                DrawListRows(d, key.data(), redrawEditor, false);
            else if (d->pendingFlags2 & kPendingRow)
                DrawListRows(d, nullptr, false, true);
        } else if ((d->pendingFlags2 & kPending2RedrawRecord) ||
                   SameRelationInstance(r, d->currentInstance)) {
            DrawFormRecord(d, redrawEditor);
        }
        // A redraw of changed values only leaves a selected portal row's
        // pixels (and its highlight) as they were.
        RestoreAfterUpdate(d, &field, drawKind != kDrawChangedValues);
        PopPort();
        PopCursor();
        ClearObjectMarks(d);
    }
    if (option == kRedrawChanged || option == kRedrawRelated)
        d->pendingFlags2 &= uint8_t(~kPending2RedrawRecord);
    if (option == kRedrawChanged) d->summaryRefreshArmed = 1;
}
