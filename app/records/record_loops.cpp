// Record loops, list subtraction, omitting records and the record flag entry.
#include "app/records/record_loops.h"

#include <cstring>

#include "app/files/level_transfer.h"
#include "app/records/calc_services.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_orders.h"
#include "app/records/set_walks.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/scan_slots.h"
#include "app/support/progress.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr KeyPath kAllRecords{top::kAllRecords};
constexpr KeyPath kFoundSet{top::kFoundSet};
constexpr KeyPath kRecalcList{dependencies::kAnyChange};
constexpr KeyPath kTempList{scratch::kFindWork};
constexpr KeyPath kFlagEntry{kBeforeFirst};

// A routine's answer: 0 goes on, 1 ends the whole loop, and another value is an error that is
// noted while the walk continues.
enum : int16_t { kGoOn = 0, kStop = 1 };

// A slot on the level at path of the file slot; kNoSlot when it is missing.
Slot OpenList(Slot file, const uint8_t* path) {
    Slot level = kNoSlot;
    NewSlot(&level);
    // The caller owns this slot and gives it back with CloseList. On a miss it is freed below, so
    // kNoSlot leaves nothing to release.
    if (SlotFindLevel(file, path, level)) return level;
    SlotFreeId(level);
    return kNoSlot;
}
void CloseList(Slot* level) {
    // Resetting the slot makes a second call do nothing; SubtractRecordList closes listB early on
    // one path and again at its end.
    if (*level != kNoSlot) SlotFreeId(*level);
    *level = kNoSlot;
}

// One step of a walk with the progress told first and the routine called:
// false when the walk ends, stops or is cancelled.
bool VisitNext(RelationInstance* r, RecordRoutine routine, void* argument, ProgressRef progress,
               int16_t* error, int32_t remaining, int32_t* failed) {
    if (!StepRelationWalkEx(r, 1, 0)) return false;
    // Told before the routine runs, so a cancel leaves the record just reached unvisited. A cancel
    // reports the same as a routine's kStop: error 1 and failed 0, even if earlier records had
    // failed.
    if (!UpdateProgress(progress, remaining)) {
        *error = kStop;
        *failed = 0;
        return false;
    }
    if (!routine) return true;
    const int16_t result = routine(r, argument);
    if (result == kStop) {
        *error = kStop;
        *failed = 0;
        return false;
    }
    if (result != kGoOn) {
        *error = result;
        // The last error wins while the failures add up: answers 5, 0 and 7 leave error 7 and
        // failed 2.
        ++*failed;
    }
    return true;
}

// Walks the related set of the instance's current record (or of its level
// path) with the routine; the related walk keeps the count.
void WalkRelated(RelationInstance* r, const uint8_t* relation, uint8_t keyOrder,
                 RecordRoutine routine, void* argument, ProgressRef progress, int16_t* error,
                 int32_t* remaining, int32_t* failed) {
    RelationInstance* related = nullptr;
    OpenRelationByName(r, relation, 0, &related);
    if (!related) return;
    // The null relation makes the routine run on the related records themselves and ends the
    // recursion with WalkRecords after one level.
    WalkRecords(related, nullptr, keyOrder, 1, routine, argument, progress, error, remaining,
                failed);
    CloseRelationInstance(&related);
}

// The loop over the opened instance, which it closes.
int16_t RunLoopOver(RelationInstance* r, const uint8_t* relation, int16_t progressDialog,
                    uint8_t options, RecordRoutine routine, void* argument, int32_t* failed) {
    DocumentRecord* d = r->document;
    r->inheritPath = (options & kLoopInheritPath) != 0;
    const bool local = SlotEntry(d->workingFile).kind != slots::SlotKind::kGuest;
    SetRelationFlag(r, (options & kLoopDirect) || local);
    r->dependentsPending = (options & kLoopRecordWideDependents) != 0;
    SetRecalcDependents(r, (options & kLoopNoRecalc) == 0);
    SetNotifyWindows(r, 0);
    // An empty Pascal string counts as no relation, so the routine then runs on the records of r
    // itself.
    if (relation && relation[0] == 0) relation = nullptr;
    int32_t remaining = CountRelatedRecords(r);
    ProgressRef progress = nullptr;
    if (options & kLoopShowProgress) StartProgress(&progress, 1, progressDialog, 0, remaining);
    int16_t error = 0;
    WalkRecords(r, relation, (options & kLoopKeyOrder) != 0, 0, routine, argument, progress, &error,
                &remaining, failed);
    // The recalculation is run once for the whole loop instead of per record, and also after a
    // stop, since the records visited by then may have changed.
    if (options & kLoopRecordWideDependents)
        Calc().RecalcRecordWideDependents(d, kRecalcList.data());
    SetRelationFlag(r, 0);
    CloseRelationInstance(&r);
    EndProgress(&progress);
    return error;
}

}  // namespace

