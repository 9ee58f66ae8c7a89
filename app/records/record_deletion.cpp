// Deleting records, their cascades through relationships, and find requests.
#include "app/records/record_deletion.h"

#include <cstring>

#include "app/files/host_locks.h"
#include "app/records/calc_services.h"
#include "app/records/field_values.h"
#include "app/records/named_objects.h"
#include "app/records/plugin_services.h"
#include "app/records/record_creation.h"
#include "app/records/record_edits.h"
#include "app/records/record_loops.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/set_walks.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/cursors.h"
#include "app/support/progress.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr int16_t kBusyCursor = 4;
constexpr int16_t kDeleteProgressDialog = 282;
constexpr int16_t kDeleteTexts = 284;
// The item of the delete's dialog that names the phase.
constexpr int16_t kPhaseTextItem = 1;
constexpr int16_t kPreparingText = 4, kFindingRelatedText = 5, kRemainingText = 6;
// Guest record states that keep their entry when the record goes.
constexpr uint8_t kNeverStored = 1, kKeptState1 = 3, kKeptState2 = 5;

const KeyPath kAllRecords{top::kAllRecords};
// Each document's marks lie in its own scratch file. A delete first gathers marks across the open
// documents, then removes the marked records document by document, so a cancel or refusal while
// gathering leaves the records untouched.
const KeyPath kMarked{scratch::kMarked};

// The record list of all records lies in a file of its own (the fourth slot).
bool SeparateList(const DocumentRecord* d) {
    return d->perUserFile != d->workingFile;
}

bool IsGuestFile(const DocumentRecord* d) {
    return SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest;
}

// Calls f(key) for every key of the level at path in the file; f answers
// false to stop.
template <typename F>
void ForEachKey(Slot file, const uint8_t* path, F f) {
    // A level that does not exist counts as an empty one: f is not called and the caller sees no
    // error.
    WorkSlot walk;
    if (!SlotFindLevel(file, path, walk.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(walk.slot, key))
        if (!f(key)) return;
}

int32_t CountKeys(Slot file, const uint8_t* path) {
    int32_t n = 0;
    // The comma expression counts the key and then answers true, so the walk runs to the end of
    // the level.
    ForEachKey(file, path, [&](const uint8_t*) { return ++n, true; });
    return n;
}

// An answer of 0 from UpdateProgress means the user cancelled. It is kept as error 1, the value
// the later steps test to stop early, and the caller's key walk ends too.
bool Cancelled(DeleteJob* job, int32_t current) {
    if (UpdateProgress(job->progress, current) != 0) return false;
    job->error = 1;
    return true;
}

// The relationships of the document that delete related records, with
// their targets (none when the target is not open).
template <typename F>
void ForEachCascade(DocumentRecord* d, F f) {
    // The index, target and key carry the position from one NextRelationship call to the next, so
    // they are set up once, before the loop.
    int16_t index = -1;
    DocumentRecord* target = nullptr;
    uint8_t key[relations::kKeyRoom] = {};
    RelationshipRecord record;
    while (NextRelationship(d, &index, &target, key, &record))
        if (record.options & relations::kDeleteRelated)
            if (!f(key)) return;
}

// The document's remembered record keys that no longer name a record
// become "none".
void ForgetDeletedKeys(DocumentRecord* d, bool all) {
    // With all set, the lookup is skipped and both keys are reset. Otherwise a key is kept as long
    // as the list of all records still holds it.
    for (auto* key : {&d->lastRecordKey, &d->previousRecordKey}) {
        const KeyPath listed = RecordPath(top::kAllRecords, key->data());
        if (all || !SlotKeyExists(LevelSlotFor(d, kAllRecords.data()), listed.data()))
            CopyKey(*key, kNoRecordKey.data());
    }
}

// The walk's routine: one marked record deleted.
int16_t DeleteRoutine(RelationInstance* r, void* job) {
    return DeleteOneRecord(r, static_cast<DeleteJob*>(job));
}

}  // namespace

