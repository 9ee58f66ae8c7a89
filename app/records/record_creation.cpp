// New records: stored, inline (find requests), related; temporary lists.
#include "app/records/record_creation.h"

#include <cstring>

#include "app/files/host_locks.h"
#include "app/records/calc_services.h"
#include "app/records/field_names.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/named_objects.h"
#include "app/records/record_edits.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/set_walks.h"
#include "app/records/sort_orders.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/scan_slots.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr int16_t kBusyCursor = 4;
constexpr uint16_t kAutoEnters = 0x0002;  // option word 1 of a field
constexpr KeyPath kRequestLevel{top::kFindRequests, top::kRecords};
const KeyPath kAllRecords{top::kAllRecords};
const KeyPath kFoundSet{top::kFoundSet};
constexpr KeyPath kLevelEnd{kPastLast};

// The path with the key appended, and a counted NUL when asked (which
// makes the key a level of its own).
KeyPath Joined(const uint8_t* path, const uint8_t* key, bool asLevel) {
    KeyPath p;
    p.Add(KeyPathView::At(path)).Add(KeyPathView::At(key));
    if (asLevel) p.EndEmpty();
    return p;
}

// The record key of an id component as the host hands it out.
void KeyFromComponent(const uint8_t* id, uint8_t* key) {
    // Appending the component to an empty path gives a path of one segment, the form in which the
    // rest of the code joins and stores keys.
    KeyPath path;
    CopyKey(PathRoom(key), AddCountedKey(path, id).data());
}

// A duplicate's container references are counted before its record is
// made: a user who gives up at the count lock's question gets no record
// rather than one whose references are uncounted (such a reference could
// outlive its object). True when there was nothing to count.
bool CountCopiedUses(RelationInstance* source) {
    DocumentRecord* d = source->document;
    if (!d->hasContainerFields) return true;
    Slot from = kNoSlot;
    if (!OpenRecordNode(source, 0, &from)) return true;
    // The record's own node serves as both the field list and the values, so each filled value
    // counts as listed and the type check alone picks out the container fields.
    const bool counted = AdjustRecordContainerUses(d, from, from, true, true);
    CloseRecordNode(source, &from);
    return counted;
}

// The instance's state of a new record in edit that became current.
void EnterNewRecord(RelationInstance* r, const uint8_t* key) {
    // The node slots belong to the record being left, so they are released before the key changes.
    // Callers that still need the old key must copy it before this call.
    ReleaseRecordNodeSlots(r, 1);
    ++RecordState().recordsInEdit;
    r->editDepth = 1;
    r->editable = 1;
    CopyKey(r->recordKey, key);
}

// The key behind the last key of the level (the first before catalogue key
// 255); {2, 1, 1} for an empty level.
void NextLevelKey(Slot levelSlot, const uint8_t* path, uint8_t* key) {
    Slot walk = kNoSlot;
    NewSlot(&walk);
    uint8_t last[kReturnedKeyRoom + 1] = {};
    // The search starts from the end mark and steps back once, which finds the last key without
    // walking the level.
    CopyKey(last, kLevelEnd.data());
    bool found = false;
    if (SlotFindLevel(levelSlot, path, walk)) {
        SlotKeyExists(walk, last);  // places the walk at the end mark
        found = SlotPrevKey(walk, last);
    }
    SlotFreeId(walk);
    // An empty or missing level starts from {2, 1, 0}, which the increment below turns into {2, 1,
    // 1}.
    if (!found) last[0] = 2, last[1] = 1, last[2] = 0;
    IncrementSerialValue(last);
    CopyKey(PathRoom(key), last);
}

// Inserts the key behind the instance's current record in the set's sorted
// order; the new key's position.
int32_t InsertSorted(RelationInstance* r, const uint8_t* order, const uint8_t* key) {
    int16_t scan = kNoScan;
    AllocScanSlot(&scan);
    // Without a scan slot nothing is inserted and the position is 0.
    if (scan == kNoScan) return 0;
    PositionSortedScan(r, scan, kNoSlot, order, 0);
    const int32_t current = r->position;
    int32_t count = 0;
    ScanInsertKey(scan, key, &count);
    FreeScanSlot(scan);
    // The new key goes directly behind the current record: from position 4 the new one gets 5.
    return current + 1;
}

}  // namespace

