// Pending record changes of shared files: noted as the notices arrive and
// taken over in steps.
#include "app/records/record_notices.h"

#include <array>
#include <cstring>

#include "app/files/sharing.h"
#include "app/records/calc_services.h"
#include "app/records/field_values.h"
#include "app/records/plugin_services.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/scan_slots.h"
#include "records/object_store.h"
#include "toolbox/datetime.h"

using namespace catalog;

namespace {

using slots::Slot;

constexpr uint8_t kSemiSorted = 2;
const KeyPath kAllRecords{top::kAllRecords};

// The last step's tick count, once a step has run (one for all documents).
bool g_stepped = false;
uint32_t g_lastStep = 0;

bool IsDeletion(uint8_t code) {
    return code == kNoticeRecordDeletedFlagged || code == kNoticeRecordDeleted;
}
bool IsChange(uint8_t code) {
    return code == kNoticeRecordChanged || code == kNoticeRecordEdited;
}

// A participant's own list of all records and its count. The host's own
// document lists the file's records themselves, which the host changed
// (and counted) as it carried out the request.
bool KeepsOwnRecordList(const DocumentRecord* d) {
    return SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest;
}

bool InFoundSet(DocumentRecord* d, const uint8_t* k) {
    return SlotKeyExists(d->writableFile, RecordPath(top::kFoundSet, k).data());
}

// A new record goes to the end of the sorted order.
void AppendToSortedOrder(DocumentRecord* d, const uint8_t* k) {
    int16_t scan = kNoScan;
    AllocScanSlot(&scan);
    if (scan == kNoScan) return;
    const KeyPath order{top::kSortedOrder};
    uint8_t last[kReturnedKeyRoom + 1] = {};
    int32_t count = 0;
    if (OpenScanLast(d->writableFile, order.data(), scan, last)) ScanInsertKey(scan, k, &count);
    FreeScanSlot(scan);
}

// What shows the record through relationships in other documents.
void RefreshRelatedDocuments(DocumentRecord* d, const uint8_t* k) {
    if (d->backReferenceCount <= 0) return;
    RelationInstance* r = nullptr;
    if (!OpenRelationInstance(d, k, kAllRecords.data(), 0, &r)) return;
    Calc().NotifyRelatedFieldChange(d, r, nullptr, 0, 0);
    CloseRelationInstance(&r);
}

void ClearKey(std::array<uint8_t, 8>& key) {
    SetKey(key, kNoRecordKey.data());
}

using Applier = void (*)(DocumentRecord*, const uint8_t*);
// By pending change code.
constexpr std::array<Applier, 6> kAppliers = {
    nullptr,
    ApplyRecordAdded,
    ApplyRecordChanged,
    ApplyRecordDeleted,
    ApplyRecordChanged,
    ApplyRecordDeleted,
};

}  // namespace

void NoteSharedRecordChange(DocumentRecord* d, uint8_t code, const uint8_t* k) {
    ++d->noticesTaken;
    if (code != kNoticeDeleteEnded) {
        WorkSlot pending;
        SlotCopyPtr(d->scratchFile, pending.slot);
        const KeyPath entry = KeyPath{scratch::kRecordStates}.Add(KeyPathView::At(k));
        uint8_t value[256] = {};
        const uint8_t old = SlotGet(pending.slot, entry.data(), value) && value[0] ? value[1] : 0;
        if (old == kNoticeRecordCreated && IsDeletion(code)) {
            SlotDelete(pending.slot, entry.data());
        } else {
            // A change keeps what was pending: a creation (the record is read
            // fresh anyway) or a deletion.
            const uint8_t now = IsChange(code) && old != 0 ? old : code;
            const uint8_t stored[2] = {1, now};
            if (now != old) SlotPut(pending.slot, entry.data(), stored);
        }
    }
    d->recordChangesWaiting = 1;
}

void SyncSharedRecords(DocumentRecord* d) {
    const uint32_t start = TickCount();
    if (g_stepped && TicksBetween(g_lastStep, start) <= kSyncInterval) return;
    const KeyPath level = KeyPath{scratch::kRecordStates};
    WorkSlot pending;
    if (!SlotFindLevel(d->scratchFile, level.data(), pending.slot)) {
        // Nothing was ever noted (a notice 6 alone): nothing waits.
        d->recordChangesWaiting = 0;
        return;
    }
    g_stepped = true;
    g_lastStep = start;
    bool emptied = false;
    for (;;) {
        // The level is found anew for every change: the appliers and the
        // poll (whose notices add entries) move the slot's place.
        uint8_t key[kReturnedKeyRoom + 1] = {};
        uint8_t value[256] = {};
        if (!SlotFindLevel(d->scratchFile, level.data(), pending.slot) ||
            !SlotNext(pending.slot, key, value)) {
            emptied = true;
            break;
        }
        SlotDelete(pending.slot, key);
        const uint8_t code = value[0] ? value[1] : 0;
        if (code < kAppliers.size() && kAppliers[code]) {
            kAppliers[code](d, key);
            ++d->changesApplied;
        }
        PollHostConnections(0);
        if (TicksBetween(start, TickCount()) > kSyncSlice) break;
    }
    if (emptied) d->recordChangesWaiting = 0;
}

