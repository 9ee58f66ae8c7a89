// Beginning, ending, committing and reverting the edit of a record.
#include "app/records/record_edits.h"

#include <cstring>

#include "app/files/field_indexes.h"
#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/records/calc_services.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/plugin_services.h"
#include "app/records/record_creation.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

// Backups of changed records in the second slot.

// The file holding the revert buffer: the fifth slot for find requests.
Slot RevertFile(const RelationInstance* r) {
    return r->requestMode ? r->document->writableFile : r->document->scratchFile;
}

void ReleaseRecordLock(RelationInstance* r, const uint8_t* path) {
    if (!r->directMode) ReleaseHostLock(r->document->workingFile, path);
}

// Recalculates the fields of a catalogue key's dependency list for the
// instance's current record.
void RecalcList(RelationInstance* r, uint8_t listId) {
    const KeyPath key{listId};
    Calc().RecalcDependents(r, key.data(), 1, r->recalcDependents, 0, 0);
}

// The instance of the document on the same record that is in edit with a
// modification, other than r.
RelationInstance* ModifiedPeer(RelationInstance* r) {
    for (RelationInstance* o = r->document->instances; o; o = o->next)
        if (o != r && o->requestMode == r->requestMode && o->editDepth != 0 && o->modified &&
            SameKey(o->recordKey.data(), r->recordKey.data()))
            return o;
    return nullptr;
}

}  // namespace

bool RecordIsEditable(DocumentRecord* d, const uint8_t* key, uint16_t options) {
    if (d->readOnly) return false;
    if (d->privileges & kPrivilegeEdit) return true;
    if (SlotKeyExists(d->scratchFile, RecordPath(scratch::kCreatedWithoutEdit, key).data()))
        return true;
    return SameKey(key, kNoRecordKey.data()) && (d->privileges & kPrivilegeCreate) &&
           (options & relations::kAllowCreation);
}

bool RelationIsEditable(RelationInstance* r, uint8_t force) {
    if (r->requestMode || force) return true;
    if (r->editDepth != 0) return r->editable != 0;
    return RecordIsEditable(r->document, r->recordKey.data(), r->relationFlags);
}

int16_t BeginRecordEdit(RelationInstance* r, uint8_t nest) {
    if (r->editDepth != 0) {
        if (nest) ++r->editDepth;
        return 0;
    }
    if (r->requestMode) {
        r->editable = 1;
        r->editDepth = 1;
        ++RecordState().recordsInEdit;
        return 0;
    }
    if ((r->relationFlags & relations::kAllowCreation) && r->source && !HasCurrentRecord(r))
        return CreateRelatedRecord(r);
    DocumentRecord* d = r->document;
    r->editable = RecordIsEditable(d, r->recordKey.data(), r->relationFlags) ? 1 : 0;
    const KeyPath path = RecordPath(r->recordKey.data());
    r->editOwner = nullptr;
    // Another instance of this copy editing the record holds its lock and
    // its working copy: the edit joins it (the host would grant this copy a
    // second hold, and a second working copy would drop the first's).
    RelationInstance* owner = nullptr;
    if (r->editable && !r->directMode &&
        FindEditingInstance(d, r->recordKey.data(), r->requestMode, 1, r, &owner)) {
        if (BeginRecordEdit(owner, nest) != 0) return kRecordInUse;
        r->editCopyTaken = 0;
        r->editOwner = owner;
        r->editDepth = 1;
        ++RecordState().recordsInEdit;
        return 0;
    }
    bool locked = false;
    if (r->editable)
        locked = r->directMode || RequestHostLock(d->workingFile, path.data(), kLockUpdate);
    r->editCopyTaken = locked ? 1 : 0;
    if (r->editable && !locked) return kRecordInUse;
    // A guest's copy of the node, read before the lock was taken, may
    // predate another user's commit: the working copy is read fresh from the
    // host now that the lock keeps it.
    if (locked && !r->directMode && d->databaseFile != d->workingFile)
        DropCachedRecordNode(d, r->recordKey.data());
    if (FindRecordNode(r, kNoSlot, r->editable)) {
        ForgetRecordNodeSlots(d, r->recordKey.data());
        r->editDepth = 1;
        ++RecordState().recordsInEdit;
        return 0;
    }
    if (locked) ReleaseRecordLock(r, path.data());
    r->editCopyTaken = 0;
    return kNoRelatedRecord;
}

