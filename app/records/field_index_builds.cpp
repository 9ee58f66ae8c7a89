// Building a field's index on first use: locally record by record, on a
// guest in batches the host indexes.
#include <array>
#include <cstring>
#include <vector>

#include "app/files/documents.h"
#include "app/files/field_indexes.h"
#include "app/files/host_locks.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_records.h"
#include "app/records/find_requests.h"
#include "app/records/record_notices.h"
#include "app/records/relation_table.h"
#include "app/slots/catalog_ids.h"
#include "app/support/progress.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "records/find_progress.h"
#include "slots/slot_internal.h"

using namespace catalog;

namespace {

using slots::Slot;
using Key = std::array<uint8_t, kReturnedKeyRoom + 1>;

constexpr int16_t kBuildDialog = 285;

DocumentRecord* DocumentOfFirstSlot(Slot slot) {
    if (slot == slots::kNoSlot) return nullptr;
    for (int n = 1; n <= kDocumentCount; ++n)
        if (DocumentAt(n).workingFile == slot) return &DocumentAt(n);
    return nullptr;
}

// {1}{F} and, with building, the entry {1}{F}{0x00} marking a build under way.
std::array<uint8_t, 64> IndexPath(const uint8_t* field, bool building) {
    std::array<uint8_t, 64> p{};
    const uint8_t n = std::min<uint8_t>(field[0], 56);
    p[1] = 1, p[2] = top::kIndexes;
    std::memcpy(&p[3], field + 1, n);
    p[0] = uint8_t(2 + n);
    if (building) p[1u + p[0]] = 1, p[2u + p[0]] = 0, p[0] = uint8_t(p[0] + 2);
    return p;
}

bool ReadStoredDefinition(Slot slot, const uint8_t* field, FieldDefSummary* s) {
    const KeyPath path = FieldRecordPath(field, 2);
    std::array<uint8_t, kFieldDefBytes> bytes{};
    if (!SlotGetFixed(slot, path.data(), bytes)) return false;
    ReadFieldDefSummary(bytes.data(), s);
    return true;
}

// Stored through the first slot (the host's file for a guest); every cached
// copy dropped.
void StoreDefinition(DocumentRecord* d, const uint8_t* field, const FieldDefSummary& s) {
    const KeyPath path = FieldRecordPath(field, 2);
    std::array<uint8_t, kFieldDefBytes> bytes{};
    WriteFieldDefSummary(&s, bytes.data());
    SlotPutSized(d->workingFile, path.data(), bytes);
    FlushFieldDefinitions(d, field);
}

bool Indexable(const DocumentRecord* d, const FieldDefSummary& s) {
    return (s.fieldClass == kFieldData || s.fieldClass == kFieldStoredCalc) &&
           s.type >= kFieldText && s.type <= kFieldTime && !d->readOnly &&
           !(s.indexFlags & kFieldNoIndexOnDemand);
}

// The progress of a build: a display of its own (dialog 285 naming the
// field), or the caller's with the build's text.
class BuildProgress {
  public:
    BuildProgress(DocumentRecord* d, const uint8_t* field, ProgressRef given, int32_t count)
        : ref_(given), own_(!given) {
        if (own_) {
            uint8_t name[256];
            GetFieldName(d, field, name);
            StartProgress(&ref_, 1, kBuildDialog, 0, count);
            SetProgressParamTexts(ref_, name, nullptr, nullptr, nullptr);
        } else {
            SetProgressText(ref_, kFindProgressTextItem, kFindStrings, kIndexingText);
            SetProgressRange(ref_, 0, count);
        }
    }
    ~BuildProgress() {
        if (own_) {
            EndProgress(&ref_);
        } else {
            SetProgressText(ref_, kFindProgressTextItem, kFindStrings, kFindingText);
            SetProgressRange(ref_, 0, 0);
        }
    }
    BuildProgress(const BuildProgress&) = delete;
    BuildProgress& operator=(const BuildProgress&) = delete;
    // False when the user asks to stop.
    bool Remaining(int32_t n) { return UpdateProgress(ref_, n) != 0; }

