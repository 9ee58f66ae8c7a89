// Lookups through a field's index and the run of a document's find requests.
#include "app/records/find_requests.h"

#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/field_indexes.h"
#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_refs.h"
#include "app/records/key_lists.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/find_buffers.h"
#include "app/slots/key_paths.h"
#include "app/support/progress.h"
#include "app/support/shell_strings.h"
#include "engine/find.h"
#include "records/find_progress.h"
#include "records/object_store.h"
#include "records/unindexed_search.h"
#include "slots/slot_internal.h"

using namespace catalog;

namespace {

using slots::Slot;
using Key = std::array<uint8_t, kReturnedKeyRoom + 1>;

// The levels of a find in the third slot.
constexpr KeyPath kFindLevels{scratch::kFindWork};
constexpr KeyPath kRequestLevel{scratch::kFindWork, find_work::kRequest};
constexpr KeyPath kCriterionLevel{scratch::kFindWork, find_work::kCriterion};
constexpr KeyPath kRelatedLevel{scratch::kFindWork, find_work::kRelated};
constexpr KeyPath kOmitMark{kBeforeFirst};
constexpr int16_t kMissingList = 16, kUnknownName = 17;

IndexScanContext* CallerContext() {
    return FindContext(slots::ExecutingConnection() != 0 ? ScanContext::kHost : ScanContext::kOwn);
}

uint8_t Lookup(Slot slot, uint8_t operation, const uint8_t* text, const uint8_t* field,
               uint8_t* recordKey, Slot result) {
    const uint16_t file = SlotEntry(slot).handle;
    const uint16_t into = SlotEntry(result).handle;
    // Given up at the lock question: the search is cancelled.
    if (!LockListKey(slot, true, kLockShared)) return kFindCancelled;
    ++SlotState().hostBusyCount;
    uint8_t r = 0;
    if (operation == kFindOperation) {
        r = LocalFind(file, text, field, into, CallerContext());
    } else {
        uint8_t record[kReturnedKeyRoom + 1] = {};
        if (recordKey)
            std::memcpy(record, recordKey, std::min<size_t>(recordKey[0] + 1u, sizeof record));
        r = LocalMatch(file, text, field, into, record, int16_t(operation), CallerContext());
        if (recordKey && operation != 0) std::memcpy(recordKey, record, record[0] + 1u);
    }
    --SlotState().hostBusyCount;
    LockListKey(slot, false, 0);
    return r;
}

// A whole value matched in the mode into a temporary level of the slot.
uint8_t MatchInTemporaryLevel(Slot slot, uint8_t mode, const uint8_t* value, const uint8_t* field,
                              uint16_t participant, uint8_t* recordKey) {
    if (slots::internal::IsGuest(slots::internal::Entry(slot)))
        return FindOrMatch(slot, mode, value, field, recordKey, slots::kNoSlot, nullptr);
    const KeyPath path = TemporaryLevelKey(participant);
    uint8_t r = kFindNotSearchable;
    {
        WorkSlot level;
        SlotCreateLevel(slot, path.data(), level.slot);
        r = FindOrMatch(slot, mode, value, field, recordKey, level.slot, nullptr);
    }
    SlotDelete(slot, path.data());
    return r;
}

// A guest's lookup through its host, the host's result level copied into
// the result's level.
uint8_t GuestLookup(Slot slot, uint8_t operation, const uint8_t* text, const uint8_t* field,
                    uint8_t* recordKey, Slot result) {
    Slot hostLevel = slots::kNoSlot;
    const uint8_t r = GuestFind(slot, operation, text, field, recordKey,
                                result != slots::kNoSlot ? &hostLevel : nullptr);
    if (hostLevel != slots::kNoSlot) {
        const KeyPath whole{};
        DownloadLevel(hostLevel, result, whole.data(), nullptr, 0);
        SlotFreeId(hostLevel);
    }
    return r;
}

}  // namespace

uint8_t FindOrMatch(Slot slot, uint8_t operation, const uint8_t* text, const uint8_t* field,
                    uint8_t* recordKey, Slot result, ProgressRef progress) {
    const bool guest = slots::internal::IsGuest(slots::internal::Entry(slot));
    if (!guest && !slots::internal::IsLocal(slots::internal::Entry(slot)))
        return kFindNotSearchable;
    for (bool built = false;; built = true) {
        const uint8_t r = guest ? GuestLookup(slot, operation, text, field, recordKey, result)
                                : Lookup(slot, operation, text, field, recordKey, result);
        if (r != kFindNotIndexed || built) return r;
        const int16_t e = BuildFieldIndex(slot, field, progress);
        if (e == kFindRunCancelled) return kFindCancelled;
        if (e != kFindRunDone) return kFindNotSearchable;
    }
}

