// Moving a window to a record of its set and entering fields, repetitions
// and portal rows of it.
#include <algorithm>
#include <cstring>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/tab_stops.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"
#include "app/records/field_refs.h"
#include "app/records/record_edits.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/set_walks.h"
#include "app/slots/key_paths.h"
#include "app/support/errors.h"

namespace {

// Moves a window to a record of its set, then puts the entry state on a field or a whole portal
// row of the current layout. Control runs in stages: GoToRecord commits and moves, EnterFieldAt
// leaves the old field and checks the new one, EnterObjectRow and EnterPortalRow begin the record
// edits, and ActivateFieldEditor comes last. The stages share the ActiveField() state, so the old
// entry must be committed before a new one is set up. Errors travel as an int16_t, 0 for success
// and 1 for a refused commit. An object of -1 stands for no field.
constexpr size_t kRelationRoom = 6;

// A copy of object i of the current layout; false outside it.
bool LayoutEntry(DocumentRecord* d, int16_t i, LayoutObjectEntry* entry, int16_t* portal) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    if (!list || i < 0 || i >= count) return false;
    const LayoutObjectEntry* objects = LayoutObjectAt(list, 0);
    *entry = objects[i];
    if (portal)
        *portal = entry->kind == kPortalObject ? i : ObjectPortalIndex(objects, count, *entry);
    return true;
}

// An active whole portal row does not count as a held field, so going from one to a field passes
// through the commit in EnterFieldAt.
bool HoldsField(const ActiveFieldState& a, const DocumentRecord* d) {
    return a.document == d && (a.objectKind == kObjectText || a.objectKind == kObjectWhole);
}

}  // namespace

// With an instance given, n is ignored and the move goes by that instance's record key; otherwise
// n is a position in the current set. keepField goes in as a wish and is cleared unless the record
// stays the same and this window holds the active field. Callers take a cleared keepField as the
// order to redraw.
int16_t GoToRecord(DocumentRecord* d, int32_t n, RelationInstance* instance, uint8_t* keepField,
                   uint8_t commit) {
    // A window not yet told its mode works on its main instance.
    RelationInstance* current = d->currentInstance ? d->currentInstance : d->mainInstance;
    if (!current) return 0;
    const bool same =
        instance ? SameRelationInstance(instance, current) : n == RelationRecordPosition(current);
    *keepField = *keepField && same && DocumentHoldsActiveField(d);
    if (*keepField) return 0;
    if (commit && !CommitRecord(commit, 1, same ? 1 : 0, nullptr)) return 1;
    if (same) return 0;
    bool moved = false;
    bool askedForRecord = false;
    if (!instance) {
        moved = GotoRelatedRecord(current, std::max<int32_t>(n, 1));
    } else {
        askedForRecord = HasCurrentRecord(instance);
        moved = SetRelationMatch(current, instance->recordKey.data(), nullptr);
    }
    int16_t error = 0;
    // A failed move still goes to the last record: asked for 12 of 9, the window goes to 9 and
    // kNoSuchRecord is returned. An empty set is an error only if the given instance had a current
    // record.
    if (!moved) {
        const int32_t count = CountRelatedRecords(current);
        GotoRelatedRecord(current, count);
        if (count != 0 || askedForRecord) error = kNoSuchRecord;
    }
    UpdateRecordDisplay(d, 1, commit ? 0 : 1);
    ScrollRecordIntoView(current);
    return error;
}

bool GotoRecordInDoc(DocumentRecord* d, int32_t n, int32_t) {
    const ActiveFieldState& a = ActiveField();
    int16_t error = 0;
    if (DocumentHoldsActiveField(d)) {
        int16_t extra = 0;
        // The new record is entered at the same field, repetition and portal row. They are passed
        // by value, so they outlast whatever the commit does to the shared state.
        error = GotoRecordAndField(d, n, a.portalRow, a.object, a.repetition, &extra);
    } else {
        uint8_t keep = 1;
        error = GoToRecord(d, n, nullptr, &keep, 0);
    }
    ReportError(error);
    return error == 0;
}

int16_t GotoRecordAndField(DocumentRecord* d, int32_t n, int32_t row, int16_t object,
                           int16_t repetition, int16_t* extra) {
    uint8_t keep = object != -1;
    const int16_t error = GoToRecord(d, n, nullptr, &keep, 1);
    if (error) return error;
    return EnterFieldAt(d, row, object, repetition, !keep, extra);
}

