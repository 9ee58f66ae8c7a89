// Invalidation and redraw scheduling of the record area.
#include "app/docwindow/record_redraw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "app/calc/dependent_refresh.h"
#include "app/calc/field_dependencies.h"
#include "app/calc/summary_fields.h"
#include "app/docwindow/content_painting.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_pass.h"
#include "app/layout/object_records.h"
#include "app/records/field_refs.h"
#include "app/records/field_uses.h"
#include "app/records/field_values.h"
#include "app/records/record_edits.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/port_stack.h"
#include "engine/field_defs.h"
#include "win/windows.h"

namespace {

// Decides how a change reaches the screen: by invalidating the whole content or one row for a
// later paint, by marking field objects for a partial pass, or by drawing the current record at
// once. The flag wholeContentInvalid links these ways, since most lighter requests step back once
// a full repaint is waiting. kPending2RedrawRecord announces marks that still have to be drawn.
// Several requests that arrive while the same window is being drawn mark the content again rather
// than start a second drawing inside the first.
constexpr uint8_t kNoKey[1] = {0};
// Keyboard messages (WM_KEYFIRST to WM_SYSDEADCHAR) waiting in the queue
// make a full redraw give way to the lighter one.
constexpr UINT kFirstKeyMessage = 0x100, kLastKeyMessage = 0x108;

bool Browsing(const DocumentRecord* d) {
    return d->windowMode == kModeBrowse || d->windowMode == kModeFind;
}

// The content rectangle, in list view taking in the marker columns.
void InvalidateContentRect(DocumentRecord* d) {
    if (!d->window) return;
    RECT r{d->contentRect.left, d->contentRect.top, d->contentRect.right, d->contentRect.bottom};
    if (Browsing(d) && InListView(d)) r.left -= kListInvalidationMargin;
    // FALSE keeps the background from being erased before the repaint.
    InvalidateRect(d->window, &r, FALSE);
}

// The whole content marked again for a request that came while a pass of
// the window was drawing.
void RemarkContent(DocumentRecord* d) {
    // InvalidateContent skips the window call while this flag is set, so without clearing it first
    // the new request would be lost in the pass already running.
    d->wholeContentInvalid = 0;
    InvalidateContent(d);
}

bool KeyMessageWaiting() {
    MSG message{};
    // PM_NOREMOVE leaves the message in the queue for the normal message loop.
    return PeekMessageA(&message, nullptr, kFirstKeyMessage, kLastKeyMessage, PM_NOREMOVE) != 0;
}

// The window shows the instance: its Find mode a request, its Browse mode
// a record.
bool ShowsInstance(const DocumentRecord* d, const RelationInstance* r) {
    // A Find request must not be drawn into a window that shows records, nor a record into one
    // that shows requests.
    return RelationModeFlag(r) ? d->windowMode == kModeFind : d->windowMode == kModeBrowse;
}

bool SameCurrentRecord(const DocumentRecord* d, const uint8_t* key) {
    if (!d->currentInstance || !key) return false;
    uint8_t current[16] = {};
    CopyCurrentRecordKey(d->currentInstance, current);
    // A leading zero byte means no key was filled in, so a window without a current record matches
    // nothing.
    return current[0] != 0 && SameKey(current, key);
}

// ORs the bits into every field object of the current layout that
// takes(entry) accepts, the excluded one (-1 none) left alone; whether any
// was marked.
template <typename Takes>
bool MarkFieldObjectsWhere(DocumentRecord* d, uint8_t bits, int16_t excluded, Takes takes) {
    bool marked = false;
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    for (int16_t i = 0; list && i < count; ++i) {
        // The entry is changed in place through the reference. Bits are added to those already
        // there, so marks from several requests gather until ClearObjectMarks removes them.
        LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        if (i == excluded || e.kind != kLayoutFieldObject || (e.state & kObjectDeletedForUndo) ||
            !takes(e))
            continue;
        e.state |= bits;
        marked = true;
    }
    return marked;
}

// The field and relationship keys a field object shows.
struct ShownField {
    uint8_t field[kFieldObjectKeyRoom] = {};
    uint8_t relation[kFieldObjectKeyRoom] = {};
    explicit ShownField(const LayoutObjectEntry& e) { GetFieldObjectKeys(e, field, relation); }
};

}  // namespace

