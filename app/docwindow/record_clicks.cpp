// Clicks and keys in the record area.
#include "app/docwindow/record_clicks.h"

#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_clicks.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_keys.h"
#include "app/docwindow/ole_objects.h"
#include "app/docwindow/portal_scroll.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/tab_stops.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_objects.h"
#include "app/records/related_sets.h"
#include "app/scripts/button_steps.h"
#include "app/scripts/script_state.h"
#include "app/support/errors.h"
#include "app/support/port_stack.h"
#include "app/support/window_calls.h"

namespace {

constexpr uint32_t kTabKey = 9, kEnterKey = 3, kReturnKey = 13;

bool InPortalNotOnField(const RecordHit& hit) {
    return hit.hitKind == kHitPortal || (hit.hitKind == kHitButton && hit.portalObject >= 0);
}

// The mouse where it is now, as a point of the record area; false once
// the button is up (the last point stands).
bool MouseStillDown(DocumentRecord* d, Point* at) {
    if (!StillDown()) return false;
    PushPort();
    SetWindowPort(&d->drawing, kWholeWindowPart);
    Point mouse{};
    GetMouse(&mouse);
    PopPort();
    *at = WindowToRecordArea(d, mouse);
    return true;
}

}  // namespace

void RecordAreaMouseDown(DocumentRecord* d, const WindowEvent* event) {
    if (!d || !LayoutAccessible(d)) return;
    RecordAreaClick(d, event);
}

void RecordAreaClick(DocumentRecord* d, const WindowEvent* given) {
    // The active portal's bar scrolls it; the active field takes the
    // clicks that are its own first.
    if (PortalBarClick(d, given->where)) return;
    WindowEvent mapped = *given;
    if (FieldClick(d, &mapped)) return;
    const WindowEvent* event = &mapped;
    const bool wasActive = DocumentHoldsActiveField(d);
    const Point clicked = WindowToRecordArea(d, event->where);
    Point point = clicked;
    RecordHit hit;
    const bool changed = HitTestRecordArea(d, &hit, &point, true);
    if (!changed && hit.hitKind == kHitButton) {
        TrackButton(hit, clicked);
        return;
    }
    bool failed = false;
    if (InPortalNotOnField(hit)) {
        int16_t extra = 0;
        const int32_t position = hit.position;
        const int32_t row = hit.portalRow > 0 ? hit.portalRow : 1;
        if (!SelectPortalRow(d, &position, row, hit.portalObject, &extra)) {
            // A failed selection runs no button.
            hit.hitKind = kHitNothing;
            failed = true;
        }
    } else {
        int16_t extra = 0;
        const int16_t object = hit.hitKind == kHitField ? hit.object : int16_t(-1);
        // The field entered takes the click (the caret where it landed, or
        // all selected on a quick click); one the command did not enter
        // must not reach a later entry by Tab.
        if (object >= 0) SetPendingFieldEntry({kEntryMouseDown, event->where, event->modifiers});
        const int16_t error = GotoRecordAndField(d, hit.position, std::max(hit.portalRow, 1),
                                                 object, hit.repetition, &extra);
        (void)TakePendingFieldEntry();
        ReportError(error);
        failed = error != 0;
    }
    if (!failed && hit.hitKind == kHitButton) TrackButton(hit, clicked);
    if (wasActive || DocumentHoldsActiveField(d) || failed) return;
    if (!d->currentInstance || CountRelatedRecords(d->currentInstance) == 0) {
        ReportError(kNoRecordsPresent);
        return;
    }
    // The record flashes while the button is held down.
    DrawRelationRecord(d->currentInstance, kDrawFlash, kRedrawCommitted);
    while (StillDown()) {
    }
    DrawRelationRecord(d->currentInstance, kDrawFlash, kRedrawCommitted);
}

void TrackButton(const RecordHit& hit, Point point) {
    DocumentRecord* d = hit.window;
    int16_t count = 0;
    Handle list = d ? GetLayoutObjectList(d->currentLayout, &count) : nullptr;
    if (!list || hit.object < 0 || hit.object >= count) return;
    const LayoutObjectEntry button = *LayoutObjectAt(list, hit.object);
    if (hit.portalObject >= 0 && hit.portalObject < count) {
        // Rows beyond the portal's related records hold no button.
        const LayoutObjectEntry portal = *LayoutObjectAt(list, hit.portalObject);
        if (hit.portalRow > PortalRowCount(d, hit.portalObject, &portal)) return;
    }
    // The button's members hit as the button: released over any of them
    // on the same record and row, the step runs.
    Point at = point;
    while (MouseStillDown(d, &at)) {
    }
    RecordHit release;
    Point p = at;
    (void)HitTestRecordArea(d, &release, &p, true);
    if (release.hitKind != kHitButton || release.object != hit.object ||
        release.position != hit.position || release.portalRow != hit.portalRow)
        return;
    ActiveFieldState& a = ActiveField();
    if (hit.portalRow > 0 && DocumentHoldsActiveField(d) && a.portalObject == hit.portalObject)
        a.portalRow = hit.portalRow;
    PerformButtonStep(d, button);
}

void RecordAreaKeyDown(DocumentRecord* d, const WindowEvent* event) {
    const uint32_t key = event->message & 0xFF;
    const uint16_t modifiers = event->modifiers;
    if (key == kTabKey && !(modifiers & kOptionModifier)) {
        if (d->currentInstance) EnterNextField(d, 1, (modifiers & kShiftModifier) ? 0 : 1);
        return;
    }
    if (key == kEnterKey || (key == kReturnKey && d->windowMode == kModeFind)) {
        // Option-Enter (Option alone) opens the edited container's OLE
        // object instead of leaving the field.
        const FieldEditState& s = EditState();
        constexpr uint16_t kModifierKeys =
            kCommandModifier | kShiftModifier | kOptionModifier | kControlModifier;
        if (DocumentHoldsActiveField(d) && (s.flags & kEditOleObject) && s.oleObject &&
            (modifiers & kModifierKeys) == kOptionModifier) {
            OpenActiveObject(d, static_cast<QxOleObject*>(s.oleObject));
            return;
        }
        if (CurrentScript().paused || d->windowMode == kModeFind) {
            ContinueButton(d, true);
        } else if (DocumentHoldsActiveField(d)) {
            (void)ExitCurrentField(1);
        } else if (!d->currentInstance || CountRelatedRecords(d->currentInstance) == 0) {
            ReportError(kNoRecordsPresent);
        }
        return;
    }
    FieldKeyDispatch(uint16_t(event->message), event);
}
