// Related record sets: building, finding and dropping the cached levels,
// and the counts and positions of sets.
#include "app/records/related_sets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "app/files/index_matches.h"
#include "app/records/access.h"
#include "app/records/field_definitions.h"
#include "app/records/field_values.h"
#include "app/records/named_objects.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/set_orders.h"
#include "app/records/set_walks.h"
#include "app/records/sort_engine.h"
#include "app/records/sort_flavors.h"
#include "app/records/sort_orders.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/find_buffers.h"
#include "app/slots/key_paths.h"
#include "app/slots/scan_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"
#include "plat/assert.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr uint8_t kReturn = 13;
const KeyPath kAllRecords{top::kAllRecords};
const KeyPath kFoundSet{top::kFoundSet};
const KeyPath kRequests{top::kFindRequests, kind::kItems};
const KeyPath kRelatedLevel{scratch::kRelatedSets};
constexpr uint8_t kRelatedSorts = sort_work::kRelatedSorts;

// K15/R, or K15/R/L with a relationship key.
KeyPath RelatedPath(const uint8_t* record, const uint8_t* relation) {
    KeyPath path{scratch::kRelatedSets};
    if (record) path.Add(KeyPathView::At(record));
    if (relation) path.Add(KeyPathView::At(relation));
    return path;
}

bool FirstKey(Slot file, const uint8_t* path, uint8_t* key) {
    WorkSlot level;
    if (!SlotFindLevel(file, path, level.slot)) return false;
    key[0] = 0;
    return SlotNextKey(level.slot, key);
}

// The path of a level's sorted copy: the last key one byte longer, ending
// in "S".
KeyPath SortedCopyPath(const uint8_t* path) {
    const std::optional<KeyPathView> level = KeyPathView::At(path);
    KeyPath sorted;
    if (!level || level->segmentCount() == 0) return sorted.Add(std::optional<KeyPathView>());
    std::span<const uint8_t> last;
    for (const std::span<const uint8_t> key : level->segments()) {
        if (!last.empty()) sorted.Add(last);
        last = key;
    }
    std::array<uint8_t, kKeyPathMaxBytes> longer;
    std::copy(last.begin(), last.end(), longer.begin());
    longer[last.size()] = 'S';
    return sorted.Add(std::span<const uint8_t>(longer.data(), last.size() + 1));
}

void DeleteWithSortedCopy(Slot file, const uint8_t* path) {
    SlotDelete(file, path);
    SlotDelete(file, SortedCopyPath(path).data());
}

// K240/K5/P: the sort order of a related level while its sorted copy is
// built; its presence means a sort of P is in progress.
KeyPath SortInProgressPath(const uint8_t* path) {
    return KeyPath{scratch::kSortWork, kRelatedSorts}.Add(KeyPathView::At(path));
}

// The first key of a level's sorted copy (read through a scan slot); false
// when the copy is missing or empty.
bool FirstSortedKey(Slot file, const uint8_t* path, uint8_t* key) {
    const KeyPath sorted = SortedCopyPath(path);
    int16_t scan = kNoScan;
    AllocScanSlot(&scan);
    if (scan == kNoScan) return false;
    key[0] = 0;
    const bool found = OpenScanFirst(file, sorted.data(), scan, key);
    FreeScanSlot(scan);
    return found;
}

// Lines of a value, each at most 255 bytes.
template <typename Each>
void ForEachLine(const uint8_t* bytes, int32_t length, Each each) {
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && bytes[i] != kReturn) continue;
        uint8_t line[256];
        const int32_t n = std::min<int32_t>(i - start, 255);
        line[0] = uint8_t(n);
        if (n) std::memcpy(line + 1, bytes + start, size_t(n));
        each(line);
        start = i + 1;
    }
}

}  // namespace

RelationInstance* MainInstanceOf(const DocumentRecord* d) {
    return d->mainInstance;
}

// ---- Opening a related set ------------------------------------------------------------------