uint8_t ValueExistsInIndex(Slot slot, const uint8_t* value, const uint8_t* field,
                           uint16_t participant, const uint8_t* recordKey) {
    if (!value || value[0] == 0) return 0;
    uint8_t record[kReturnedKeyRoom + 1] = {};
    if (recordKey)
        std::memcpy(record, recordKey, std::min<size_t>(recordKey[0] + 1u, sizeof record));
    const uint8_t r = MatchInTemporaryLevel(slot, 0, value, field, participant, record);
    return r == kFindNothing ? 1 : r == kFindFound ? 2 : 0;
}

int16_t MatchValueWithMode(Slot slot, const uint8_t* value, const uint8_t* field,
                           uint16_t participant, uint8_t flags, uint8_t* recordKey) {
    const uint8_t mode = (flags & 1) ? 3 : (flags & 2) ? 4 : 2;
    return MatchInTemporaryLevel(slot, mode, value, field, participant, recordKey) == kFindFound
               ? 0
               : kNoMatchingRecord;
}

namespace {

// One run of find requests.
struct FindRun {
    DocumentRecord* d;
    ProgressRef progress = nullptr;
    bool cancelled = false;
    bool failed = false;
    bool anyCriterion = false;
};

// The text of a stored value (at most 255 characters): the entry's own, or
// the first entry's of a value kept in a sub-level.
bool ReadText(Slot slot, const uint8_t* key, uint8_t* text) {
    std::array<uint8_t, slots::kValueRoom + 1> v{};
    uint16_t n = 0;
    if (!SlotGetSized(slot, key, v, &n)) return false;
    if (n == 0 && v[0] == 2) {
        WorkSlot sub;
        Key k{};
        if (!SlotFindLevel(slot, key, sub.slot) || !SlotNextSized(sub.slot, k.data(), v, &n))
            return false;
    }
    text[0] = uint8_t(std::min<uint16_t>(n, 255));
    std::memcpy(text + 1, v.data(), text[0]);
    return true;
}

// A criterion of the document's field found into the level of `into`:
// through the index, else by reading every record.
uint8_t FindInFile(FindRun& run, DocumentRecord* d, const uint8_t* text, const uint8_t* field,
                   Slot into) {
    uint8_t r =
        FindOrMatch(d->workingFile, kFindOperation, text, field, nullptr, into, run.progress);
    if (r == kFindNotSearchable) r = SearchUnindexed(d, text, field, into, run.progress);
    return r;
}

// A criterion on a field of a related file: the related records found,
// then the records here whose match field holds their match values.
uint8_t FindRelated(FindRun& run, const uint8_t* relation, const uint8_t* criterion,
                    const uint8_t* field, Slot into) {
    DocumentRecord* target = nullptr;
    uint8_t here[256] = {0}, there[256] = {0};
    if (!FindRelationship(run.d, relation, true, &target) || !target ||
        !GetRelationFields(run.d, relation, here, there))
        return kFindInvalid;
    FieldDefSummary def{}, hereDef{};
    GetFieldDefinition(target, field, &def);
    GetFieldDefinition(run.d, here, &hereDef);
    uint8_t text[256];
    std::memcpy(text, criterion, criterion[0] + 1u);
    if (def.type == kFieldDate) TranslateValueFormat(run.d, target, kFieldDate, text, true);
    WorkSlot related;
    SlotCreateLevel(target->scratchFile, kRelatedLevel.data(), related.slot);
    uint8_t r = FindInFile(run, target, text, field, related.slot);
    if (r == kFindFound) {
        r = kFindNothing;
        Key key{};
        SlotCheckRootKey(related.slot);
        while (SlotNextKey(related.slot, key.data())) {
            // 5/R/match field of the related record.
            KeyPath path = RecordPath(key.data());
            if (!path.Add(KeyPathView::At(there)).ok()) continue;
            uint8_t value[256];
            if (!ReadText(target->workingFile, path.data(), value) || value[0] == 0) continue;
            TranslateValueFormat(target, run.d, hereDef.type, value, false);
            if (FindMatchingRecords(run.d->workingFile, value, here, into, nullptr, run.progress) ==
                0)
                r = kFindFound;
        }
    }
    SlotDelete(target->scratchFile, kRelatedLevel.data());
    return r;
}

void ShowFieldName(FindRun& run, const uint8_t* relation, const uint8_t* field) {
    DocumentRecord* owner = run.d;
    if (relation[0]) FindRelationship(run.d, relation, false, &owner);
    uint8_t name[256] = {0};
    if (!owner || !GetFieldName(owner, field, name))
        GetIndexedString(name, kMissingList, kUnknownName);
    SetProgressParamTexts(run.progress, name, nullptr, nullptr, nullptr);
}

bool Poll(FindRun& run) {
    if (!UpdateProgress(run.progress, 0)) run.cancelled = true;
    return !run.cancelled;
}

// The criteria of one request, each narrowing the request's result (a
// level that was empty before).
void RunRequest(FindRun& run, Slot request, Slot result) {
    const Slot third = run.d->scratchFile;
    Key key{};
    std::array<uint8_t, slots::kValueRoom + 1> value{};
    uint16_t length = 0;
    bool first = true;
    // The request was just found: its slot stands before its first entry
    // (an omit request holds catalogue key 0, which SlotCheckRootKey would
    // take for damage).
    while (SlotNextSized(request, key.data(), value, &length)) {
        if (SameKey(key.data(), kOmitMark.data())) continue;
        uint8_t text[256] = {0};
        if (length == 0 && value[0] == 2) {
            if (!ReadText(request, key.data(), text)) continue;
        } else {
            text[0] = uint8_t(std::min<uint16_t>(length, 255));
            std::memcpy(text + 1, value.data(), text[0]);
        }
        if (text[0] == 0) continue;
        run.anyCriterion = true;
        uint8_t field[256], relation[256];
        std::memcpy(field, key.data(), key[0] + 1u);
        uint16_t repetition = 1;
        SplitFieldRef(field, relation, &repetition);
        ShowFieldName(run, relation, field);
        WorkSlot criterion;
        Slot into = result;
        if (!first) {
            SlotCreateLevel(third, kCriterionLevel.data(), criterion.slot);
            into = criterion.slot;
        }
        // Every repetition of the field is indexed: the criterion finds in any.
        const uint8_t r = relation[0] ? FindRelated(run, relation, text, field, into)
                                      : FindInFile(run, run.d, text, field, into);
        if (r == kFindCancelled) {
            run.cancelled = true;
            return;
        }
        if (r != kFindFound && r != kFindNothing) {
            run.failed = true;
            return;
        }
        if (r == kFindNothing) {
            // Nothing found: the request contributes nothing (intersected
            // with the empty criterion level, its result is emptied).
            if (!first) IntersectKeyLists(result, criterion.slot);
            return;
        }
        if (!first && !IntersectKeyLists(result, criterion.slot)) return;
        first = false;
        if (!Poll(run)) return;
    }
}

}  // namespace

