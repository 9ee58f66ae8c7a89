// Dependency list entries: the two mode rules, appending with the build
// index, reading lists back, and the build context's life.
#include <algorithm>
#include <cstring>

#include "app/records/field_definitions.h"
#include "app/records/field_records.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "app/support/progress.h"
#include "calc/dependency_build.h"

using slots::Slot;
namespace keys = dependency_keys;

namespace {

// Past every entry key of a list: positioning here and stepping back finds
// the last entry.
constexpr KeyPath kAfterEntries{std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}};
// An entry key has two bytes for the number, so this is the highest one that fits.
constexpr uint32_t kLastNumber = 0xFFFF;

// An entry's number from its key {3, 2, hi, lo} as stored.
uint16_t NumberOf(const uint8_t* entryKey) {
    // The high byte comes first, so key order is number order: {3, 2, 1, 4} is entry 260.
    return uint16_t(entryKey[2] << 8 | entryKey[3]);
}

// The number of the last entry of the positioned list, 0 when empty.
uint16_t LastEntryNumber(Slot list) {
    uint8_t key[kReturnedKeyRoom + 8] = {};
    CopyKey(key, kAfterEntries.data());
    SlotKeyExists(list, key);
    uint8_t value[256];
    // Stepping back can meet a key that is no entry, or none at all; both count as an empty list,
    // and numbering then starts at 1.
    if (!SlotPrev(list, key, value) || key[0] != 3 || key[1] != 2) return 0;
    return NumberOf(key);
}

// Stores the number as {2, hi, lo}, so AddDependent can find a field's entry without reading
// through the list. Entry 260 is kept as {2, 1, 4}.
void PutIndex(DependencyBuild* b, const uint8_t* list, const uint8_t* key, uint16_t number) {
    const uint8_t value[] = {2, uint8_t(number >> 8), uint8_t(number)};
    SlotPut(b->index.slot, JoinKeys(list, key).data(), value);
}

// A list whose numbers would pass 65535 gets its entries numbered from 1
// again, in order; the build index follows. The next free number.
uint16_t RenumberList(DependencyBuild* b, const uint8_t* list) {
    // The entries are read into memory before the list is deleted. Moves leave gaps in the
    // numbers, so a list that has reached 65535 with 300 entries left returns 300, and the next
    // entry gets 301.
    const std::vector<DependencyEntry> entries = ListEntries(b->level.slot, list);
    SlotDelete(b->level.slot, list);
    SlotCreateLevel(b->level.slot, list, b->list.slot);
    uint16_t number = 0;
    for (const DependencyEntry& e : entries) {
        uint8_t value[256];
        EntryValue(e.mode, e.key.data(), value);
        SlotPut(b->list.slot, NumberedKey(++number).data(), value);
        // Without this the index would still give the old numbers, and the next move of a field
        // would delete the wrong entry or none.
        if (e.mode != kEntryRelationship) PutIndex(b, list, e.key.data(), number);
    }
    return number;
}

}  // namespace

// For one field entered in the same list twice. Two equal modes stay as they are, but
// kEntryWholeField with kEntrySameRepetition gives kEntryAllRepetitions, the mode that covers
// both.
uint8_t MergeEntryModes(uint8_t old, uint8_t added) {
    if (old == kEntryRelationship || added == kEntryRelationship) return kEntryRelationship;
    if (old == kEntryWholeField && added == kEntryWholeField) return kEntryWholeField;
    if (old == kEntryWholeField || added == kEntryWholeField || old == kEntryAllRepetitions ||
        added == kEntryAllRepetitions)
        return kEntryAllRepetitions;
    return kEntrySameRepetition;
}

// For two links in a row, so unlike a merge the order counts: kEntryAllRepetitions followed by
// kEntryWholeField gives kEntryWholeField, and the reverse gives kEntryAllRepetitions.
uint8_t CombineEntryModes(uint8_t reached, uint8_t entry) {
    if (reached == kEntryRelationship || entry == kEntryRelationship) return kEntryRelationship;
    if (reached == kEntrySameRepetition && entry == kEntrySameRepetition)
        return kEntrySameRepetition;
    if (entry == kEntryWholeField) return kEntryWholeField;
    if (reached == kEntryWholeField && entry == kEntrySameRepetition) return kEntryWholeField;
    return kEntryAllRepetitions;
}