// A find request is removed directly. A stored record is marked as a set of one and goes through
// DeleteRecordSet, so its cascades run just as they do for a list.
int16_t DeleteCurrentRecord(RelationInstance* r) {
    if (!HasCurrentRecord(r)) return kNoRelatedRecord;
    DocumentRecord* d = r->document;
    if (r->requestMode) {
        DeleteInlineRecord(r);
        Windows().DrawRelationRecord(r, 0, -1);
        AdjustPositions(d, r->levelPath.data(), r->position, -1, 1, 1);
        RevalidateCurrentRecord(r, 0);
        Windows().InvalidateRecordArea(d, 1);
        return 0;
    }
    if (!(d->privileges & kPrivilegeDelete) || d->readOnly) return kNoPermission;
    if (r->editDepth != 0) {
        // Reverting clears the modified flag, so ending the edit writes nothing back.
        // EndRecordEdit lowers a nested edit by one level per call: at depth 3 the first two calls
        // only count down and the third releases the record.
        RevertRecordEdit(r);
        while (r->editDepth != 0) EndRecordEdit(r);
    }
    // Marks left in the level would be deleted along with this record, so the level is emptied
    // first.
    SlotDelete(d->scratchFile, kMarked.data());
    SlotPutKey(d->scratchFile, RecordPath(scratch::kMarked, r->recordKey.data()).data());
    int32_t count = 0;
    return DeleteRecordSet(d, kMarked.data(), &count, 1);
}

int16_t DeleteRecordList(DocumentRecord* d, const uint8_t* path, int32_t* count) {
    // DeleteRecordSet does not test privileges itself, so its callers must do so before handing it
    // a set.
    if (!(d->privileges & kPrivilegeDelete) || d->readOnly) return kNoPermission;
    return DeleteRecordSet(d, path, count, 0);
}

int16_t DeleteRecordSet(DocumentRecord* d, const uint8_t* path, int32_t* count, uint8_t single) {
    DeleteJob job;
    StartProgress(&job.progress, 1, kDeleteProgressDialog, 0, 0);
    SetProgressText(job.progress, kPhaseTextItem, kDeleteTexts, kPreparingText);
    uint8_t cascade[256] = {};
    // A false answer can also mean success without cascades; only job.error tells a failure apart.
    if (PrepareDelete(d, path, cascade, &job)) {
        SetProgressText(job.progress, kPhaseTextItem, kDeleteTexts, kFindingRelatedText);
        CascadeDelete(d, cascade, &job);
    }
    // The total is known only now, since the cascades add the related records they mark to
    // job.count.
    SetProgressRange(job.progress, 0, job.count);
    SetProgressText(job.progress, kPhaseTextItem, kDeleteTexts, kRemainingText);
    // After an error while gathering, no document deletes records, but the loop still runs because
    // DeleteMarkedRecords also clears the marks and flags.
    uint8_t skip = job.error != 0 ? 1 : 0;
    for (int n = 1; n <= kDocumentCount; ++n) {
        DocumentRecord* other = &DocumentAt(n);
        if (other->workingFile == kNoSlot) continue;
        // This is 0 only for the document whose list is being deleted. A single delete and the
        // cascaded documents get 1, which selects the lighter display update and keeps the sort
        // state.
        job.otherDocument = single || other != d ? 1 : 0;
        DeleteMarkedRecords(other, &job, skip);
        // Once cancelled, the remaining documents only lose their marks.
        if (job.error == 1) skip = 1;
    }
    EndProgress(&job.progress);
    *count = job.done;
    return job.error;
}

