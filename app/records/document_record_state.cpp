// Setting a document's record state up and down: pending changes, the
// global values of the fifth slot and the working level.
#include <array>

#include "app/files/file_flushes.h"
#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/records/field_names.h"
#include "app/records/named_objects.h"
#include "app/records/record_edits.h"
#include "app/records/record_notices.h"
#include "app/slots/catalog_ids.h"
#include "records/object_store.h"

using namespace catalog;

namespace {

constexpr uint8_t kGlobalCategory = field_category::kGlobal;

}  // namespace

int16_t SetDocumentRecordState(DocumentRecord* d, uint8_t opening) {
    d->noticesTaken = 0;
    d->changesApplied = 0;
    if (!opening) {
        d->windowSetUp = 0;
        CopyGlobalsNode(d, 0);
        ReleaseDocumentFieldState(d);
        return 0;
    }
    d->recordsAddedElsewhere = 0;
    d->recordsDeletedElsewhere = 0;
    RefreshDocumentFieldState(d);
    // A fresh start has nothing pending.
    SlotDelete(d->scratchFile, KeyPath{scratch::kRecordStates}.data());
    d->recordChangesWaiting = 0;
    const bool counted = CopyGlobalsNode(d, 1);
    ReserveWorkingLevel(d);
    d->windowSetUp = 1;
    return counted ? 0 : kRecordInUse;
}

bool CopyGlobalsNode(DocumentRecord* d, uint8_t copy) {
    const KeyPath values = KeyPath{top::kFields, fields::kGlobalValues};
    if (copy) CopyLevelAcrossSlots(d->databaseFile, d->writableFile, values.data());
    // Only what was counted is released.
    const bool release = !copy && d->globalUsesCounted;
    d->globalUsesCounted = 0;
    if (!IsCachedDoc(d) || !d->hasContainerFields || (!copy && !release)) return true;
    // The copy's container values count as uses while it lives.
    const KeyPath fields = KeyPath{top::kFields, fields::kCategories, kGlobalCategory};
    WorkSlot valueLevel, fieldLevel;
    if (!SlotFindLevel(d->writableFile, values.data(), valueLevel.slot) ||
        !SlotFindLevel(d->databaseFile, fields.data(), fieldLevel.slot))
        return true;
    const bool counted =
        AdjustRecordContainerUses(d, fieldLevel.slot, valueLevel.slot, copy != 0, true);
    if (copy) d->globalUsesCounted = counted ? 1 : 0;
    return counted;
}

void ReserveWorkingLevel(DocumentRecord* d) {
    if (d->workingLevelReserved || d->readOnly || !IsSingleSlotDoc(d)) return;
    // The record written is the program's own: zeros, only its size matters.
    static const std::array<uint8_t, kWorkingRecordBytes> kWorkingRecord{};
    const KeyPath level = KeyPath{top::kDocument, document::kSavedValues};
    WorkSlot work;
    SlotOpenLevel(d->writableFile, level.data(), work.slot);
    for (const uint8_t id : {uint8_t(1), uint8_t(2)})
        SlotPutSized(work.slot, KeyPath{id}.data(), kWorkingRecord);
    SlotCreateLevel(d->writableFile, level.data(), work.slot);
    d->workingLevelReserved = 1;
    FlushAllFiles();
}
