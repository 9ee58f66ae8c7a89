// The record sort: group levels keyed by sort-key components.
#include "app/records/sort_engine.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "app/files/host_locks.h"
#include "app/records/field_refs.h"
#include "app/records/field_values.h"
#include "app/records/record_loops.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/support/memory_calls.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

// A direct read takes the value into the accessor's handle at this size.
constexpr uint32_t kDirectReadBytes = 1024;
// The state byte LocalGet gives for an entry that is a sub-level.
constexpr uint8_t kSubLevelState = 2;

// The value's text for the sort key: the accessor's buffer or its handle.
const uint8_t* ValueBytes(const FieldValueAccessor& a) {
    if (a.text) return a.text + 1;
    return a.value ? reinterpret_cast<const uint8_t*>(*a.value) : nullptr;
}

// The stored value of a plain field straight from the record's node: the
// second slot, then the first when the document caches records apart.
// False when the entry is a long value (a sub-level): read it the long way.
bool ReadDirect(RelationInstance* r, const SortFieldDescriptor& f, FieldValueAccessor* a) {
    DocumentRecord* d = r->document;
    uint8_t field[256];
    CopyKey(field, f.ref.fieldKey.data());
    AppendRepetitionSuffix(field, uint16_t(f.ref.repetition));
    KeyPath path{top::kRecords};
    path.Add(KeyPathView::At(r->recordKey.data())).Add(KeyPathView::At(field));
    SetHandleSize(a->value, kDirectReadBytes);
    const std::span<uint8_t> into(reinterpret_cast<uint8_t*>(*a->value), kDirectReadBytes);
    uint16_t length = 0;
    bool found = SlotGetSized(d->databaseFile, path.data(), into, &length);
    if (!found && IsCachedDoc(d)) found = SlotGetSized(d->workingFile, path.data(), into, &length);
    if (found && length == 0 && into[0] == kSubLevelState) return false;
    a->document = d;
    a->length = found ? length : 0;
    return true;
}

}  // namespace

void FinishSortComponent(uint8_t* key) {
    uint8_t n = key[0];
    if (n > 0 && key[1] >= 0xFE) {
        std::memmove(key + 2, key + 1, n);
        key[1] = 0xFE;
        ++n;
    }
    key[0] = std::min(n, kSortComponentMax);
}