int16_t RunFindRequests(DocumentRecord* d, Slot requests, Slot result) {
    FindRun run{d};
    StartProgress(&run.progress, 1, kFindDialog, 0, 0);
    SetProgressText(run.progress, kFindProgressTextItem, kFindStrings, kFindingText);
    IndexScanContext* ctx = FindContext(ScanContext::kOwn);
    void* const outerProgress = ctx->progress;
    ctx->progress = run.progress;
    {
        WorkSlot request, requestResult, all;
        const KeyPath allRecords{top::kAllRecords};
        bool started = false;
        Key key{};
        SlotCheckRootKey(requests);
        while (!run.cancelled && !run.failed && SlotNextKey(requests, key.data())) {
            if (!SlotFindLevel(requests, key.data(), request.slot)) continue;
            const bool omit = SlotKeyExists(request.slot, kOmitMark.data());
            // An omit request before any other omits from every record.
            if (!started && omit &&
                SlotFindLevel(LevelSlotFor(d, allRecords.data()), allRecords.data(), all.slot))
                AddKeyList(result, all.slot);
            // The first request that adds to the empty found set finds into
            // it directly: the union would only copy every key.
            const bool direct = !started && !omit;
            started = true;
            if (!direct) SlotCreateLevel(d->scratchFile, kRequestLevel.data(), requestResult.slot);
            RunRequest(run, request.slot, direct ? result : requestResult.slot);
            if (run.cancelled || run.failed) break;
            if (omit)
                SubtractKeyList(result, requestResult.slot);
            else if (!direct)
                AddKeyList(result, requestResult.slot);
            Poll(run);
        }
    }
    SlotDelete(d->scratchFile, kFindLevels.data());
    ctx->progress = outerProgress;
    EndProgress(&run.progress);
    if (run.cancelled) return kFindRunCancelled;
    return run.failed || !run.anyCriterion ? kFindRunFailed : kFindRunDone;
}