// Returns -1 when the instance can't be opened, 1 after a stop or cancel, otherwise the routine's
// last error or 0. In the -1 case failed is already 0.
int16_t RunRecordLoop(DocumentRecord* d, const uint8_t* path, const uint8_t* relation,
                      int16_t progressDialog, uint8_t options, RecordRoutine routine,
                      void* argument, int32_t* failed) {
    *failed = 0;
    RelationInstance* r = nullptr;
    if (!OpenRelationInstance(d, nullptr, path, 0, &r)) return -1;
    return RunLoopOver(r, relation, progressDialog, options, routine, argument, failed);
}

int16_t RunRelatedRecordLoop(RelationInstance* source, const uint8_t* relation,
                             int16_t progressDialog, uint8_t options, RecordRoutine routine,
                             void* argument, int32_t* failed) {
    *failed = 0;
    RelationInstance* r = nullptr;
    OpenRelationByName(source, relation, 0, &r);
    if (!r) return -1;
    // Opening r has already followed the relation, so none is passed on: the routine gets these
    // related records, not a further set of theirs.
    return RunLoopOver(r, nullptr, progressDialog, options, routine, argument, failed);
}

void WalkRecords(RelationInstance* r, const uint8_t* relation, uint8_t keyOrder, uint8_t keepCount,
                 RecordRoutine routine, void* argument, ProgressRef progress, int16_t* error,
                 int32_t* remaining, int32_t* failed) {
    WalkPosition walk;
    // A walk that didn't begin is not ended either; error and the counts stay as they were.
    if (!BeginRelationWalk(r, keyOrder, &walk)) return;
    if (relation && r->inheritPath) {
        // One related set over the instance's own level path.
        WalkRelated(r, relation, keyOrder, routine, argument, progress, error, remaining, failed);
        // The whole related set counts as one step here, however many records it holds.
        --*remaining;
    } else {
        // Per record: the routine, or the walk of its related set.
        const RecordRoutine visit = relation ? nullptr : routine;
        // With a relation, visit is null: VisitNext then only steps and tells the progress, and
        // the routine runs inside WalkRelated.
        while (VisitNext(r, visit, argument, progress, error, *remaining, failed)) {
            if (relation) {
                WalkRelated(r, relation, keyOrder, routine, argument, progress, error, remaining,
                            failed);
                // Only a stop or cancel in the related walk ends the outer one; a routine's error
                // goes on to the next record.
                if (*error == kStop) break;
            }
            // With 3 records of 2 related ones each, the display gets 3 for the first record and
            // both its related ones, then 2, then 1.
            if (!keepCount || relation) --*remaining;
        }
    }
    EndRelationWalk(r);
}

// The result replaces the list at b: with 1, 2, 3 in a and 2 in b, b ends up as 1, 3. The list at
// a is only read.
void SubtractRecordList(DocumentRecord* d, const uint8_t* a, DocumentRecord* e, const uint8_t* b) {
    ProgressRef progress;
    BeginBusy(&progress, 0);
    const Slot fileA = LevelSlotFor(d, a), fileB = LevelSlotFor(e, b);
    Slot listA = OpenList(fileA, a), listB = OpenList(fileB, b);
    uint8_t key[kReturnedKeyRoom];
    // A missing list and one without a first key are treated alike: nothing is to be subtracted,
    // so a is copied whole.
    const bool emptyB = listB == kNoSlot || !SlotNextKey(listB, key);
    if (emptyB) {
        CopyKeysAcrossSlots(fileA, fileB, a, b);
    } else if (listA != kNoSlot) {
        // The keys of a that b lacks, gathered beside the find's own levels.
        const Slot scratch = d->scratchFile;
        // Clears what an earlier use left on this level, so that old keys don't mix with the kept
        // ones.
        SlotDelete(scratch, kTempList.data());
        Slot kept = kNoSlot;
        NewSlot(&kept);
        SlotCreateLevel(scratch, kTempList.data(), kept);
        int32_t done = 0;
        while (SlotNextKey(listA, key)) {
            if (!SlotKeyExists(listB, key)) SlotPutKey(kept, key);
            UpdateProgress(progress, ++done);
        }
        SlotFreeId(kept);
        // Closed before the level it stands on is deleted; the lookups in b are finished by now.
        CloseList(&listB);
        SlotDelete(fileB, b);
        CopyKeysAcrossSlots(scratch, fileB, kTempList.data(), b);
        SlotDelete(scratch, kTempList.data());
    }
    CloseList(&listA);
    CloseList(&listB);
    EndProgress(&progress);
}