  private:
    ProgressRef ref_;
    bool own_;
};

enum class Pass { kDone, kCancelled, kMismatch };

// Every record of the all-records list indexed for the field.
Pass IndexEveryRecord(DocumentRecord* d, Slot slot, const uint8_t* field, BuildProgress& progress) {
    Slot list = slots::kNoSlot;
    NewSlot(&list);
    const KeyPath allRecords{top::kAllRecords};
    Pass pass = Pass::kDone;
    if (SlotFindLevel(LevelSlotFor(d, allRecords.data()), allRecords.data(), list)) {
        const bool guest = slots::internal::IsGuest(slots::internal::Entry(slot));
        int32_t remaining = d->recordCount;
        std::vector<Key> batch;
        Key key{};
        bool more = true;
        while (more && pass == Pass::kDone) {
            more = SlotNextKey(list, key.data());
            if (more) batch.push_back(key);
            if (batch.empty() || (more && guest && batch.size() < kIndexBatchMax)) continue;
            if (guest) {
                std::vector<const uint8_t*> keys;
                for (const Key& k : batch) keys.push_back(k.data());
                if (!SlotInvertFieldBatch(slot, field, keys)) pass = Pass::kMismatch;
            } else {
                SlotInvertField(slot, batch[0].data(), field);
            }
            remaining -= int32_t(batch.size());
            batch.clear();
            if (pass == Pass::kDone && !progress.Remaining(std::max(remaining, 0)))
                pass = Pass::kCancelled;
        }
    }
    SlotFreeId(list);
    return pass;
}

int16_t BuildLocked(DocumentRecord* d, Slot slot, const uint8_t* field, ProgressRef given) {
    FieldDefSummary s{};
    if (!ReadStoredDefinition(slot, field, &s)) s = FieldDefSummary{};
    if (s.indexFlags & kFieldIndexed) return kFindRunDone;
    if (!Indexable(d, s)) return kFieldCannotBeIndexed;
    BuildProgress progress(d, field, given, d->recordCount);
    // Record changes of a shared file waiting to be taken over join the
    // list first. One step: a step runs at most every few seconds, and the
    // build does not spin until the next may.
    if (d->recordChangesWaiting) SyncSharedRecords(d);
    SlotPutKey(slot, IndexPath(field, true).data());
    s.indexFlags |= kFieldIndexed;
    StoreDefinition(d, field, s);
    const Pass pass = IndexEveryRecord(d, slot, field, progress);
    if (pass == Pass::kDone) {
        SlotDelete(slot, IndexPath(field, true).data());
        return kFindRunDone;
    }
    // A partial index marked as whole would answer finds wrongly: it goes,
    // and the next find builds it again.
    SlotDelete(slot, IndexPath(field, false).data());
    s.indexFlags &= uint8_t(~kFieldIndexed);
    StoreDefinition(d, field, s);
    return pass == Pass::kCancelled ? kFindRunCancelled : kFieldCannotBeIndexed;
}

}  // namespace

int16_t BuildFieldIndex(Slot slot, const uint8_t* field, ProgressRef progress) {
    DocumentRecord* d = DocumentOfFirstSlot(slot);
    if (!d) return kFindNoDocument;
    FieldDefSummary s{};
    GetFieldDefinition(d, field, &s);
    if (s.indexFlags & kFieldIndexed) return kFindRunDone;
    const KeyPath listKey{top::kIndexes};
    // Given up waiting for the lock: as cancelled.
    if (!LockHostKey(slot, listKey.data(), kLockExclusive)) return kFindRunCancelled;
    const int16_t answer = BuildLocked(d, slot, field, progress);
    UnlockHostKey(slot, listKey.data());
    return answer;
}
