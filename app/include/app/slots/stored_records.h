// Stored records at the slot boundary: a record kind is a struct in memory
// and a run of bytes in the file, turned one into the other field by field
// (integers big-endian), never by copying the struct. StoredForm<R> of a
// kind names its stored size, its big-endian integers (what the kind's
// routine in app/slots/byte_order.h swaps: a test holds the two together),
// and its Read and Write. Where the records are stored: docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/slots/slots.h"
#include "engine/field_defs.h"

namespace stored {

// One big-endian integer of a stored record: its first byte and its width.
struct Word {
    uint16_t at;
    uint8_t width;
};

}  // namespace stored

template <typename R>
struct StoredForm;

template <typename R>
concept StoredRecord = requires(const R& record, std::span<const uint8_t, StoredForm<R>::kSize> in,
                                std::span<uint8_t, StoredForm<R>::kSize> out) {
    { StoredForm<R>::Read(in) } -> std::same_as<R>;
    StoredForm<R>::Write(record, out);
    StoredForm<R>::kWords.size();
};

// The stored bytes of a record.
template <StoredRecord R>
std::array<uint8_t, StoredForm<R>::kSize> StoredBytes(const R& record) {
    std::array<uint8_t, StoredForm<R>::kSize> bytes{};
    StoredForm<R>::Write(record, bytes);
    return bytes;
}

// ---- Fixed-size records through the sized slot calls ------------------------------------

// Found: *record read from the stored bytes (a shorter value padded with
// zeros). Not found, or a stored value longer than the kind: false, *record
// unchanged.
template <StoredRecord R>
bool SlotGetRecord(slots::Slot slot, const uint8_t* key, R* record) {
    std::array<uint8_t, StoredForm<R>::kSize> bytes{};
    if (!SlotGetFixed(slot, key, bytes)) return false;
    *record = StoredForm<R>::Read(bytes);
    return true;
}

template <StoredRecord R>
void SlotPutRecord(slots::Slot slot, const uint8_t* key, const R& record) {
    SlotPutSized(slot, key, StoredBytes(record));
}

// ---- The kinds ------------------------------------------------------------------------------

// A field's auto-enter record (kind 7 of its option records, 18 bytes; the
// typed calls SlotGetRecord18 and SlotPutRecord18).
struct AutoEnterRecord {
    uint8_t variableKind = 0;  // 0: field_options' auto-enter variable kinds
    uint8_t strictType = 0;    // 1: the type a value must have (2 number, 3 date, 4 time)
    int16_t increment = 0;     // 2-3: a serial number's step
    // 4-9: the validating value list's key, length byte first (at most 5 bytes).
    std::array<uint8_t, 6> valueList{};
    std::array<uint8_t, 8> rest{};  // 10-17: kept as stored
};

template <>
struct StoredForm<AutoEnterRecord> {
    static constexpr size_t kSize = 18;
    static constexpr std::array<stored::Word, 1> kWords{{{2, 2}}};
    static AutoEnterRecord Read(std::span<const uint8_t, kSize> in);
    static void Write(const AutoEnterRecord& record, std::span<uint8_t, kSize> out);
};

// A field's definition summary (3/5/F/2, 12 bytes; SlotGetFieldDef and
// SlotPutFieldDef): the engine's own form (engine/field_defs.h).
template <>
struct StoredForm<FieldDefSummary> {
    static constexpr size_t kSize = kFieldDefBytes;
    static constexpr std::array<stored::Word, 3> kWords{{{6, 2}, {8, 2}, {10, 2}}};
    static FieldDefSummary Read(std::span<const uint8_t, kSize> in);
    static void Write(const FieldDefSummary& record, std::span<uint8_t, kSize> out);
};