int16_t SelectRecordByRelation(RelationInstance* instance, int32_t row, int16_t object,
                               int16_t repetition) {
    DocumentRecord* d = instance->document;
    uint8_t keep = object != -1;
    // The 0 is a filler, since a given instance makes GoToRecord go by key.
    const int16_t error = GoToRecord(d, 0, instance, &keep, 1);
    if (error) return error;
    int16_t extra = 0;
    return EnterFieldAt(d, row, object, repetition, !keep, &extra);
}

int16_t EnterFieldAt(DocumentRecord* d, int32_t row, int16_t object, int16_t repetition,
                     uint8_t redraw, int16_t* extra) {
    row = std::max<int32_t>(row, 1);
    ActiveFieldState& a = ActiveField();
    // Already in this very cell, so the function returns before the commit and leaves the entry
    // undisturbed. Portal rows 0 and 1 count as the same row.
    if (HoldsField(a, d) && a.object == object && a.repetition == repetition &&
        std::max<int32_t>(a.portalRow, 1) == row)
        return 0;
    if (a.objectKind != kObjectNone && !CommitRecord(0, 1, redraw, nullptr)) return 1;
    // Leaving the old field was the whole request.
    if (object == -1) return 0;
    if (d->layoutNoAccess) return kNoPermission;
    FieldRefRecord ref;
    LayoutObjectRecord copy;
    if (!ResolveLayoutFieldRef(d, object, repetition, &ref, &copy) ||
        !IsTabStop(d, copy.entry, 1, 0))
        return kFieldNotThere;
    uint8_t relation[kRelationRoom];
    PortalNameOfObject(d, object, relation);
    // This call may change row, and the editor below must get the changed value. A global field is
    // entered even when the record is missing or in use.
    int16_t error =
        EnterObjectRow(d, relation, object, &row, ref.summary.fieldClass == kFieldGlobal);
    RelationInstance* current = d->currentInstance;
    if (error == 0) {
        // extra is an input here too: a 1 from the caller stops the scrolling.
        if (redraw && *extra != 1) ScrollRecordIntoView(current);
        RememberLastRecord(current, ref.resolved, 1);
        ActivateFieldEditor(&ref, extra, row);
    }
    // Runs after a failure as well, because the record's edit may have begun before a later step
    // failed.
    if (redraw && RecordIsBeingEdited(current)) DrawRelationRecord(current, 3, 4);
    return error;
}

// A null relation stands for the object's own portal. The window's record is put into edit first
// and the portal row after it, so a locked parent record stops the entry before the portal is
// touched, unless tolerant is set.
int16_t EnterObjectRow(DocumentRecord* d, const uint8_t* relation, int16_t object, int32_t* row,
                       uint8_t tolerant) {
    const int32_t max = PortalRowCount(d, object, nullptr);
    *row = object == -1 ? 1 : std::max<int32_t>(*row, 1);
    // Tested before any edit begins. A portal with no related records and no creation has a max of
    // 0, so even row 1 is refused.
    if (*row > max) return kNoSuchRecord;
    uint8_t own[kRelationRoom];
    PortalNameOfObject(d, object, own);
    uint8_t key[kRelationRoom] = {};
    if (!relation) {
        std::memcpy(key, own, kRelationRoom);
    } else {
        std::memcpy(key, relation, std::min<size_t>(relation[0] + 1u, kRelationRoom));
        // The row number was meant for the object's own portal; under another relation it falls
        // back to 1.
        if (*row > 1 && !SameKey(own, key)) *row = 1;
    }
    RelationInstance* current = d->currentInstance;
    int16_t error = BeginRecordEdit(current, 0);
    if (!ToleratedError(&error, tolerant)) return error;
    BeginFieldEdit(d);
    if (key[0] != 0 && !current->requestMode) error = EnterPortalRow(d, key, *row, tolerant);
    return error;
}