int16_t OpenRelationByName(RelationInstance* s, const uint8_t* relation, int32_t n,
                           RelationInstance** out) {
    *out = nullptr;
    if (!relation || relation[0] == 0) return relations::kNoSuchRelationship;
    DocumentRecord* target = nullptr;
    uint8_t here[relations::kKeyRoom] = {}, there[relations::kKeyRoom] = {};
    uint16_t options = 0;
    if (const int16_t e =
            OpenRelationship(s->document, relation, &target, here, there, &options, 0))
        return e;
    if (!AllocRelationInstance(target, out)) return 2;
    RelationInstance* r = *out;
    r->source = s;
    std::memcpy(r->relationKey.data(), relation, std::min<size_t>(relation[0] + 1u, 6));
    r->relationFlags = options;
    r->notifyWindows = s->notifyWindows;
    if (s->inheritPath) {
        r->levelPath = s->levelPath;
    } else {
        CopyKey(r->levelPath, RelatedPath(s->recordKey.data(), relation).data());
    }
    r->levelSlot = LevelSlotFor(s->document, r->levelPath.data());
    uint8_t first[kReturnedKeyRoom + 1] = {};
    int16_t e = FindRelatedLevel(r, here, there, first);
    if (e == kSetEmpty) e = kNoRelatedRecord;
    if (e == 0 || e == kSortNotUsable) {
        if (n == 1) {
            std::memcpy(r->recordKey.data(), first, std::min<size_t>(first[0] + 1u, 8));
            r->position = 1;
        } else if (n > 1 && !GotoRelatedRecord(r, n)) {
            e = kNoRelatedRecord;
        }
        if (e == kSortNotUsable) e = 0;
    }
    if (e != 0 && e != kNoRelatedRecord) CloseRelationInstance(out);
    return e;
}

int16_t FindRelatedLevel(RelationInstance* r, const uint8_t* sourceMatch,
                         const uint8_t* targetMatch, uint8_t* firstKey) {
    RelationInstance* s = r->source;
    const uint8_t* path = r->levelPath.data();
    if (SlotKeyExists(r->levelSlot, path)) {
        uint16_t options = 0;
        GetRelationshipOptions(s->document, r->relationKey.data(), &options);
        if ((options & relations::kSortRelated) &&
            SlotKeyExists(r->levelSlot, SortedCopyPath(path).data()) &&
            !SlotKeyExists(r->levelSlot, SortInProgressPath(path).data()))
            return FirstSortedKey(r->levelSlot, path, firstKey) ? 0 : kSetEmpty;
        return FirstKey(r->levelSlot, path, firstKey) ? 0 : kSetEmpty;
    }
    FieldRefRecord match{};
    if (!ResolveFieldRefByParts(s->document, kEmptyString, sourceMatch, &match))
        return kRelationInvalid;
    return BuildRelatedLevel(s, &match, r->relationKey.data(), r->levelSlot, path, r->document,
                             targetMatch, firstKey);
}

int16_t BuildRelatedLevel(RelationInstance* s, FieldRefRecord* sourceMatch, const uint8_t* relation,
                          Slot levelSlot, const uint8_t* path, DocumentRecord* target,
                          const uint8_t* targetMatch, uint8_t* firstKey) {
    firstKey[0] = 0;
    if (FieldIsAccessible(target, targetMatch) == kAccessNone) return kFieldNotReadable;
    DocumentRecord* d = s->document;
    if (d->relatedLevelsBuilt > kRelatedLevelLimit) ClearRelatedCache(d);
    FieldValueAccessor value{};
    value.value = NewHandle(0);
    GetFieldValue(s, sourceMatch, &value);
    WorkSlot level;
    SlotCreateLevel(levelSlot, path, level.slot);
    int16_t result = 0;
    if (value.length == 0) {
        result = kSetEmpty;
    } else {
        FieldDefSummary there{};
        GetFieldDefinition(target, targetMatch, &there);
        const uint8_t* bytes =
            value.text ? value.text + 1 : reinterpret_cast<uint8_t*>(*value.value);
        ForEachLine(bytes, value.length, [&](uint8_t* line) {
            if (line[0] == 0) return;
            TranslateValueFormat(d, target, there.type, line, false);
            // Into the level the slot stands in (a guest's host is asked).
            FindMatchingRecords(target->workingFile, line, targetMatch, level.slot, nullptr,
                                nullptr);
        });
        // The smallest key of all lines (the matches moved the level's place).
        bool any = FirstKey(levelSlot, path, firstKey);
        uint16_t options = 0;
        GetRelationshipOptions(d, relation, &options);
        if (any && (options & relations::kSortRelated)) {
            result = SortRelatedLevel(levelSlot, path, sourceMatch, relation);
            if (result == 0) any = FirstSortedKey(levelSlot, path, firstKey);
        }
        if (!any) result = kSetEmpty;
    }
    DisposeValueAccessor(&value);
    DisposeHandle(value.value);
    ++d->relatedLevelsBuilt;
    return result;
}