// Picks the inline or the stored way by the instance's mode. The edit is ended only when the
// creation succeeded, and an error from ending it becomes the result.
int16_t CreateRecord(RelationInstance** instance, uint8_t duplicate, uint8_t endEdit) {
    const int16_t error = (*instance)->requestMode ? CreateInlineRecord(instance, duplicate)
                                                   : CreateStoredRecord(instance, duplicate);
    if (error == 0 && endEdit) return EndRecordEdit(*instance);
    return error;
}

// Makes the record at the host first, then clones and counts for a duplicate, and only then moves
// the instance to the new key and lists it in the levels. Everything that can refuse comes before
// that move, so on failure the instance still stands on its old record. Gives 0, or an error with
// the file lock left and the cursor restored.
int16_t CreateStoredRecord(RelationInstance** instance, uint8_t duplicate) {
    RelationInstance* r = *instance;
    DocumentRecord* d = r->document;
    if (!(d->privileges & kPrivilegeCreate) || d->readOnly) return kNoPermission;
    PushCursor(kBusyCursor);
    if (!EnterFileLockMode(d, !r->directMode, kLockExclusive)) {
        LeaveFileLock(d);
        PopCursor();
        return kRecordInUse;
    }

    // The host makes the key, lists it and locks it for this edit; a file
    // of this copy counts it there already.
    const int32_t countBefore = d->recordCount;
    uint8_t id[256] = {};
    const KeyPath none{};
    RequestNewObjectLock(d->workingFile, none.data(), id, nullptr);
    uint8_t key[256] = {};
    KeyFromComponent(id, key);
    const KeyPath path = RecordPath(top::kRecords, key);
    RelationInstance* clone = nullptr;
    // Tells the two failures apart: a count lock given up is reported as a record in use, the
    // others as -1.
    bool uncounted = false;
    // The order matters: without a key from the host no clone is made, and uses are counted only
    // for an existing clone. The clone must be taken now, while the instance still stands on the
    // record to be duplicated.
    if (id[0] == 0 || (duplicate && !CloneRelationInstance(r, 1, &clone)) ||
        (clone && (uncounted = !CountCopiedUses(clone)))) {
        if (clone) CloseRelationInstance(&clone);
        // Nothing of the unused key stays: the host deletes it again.
        if (id[0] != 0) {
            // Refused (the user gave up waiting): the empty record stays.
            if (LockHostKeyAlt(d->workingFile, path.data(), kLockExclusive))
                RequestDeleteRecordLock(d->workingFile, path.data(), 0);
            else
                ReleaseHostLock(d->workingFile, path.data());
        }
        // Takes back the count that the host's request may already have raised.
        d->recordCount = countBefore;
        LeaveFileLock(d);
        PopCursor();
        return uncounted ? kRecordInUse : -1;
    }
    // Counts the record only if the request did not: 10 before and 10 now becomes 11, while 11 now
    // stays.
    if (d->recordCount == countBefore) ++d->recordCount;

    const uint8_t* level = r->levelPath.data();
    uint8_t order[64] = {};
    const bool sorted = SortedOrderKey(d, r, level, order);
    // Must run before EnterNewRecord, since the new key is placed behind the record the instance
    // is on now.
    int32_t position = sorted ? InsertSorted(r, order, key) : 0;

    // Kept for the redraw near the end; EnterNewRecord overwrites the key.
    uint8_t previous[256];
    CopyKey(previous, r->recordKey.data());
    EnterNewRecord(r, key);
    r->editCopyTaken = 1;
    r->isNew = 1;
    r->position = position;
    AdjustPositions(d, level, position, 1, r->requestMode, 0);
    // Set again so that the instance ends at the new record's place whatever the adjustment did to
    // it.
    r->position = position;
    // Outside direct mode the record also gets a level of its own in the scratch file, even while
    // it has no values.
    if (!r->directMode)
        SlotPutKey(d->scratchFile, Joined(KeyPath{top::kRecords}.data(), key, true).data());
    // A separate per-user file has its own list of all records, which the host's listing does not
    // reach.
    if (d->perUserFile != d->workingFile)
        SlotPutKey(d->perUserFile, RecordPath(top::kAllRecords, key).data());
    if (SameKey(level, kAllRecords.data())) {
        // An unsorted new record stands last, so the count is its position. The level needs no
        // further key here, as the list of all records has it already.
        if (!sorted) r->position = d->recordCount;
    } else {
        SlotPutKey(r->levelSlot, Joined(level, key, false).data());
        if (SameKey(level, kFoundSet.data())) {
            // Counted before it is used as the position: with 41 records found, the new one stands
            // at 42.
            ++d->foundCount;
            if (!sorted) r->position = d->foundCount;
        } else if (!sorted) {
            // Any other unsorted level has no count kept here, so the position is left at 0.
            r->position = 0;
        }
    }
    LeaveFileLock(d);
    if (clone) {
        // The container references were counted through the clone above; this copies the contents
        // without counting them again.
        CopyRecordContents(clone, r);
        CloseRelationInstance(&clone);
    }
    // Comes after the copy, so that the calculations work from a duplicate's values and not from
    // an empty record.
    if (d->hasCreationDependents && r->recalcDependents) {
        const KeyPath whole{dependencies::kWholeRecord};
        Calc().RecalcDependents(r, whole.data(), 1, r->recalcDependents, 0, 0);
    }
    if (r->notifyWindows) {
        Windows().InvalidateFieldInWindow(d, previous, 0, 0, 0);
        RelationInstance* main = MainInstanceOf(d);
        // A main instance with no current record, as when the file was empty, goes to the first
        // record now that there is one.
        if (main && main != r && !HasCurrentRecord(main) && d->recordCount > 0)
            GotoRelatedRecord(main, 1);
    }
    // In direct mode the host's lock on the new record ends here; otherwise it stays for the open
    // edit.
    if (r->directMode) ReleaseHostLock(d->workingFile, path.data());
    // Notes the record as made by a user who may create records but not edit them.
    if (!(d->privileges & kPrivilegeEdit))
        SlotPutKey(d->scratchFile, RecordPath(scratch::kCreatedWithoutEdit, key).data());
    PopCursor();
    return 0;
}