// Takes off the redraw bits alone; the other state bits, such as kObjectDeletedForUndo, stay.
void ClearObjectMarks(DocumentRecord* d) {
    int16_t count = 0;
    Handle list = d ? GetLayoutObjectList(d->currentLayout, &count) : nullptr;
    for (int16_t i = 0; list && i < count; ++i)
        LayoutObjectAt(list, i)->state &= uint8_t(~kObjectRedrawBits);
}

bool RedrawUnderWay(const DocumentRecord* d) {
    const LayoutPassState& p = PassState();
    // A pass that is drawing another window does not hold back requests for this one.
    return p.document == d && (p.open || ContentPainting());
}

void InvalidateContent(DocumentRecord* d) {
    NoteRedrawCall(d, RedrawCall::kInvalidateContent);
    if (!d) return;
    // Repeated requests before the next paint reach the window once.
    if (!d->wholeContentInvalid) {
        d->wholeContentInvalid = 1;
        InvalidateContentRect(d);
    }
    // The full repaint covers the waiting partial one, so its flag is dropped.
    d->pendingFlags2 &= uint8_t(~kPending2RedrawRecord);
}

void InvalidateRecordArea(DocumentRecord* d, uint8_t recount, uint8_t notify) {
    NoteRedrawCall(d, RedrawCall::kInvalidateRecordArea);
    if (!d) return;
    if (Browsing(d)) {
        // The recount comes first because it may find that the top record moved and call this
        // function itself. The flag is then set on return, and the block below is skipped.
        if (recount) RecountRecordDisplay(d);
        if (!d->wholeContentInvalid) {
            InvalidateContentRect(d);
            if (d->summariesInvalidated) d->summaryRefreshArmed = 1;
        }
        d->wholeContentInvalid = 1;
        d->pendingFlags2 &= uint8_t(~kPending2RedrawRecord);
    }
    // Related fields are told in every window mode, even when nothing here was invalidated.
    if (notify) NotifyRelatedFieldChange(d, nullptr, kNoKey, 0, 0);
}

void RecountRecordDisplay(DocumentRecord* d) {
    if (!Browsing(d)) return;
    InvalidateStatusArea(d);
    if (!InListView(d)) return;
    // UpdateScrollBars may change topRecord, for instance when the list became shorter. Every row
    // on screen then shows another record, so the whole area is invalidated. The zero arguments
    // keep the call from coming back here.
    const int32_t top = d->topRecord;
    UpdateScrollBars(d, std::nullopt, std::nullopt);
    if (d->topRecord != top) InvalidateRecordArea(d, 0, 0);
}

void RedrawChangedRecord(RelationInstance* r, uint8_t recount) {
    DocumentRecord* d = r ? r->document : nullptr;
    if (!d || !ShowsInstance(d, r)) return;
    // Recounting can invalidate the whole content, so it runs before wholeContentInvalid is read;
    // the record is then left to the full repaint.
    if (recount) RecountRecordDisplay(d);
    if (RedrawUnderWay(d)) {
        RemarkContent(d);
        return;
    }
    if (!d->wholeContentInvalid) DrawRelationRecord(r, kDrawChangedValues, kRedrawChanged);
}