int16_t SortRelatedLevel(Slot levelSlot, const uint8_t* path, FieldRefRecord* sourceMatch,
                         const uint8_t* relation) {
    DocumentRecord* d = sourceMatch->resolved;
    const KeyPath sortedPath = SortedCopyPath(path), sortingPath = SortInProgressPath(path);
    const uint8_t* sorted = sortedPath.data();
    const uint8_t* sorting = sortingPath.data();
    SlotDelete(levelSlot, sorted);
    DocumentRecord* target = nullptr;
    Handle entries = nullptr;
    int32_t length = 0;
    if (!FindRelationship(d, relation, true, &target) || !target ||
        !ReadObjectFlavor(d, objects::kRelationship, relation, FourChars("SORT"), &entries,
                          &length))
        return kSortNotUsable;
    // Entries the related file cannot sort by are left out; with none left
    // the set is used in key order.
    const bool any = HandleToSortLevel(entries, levelSlot, sorting, target);
    DisposeHandle(entries);
    if (!any) return kSortNotUsable;
    int16_t result = CheckSortSpecification(d, levelSlot, relation, sorting);
    if (result == 0) {
        WorkSlot order;
        SlotFindLevel(levelSlot, sorting, order.slot);
        result =
            SortRecordSet(d, relation, path, kSortProgressList, 1, order.slot, levelSlot, sorted);
        if (result != 0) SlotDelete(levelSlot, sorted);
    }
    SlotDelete(levelSlot, sorting);
    return result;
}

namespace {

// Calls each(entry) for the sort entries of the level; false when it is missing.
template <typename Each>
bool ForEachSortEntry(Slot slot, const uint8_t* path, Each each) {
    WorkSlot level;
    if (!SlotFindLevel(slot, path, level.slot)) return false;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    std::array<uint8_t, kSortEntryBytes> bytes{};
    while (SlotNextFixed(level.slot, key, bytes))
        if (!each(ReadSortEntry(bytes))) break;
    return true;
}

}  // namespace

int16_t CheckSortSpecification(DocumentRecord* d, Slot slot, const uint8_t* relation,
                               const uint8_t* path) {
    int16_t result = 0;
    bool clearAfter = false;
    const bool found = ForEachSortEntry(slot, path, [&](const SortEntry& e) {
        const uint8_t* key = relation ? relation : e.relationKey.data();
        DocumentRecord* target = nullptr;
        if (!FindRelationship(d, key, true, &target) || !target) {
            result = kSortMissing;
            return true;
        }
        if (FieldIsAccessible(target, e.fieldKey.data()) == kAccessNone) {
            result = kSortNotUsable;
            return false;
        }
        if (target != d && key[0] != 0) clearAfter = true;
        return true;
    });
    if (!found) return kSortMissing;
    if (clearAfter) ClearRelatedCache(d);
    return result;
}

void FlagSortForRebuild(DocumentRecord* d, Slot slot, const uint8_t* path) {
    ForEachSortEntry(slot, path, [&](const SortEntry& e) {
        if (e.flags & kSortSkip) d->sortNeedsRebuild = 1;
        return true;
    });
}

// ---- Levels, counts and positions --------------------------------------------------------------