// Row 0 accepts whatever row the portal is on. On success the portal's instance becomes the edit
// instance.
int16_t EnterPortalRow(DocumentRecord* d, const uint8_t* relation, int32_t row, uint8_t tolerant) {
    ActiveFieldState& a = ActiveField();
    if (a.portalInstance) {
        const bool sameRelation = SameKey(a.portalInstance->relationKey.data(), relation);
        const bool sameRow =
            sameRelation && (row == 0 || row == RelationRecordPosition(a.portalInstance));
        // The old row's edit has to end before the move; the second argument is 1 only when the
        // relation changes too. a.portalInstance is tested afresh after this, since the call works
        // on shared state.
        if (!sameRow) {
            if (const int16_t error = CommitEditChain(0, sameRelation ? 0 : 1, 1, 1, nullptr))
                return error;
        }
    }
    int16_t error = 0;
    if (!a.portalInstance) {
        if (!a.editInstance) a.editInstance = d->currentInstance;
        error = OpenRelationByName(a.editInstance, relation, 0, &a.portalInstance);
        if (!a.portalInstance && error == 0) error = kNoSuchRecord;
    }
    RelationInstance* portal = a.portalInstance;
    if (error == 0 && row != 0 &&
        !(HasCurrentRecord(portal) && RelationRecordPosition(portal) == row)) {
        if (GotoRelatedRecord(portal, row)) {
            error = BeginRecordEdit(portal, 0);
            RememberLastRecord(portal, nullptr, 1);
        } else if (RelationFlags(portal) & relations::kAllowCreation) {
            // The row has no record but the relation allows creation, so it is accepted: the
            // portal goes to position 0 and no record edit is begun.
            GotoRelatedRecord(portal, 0);
            RememberLastRecord(portal, nullptr, 1);
        } else {
            error = kNoSuchRecord;
        }
    }
    if (ToleratedError(&error, tolerant)) {
        if (portal) a.editInstance = portal;
        return 0;
    }
    // Ends the chain for the portal that could not be entered. Its result is dropped so that the
    // first error is the one returned.
    if (portal) CommitEditChain(0, 1, 1, 1, nullptr);
    return error;
}

// Rewrites the two record errors to 0 in place, so the caller's own error variable is cleared as
// well. Other errors stay, tolerant or not.
bool ToleratedError(int16_t* error, uint8_t tolerant) {
    if (tolerant && (*error == kNoSuchRecord || *error == kRecordInUse)) *error = 0;
    return *error == 0;
}

// Gives 1 for an object outside a portal, so callers can use the result as a row limit for any
// object. When entry is given it must be the portal itself, with object as its number.
int32_t PortalRowCount(DocumentRecord* d, int16_t object, const LayoutObjectEntry* entry) {
    RelationInstance* current = d->currentInstance;
    if (object == -1 || !current || current->requestMode) return 1;
    const ActiveFieldState& a = ActiveField();
    // A field in a portal counts the rows of its portal.
    LayoutObjectEntry portal{};
    int16_t portalIndex = object;
    if (entry) {
        portal = *entry;
    } else if (!LayoutEntry(d, object, &portal, &portalIndex) || portalIndex < 0 ||
               !LayoutEntry(d, portalIndex, &portal, nullptr)) {
        return 1;
    }
    if (portal.kind != kPortalObject) return 1;
    object = portalIndex;
    uint8_t relation[kRelationRoom];
    GetPortalRelation(portal, relation);
    RelationInstance* set = nullptr;
    bool opened = false;
    // The set of the portal being edited is borrowed and left open. Any other set is opened just
    // for the count, and opened marks it for closing at the end.
    if (a.document == d && a.portalObject == object && a.portalInstance &&
        SameKey(a.portalInstance->relationKey.data(), relation)) {
        set = a.portalInstance;
    } else if (d->mainInstance) {
        OpenRelationByName(d->mainInstance, relation, 0, &set);
        opened = set != nullptr;
    }
    int32_t n = set ? CountRelatedRecords(set) : 0;
    const int32_t rows = PortalRows(portal);
    uint16_t options = 0;
    if (set)
        options = RelationFlags(set);
    else
        GetRelationshipOptions(d, relation, &options);
    // With 5 rows, 8 related records count as 5. With 3 records the count is 3, or 4 when creation
    // is allowed, the extra one being the blank row. A portal showing all rows counts 8 records as
    // 8, or 9 with creation.
    if (n >= rows && !(PortalOptions(portal) & kPortalShowsAllRows))
        n = rows;
    else if (options & relations::kAllowCreation)
        n += 1;
    if (opened) CloseRelationInstance(&set);
    return n;
}