// Checks the cascade targets before collecting keys, then marks the records and, if there are
// cascades, copies their keys to a temporary list whose path is returned in cascade. Answers true
// only when CascadeDelete has work to do.
bool PrepareDelete(DocumentRecord* d, const uint8_t* path, uint8_t* cascade, DeleteJob* job) {
    bool cascades = false;
    ForEachCascade(d, [&](const uint8_t* key) {
        DocumentRecord* target = nullptr;
        if (!FindRelationship(d, key, true, &target) || !target) {
            job->error = kRelatedFileMissing;
            return false;
        }
        ClearRelatedCache(target);
        cascades = true;
        return true;
    });
    if (cascades) ClearRelatedCache(d);
    if (job->error != 0) return false;
    WorkSlot list;
    if (cascades) NewTempList(d, cascade, list.slot);
    const Slot file = LevelSlotFor(d, path);
    // A list level that does not exist ends the delete with error -1, which DeleteRecordSet
    // returns after clearing up.
    if (!SlotKeyExists(file, path)) {
        job->error = -1;
        return false;
    }
    WorkSlot marks;
    SlotOpenLevel(d->scratchFile, kMarked.data(), marks.slot);
    const bool all = SameKey(path, kAllRecords.data());
    // When the given path is the marks level itself, as in a single delete, the keys are already
    // where they belong.
    const bool marking = !SameKey(path, kMarked.data());
    int32_t count = 0;
    // Without cascades or a separate list, the keys need not be visited: the count comes from the
    // document, and the deletingAllRecords flag set below replaces individual marks.
    if (all && !cascades && !SeparateList(d)) {
        count = d->recordCount;
    } else {
        ForEachKey(file, path, [&](const uint8_t* key) {
            if (cascades) SlotPutKey(list.slot, key);
            if (marking) SlotPutKey(marks.slot, key);
            ++count;
            return !Cancelled(job, count);
        });
    }
    job->count += count;
    // A list that happens to cover the whole document counts as deleting all: 40 keys in a
    // document of 40 records set the flag, 39 do not.
    if (count == d->recordCount) d->deletingAllRecords = 1;
    return cascades && job->error == 0;
}

// Works depth first: the records newly marked in a target become the list for that target's own
// cascades. Relationships that lead back to an earlier document come to an end because only
// records not yet marked are passed on. The list at path is deleted at the end, so it must be a
// temporary one.
void CascadeDelete(DocumentRecord* d, const uint8_t* path, DeleteJob* job) {
    ForEachCascade(d, [&](const uint8_t* key) {
        if (job->error == 1) return false;
        DocumentRecord* target = nullptr;
        // PrepareDelete checked only the first document's targets. Further down the cascade, a
        // target that cannot be found is passed over without an error.
        if (!FindRelationship(d, key, false, &target) || !target) return true;
        uint8_t marked[256] = {};
        if (CollectRelatedForDelete(d, target, path, key, marked, job))
            CascadeDelete(target, marked, job);
        return true;
    });
    SlotDelete(d->scratchFile, path);
}

bool CollectRelatedForDelete(DocumentRecord* d, DocumentRecord* t, const uint8_t* path,
                             const uint8_t* relation, uint8_t* marked, DeleteJob* job) {
    // The refusal is raised only once a related set actually opens, so a protected target does not
    // block the delete of records for which none opens.
    const bool allowed = !t->readOnly && (t->privileges & kPrivilegeDelete);
    // Starts from the marks other relationships already left in the target, so that the comparison
    // with recordCount below covers them too.
    int32_t targetMarks = CountKeys(t->scratchFile, kMarked.data());
    bool any = false;
    WorkSlot list;
    RelationInstance* walker = nullptr;
    if (!OpenRelationInstance(d, nullptr, path, 0, &walker)) return false;
    ForEachKey(d->scratchFile, path, [&](const uint8_t* key) {
        SetCurrentRecordKey(walker, key);
        RelationInstance* related = nullptr;
        if (OpenRelationByName(walker, relation, 1, &related) == 0) {
            if (!allowed) {
                job->error = kNoPermission;
                CloseRelationInstance(&related);
                return false;
            }
            ForEachKey(related->levelSlot, related->levelPath.data(), [&](const uint8_t* k) {
                const KeyPath mark = RecordPath(scratch::kMarked, k);
                // A record reached by several paths is marked, counted and listed once; this is
                // also what ends circular cascades.
                if (SlotKeyExists(t->scratchFile, mark.data())) return true;
                SlotPutKey(t->scratchFile, mark.data());
                // The temporary list is made for the first new key only. Without one, marked stays
                // unset and the false answer keeps the caller from using it.
                if (!any) NewTempList(t, marked, list.slot);
                SlotPutKey(list.slot, k);
                any = true;
                ++targetMarks;
                ++job->count;
                return true;
            });
            SlotDelete(related->levelSlot, related->levelPath.data());
        }
        CloseRelationInstance(&related);
        if (Cancelled(job, job->count)) return false;
        // With the whole target marked, further keys could add nothing. For 10 records, 7 marked
        // earlier and 3 new ones reach 10 and end the walk.
        if (targetMarks >= t->recordCount) {
            t->deletingAllRecords = 1;
            return false;
        }
        return true;
    });
    CloseRelationInstance(&walker);
    return any;
}