bool OpenRelatedLevel(RelationInstance* r, Slot* slot) {
    NewSlot(slot);
    if (SlotFindLevel(r->levelSlot, r->levelPath.data(), *slot)) return true;
    if (r->source) {
        uint8_t here[relations::kKeyRoom] = {}, there[relations::kKeyRoom] = {};
        uint8_t first[kReturnedKeyRoom + 1];
        GetRelationFields(r->source->document, r->relationKey.data(), here, there);
        FindRelatedLevel(r, here, there, first);
        if (SlotFindLevel(r->levelSlot, r->levelPath.data(), *slot)) return true;
    }
    SlotFreeId(*slot);
    *slot = kNoSlot;
    return false;
}

void CloseRelatedLevel(RelationInstance*, Slot* slot) {
    if (*slot != kNoSlot) SlotFreeId(*slot);
    *slot = kNoSlot;
}

bool SortedOrderKey(DocumentRecord* d, RelationInstance* r, const uint8_t* path, uint8_t* key) {
    CopyKey({key, kOrderKeyRoom}, KeyPath{top::kSortedOrder}.data());
    if (SameKey(path, kAllRecords.data()) || SameKey(path, kFoundSet.data()))
        return d->sorted && d->sortedInstance && SameKey(d->sortedInstance->levelPath.data(), path);
    if (path[0] == 0 || SameKey(path, kRequests.data())) return false;
    const KeyPath sorted = SortedCopyPath(path);
    QX_ASSERT(sorted.bytes().size() <= kOrderKeyRoom);
    CopyKey({key, kOrderKeyRoom}, sorted.data());
    return SlotKeyExists(r ? r->levelSlot : LevelSlotFor(d, path), key);
}

bool DocumentSetCount(const DocumentRecord* d, const uint8_t* path, int32_t* count) {
    if (SameKey(path, kAllRecords.data()))
        *count = d->recordCount;
    else if (SameKey(path, kFoundSet.data()))
        *count = d->foundCount;
    else if (SameKey(path, kRequests.data()))
        *count = d->requestCount;
    else
        return false;
    return true;
}

int32_t CountRelatedRecords(RelationInstance* r) {
    int32_t count = 0;
    if (DocumentSetCount(r->document, r->levelPath.data(), &count)) return count;
    if (r->relatedCount != 0) return r->relatedCount;
    Slot level = kNoSlot;
    if (!OpenRelatedLevel(r, &level)) return 0;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(level, key)) ++count;
    CloseRelatedLevel(r, &level);
    r->relatedCount = count;
    return count;
}

int32_t RelationRecordPosition(RelationInstance* r) {
    if (r->position != 0 || !HasCurrentRecord(r)) return r->position;
    uint8_t order[64];
    if (SortedOrderKey(r->document, r, r->levelPath.data(), order)) {
        r->position = SortedPositionOf(r, order);
        return r->position;
    }
    Slot level = kNoSlot;
    if (!OpenRelatedLevel(r, &level)) return 0;
    const uint8_t* current = r->recordKey.data();
    uint8_t key[kReturnedKeyRoom + 1] = {};
    int32_t count = 0;
    bool equal = false;
    while (SlotNextKey(level, key)) {
        ++count;
        const int c = std::memcmp(key + 2, current + 2, std::min(key[1], current[1]));
        if (c > 0 || (c == 0 && key[1] >= current[1])) {
            equal = c == 0 && key[1] == current[1];
            break;
        }
    }
    CloseRelatedLevel(r, &level);
    // Only a related set (a portal's rows) stops counting at the limit; the
    // window's own sets count in full, as no record of them is at 0.
    r->position = equal && (!r->source || count <= kPositionLimit) ? count : 0;
    return r->position;
}

bool CurrentRecordInSet(RelationInstance* r) {
    if (!HasCurrentRecord(r)) return false;
    if (r->requestMode) {
        KeyPath path;
        path.Add(KeyPathView::At(r->levelPath.data())).Add(KeyPathView::At(r->recordKey.data()));
        return SlotKeyExists(r->levelSlot, path.data());
    }
    const KeyPath path = RecordPath(top::kAllRecords, r->recordKey.data());
    // Where the list of all records lies (the database file itself, or its
    // fourth slot when read-only), whatever the fourth slot is while hosting.
    return SlotKeyExists(LevelSlotFor(r->document, kAllRecords.data()), path.data());
}