void OmitRecords(RelationInstance* r, int32_t n) {
    DocumentRecord* d = r->document;
    ProgressRef progress;
    BeginBusy(&progress, 0);
    // Omitting works on the found set. When r walks all records, they are first copied there as a
    // full found set and r is switched over to it.
    if (SameKey(r->levelPath.data(), kAllRecords.data())) {
        CopyKeysAcrossSlots(LevelSlotFor(d, kAllRecords.data()), d->writableFile,
                            kAllRecords.data(), kFoundSet.data());
        d->foundCount = d->recordCount;
        SetRelationLevelPath(r, kFoundSet.data());
    }
    uint8_t order[64];
    // From D in a set A to E, n = 4 omits D, E, C and B: forwards to the end, then backwards. The
    // loop ends early once no record is current.
    for (int32_t done = 0; done < n && HasCurrentRecord(r); UpdateProgress(progress, ++done)) {
        uint8_t key[kReturnedKeyRoom];
        // Taken before the step below, which makes the neighbour current; the deletions need the
        // key of the record being left.
        CopyCurrentRecordKey(r, key);
        // The neighbour first: the next record, or at the end the previous.
        WalkPosition walk;
        bool moved = false;
        for (const int32_t step : {1, -1}) {
            if (moved || !BeginRelationWalk(r, 0, &walk)) continue;
            moved = StepRelationWalk(r, step);
            EndRelationWalk(r);
        }
        const KeyPath member = KeyPath{kFoundSet}.Add(KeyPathView::At(key));
        // The count drops only when the key was really in the found set.
        if (SlotDeleteFound(d->writableFile, member.data())) --d->foundCount;
        // The sorted order loses the key too; an order without it is dropped.
        if (d->sorted && SortedOrderKey(d, r, kFoundSet.data(), order) &&
            !ScanFindAndDelete(d->writableFile, order, key))
            ClearSortOrder(d, kFoundSet.data());
        // The set's last record is gone, so no record is current and the loop ends.
        if (!moved) SetCurrentRecordKey(r, kNoRecordKey.data());
    }
    AdjustPositions(d, kFoundSet.data(), 0, 0, 0, 1);
    // The removed keys shift places in the sorted order, so the position of the record now current
    // is worked out again.
    if (HasCurrentRecord(r) && SortedOrderKey(d, r, kFoundSet.data(), order))
        SortedPositionOf(r, order);
    Windows().InvalidateRecordArea(d, 0);
    EndProgress(&progress);
}

// The entry's presence alone is the flag. With toggle set, the passed on is ignored and replaced
// by the opposite of the present state. Returns the new state, or false when the record's node
// can't be opened.
bool SetRecordFlagEntry(RelationInstance* r, uint8_t toggle, uint8_t on) {
    Slot node = kNoSlot;
    if (!OpenRecordNode(r, 0, &node)) return false;
    if (toggle) on = !SlotKeyExists(node, kFlagEntry.data());
    if (on)
        SlotPutKey(node, kFlagEntry.data());
    else
        SlotDelete(node, kFlagEntry.data());
    CloseRecordNode(r, &node);
    return on != 0;
}

// False also when the record's node can't be opened, so the answer doesn't tell that apart from a
// missing entry.
bool HasRecordFlagEntry(RelationInstance* r) {
    Slot node = kNoSlot;
    if (!OpenRecordNode(r, 0, &node)) return false;
    const bool has = SlotKeyExists(node, kFlagEntry.data());
    CloseRecordNode(r, &node);
    return has;
}