void InvalidateFieldInWindow(DocumentRecord* d, const uint8_t* key, uint8_t findRequest,
                             uint8_t skipSearch, uint8_t rowsMoved) {
    NoteRedrawCall(d, RedrawCall::kInvalidateFieldInWindow);
    if (!d || d->windowMode != (findRequest ? kModeFind : kModeBrowse)) return;
    // Has to come before the next test, because a moved top record sets wholeContentInvalid and
    // makes the row search needless.
    if (rowsMoved) RecountRecordDisplay(d);
    if (d->wholeContentInvalid) return;
    if (RedrawUnderWay(d)) {
        RemarkContent(d);
        return;
    }
    // The current record is drawn at once, whatever the view; another record's row is merely
    // invalidated below.
    if (SameCurrentRecord(d, key)) {
        DrawRelationRecord(d->currentInstance, kDrawChangedValues, kRedrawChanged);
        return;
    }
    // Outside list view another record is not on screen, so there is nothing to repaint.
    if (!InListView(d) || !key) return;
    int32_t y = 0;
    if (FindDrawnRow(d, key, skipSearch != 0, &y) && d->window) {
        Rect area{};
        GetWindowPartRect(d, &area, nullptr, kRecordAreaPart);
        // Turns the row's position in the scrolled list into a window position: area.top 60, y 340
        // and scrollV 300 give 100.
        const int32_t top = area.top + y - d->drawing.scrollV;
        // If rows moved, all rows from this one down may show other records, so the strip reaches
        // to the bottom of the area; otherwise it is one body height tall.
        const int32_t bottom =
            rowsMoved ? int32_t(area.bottom) : top + ZoomedLength(d, d->bodyHeight);
        // Clamping keeps a partly visible row inside the area. A row wholly outside collapses to
        // zero height and is skipped by the test below.
        const RECT row{area.left, std::clamp<int32_t>(top, area.top, area.bottom), area.right,
                       std::clamp<int32_t>(bottom, area.top, area.bottom)};
        if (row.bottom > row.top) InvalidateRect(d->window, &row, TRUE);
    }
    // Reached whether or not the row was found, since summaries can depend on a record that is not
    // on screen.
    if (d->pendingFlags2 & kPending2Summaries) RefreshSummaryDependents(d);
}

void UpdateRecordDisplay(DocumentRecord* d, uint8_t drawNow, uint8_t fullRedraw) {
    NoteRedrawCall(d, RedrawCall::kUpdateRecordDisplay);
    if (!d || !Browsing(d)) return;
    // With the whole content waiting to be painted, drawing directly would be wasted, so the
    // marker is invalidated instead.
    if (d->wholeContentInvalid) drawNow = 0;
    if (InListView(d)) {
        SyncListScroll(d);
        // If drawing now is asked for but nothing of the window is visible, the marker is neither
        // drawn nor invalidated.
        if (drawNow && !VisibleRegionEmpty(d)) {
            PushPort();
            DrawCurrentRecordMarker(d);
            PopPort();
        } else if (!drawNow && d->window) {
            Rect marker{};
            GetMarkerRect(d, &marker);
            const RECT r{marker.left, marker.top, marker.right, marker.bottom};
            InvalidateRect(d->window, &r, FALSE);
        }
    }
    if (drawNow) RedrawStatusArea(d, 0);
    InvalidateStatusArea(d);
    if (!d->currentInstance) return;
    if (RedrawUnderWay(d)) {
        RemarkContent(d);
        return;
    }
    // The queue is looked at only when a full redraw was asked for. Waiting keystrokes turn it
    // into a redraw of changed values, so typing is not held up.
    const int16_t kind = fullRedraw && !KeyMessageWaiting() ? kDrawFullRecord : kDrawChangedValues;
    DrawRelationRecord(d->currentInstance, kind, kRedrawDisplay);
}

bool MarkFieldObjects(DocumentRecord* d, const uint8_t* relation, const uint8_t* field,
                      uint8_t bits, int16_t excluded) {
    return MarkFieldObjectsWhere(d, bits, excluded, [&](const LayoutObjectEntry& e) {
        const ShownField shown(e);
        // Both keys must match: the same field reached through another relationship is a different
        // value. A null relation stands for the empty key, as used for the file's own fields.
        return SameKey(shown.field, field) && SameKey(shown.relation, relation ? relation : kNoKey);
    });
}

bool MarkRelationObjects(DocumentRecord* d, const uint8_t* relation, uint8_t bits) {
    return MarkFieldObjectsWhere(d, bits, -1, [&](const LayoutObjectEntry& e) {
        const ShownField shown(e);
        // Objects without a relationship are ruled out first, so an empty relation argument cannot
        // mark the file's own fields.
        return shown.relation[0] != 0 && SameKey(shown.relation, relation);
    });
}