// Makes the key in this copy, with no host request, file lock or privilege check. Find requests
// take a serial number and are counted; other levels take the key behind their last one and get
// position 0.
int16_t CreateInlineRecord(RelationInstance** instance, uint8_t duplicate) {
    RelationInstance* r = *instance;
    DocumentRecord* d = r->document;
    const uint8_t* level = r->levelPath.data();
    uint8_t key[256] = {};
    int32_t position = 0;
    if (SameKey(level, kRequestLevel.data())) {
        Slot counter = kNoSlot;
        NewSlot(&counter);
        SlotOpenLevel(d->writableFile, KeyPath{top::kFindRequests}.data(), counter);
        NextSerialNumber(counter, key);
        SlotFreeId(counter);
        position = ++d->requestCount;
    } else {
        NextLevelKey(r->levelSlot, level, key);
    }
    // As with stored records, cloning and counting come before the instance moves to the new key,
    // so a refusal leaves it on its old record.
    RelationInstance* clone = nullptr;
    if (duplicate && !CloneRelationInstance(r, 1, &clone)) return -1;
    if (clone && !CountCopiedUses(clone)) {
        CloseRelationInstance(&clone);
        return kRecordInUse;
    }
    uint8_t previous[256];
    CopyKey(previous, r->recordKey.data());
    EnterNewRecord(r, key);
    // The key is stored as a level, so the record exists even before it has a value.
    SlotPutKey(r->levelSlot, Joined(level, key, true).data());
    if (r->notifyWindows) Windows().InvalidateFieldInWindow(d, previous, 0, 0, 0);
    r->position = position;
    if (clone) {
        CopyRecordContents(clone, r);
        r->modified = 1;
        CloseRelationInstance(&clone);
    }
    return 0;
}