// Deletes what is marked in one document, then clears its marks, flag and temporary lists. With
// skip set, only the clearing is done.
void DeleteMarkedRecords(DocumentRecord* d, DeleteJob* job, uint8_t skip) {
    if (!SlotKeyExists(d->scratchFile, kMarked.data())) return;
    if (!skip) {
        int32_t deleted = 0;
        // The fast route clears whole levels of the working file, so it is not taken when the
        // record list lies in a separate file.
        if (d->deletingAllRecords && !SeparateList(d)) {
            deleted = d->recordCount;
            DeleteAllRecords(d);
        } else {
            RelationInstance* r = nullptr;
            if (OpenRelationInstance(d, nullptr, kMarked.data(), 0, &r)) {
                if (d->backupDeletedRecords) {
                    NewSlot(&job->backupSlot);
                    SlotOpenLevel(d->databaseFile,
                                  KeyPath{top::kFields, fields::kDeletedRecordBackups}.data(),
                                  job->backupSlot);
                    job->backupValid = 1;
                }
                const bool locked = EnterFileLockMode(d, true, kLockExclusive);
                const int32_t before = d->recordCount;
                int16_t error = locked ? 0 : kRecordInUse;  // given up waiting: none deleted
                int32_t failed = 0;
                if (locked)
                    WalkRecords(r, nullptr, 1, 0, DeleteRoutine, job, job->progress, &error,
                                &job->count, &failed);
                job->done += failed;
                // Records held by other users were skipped; a cancel stops.
                if (error != 0) job->error = error;
                // Taken from the record count rather than the number of marks, since records in
                // use or never stored do not lower it.
                deleted = before - d->recordCount;
                if (d->hosted || IsGuestFile(d)) RequestDeleteEndNotice(d->workingFile);
                LeaveFileLock(d);
                // The backup slot belongs to this document's database file, so it is given up
                // before the next document is handled.
                if (job->backupValid) SlotFreeId(job->backupSlot);
                job->backupSlot = kNoSlot;
                job->backupValid = 0;
                CloseRelationInstance(&r);
            }
            ForgetDeletedKeys(d, false);
        }
        if (deleted > 0) {
            d->recordsChangedSinceSummary = 1;
            // One record lost in a cascade or single delete needs only its own fields redrawn,
            // using the key DeleteOneRecord left in lastKey. Several, or a list delete in its own
            // document, refresh the whole record area.
            if (deleted > 1 || !job->otherDocument) {
                if (!job->otherDocument) d->sorted = 0;
                AdjustPositions(d, nullptr, 0, 0, 0, 0);
                Windows().InvalidateRecordArea(d, 1);
            } else {
                AdjustPositions(d, nullptr, 0, -1, 0, 0);
                Windows().InvalidateFieldInWindow(d, job->lastKey.data(), 0, 0, 1);
                Calc().NotifyRelatedFieldChange(d, nullptr, nullptr, 0, 0);
            }
            Windows().UpdateRecordDisplay(d, 1, 0);
        }
    }
    if (d->recordCount == 0) ClearRelatedCache(d);
    SlotDelete(d->scratchFile, kMarked.data());
    // Left set, the flag would make the next delete in this document remove everything.
    d->deletingAllRecords = 0;
    SlotDelete(d->scratchFile, KeyPath{scratch::kTempLists}.data());
}