// Fills kRelationRoom bytes, so the buffer must have that room. An object outside a portal leaves
// the first byte 0, which EnterObjectRow reads as no portal to enter.
void PortalNameOfObject(DocumentRecord* d, int16_t object, uint8_t* relation) {
    std::memset(relation, 0, kRelationRoom);
    LayoutObjectEntry entry{};
    int16_t count = 0;
    int16_t portal = -1;
    if (!LayoutEntry(d, object, &entry, &portal) || portal < 0) return;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    GetPortalRelation(*LayoutObjectAt(list, portal), relation);
}

bool SelectPortalRow(DocumentRecord* d, const int32_t* recordNumber, int32_t row, int16_t object,
                     int16_t* extra) {
    ActiveFieldState& a = ActiveField();
    uint8_t keep = DocumentHoldsActiveField(d);
    int16_t error = 0;
    if (recordNumber) error = GoToRecord(d, *recordNumber, nullptr, &keep, 1);
    if (error == 0 && d->layoutNoAccess) error = kNoPermission;
    // Only an unchanged record with nothing active skips the commit.
    if (error == 0 && !(keep && a.objectKind == kObjectNone) &&
        !CommitRecord(keep ? 0 : 1, 1, 1, nullptr))
        error = 1;
    if (error == 0) {
        error = EnterObjectRow(d, nullptr, object, &row, 0);
        if (error == 0) {
            if (!keep) DrawRelationRecord(d->currentInstance, 3, 4);
            a.portalRow = row;
            SelectWholePortalRow(d, 1, object, extra);
        }
    }
    // The object kind, not the error, tells whether the row was really selected. If it was not,
    // the edits begun above are ended here, and an earlier error wins over the one from ending
    // them.
    if (a.objectKind != kObjectPortalRow) {
        const int16_t ended = CommitEditChain(1, 1, 1, 1, nullptr);
        if (error == 0) error = ended;
    }
    ReportError(error);
    return error == 0;
}

// An instance with a source is a related set, so the field is looked for in the source's window,
// and a name without a relation gets this set's relation put before it. An empty ref finds no
// object and only moves to the record.
int16_t GoToFieldByName(RelationInstance* instance, int32_t row, const uint8_t* ref) {
    RelationInstance* target = instance;
    uint8_t qualified[kFieldRefRoom] = {};
    std::memcpy(qualified, ref, ref[0] + 1u);
    if (instance->source && ref[0] != 0) {
        target = instance->source;
        uint8_t field[kFieldRefRoom], relation[kFieldRefRoom];
        uint16_t repetition = 1;
        std::memcpy(field, ref, ref[0] + 1u);
        SplitFieldRef(field, relation, &repetition);
        if (relation[0] == 0)
            ComposeFieldRef(instance->relationKey.data(), field, repetition, qualified);
    }
    // Row 0 asks for a fitting row: the instance's position in its related set, else the active
    // portal row of the same window, else 1.
    if (row == 0) {
        const ActiveFieldState& a = ActiveField();
        if (target == instance->source)
            row = RelationRecordPosition(instance);
        else if (a.document == target->document)
            row = a.portalRow;
        else
            row = 1;
    }
    int16_t object = -1, repetition = 1;
    if (const int16_t error = FindFieldObject(target->document, qualified, &object, &repetition))
        return error;
    return SelectRecordByRelation(target, row, object, repetition);
}

int16_t FindFieldObject(DocumentRecord* d, const uint8_t* ref, int16_t* object,
                        int16_t* repetition) {
    *object = -1;
    *repetition = 1;
    if (ref[0] == 0) return 0;
    uint8_t field[kFieldRefRoom], relation[kFieldRefRoom];
    uint16_t r = 1;
    std::memcpy(field, ref, ref[0] + 1u);
    // Splits in place: field is left with the bare name, and r keeps its 1 if the ref names no
    // repetition.
    SplitFieldRef(field, relation, &r);
    *repetition = int16_t(r);
    *object = FindLayoutNumber(d, relation, field, *repetition);
    return *object < 0 ? kFieldNotThere : 0;
}