void CheckSortState(DocumentRecord* d, const uint8_t* relation, const uint8_t* field) {
    // Only a fully sorted window can drop to semi-sorted, so after the first drop further calls
    // return here.
    if (!d || d->sorted != kSorted || !field || field[0] == 0) return;
    if (!ProcessKeyRange(d->writableFile, relation ? relation : kNoKey, field, false)) return;
    d->sorted = kSemiSorted;
    InvalidateStatusArea(d);
}

// Marks the objects that show a changed field and leaves the drawing to a later pass. A null
// relation means a field of the file itself. Summary results and the sort state are handled even
// when the window shows nothing.
void RefreshRelatedDisplay(RelationInstance* r, const uint8_t* relation, const uint8_t* field,
                           int16_t repetition, uint8_t wholeRecord, uint8_t allRows,
                           uint8_t dependents) {
    DocumentRecord* d = r ? r->document : nullptr;
    NoteRedrawCall(d, RedrawCall::kRefreshRelatedDisplay);
    if (!d || !field) return;
    if (!relation) relation = kNoKey;
    std::vector<RelatedReference> listed;
    if (dependents && relation[0] != 0) {
        // The fields of this file that read the related field: summaries
        // drop their results; each is redrawn where shown.
        listed = ReadRelatedReferences(d, relation, field);
        for (const RelatedReference& l : listed) {
            // Done before the visibility test, because a stored result is out of date even in a
            // hidden window.
            if (l.fieldClass == kFieldSummary) InvalidateSummaryField(d, l.field.data());
            NoteRedrawCall(d, RedrawCall::kRefreshRelatedDisplay);
        }
    }
    // Marks would serve no purpose when a full repaint is waiting or nothing is visible.
    const bool shown =
        Browsing(d) && !d->wholeContentInvalid && !VisibleRegionEmpty(d) && d->currentLayout >= 0;
    // Marking draws nothing: it may happen while a pass draws, whose end
    // leaves the marks for the next partial pass.
    if (shown) {
        const ActiveFieldState& a = ActiveField();
        const bool editedHere = DocumentHoldsActiveField(d);
        // If the changed repetition is the one being edited, the narrower bit is used; repetition
        // 0 gets kMarkValue.
        uint8_t bits = editedHere && repetition != 0 && repetition == a.repetition
                           ? kMarkEditedRepetition
                           : kMarkValue;
        // The editor shows the value of the object being edited, unless a
        // list's container field is edited (its picture is drawn anew).
        int16_t excluded = -1;
        if (editedHere && a.repetition == repetition && a.editInstance &&
            SameRelationInstance(a.editInstance, r) &&
            !(InListView(d) && a.fieldType == kFieldContainer))
            excluded = a.object;
        // List view marks all rows unless a portal row is being edited in this window. The second
        // test then still allows marking without kMarkAllRows, if the whole record is meant and
        // the window is in list view or shows this very record.
        bool all = allRows != 0 || (InListView(d) && !(editedHere && a.portalRow > 0));
        if (all) bits |= kMarkAllRows;
        if (!all)
            all = wholeRecord && (InListView(d) || SameRelationInstance(r, d->currentInstance));
        bool marked = all && MarkFieldObjects(d, relation, field, bits, excluded);
        // The marking call stands before the "or", so each listed field is marked even after an
        // earlier one succeeded.
        for (const RelatedReference& l : listed)
            marked = (all && MarkFieldObjects(d, kNoKey, l.field.data(), bits, excluded)) || marked;
        if (marked) d->pendingFlags2 |= kPending2RedrawRecord;
    }
    // Find requests do not affect the order of the records, so they are left out.
    if (d->sorted == kSorted && !RelationModeFlag(r)) {
        CheckSortState(d, relation, field);
        for (const RelatedReference& l : listed) CheckSortState(d, kNoKey, l.field.data());
    }
}