int16_t EndRecordEdit(RelationInstance* r) {
    if (r->editDepth == 0) return 0;
    if (r->editDepth > 1) {
        --r->editDepth;
        return 0;
    }
    // The instance that took the working copy hands the change to plug-ins.
    int16_t event = !r->editCopyTaken || r->requestMode ? -1
                    : r->isNew                          ? kPluginRecordCreated
                    : r->modified                       ? kPluginRecordChanged
                                                        : -1;
    int16_t committed = CommitRecordChanges(r);
    if (committed != 0) event = -1;
    --RecordState().recordsInEdit;
    if (RelationInstance* owner = r->editOwner) {
        r->editOwner = nullptr;
        const int16_t ownerCommitted = EndRecordEdit(owner);
        if (committed == 0) committed = ownerCommitted;
    }
    r->editDepth = 0;
    r->editCopyTaken = r->editable = r->bumpModCount = r->modified = r->isNew = 0;
    DocumentRecord* d = r->document;
    if (r->notifyWindows) {
        if (r->relatedChanged) Calc().NotifyRelatedFieldChange(d, r, nullptr, 0, 0);
        if (d->redrawRelatedRows) Windows().RedrawRelatedFields(d, r->recordKey.data(), nullptr);
    }
    r->relatedChanged = 0;
    if (event >= 0) Plugins().SendPluginEvent(event, d, r->recordKey.data());
    return committed;
}

int16_t CommitRecordChanges(RelationInstance* r) {
    DocumentRecord* d = r->document;
    const KeyPath path = RecordPath(r->recordKey.data());
    if (r->editCopyTaken) {
        if (r->dependentsPending) RecalcList(r, dependencies::kAnyChange);
        if (r->modified) {
            if (d->hasModificationDependents && r->recalcDependents)
                RecalcList(r, dependencies::kModStamps);
            if (!r->isNew) {
                BackupRecord(r);
                if (r->bumpModCount) BumpModCount(r);
            }
            // The write-back and the index update run under the exclusive
            // lock, and under the index lock, both taken before anything is
            // written.
            const bool hostLock = !r->directMode;
            const bool recordLocked =
                !hostLock || LockHostKeyAlt(d->workingFile, path.data(), kLockExclusive);
            if (!recordLocked || (hostLock && !LockListKey(d->workingFile, true, kLockExclusive))) {
                // The user gave up waiting for the readers of the record or
                // of the indexes: nothing reaches the file, the working copy
                // goes and the record reads as the host has it.
                DiscardRevertBuffer(r);
                SlotDelete(d->scratchFile, path.data());
                DropCachedRecordNode(d, r->recordKey.data());
                ReleaseRecordLock(r, path.data());
                return kRecordInUse;
            }
            if (hostLock) UpdateLevelAcrossSlots(d->scratchFile, d->workingFile, path.data());
            if (r->isNew) {
                SlotInvertRecord(d->workingFile, r->recordKey.data(), false);
            } else {
                // The engine re-indexes against the old values in the revert
                // buffer; a guest's saved values travel with the request.
                SlotReInvertRecord(d->workingFile, RevertFile(r), r->recordKey.data(), false);
            }
            if (hostLock) LockListKey(d->workingFile, false, 0);
            // The index now answers with the record's new values.
            if (!r->requestMode) ForgetRelatedSetsOf(d, r->recordKey.data());
        }
        DiscardRevertBuffer(r);
        if (!r->directMode) {
            if (d->databaseFile == d->workingFile) SlotDelete(d->scratchFile, path.data());
            ReleaseRecordLock(r, path.data());
        }
    } else {
        if (r->editOwner) {
            // The owner's commit needs the saved values of the shared record
            // (its re-index and its backup): they stay until then.
            if (r->modified) r->editOwner->modified = 1;
        } else {
            if (r->modified && !r->isNew) BackupRecord(r);
            DiscardRevertBuffer(r);
        }
    }
    ForgetRecordNodeSlots(d, r->recordKey.data());
    return 0;
}