DepKey ToKey(const uint8_t* key) {
    DepKey k{};
    if (key[0] < k.size()) CopyKey(k, key);  // a longer key is no field's: the empty key
    return k;
}

KeyPath JoinKeys(const uint8_t* a, const uint8_t* b) {
    KeyPath path;
    // If either key cannot be read as a path, the result is the empty path, just as for a join
    // that is too long.
    const auto va = KeyPathView::At(a), vb = KeyPathView::At(b);
    if (va && vb) path.Add(*va).Add(*vb);
    return path;
}

void EntryValue(uint8_t mode, const uint8_t* key, uint8_t* value) {
    // The length counts the mode and the key with its own length byte: key {2, 1, 7} with mode m
    // becomes {4, m, 2, 1, 7}.
    value[0] = uint8_t(2 + key[0]);
    value[1] = mode;
    std::memcpy(value + 2, key, 1u + key[0]);
}

// The result is a copy, so callers can rewrite or extend the list while looping over it. A missing
// list and an empty one look the same.
std::vector<DependencyEntry> ListEntries(Slot level, const uint8_t* list) {
    std::vector<DependencyEntry> entries;
    WorkSlot s;
    if (!SlotFindLevel(level, list, s.slot)) return entries;
    uint8_t key[kReturnedKeyRoom + 8] = {}, value[256] = {};
    while (SlotNext(s.slot, key, value)) {
        // The key inside must fit the value: {4, m, 2, 1, 7} passes since 2 + 2 is not above 4,
        // while an inner length of 3 would point past the end and the entry is skipped.
        if (key[0] != 3 || key[1] != 2 || value[0] < 2 || value[2] + 2u > value[0]) continue;
        DependencyEntry e;
        e.number = NumberOf(key);
        e.mode = value[1];
        e.key = ToKey(value + 2);
        entries.push_back(e);
    }
    return entries;
}

std::vector<DependencyEntry> ReadDependencyList(DocumentRecord* d, const uint8_t* list) {
    // One search from the file for the list inside the dependency level (a
    // field store reads its list: binding the level first searched twice).
    if (const KeyPath path = JoinKeys(keys::kLevel.data(), list);
        path.ok() && path.data()[0] > keys::kLevel.data()[0])
        return ListEntries(d->databaseFile, path.data());
    WorkSlot level;
    if (!SlotFindLevel(d->databaseFile, keys::kLevel.data(), level.slot)) return {};
    return ListEntries(level.slot, list);
}

std::vector<RelatedReference> ReadRelatedReferences(DocumentRecord* d, const uint8_t* relation,
                                                    const uint8_t* relatedField) {
    std::vector<RelatedReference> out;
    KeyPath path =
        JoinKeys(JoinKeys(keys::kLevel.data(), keys::kRelatedIndex.data()).data(), relation);
    // The related field may also be the kAll key, which gives the references to any field of the
    // relationship.
    path.Add(KeyPathView::At(relatedField));
    WorkSlot level;
    if (!path.ok() || !SlotFindLevel(d->databaseFile, path.data(), level.slot)) return out;
    uint8_t key[kReturnedKeyRoom + 1] = {}, value[256] = {};
    while (SlotNext(level.slot, key, value)) {
        RelatedReference r;
        std::memcpy(r.field.data(), key, std::min<size_t>(key[0] + 1u, r.field.size()));
        r.fieldClass = value[0] >= 1 ? value[1] : 0;
        out.push_back(r);
    }
    return out;
}

bool InSingleValueSet(DocumentRecord* d, const uint8_t* field) {
    WorkSlot level;
    return SlotFindLevel(d->databaseFile, keys::kLevel.data(), level.slot) &&
           SlotKeyExists(level.slot, JoinKeys(keys::kSingleValueSet.data(), field).data());
}