bool IsCachedRelatedRecord(RelationInstance* r, RelationInstance* s, const uint8_t* relation) {
    KeyPath path = RelatedPath(s->recordKey.data(), relation);
    path.Add(KeyPathView::At(r->recordKey.data()));
    return SlotKeyExists(s->document->scratchFile, path.data());
}

// ---- Invalidation
// ----------------------------------------------------------------------------------

void InvalidateRelatedLevels(DocumentRecord* d, const uint8_t* relation, RelationInstance* r,
                             uint8_t everySource) {
    if (!r) {
        if (!relation)
            Windows().InvalidateRecordArea(d, 0);
        else
            Windows().RedrawRelatedFields(d, nullptr, relation);
        ClearRelatedCache(d);
        return;
    }
    const uint8_t* current = r->recordKey.data();
    if (!relation) {
        SlotDelete(d->scratchFile, RelatedPath(current, nullptr).data());
        if (r->notifyWindows) ResetRelatedCounts(d, nullptr, current, 0);
        return;
    }
    if (!everySource) {
        if (r->notifyWindows) {
            Windows().RedrawRelatedFields(d, current, relation);
            ResetRelatedCounts(d, relation, current, 0);
        }
        DeleteWithSortedCopy(d->scratchFile, RelatedPath(current, relation).data());
        return;
    }
    WorkSlot sources;
    if (SlotFindLevel(d->scratchFile, kRelatedLevel.data(), sources.slot)) {
        uint8_t source[kReturnedKeyRoom + 1] = {};
        while (SlotNextKey(sources.slot, source)) {
            const KeyPath path = RelatedPath(source, relation);
            KeyPath member = path;
            member.Add(KeyPathView::At(current));
            if (!SlotKeyExists(d->scratchFile, member.data())) continue;
            if (r->notifyWindows) Windows().RedrawRelatedFields(d, source, relation);
            DeleteWithSortedCopy(d->scratchFile, path.data());
        }
    }
    if (r->notifyWindows) ResetRelatedCounts(d, relation, current, 0);
}

bool ResetRelatedCounts(DocumentRecord* d, const uint8_t* relation, const uint8_t* sourceKey,
                        uint8_t mark) {
    for (int i = 0; i < kRelationTableSize; ++i) {
        RelationInstance* r = RelationTableEntry(i);
        if (!r->document || !r->source || r->source->document != d) continue;
        if (relation && !SameKey(r->relationKey.data(), relation)) continue;
        if (sourceKey && !SameKey(r->source->recordKey.data(), sourceKey)) continue;
        if (mark) {
            r->cacheStale = 1;
            return false;
        }
        r->relatedCount = 0;
        r->position = 0;
        r->cacheStale = 0;
        r->scanCursor = 0;
        std::free(r->savedScan);
        r->savedScan = nullptr;
    }
    return true;
}

namespace {

using SourceKey = std::array<uint8_t, kReturnedKeyRoom + 1>;

// The source records of the level's sets, in one walk (a delete between the
// steps would send every step back to a search from the root).
std::vector<SourceKey> SourceKeys(Slot sources) {
    std::vector<SourceKey> keys;
    SourceKey source{};
    while (SlotNextKey(sources, source.data())) keys.push_back(source);
    return keys;
}

// Drops the levels of one source record of the document (K15/S, or K15/S/L
// with its sorted copy); while a related instance of that source stands in
// them they stay, marked stale, and go when it closes.
void DropSourceLevels(DocumentRecord* d, const uint8_t* source, const uint8_t* relation) {
    const KeyPath levelPath = RelatedPath(source, relation);
    const uint8_t* path = levelPath.data();
    if (!SlotKeyExists(d->scratchFile, path)) return;
    if (!ResetRelatedCounts(d, relation, source, 1)) return;
    if (relation)
        DeleteWithSortedCopy(d->scratchFile, path);
    else
        SlotDelete(d->scratchFile, path);
}

// Drops the levels of every source record through the relationship.
void DropRelationLevels(DocumentRecord* d, const uint8_t* relation) {
    WorkSlot sources;
    if (!SlotFindLevel(d->scratchFile, kRelatedLevel.data(), sources.slot)) return;
    for (const SourceKey& key : SourceKeys(sources.slot)) DropSourceLevels(d, key.data(), relation);
}

// Whether the document has built related levels since its cache was last
// cleared (the only way levels enter it).
bool HoldsRelatedLevels(const DocumentRecord* d) {
    return d->scratchFile != kNoSlot && d->relatedLevelsBuilt != 0;
}

}  // namespace