void ApplyRecordAdded(DocumentRecord* d, const uint8_t* k) {
    ++d->recordsAddedElsewhere;
    ForgetRelatedSetsOf(d, k);
    {
        WorkSlot list;
        SlotOpenLevel(LevelSlotFor(d, kAllRecords.data()), kAllRecords.data(), list.slot);
        if (KeepsOwnRecordList(d)) {
            // Counted once: a record the list holds already (read with the
            // list at the open, or told twice) is no record more.
            if (!SlotKeyExists(list.slot, k) && SlotPutKey(list.slot, k)) ++d->recordCount;
        } else {
            SlotKeyExists(list.slot, k);  // stands on it
        }
        // Records after the new one move up a place.
        uint8_t next[kReturnedKeyRoom + 1] = {};
        if (SlotNextKey(list.slot, next)) AdjustPositions(d, kAllRecords.data(), 0, 0, 0, 1);
    }
    // A found set stays as it was found.
    if (!d->foundSetExists) {
        if (d->sorted) {
            d->sorted = kSemiSorted;
            AppendToSortedOrder(d, k);
        }
        d->recordsChangedSinceSummary = 1;
    }
    Windows().InvalidateFieldInWindow(d, k, 0, 1, 1);
    // The first record of the file becomes current.
    if (d->recordCount == 1) Windows().GotoRecordInDoc(d, 1, 0);
    Plugins().SendPluginEvent(kPluginRecordCreated, d, k);
}

void ApplyRecordChanged(DocumentRecord* d, const uint8_t* k) {
    // A record this copy edits keeps its working copy.
    RelationInstance* editing = nullptr;
    if (!FindEditingInstance(d, k, 0, 1, nullptr, &editing)) {
        DropCachedRecordNode(d, k);
        ForgetRelatedSetsOf(d, k);
        if (!d->foundSetExists || InFoundSet(d, k)) d->recordsChangedSinceSummary = 1;
        Windows().InvalidateFieldInWindow(d, k, 0, 0, 0);
        RefreshRelatedDocuments(d, k);
    }
    Plugins().SendPluginEvent(kPluginRecordChanged, d, k);
}

void ApplyRecordDeleted(DocumentRecord* d, const uint8_t* k) {
    ++d->recordsDeletedElsewhere;
    DropCachedRecordNode(d, k);
    ForgetRelatedSetsOf(d, k);
    // Only a record the list holds counts one less: a notice of one it
    // never had (or told twice) leaves the count.
    if (KeepsOwnRecordList(d) && SlotDeleteFound(LevelSlotFor(d, kAllRecords.data()),
                                                 RecordPath(top::kAllRecords, k).data()))
        --d->recordCount;
    const bool found = d->foundSetExists && InFoundSet(d, k);
    if (d->foundSetExists && !found) {
        // Outside the found set only the list of all records moves.
        AdjustPositions(d, kAllRecords.data(), 0, 0, 0, 1);
    } else {
        if (found) {
            --d->foundCount;
            SlotDelete(d->writableFile, RecordPath(top::kFoundSet, k).data());
        }
        d->recordsChangedSinceSummary = 1;
        AdjustPositions(d, nullptr, 0, 0, 0, 1);
        RevalidateDocumentRecord(d, k, d->sorted, 1);
    }
    if (SameKey(d->lastRecordKey.data(), k)) ClearKey(d->lastRecordKey);
    if (SameKey(d->previousRecordKey.data(), k)) d->previousRecordKey = d->lastRecordKey;
    ForgetRecordNodeSlots(d, k);
    Windows().InvalidateFieldInWindow(d, k, 0, 0, 1);
    RefreshRelatedDocuments(d, k);
    Plugins().SendPluginEvent(kPluginRecordsDeleted, d, k);
}

void ResetSharedRecordSyncForTest() {
    g_stepped = false;
    g_lastStep = 0;
}