// Links a new record to the source's current one through the two match fields. Normally the
// source's value is stored in the new record; when it is empty, the value the new record entered
// itself goes back to the source. Both fields and the value are checked before anything is
// created, so a refusal on those grounds leaves no record behind.
int16_t CreateRelatedRecord(RelationInstance* r) {
    RelationInstance* s = r->source;
    uint8_t here[relations::kKeyRoom] = {}, there[relations::kKeyRoom] = {};
    FieldRefRecord sourceMatch{}, targetMatch{};
    // The source is tested first because the later terms use its document. The target must be a
    // data field, since a value is to be stored in it.
    const bool valid = s && GetRelationFields(s->document, r->relationKey.data(), here, there) &&
                       ResolveFieldRefByParts(s->document, kEmptyString, here, &sourceMatch) &&
                       ResolveFieldRefByParts(r->document, kEmptyString, there, &targetMatch) &&
                       targetMatch.summary.fieldClass == kFieldData;
    if (!valid) {
        uint8_t name[256] = {};
        // The first byte is the length, so one more byte is copied: a name of 9 characters takes
        // 10. Without a source the name stays empty.
        if (s) std::memcpy(name, s->document->spec.bytes, size_t(s->document->spec.bytes[0]) + 1);
        ParamText(name, r->relationKey.data(), nullptr, nullptr);
        return kRelationInvalid;
    }
    uint8_t text[256] = {};
    FieldValueAccessor value{};
    InitValueAccessor(text, nullptr, 0, &value);
    GetFieldValue(s, &sourceMatch, &value);
    TranslateAccessorValue(r->document, targetMatch.summary.type, false, &value);
    // text is the buffer behind value, so its length byte is looked at after the value was brought
    // to the target's type.
    const bool empty = text[0] == 0;
    const bool autoEnters = (targetMatch.summary.options1 & kAutoEnters) != 0;
    // A value must give the target's index a key; an empty one needs a value
    // the new record enters itself.
    const bool usable = empty ? sourceMatch.summary.fieldClass == kFieldData && autoEnters
                              : HasSortKey(r->document, there, text);
    if (!usable) {
        uint8_t name[256] = {};
        FieldRefDisplayName(sourceMatch, name);
        ParamText(name, nullptr, nullptr, nullptr);
        return kMatchValueNeeded;
    }
    // The edit is left open, because the match value has still to be stored in one of the two
    // records.
    if (const int16_t error = CreateRecord(&r, 0, 0)) return error;
    if (empty) {
        // The auto-entered value of the new record becomes the source's match.
        uint8_t entered[256] = {};
        FieldValueAccessor copy{};
        InitValueAccessor(entered, nullptr, 0, &copy);
        GetFieldValue(r, &targetMatch, &copy);
        TranslateAccessorValue(s->document, sourceMatch.summary.type, false, &copy);
        StoreFieldValue(s, &sourceMatch, &copy, 0, nullptr);
        // This level belonged to the empty match value. With a value now in the source it is
        // deleted and found again, and the new record's key is put into it.
        SlotDelete(r->levelSlot, r->levelPath.data());
        uint8_t first[kReturnedKeyRoom + 1] = {};
        FindRelatedLevel(r, here, there, first);
        SlotPutKey(r->levelSlot, Joined(r->levelPath.data(), r->recordKey.data(), false).data());
    } else {
        StoreFieldValue(r, &targetMatch, &value, 0, nullptr);
    }
    r->relatedChanged = 0;
    Windows().RedrawRelatedFields(s->document, s->recordKey.data(), r->relationKey.data());
    return 0;
}

// Copies the whole node of one record over to the other. If either node cannot be opened, nothing
// is copied, copy is not marked as modified and the caller is not told.
void CopyRecordContents(RelationInstance* source, RelationInstance* copy) {
    Slot from = kNoSlot, to = kNoSlot;
    if (OpenRecordNode(source, 0, &from)) {
        if (OpenRecordNode(copy, 0, &to)) {
            SlotCopyNode(from, to);
            copy->modified = 1;
            CloseRecordNode(copy, &to);
        }
        CloseRecordNode(source, &from);
    }
}

// ---- Temporary lists ----------------------------------------------------------------------

void NewTempList(DocumentRecord* d, uint8_t* path, Slot slot) {
    // The caller's slot is used twice: first on the parent level, to draw the serial number, then
    // on the new list, where it stays for the caller.
    SlotOpenLevel(d->scratchFile, KeyPath{scratch::kTempLists}.data(), slot);
    uint8_t serial[256] = {};
    NextSerialNumber(slot, serial);
    const KeyPath p = RecordPath(scratch::kTempLists, serial);
    CopyKey(PathRoom(path), p.data());
    SlotCreateLevel(d->scratchFile, path, slot);
}

// Works as NewTempList does but with a slot of its own, freed at the end. The caller gets only the
// path and hands it to DeleteObjectScanLevel when done.
void NewObjectScanLevel(DocumentRecord* d, uint8_t* path) {
    Slot slot = kNoSlot;
    NewSlot(&slot);
    SlotOpenLevel(d->scratchFile, KeyPath{scratch::kObjectScans}.data(), slot);
    uint8_t serial[256] = {};
    NextSerialNumber(slot, serial);
    const KeyPath p = RecordPath(scratch::kObjectScans, serial);
    CopyKey(PathRoom(path), p.data());
    SlotCreateLevel(d->scratchFile, path, slot);
    SlotFreeId(slot);
}

// Deletes whatever the path names in the scratch file, so pass only a path from
// NewObjectScanLevel.
void DeleteObjectScanLevel(DocumentRecord* d, const uint8_t* path) {
    SlotDelete(d->scratchFile, path);
}