int16_t RevertRecordEdit(RelationInstance* r) {
    if (RelationInstance* peer = ModifiedPeer(r)) {
        r->modified = 1;
        peer->modified = 0;
    }
    DocumentRecord* d = r->document;
    int16_t refused = 0;
    if (r->modified && !r->isNew) {
        // A walk of its own over the saved values: the cached slots are
        // left where the writes put them.
        Slot revert = kNoSlot, node = kNoSlot;
        NewSlot(&revert);
        const KeyPath saved = KeyPath{top::kDocument, document::kSavedValues}.Add(
            KeyPathView::At(r->recordKey.data()));
        if (SlotFindLevel(RevertFile(r), saved.data(), revert) && OpenRecordNode(r, 0, &node)) {
            uint8_t key[kReturnedKeyRoom + 1] = {};
            while (SlotNextKey(revert, key))
                if (!RestoreFieldValue(r, revert, node, kNoSlot, key)) refused = kRecordInUse;
            CloseRecordNode(r, &node);
        }
        SlotFreeId(revert);
    }
    r->modified = 0;
    DiscardRevertBuffer(r);
    ForgetRecordNodeSlots(d, r->recordKey.data());
    Windows().DrawRelationRecord(r, 0, -1);
    Calc().NotifyRelatedFieldChange(d, r, nullptr, 0, 0);
    return refused;
}

void SetRecordModified(RelationInstance* r) {
    if (r->modified) return;
    r->modified = 1;
    Slot revert = kNoSlot;
    OpenRevertBuffer(r, &revert);
    CloseRecordNode(r, &revert);
}

void AddRevertKey(RelationInstance* r, const uint8_t* key) {
    r->modified = 1;
    Slot revert = kNoSlot;
    OpenRevertBuffer(r, &revert);
    const KeyPath empty{};
    SlotPut(revert, key, empty.data());
    CloseRecordNode(r, &revert);
}

void BackupRecord(RelationInstance* r) {
    DocumentRecord* d = r->document;
    if (!d->backupChangedRecords) return;
    const KeyPath from =
        KeyPath{top::kDocument, document::kSavedValues}.Add(KeyPathView::At(r->recordKey.data()));
    const KeyPath to = KeyPath{top::kFields, fields::kChangedRecordBackups}.Add(
        KeyPathView::At(r->recordKey.data()));
    static_cast<void>(
        SlotMakeCopyKey(RevertFile(r), from.data(), d->databaseFile, to.data(), false));
}

void BumpModCount(RelationInstance* r) {
    Slot node = kNoSlot;
    if (!OpenRecordNode(r, 0, &node)) return;
    const KeyPath key{record::kModCount};
    uint8_t value[256] = {};
    if (!SlotGet(node, key.data(), value) || value[0] != 5) std::memset(value, 0, 6), value[0] = 5;
    const uint16_t count = uint16_t((value[4] << 8 | value[5]) + 1);
    value[4] = uint8_t(count >> 8);
    value[5] = uint8_t(count);
    SlotPut(node, key.data(), value);
    CloseRecordNode(r, &node);
}

void DiscardRevertBuffer(RelationInstance* r) {
    ReleaseRecordNodeSlots(r, 0);
    SlotDelete(RevertFile(r), KeyPath{top::kDocument, document::kSavedValues}
                                  .Add(KeyPathView::At(r->recordKey.data()))
                                  .data());
}
