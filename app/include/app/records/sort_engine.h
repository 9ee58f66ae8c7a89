// The record sort: one walk over a set writes a tree of group levels whose
// key order is the sort order; walks read it back through a scan slot.
//
// The output level holds group levels named by serial numbers, the first
// (the top) given out first. A group of a sort field before the last holds
// one key per distinct component of that field, valued with the code of
// the group one field further down (the serial number as one key); the
// group of the last field holds, per record, the record's component of
// that field as a level with the record's key in it. Every group but the
// top holds under catalogue key 255 its parent's serial number followed by
// the component leading to it. So records equal in every field follow in
// record key order.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/records/sort_orders.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"

// Longest component after its count byte: a key of the output level.
constexpr uint8_t kSortComponentMax = 60;

// A value's sort key (length-prefixed) finished into one key of a group
// level, in place: a key whose first byte is FE or FF gets FE in front (so
// no key reaches the group's link key FF, and their order is kept), then
// it is cut to kSortComponentMax bytes. `key` needs kSortKeyRoom + 1 bytes.
void FinishSortComponent(uint8_t* key);

// One sort run, alive during its walk.
struct SortState {
    DocumentRecord* document = nullptr;        // whose set is sorted
    DocumentRecord* fieldsDocument = nullptr;  // whose fields sort it (a related set's file)
    SortFieldDescriptor* fields = nullptr;
    slots::Slot groupSlot = slots::kNoSlot;   // in the top group
    slots::Slot outputSlot = slots::kNoSlot;  // at the output level
    std::array<uint8_t, 16> groupCounter{};   // the last serial number given out
    std::array<uint8_t, 16> topGroup{};       // the top group's serial number
    FieldValueAccessor value{};
    // The walk keeps the tree's entries here and SortRecordSet puts them once
    // it ends, each group's in key order (appended, where puts in record
    // order would search the tree for each). Groups by serial order, the top
    // first; an entry is its key path, then its value (count byte first, 0
    // for none), at its offset into `entries`.
    struct Group {
        std::array<uint8_t, 16> serial{};
        std::vector<uint8_t> link;  // the catalogue key 255 value (none for the top)
        std::vector<uint32_t> entries;
    };
    std::vector<Group> groups;
    std::vector<uint8_t> entries;
    // A group's index and a component (its bytes after a 4-byte index) to the
    // index of the group one field further down.
    std::unordered_map<std::string, uint32_t> children;
    std::string probe;
};

// Sorts the set at `setPath` of the document (the records related through
// `relation` to it when one is given: the set is then a related level of
// the document and the fields are the related file's) by the sort order
// the `sortOrder` slot stands in, into a new level at `outputKey` of the
// `output` slot. 0 sorted; 404 when the order gives no usable field (the
// level is left empty); else the walk's error (1: cancelled, the records
// added so far kept).
int16_t SortRecordSet(DocumentRecord* document, const uint8_t* relation, const uint8_t* setPath,
                      int16_t progressList, uint8_t showProgress, slots::Slot sortOrder,
                      slots::Slot output, const uint8_t* outputKey);

// The record routine of the sort walk: keeps the entries that file the
// instance's current record in the tree (SortRecordSet puts them). Always 0.
int16_t AddRecordSortKeys(RelationInstance* instance, void* state);
