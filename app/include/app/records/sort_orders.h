// Sort keys of field values and the custom orders of value lists.
//
// Records sort by comparing byte strings: a field value becomes the engine's
// sort key (engine/sort_keys.h), turned around for descending order, or put
// behind its position in a value list when the field sorts in the list's
// order. Keys here are length-prefixed, at most 60 bytes from the engine;
// a key buffer needs kSortKeyRoom bytes (an inverted key may grow by one).
//
// Thread: the program's main thread only (one shared scan context).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>

#include "app/files/documents.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "engine/field_defs.h"
#include "engine/sort_keys.h"

constexpr size_t kSortKeyRoom = kSortKeyMax + 2;

// A stored sort entry: 20 bytes read from a sort order level.
constexpr size_t kSortEntryBytes = 20;
enum : uint8_t {
    kSortAscending = 0x01,
    kSortDescending = 0x02,
    kSortByValueList = 0x04,  // in the order of a value list
    kSortSkip = 0x08,         // a summary field: the record sort leaves it out
    kSortOverride = 0x10,     // the entry's language replaces the field's
};
struct SortEntry {
    uint8_t language = 0;                   // byte 0
    uint8_t flags = 0;                      // byte 1: kSort* above
    std::array<uint8_t, 6> fieldKey{};      // 2: length-prefixed
    std::array<uint8_t, 6> relationKey{};   // 8: length-prefixed, empty for the file's own
    std::array<uint8_t, 6> valueListKey{};  // 14: length-prefixed, empty unless by a value list
};
// The buffer is cleared before the read, so a shorter stored entry reads
// as zeros; length bytes are cut to what their room holds.
SortEntry ReadSortEntry(std::span<const uint8_t, kSortEntryBytes> bytes);
// The stored form: 15 bytes and the value list key's bytes, the rest of
// `out` zeros; the length to store (each key cut to the room of its field).
constexpr size_t kSortEntryFixedBytes = 15;
size_t WriteSortEntry(const SortEntry& entry, std::span<uint8_t, kSortEntryBytes> out);

// One field of a prepared sort order, in the caller's list.
struct SortFieldDescriptor {
    SortFieldDescriptor* next = nullptr;
    uint8_t flags = 0;                   // the entry's kSort* flags
    uint8_t language = 0;                // the entry's override language (kSortOverride)
    DocumentRecord* document = nullptr;  // whose file holds the field
    std::array<uint8_t, 16> fieldKey{};  // one-segment path
    FieldDefSummary summary{};
    // The custom order table's level in the document's third slot; empty
    // unless the field sorts by a value list.
    std::array<uint8_t, 64> orderLevel{};
    bool sortsByKeys = false;  // class 1 or 2, type 1 to 4
    // What the record sort reads: the entry's relationship (empty for the
    // file's own field), the resolved reference for GetFieldValue, and
    // whether the stored value may be read straight from the record's node
    // (a stored field of the file itself; cleared when a value turns out to
    // be a long one).
    std::array<uint8_t, 6> relationKey{};
    FieldRefRecord ref{};
    bool directRead = false;
};
// Frees every descriptor of the list and empties it.
void DisposeSortDescriptors(SortFieldDescriptor** list);

// The sort key of a value that gives no words (00 02).
inline constexpr std::array<uint8_t, 3> kNoWordSortKey{2, 0x00, 0x02};

// The engine's sort key of a length-prefixed value as field `fieldKey` of
// the slot's file sorts it; kNoWordSortKey for a slot that is not local.
void SlotSortKey(slots::Slot slot, const uint8_t* fieldKey, const uint8_t* value, uint8_t* out);
// Whether the value gives a key whose first byte is not 0 (the document's
// second slot).
bool HasSortKey(DocumentRecord* document, const uint8_t* fieldKey, const uint8_t* value);
// Turns an ascending key into a descending one in place; kind 1 Text, 2
// Number, others add nothing after the bytes are turned. `key` needs
// kSortKeyRoom bytes.
void InvertSortKey(uint8_t* key, uint8_t kind);

// The sort key of one value (text of `length` bytes) for one sort field:
// descending keys are inverted; keys in a value list's order get the
// item's position in front (0, high, low), or FE FE FE when the value is
// not listed, so that unlisted values follow the listed ones in key order.
void SortKeyOfValue(const SortFieldDescriptor& field, const uint8_t* text, uint32_t length,
                    uint8_t* out);

// Fills a descriptor's custom order table: under each item's sort key (a
// count byte in front, so that it forms one component) the item's position
// from 1, as the bytes 0, high, low. The level is made in the document's
// third slot under `level`; a level path that does not fit the
// descriptor's orderLevel builds nothing (the field sorts by plain keys).
void BuildCustomOrder(SortFieldDescriptor* field, const uint8_t* level,
                      std::span<const std::span<const uint8_t>> items);

// The room of a sort work level's path, a document's sortWorkKey.
constexpr size_t kSortWorkKeyRoom = std::tuple_size_v<decltype(DocumentRecord::sortWorkKey)>;
// The sort work level: catalogue keys 240 and 8 of the document's third
// slot, then the first serial number not yet used there. The level is
// created and its path written to `workKey` (kSortWorkKeyRoom bytes).
void NewSortWorkLevel(DocumentRecord* document, uint8_t* workKey);

// Prepares a stored sort order (the slot positioned at the start of its
// level of 20-byte entries): a new sort work level (its key kept in the
// document), one descriptor per entry whose field resolves and can be
// sorted (not a container or global field; summary entries are skipped)
// appended to the list, and the custom order table of each field sorted by
// a value list.
void PrepareSortOrder(DocumentRecord* document, SortFieldDescriptor** list, slots::Slot sortOrder);