// Takes the exclusive lock before changing the files; if that fails, the record stays and
// kRecordInUse is returned. The backup and the container uses both need the node, so they come
// before the delete request.
int16_t DeleteOneRecord(RelationInstance* r, DeleteJob* job) {
    DocumentRecord* d = r->document;
    const uint8_t* key = r->recordKey.data();
    CopyKey(job->lastKey, key);
    const KeyPath path = RecordPath(top::kRecords, key);
    if (!RequestHostLock(d->workingFile, path.data(), kLockExclusive)) return kRecordInUse;
    if (job->backupValid && !IsGuestFile(d))
        static_cast<void>(
            SlotMakeCopyKey(d->workingFile, path.data(), job->backupSlot, path.data(), false));
    // The record's containers give up their uses before its node goes.
    if (d->hasContainerFields) {
        WorkSlot node;
        if (SlotFindLevel(d->workingFile, path.data(), node.slot))
            AdjustRecordContainerUses(d, node.slot, node.slot, false, true);
    }
    // Remembered because the delete request may itself lower recordCount. If it is 50 before and
    // after, it is lowered to 49 below; if it already reads 49, it is left alone.
    const int32_t countBefore = d->recordCount;
    bool deleted = RequestDeleteRecordLock(d->workingFile, path.data(), 0);
    if (SeparateList(d)) {
        SlotDelete(d->perUserFile, RecordPath(top::kAllRecords, key).data());
        const KeyPath state = RecordPath(scratch::kRecordStates, key);
        uint8_t value[256] = {};
        // The first byte of the value is its length and the second the state. A value of 1, 1
        // marks a record never stored: its state goes, but counts and plug-ins are not told of a
        // deletion.
        if (SlotGet(d->scratchFile, state.data(), value) && value[0] >= 1) {
            if (value[1] == kNeverStored) deleted = false;
            if (value[1] != kKeptState1 && value[1] != kKeptState2)
                SlotDelete(d->scratchFile, state.data());
        }
    }
    SlotDelete(d->scratchFile, path.data());
    bool sorted = d->sorted != 0;
    if (deleted) {
        // A file of this copy is counted down by its own host handler.
        if (d->recordCount == countBefore) --d->recordCount;
        if (SlotDeleteFound(d->writableFile, RecordPath(top::kFoundSet, key).data()))
            --d->foundCount;
        else
            sorted = false;
    }
    if (job->otherDocument) RevalidateDocumentRecord(d, key, sorted ? 1 : 0, 0);
    // RecordIsEditable accepts this entry in place of the edit privilege, so it must not outlive
    // the record.
    if (!(d->privileges & kPrivilegeEdit))
        SlotDelete(d->scratchFile, RecordPath(scratch::kCreatedWithoutEdit, key).data());
    if (deleted) {
        ForgetRelatedSetsOf(d, key);
        Plugins().SendPluginEvent(kPluginRecordsDeleted, d, key);
    }
    return 0;
}

// Replaces the per-record work of DeleteOneRecord with whole-level deletes, so counts, remembered
// keys, the main instance and container uses are reset here in one go.
void DeleteAllRecords(DocumentRecord* d) {
    PushCursor(kBusyCursor);
    const Slot first = d->workingFile;
    SlotDelete(first, KeyPath{top::kIndexes}.data());
    for (const uint8_t id : {top::kAllRecords, top::kRecords}) {
        SlotDelete(first, KeyPath{id}.data());
        SlotPutKey(first, KeyPath{id}.EndEmpty().data());
    }
    SlotDelete(d->writableFile, KeyPath{top::kFoundSet}.data());
    SlotDelete(d->scratchFile, KeyPath{top::kRecords}.data());
    SlotDelete(first, KeyPath{kCounter}.data());  // the record-key counter
    d->recordCount = 0;
    d->foundCount = 0;
    ForgetDeletedKeys(d, true);
    // The main instance may stand on a deleted record or on the found set just removed, so it is
    // set to no record in the list of all records.
    if (RelationInstance* main = MainInstanceOf(d)) {
        CopyKey(main->recordKey, kNoRecordKey.data());
        SetRelationLevelPath(main, kAllRecords.data());
    }
    Calc().InvalidateSummaries(d);
    d->sorted = 0;
    ForgetRecordNodeSlots(d, nullptr);
    AdjustPositions(d, nullptr, 0, 0, 0, 0);
    Windows().InvalidateRecordArea(d, 1);
    RecountContainerUses(d);
    // One event with a null key stands for the whole document, where DeleteOneRecord sends one per
    // record.
    Plugins().SendPluginEvent(kPluginRecordsDeleted, d, nullptr);
    PopCursor();
}

int16_t DeleteInlineRecord(RelationInstance* r) {
    while (r->editDepth != 0) EndRecordEdit(r);
    KeyPath path;
    path.Add(KeyPathView::At(r->levelPath.data())).Add(KeyPathView::At(r->recordKey.data()));
    SlotDelete(r->levelSlot, path.data());
    // The instance may walk another level than the find requests, and requestCount must follow
    // only that one.
    const KeyPath requests{top::kFindRequests, kind::kItems};
    if (SameKey(r->levelPath.data(), requests.data())) --r->document->requestCount;
    return 0;
}