void ForgetRelatedSetsOf(DocumentRecord* changed, const uint8_t* recordKey) {
    if (HoldsRelatedLevels(changed)) DropSourceLevels(changed, recordKey, nullptr);
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        if (!HoldsRelatedLevels(d)) continue;
        int16_t index = -1;
        DocumentRecord* target = nullptr;
        uint8_t relation[relations::kKeyRoom] = {};
        while (NextRelationship(d, &index, &target, relation, nullptr)) {
            if (target != changed || relation[0] == 0) continue;
            // Any set through the relationship may gain or lose the record:
            // the whole cache goes, which leaves nothing to walk for the
            // next record of a loop until a set is built again.
            ClearRelatedCache(d);
            break;
        }
    }
}

void ForgetSetsMatchingOn(DocumentRecord* d, const uint8_t* recordKey, const uint8_t* field) {
    if (!HoldsRelatedLevels(d)) return;
    int16_t index = -1;
    uint8_t relation[relations::kKeyRoom] = {};
    RelationshipRecord record;
    while (NextRelationship(d, &index, nullptr, relation, &record)) {
        if (relation[0] == 0 || !SameKey(record.matchHere, field)) continue;
        if (recordKey) {
            DropSourceLevels(d, recordKey, relation);
            continue;
        }
        DropRelationLevels(d, relation);
    }
}

void ClearRelatedCache(DocumentRecord* d) {
    if (d->scratchFile == kNoSlot) return;
    if (RecordState().recordNodesOpen == 0 && RecordState().recordsInEdit == 0 &&
        ResetRelatedCounts(d, nullptr, nullptr, 1)) {
        SlotDelete(d->scratchFile, kRelatedLevel.data());
    } else {
        WorkSlot sources;
        if (SlotFindLevel(d->scratchFile, kRelatedLevel.data(), sources.slot)) {
            for (const SourceKey& key : SourceKeys(sources.slot))
                if (ResetRelatedCounts(d, nullptr, key.data(), 1))
                    SlotDelete(sources.slot, key.data());
        }
    }
    d->relatedLevelsBuilt = 0;
}

void AdjustPositions(DocumentRecord* d, const uint8_t* path, int32_t pos, int32_t delta,
                     uint8_t requestMode, uint8_t discard) {
    for (RelationInstance* r = d->instances; r; r = r->next) {
        if (r->requestMode != requestMode || (path && !SameKey(r->levelPath.data(), path)))
            continue;
        if (r->position == 0 || r->position > pos) {
            if (delta == 0 || pos == 0)
                r->position = 0;
            else if (r->position != 0)
                r->position += delta;
            if (discard) {
                std::free(r->savedScan);
                r->savedScan = nullptr;
                r->scanCursor = 0;
            }
        }
        if (delta == 0)
            r->relatedCount = 0;
        else if (r->relatedCount != 0)
            r->relatedCount += delta;
        r->position = std::min(r->position, r->relatedCount);
    }
}

void RederiveLevelSlots(DocumentRecord* d) {
    ForgetRecordNodeSlots(d, nullptr);
    for (RelationInstance* r = d->instances; r; r = r->next)
        r->levelSlot = LevelSlotFor(r->source ? r->source->document : d, r->levelPath.data());
}

void RebuildStaleRelatedLevels(RelationInstance* r) {
    RelationInstance* s = r->source;
    SlotDelete(s->document->scratchFile, RelatedPath(s->recordKey.data(), nullptr).data());
    r->cacheStale = 0;
}