namespace {

// Keeps an entry of the group: its key path, then its value (none: a 0 byte).
void KeepEntry(SortState* st, uint32_t group, const uint8_t* key, const uint8_t* value) {
    std::vector<uint8_t>& bytes = st->entries;
    st->groups[group].entries.push_back(uint32_t(bytes.size()));
    bytes.insert(bytes.end(), key, key + key[0] + 1);
    if (value)
        bytes.insert(bytes.end(), value, value + value[0] + 1);
    else
        bytes.push_back(0);
}

// Key paths in the tree's order: segment by segment, each as its bytes and
// then its length, a path before the longer ones it begins.
bool KeyLess(const uint8_t* a, const uint8_t* b) {
    const uint8_t* aEnd = a + 1 + a[0];
    const uint8_t* bEnd = b + 1 + b[0];
    for (++a, ++b; a < aEnd && b < bEnd; a += 1 + a[0], b += 1 + b[0]) {
        const int c = std::memcmp(a + 1, b + 1, std::min(a[0], b[0]));
        if (c != 0) return c < 0;
        if (a[0] != b[0]) return a[0] < b[0];
    }
    return a >= aEnd && b < bEnd;
}

// The first 8 bytes of a key path's first key, big-endian, zeros after a
// shorter key: where two differ, KeyLess orders the paths alike.
uint64_t LeadingBytes(const uint8_t* path) {
    const uint8_t n = path[0] >= 1 ? std::min<uint8_t>(path[1], 8) : 0;
    uint64_t v = 0;
    for (uint8_t i = 0; i < 8; ++i) v = v << 8 | (i < n ? path[2 + i] : 0);
    return v;
}

// Puts the kept entries: each group's level made in serial order (the top
// made already), its entries in key order, then its link.
void PutKeptEntries(SortState* st) {
    constexpr KeyPath k255{set_tree::kParentLink};
    const uint8_t* bytes = st->entries.data();
    for (size_t i = 0; i < st->groups.size(); ++i) {
        SortState::Group& g = st->groups[i];
        Slot slot = kNoSlot;
        NewSlot(&slot);
        if (i == 0)
            SlotCopyPtr(st->groupSlot, slot);
        else
            SlotCreateLevel(st->outputSlot, g.serial.data(), slot);
        // Sorted by the first bytes of their first key as one number, the
        // whole keys compared only where those are equal.
        std::vector<std::pair<uint64_t, uint32_t>> order(g.entries.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = {LeadingBytes(bytes + g.entries[k]), g.entries[k]};
        std::sort(order.begin(), order.end(), [bytes](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return KeyLess(bytes + a.second, bytes + b.second);
        });
        for (const auto& [lead, at] : order) {
            const uint8_t* key = bytes + at;
            const uint8_t* value = key + 1 + key[0];
            if (value[0] == 0)
                SlotPutKey(slot, key);
            else
                SlotPut(slot, key, value);
        }
        if (i != 0) SlotPut(slot, k255.data(), g.link.data());
        SlotFreeId(slot);
    }
}

}  // namespace

int16_t AddRecordSortKeys(RelationInstance* r, void* argument) {
    auto* st = static_cast<SortState*>(argument);
    uint32_t group = 0;
    RelationInstance* related = nullptr;
    const uint8_t* openRelation = nullptr;
    uint8_t record[kReturnedKeyRoom + 1];
    CopyCurrentRecordKey(r, record);
    for (SortFieldDescriptor* f = st->fields; f; f = f->next) {
        FieldValueAccessor& a = st->value;
        a.length = 0;
        if (f->relationKey[0] != 0) {
            const bool same =
                openRelation && openRelation[0] == f->relationKey[0] &&
                std::memcmp(openRelation + 1, f->relationKey.data() + 1, f->relationKey[0]) == 0;
            if (!same) {
                CloseRelationInstance(&related);
                OpenRelationByName(r, f->relationKey.data(), 1, &related);
                openRelation = f->relationKey.data();
            }
            if (related) GetFieldValue(related, &f->ref, &a);
        } else if (!(f->directRead && ReadDirect(r, *f, &a))) {
            f->directRead = false;
            GetFieldValue(r, &f->ref, &a);
        }
        uint8_t component[kSortKeyRoom + 2];
        SortKeyOfValue(*f, ValueBytes(a), uint32_t(a.length), component);
        FinishSortComponent(component);
        KeyPath entry;
        AddCountedKey(entry, component);
        if (!f->next) {
            entry.Add(KeyPathView::At(record));
            KeepEntry(st, group, entry.data(), nullptr);
            break;
        }
        std::string& probe = st->probe;
        probe.assign(reinterpret_cast<const char*>(&group), sizeof group);
        probe.append(reinterpret_cast<const char*>(component), size_t(component[0]) + 1);
        if (const auto known = st->children.find(probe); known != st->children.end()) {
            group = known->second;
            continue;
        }
        IncrementSerialValue(st->groupCounter.data());
        const uint8_t* serial = st->groupCounter.data();
        // The entry's value: the new group's serial number as one key.
        KeepEntry(st, group, entry.data(), serial + 1);
        SortState::Group child;
        child.serial = st->groupCounter;
        KeyPath link;
        AddCountedKey(link.Add(KeyPathView::At(st->groups[group].serial.data())), component);
        child.link.assign(link.bytes().begin(), link.bytes().end());
        group = uint32_t(st->groups.size());
        st->groups.push_back(std::move(child));
        st->children.emplace(probe, group);
    }
    CloseRelationInstance(&related);
    return 0;
}

int16_t SortRecordSet(DocumentRecord* d, const uint8_t* relation, const uint8_t* setPath,
                      int16_t progressList, uint8_t showProgress, Slot sortOrder, Slot output,
                      const uint8_t* outputKey) {
    if (relation && relation[0] == 0) relation = nullptr;
    SortState st;
    st.document = d;
    st.fieldsDocument = d;
    if (relation &&
        (!FindRelationship(d, relation, true, &st.fieldsDocument) || !st.fieldsDocument))
        return kSortMissing;
    NewSlot(&st.groupSlot);
    NewSlot(&st.outputSlot);
    Handle valueHandle = NewHandle(0);
    InitValueAccessor(nullptr, valueHandle, 0, &st.value);
    SlotCreateLevel(output, outputKey, st.outputSlot);
    PrepareSortOrder(st.fieldsDocument, &st.fields, sortOrder);
    int16_t result = kSortMissing;
    if (st.fields) {
        IncrementSerialValue(st.groupCounter.data());
        st.topGroup = st.groupCounter;
        SlotCreateLevel(st.outputSlot, st.topGroup.data(), st.groupSlot);
        st.groups.emplace_back().serial = st.topGroup;
        uint8_t options = kLoopKeyOrder;
        if (showProgress) options |= kLoopShowProgress;
        if (relation) options |= kLoopInheritPath;
        int32_t failed = 0;
        result = RunRecordLoop(d, setPath, relation, progressList, options, AddRecordSortKeys, &st,
                               &failed);
        PutKeptEntries(&st);
    }
    DisposeSortDescriptors(&st.fields);
    SlotDelete(st.fieldsDocument->scratchFile, st.fieldsDocument->sortWorkKey.data());
    DisposeValueAccessor(&st.value);
    DisposeHandle(st.value.value);
    SlotFreeId(st.outputSlot);
    SlotFreeId(st.groupSlot);
    return result;
}
