// A document window's record state at open and close.
#include "app/docwindow/record_state.h"

#include "app/docwindow/doc_window.h"
#include "app/docwindow/find_mode.h"
#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/records/record_notices.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

// Prepares the stored levels and counts a window works from when it opens, and drops the ones not
// worth keeping when it closes. InitWindowRecordState resets the counts, has SetUpLocalFile build
// or count the lists of a single-slot file, settles the sort levels and opens the window last.
// ReleaseWindowRecordState closes the window first and then lets go of instances, levels and the
// handle. The sorted and foundSubset flags link the two ends: a level whose flag is still set at
// close stays in the file, where a restoring open can find it.
constexpr KeyPath kRecordsLevel{top::kRecords};
constexpr KeyPath kAllRecordsLevel{top::kAllRecords};
constexpr KeyPath kFoundSetLevel{top::kFoundSet};
constexpr KeyPath kSortedLevel{top::kSortedOrder};
constexpr KeyPath kSortOrderLevel{top::kSortOrder};

bool HasLevel(slots::Slot slot, const KeyPath& level) {
    WorkSlot probe;
    return SlotFindLevel(slot, level.data(), probe.slot);
}

// The keys directly under a level.
int32_t CountLevelKeys(slots::Slot slot, const KeyPath& level) {
    WorkSlot walk;
    int32_t n = 0;
    if (SlotFindLevel(slot, level.data(), walk.slot)) {
        // The key buffer carries the walk from one call to the next, so the loop must not change
        // it; 256 bytes hold a length byte and 255 more.
        uint8_t key[256] = {};
        while (SlotNextKey(walk.slot, key)) ++n;
    }
    return n;
}

// The list of all records made from the records' keys; their number.
int32_t BuildAllRecordsList(slots::Slot file) {
    WorkSlot records, list;
    SlotCreateLevel(file, kAllRecordsLevel.data(), list.slot);
    int32_t n = 0;
    if (SlotFindLevel(file, kRecordsLevel.data(), records.slot)) {
        uint8_t key[256] = {};
        while (SlotNextKey(records.slot, key)) {
            KeyPath entry;
            // Only keys that were really stored are counted.
            if (SlotPutKey(list.slot, AddCountedKey(entry, key).data())) ++n;
        }
    }
    return n;
}

void DeleteLevel(slots::Slot slot, const KeyPath& level) {
    SlotDelete(slot, level.data());
}

// Steps 2a-2d for a file held in its own slot; false when it has no list
// of all records and may not be given one.
bool SetUpLocalFile(DocumentRecord* d, bool restoring) {
    const slots::Slot file = d->workingFile, own = d->writableFile;
    bool ok = true;
    // A read-only file cannot be given the list, so opening it fails. The found set steps below
    // still run before the caller sees the result.
    if (!HasLevel(file, kAllRecordsLevel)) {
        if (d->readOnly)
            ok = false;
        else
            d->recordCount = BuildAllRecordsList(file);
    } else if (!restoring) {
        d->recordCount = CountLevelKeys(file, kAllRecordsLevel);
        d->fileRecordCount = d->recordCount;
    }
    // The stored found set is used only on a restoring open. A read-only file has it copied to the
    // writable slot first, because the count is taken there.
    if (HasLevel(file, kFoundSetLevel) && restoring) {
        if (d->readOnly) CopyLevelAcrossSlots(file, own, kFoundSetLevel.data());
        d->foundCount = CountLevelKeys(own, kFoundSetLevel);
        d->foundSubset = 1;
    } else if (!d->readOnly) {
        DeleteLevel(own, kFoundSetLevel);
    }
    if (!restoring) ReserveWorkingLevel(d);
    return ok;
}

}  // namespace

// The found set fields are cleared before SetUpLocalFile, which may set them again. A false result
// from it returns before the window is opened.
bool InitWindowRecordState(DocumentRecord* d, bool restoring) {
    d->windowMode = kModeBrowse;
    d->drawing.mode = kModeBrowse;
    d->foundSubset = 0;
    d->foundCount = 0;
    bool ok = true;
    if (IsSingleSlotDoc(d))
        ok = SetUpLocalFile(d, restoring);
    else if (!d->readOnly)
        DeleteLevel(d->writableFile, kFoundSetLevel);
    if (!ok) return false;
    // Has to follow SetUpLocalFile, which may only just have built the list being copied.
    CopyLevelAcrossSlots(d->workingFile, d->perUserFile, kAllRecordsLevel.data());
    if (IsCachedDoc(d) || !restoring) {
        d->sorted = 0;
        d->windowFlags &= ~kWindowFlagStoredSortOrder;
    }
    // An unsorted window drops a leftover sorted list. A sorted read-only one gets copies of the
    // order and the list in its writable slot; a sorted writable one needs neither step.
    if (!d->sorted) {
        if (!d->readOnly) DeleteLevel(d->writableFile, kSortedLevel);
    } else if (d->readOnly) {
        CopyLevelAcrossSlots(d->workingFile, d->writableFile, kSortOrderLevel.data());
        CopyLevelAcrossSlots(d->workingFile, d->writableFile, kSortedLevel.data());
    }
    d->portalInstance = nullptr;
    d->portalInstanceCount = 1;
    d->portalHandle = nullptr;
    d->currentRowOffset = 0;
    d->currentRowPlaced = 0;
    d->entryState = {};
    (void)SetDocumentRecordState(d, 1);
    return OpenDocWindow(d);
}

void ReleaseWindowRecordState(DocumentRecord* d) {
    CloseDocWindow(d);
    CloseRelationInstance(&d->recordInstance);
    CloseRelationInstance(&d->portalInstance);
    // Only a window that set its state up lets its levels go (a file opened
    // hidden, for a relationship, keeps its found set).
    const bool setUp = d->windowSetUp != 0;
    if (setUp && IsSingleSlotDoc(d) && !d->readOnly) {
        if (d->pendingFlags2 & kPending2Summaries) d->summariesInvalidated = 1;
        // Only levels no longer in use go: a sorted window keeps its order, and a window on a
        // found subset keeps its found set.
        if (!d->sorted) DeleteLevel(d->databaseFile, kSortedLevel);
        if (!d->foundSubset) DeleteLevel(d->databaseFile, kFoundSetLevel);
    }
    if (d->portalHandle) {
        DisposeHandle(d->portalHandle);
        d->portalHandle = nullptr;
    }
    if (setUp) (void)SetDocumentRecordState(d, 0);
}