// A list entry and its number in the build index are always changed together here. The list slot
// and last number are kept between calls, so a run of entries for one list needs no new search;
// code that appends to a list by another way would make that number wrong.
uint8_t AddDependent(DependencyBuild* b, const uint8_t* list, const uint8_t* key, uint8_t mode) {
    const bool sameList = SameKey(b->lastList.data(), list);
    if (!sameList) SlotOpenLevel(b->level.slot, list, b->list.slot);
    const Slot s = b->list.slot;
    uint8_t entry[kReturnedKeyRoom + 8] = {}, value[256] = {};
    if (mode == kEntryRelationship) {
        SlotCheckRootKey(s);
        // Relationship entries have no number in the build index, so the old one has to be found
        // by reading through the list.
        while (SlotNext(s, entry, value)) {
            if (value[1] == kEntryRelationship && value[0] >= 2 && SameKey(value + 2, key)) {
                SlotDelete(s, entry);
                break;
            }
        }
    } else if (uint8_t at[256];
               SlotGet(b->index.slot, JoinKeys(list, key).data(), at) && at[0] == 2) {
        SlotCheckRootKey(s);
        const KeyPath old = NumberedKey(uint16_t(at[1] << 8 | at[2]));
        // With the field at entry 4 as kEntrySameRepetition and the list ending at 9, adding it as
        // kEntryWholeField deletes entry 4 and puts entry 10 with kEntryAllRepetitions.
        if (SlotGet(s, old.data(), value) && value[0] >= 2) mode = MergeEntryModes(value[1], mode);
        SlotDelete(s, old.data());
    }
    uint32_t number = (sameList ? b->lastNumber : LastEntryNumber(s)) + 1u;
    if (number > kLastNumber) number = RenumberList(b, list) + 1u;
    EntryValue(mode, key, value);
    // Goes through b->list again, because RenumberList may have deleted the list and bound that
    // slot to a new one.
    SlotPut(b->list.slot, NumberedKey(uint16_t(number)).data(), value);
    b->lastList = ToKey(list);
    b->lastNumber = uint16_t(number);
    if (mode != kEntryRelationship) PutIndex(b, list, key, uint16_t(number));
    ++b->appended;
    return mode;
}

// Opens nothing: the slots are unusable until BeginDependencyBuild has run.
DependencyBuild::DependencyBuild(DocumentRecord* d) : document(d) {}

// Only the scratch levels go. The dependency level stays in the file as the result of the build.
DependencyBuild::~DependencyBuild() {
    SlotDelete(document->scratchFile, keys::kBuildIndex.data());
    SlotDelete(document->scratchFile, keys::kWorkLevel.data());
}

void DependencyBuild::Tick() {
    // Without a progress dialog, as in CheckDependencies, this does nothing.
    if (progress) UpdateProgress(progress, ++progressCount);
}

void BeginDependencyBuild(DependencyBuild* b) {
    DocumentRecord* d = b->document;
    // From here until the build has run, readers of the file find only the lists put so far.
    SlotDelete(d->databaseFile, keys::kLevel.data());
    SlotCreateLevel(d->databaseFile, keys::kLevel.data(), b->level.slot);
    // An index left from an earlier build would give false entry numbers and closed marks.
    SlotDelete(d->scratchFile, keys::kBuildIndex.data());
    SlotCreateLevel(d->scratchFile, keys::kBuildIndex.data(), b->index.slot);
}

std::vector<uint8_t> FieldCode(DocumentRecord* d, const uint8_t* field, uint8_t kind) {
    Handle code = nullptr;
    const int32_t length = GetFieldBigRecord(d, field, kind, &code);
    std::vector<uint8_t> bytes;
    // A missing record or a length of zero or less gives an empty vector, on which WalkFormula
    // visits nothing. The handle is released in either case once its bytes are copied.
    if (code && length > 0) bytes.assign(*code, *code + length);
    if (code) DisposeHandle(code);
    return bytes;
}

uint8_t FieldClass(DocumentRecord* d, const uint8_t* field) {
    // Zeroed first, so a key that names no field, such as that of a special list, does not yield a
    // random class.
    FieldDefSummary s{};
    GetFieldDefinition(d, field, &s);
    return s.fieldClass;
}