// A null recordKey means every row may have changed and adds kMarkAllRows; a given key marks the
// values alone.
void RefreshRelationRows(DocumentRecord* d, const uint8_t* recordKey, const uint8_t* relation) {
    if (!d || !relation) return;
    const bool shown = d->windowMode == kModeBrowse && !d->wholeContentInvalid &&
                       !VisibleRegionEmpty(d) && d->currentLayout >= 0;
    if (!shown) return;
    // Unlike RefreshRelatedDisplay, this function ends by drawing, so a running pass has to be
    // given the whole content again.
    if (RedrawUnderWay(d)) {
        RemarkContent(d);
        return;
    }
    // In form view only the record shown has rows on screen.
    if (recordKey && !SameCurrentRecord(d, recordKey) && !InListView(d)) return;
    const uint8_t bits = recordKey ? uint8_t(kMarkValue) : uint8_t(kMarkValue | kMarkAllRows);
    // Nothing is drawn if no object shows the relationship.
    if (!MarkRelationObjects(d, relation, bits) || !d->currentInstance) return;
    DrawRelationRecord(d->currentInstance, kDrawChangedValues, kRedrawRelated);
}

void RefreshSummaryDependents(DocumentRecord* d) {
    if (!d || d->windowMode != kModeBrowse || d->wholeContentInvalid || !d->summaryDependents ||
        VisibleRegionEmpty(d))
        return;
    // The fields whose values follow the summaries: summaries and
    // unstored calculations.
    const bool marked =
        MarkFieldObjectsWhere(d, kMarkValue | kMarkAllRows, -1, [](const LayoutObjectEntry& e) {
            return ObjectFieldClass(e) == kFieldSummary ||
                   ObjectFieldClass(e) == kFieldUnstoredCalc;
        });
    // This only leaves marks and the pending flag; the drawing happens in a later partial pass.
    if (marked) d->pendingFlags2 |= kPending2RedrawRecord;
}

void RefreshContainerFields(DocumentRecord* d, const uint8_t* name) {
    if (!d || !name || name[0] == 0) return;
    // The instance of the field being edited when it shows this window's
    // record, and the window's own when it is another.
    const ActiveFieldState& a = ActiveField();
    std::array<RelationInstance*, 2> instances{};
    if (a.document == d && a.editInstance) instances[0] = a.editInstance;
    // If both instances are the same, the second place stays null, so the record is not searched
    // twice.
    if (d->currentInstance != instances[0]) instances[1] = d->currentInstance;
    for (RelationInstance* r : instances) {
        // A record that cannot be opened is skipped, without a matching EndRecordEdit.
        if (!r || BeginRecordEdit(r, 1) != 0) continue;
        // The record's containers (its own and the globals) naming the
        // object.
        std::vector<std::pair<std::array<uint8_t, kFieldRefRoom>, uint16_t>> found;
        std::array<uint8_t, kFieldRefRoom> key{};
        uint8_t value[256] = {};
        // The first call passes restart 1 to begin the search, later ones 0 to go on from there.
        for (uint8_t restart = 1; NextRecordContainerName(r, key.data(), value, restart);
             restart = 0) {
            if (!SameKey(value, name)) continue;
            // The suffix is parsed from a copy, so the key handed to the next search step keeps
            // its full form.
            auto field = key;
            uint16_t repetition = 1;
            ParseRepetitionSuffix(field.data(), &repetition);
            found.push_back({field, repetition});
        }
        // The refreshes wait until the search is finished, so they cannot disturb it while it
        // steps through the record.
        for (const auto& [field, repetition] : found)
            RefreshRelatedDisplay(r, nullptr, field.data(), int16_t(repetition), 1, 0, 0);
        EndRecordEdit(r);
    }
}

bool RelatedKeyExists(RelationInstance* r, const uint8_t* key) {
    DocumentRecord* file = r ? RelationFile(r) : nullptr;
    if (!file || !key || key[0] == 0) return false;
    uint8_t path[16] = {};
    CopyRelationLevelPath(r, path);
    // An empty path names no level to search in, so the answer is no.
    if (path[0] == 0) return false;
    WorkSlot level;
    // The slot must first be placed on the relation's level; only if that succeeds is the key
    // looked up there.
    return SlotFindLevel(LevelSlotFor(file, path), path, level.slot) &&
           SlotKeyExists(level.slot, key);
}
