// A field definition's option records read and written whole, as structs
// (the stored forms: app/slots/stored_records.h; the keys 3/5/F/kind:
// docs/FILE_FORMAT.md). Both are stored as plain values, length byte first.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/slots/stored_records.h"

// The lookup record (kind 8): where a lookup copies its value from.
struct LookupRecord {
    uint8_t flags = 0;                      // 1: field_options' kLookup* flags
    std::array<uint8_t, 6> copiedFrom{};    // 2-7: the field's key path
    std::array<uint8_t, 6> relationship{};  // 8-13: the relationship's key path
};

template <>
struct StoredForm<LookupRecord> {
    static constexpr size_t kSize = 14;  // byte 0 the length, 13
    static constexpr std::array<stored::Word, 0> kWords{};
    static LookupRecord Read(std::span<const uint8_t, kSize> in);
    static void Write(const LookupRecord& record, std::span<uint8_t, kSize> out);
};

// The range record (kind 10): a validation's range, each end a text of at
// most 63 characters, length byte first.
constexpr size_t kRangeTextRoom = 64;
struct RangeRecord {
    uint8_t spare = 0;                           // 1: kept as stored
    std::array<uint8_t, kRangeTextRoom> from{};  // 2-65
    std::array<uint8_t, kRangeTextRoom> to{};    // 66-129
};

template <>
struct StoredForm<RangeRecord> {
    static constexpr size_t kSize = 130;  // byte 0 the length, 129
    static constexpr std::array<stored::Word, 0> kWords{};
    static RangeRecord Read(std::span<const uint8_t, kSize> in);
    static void Write(const RangeRecord& record, std::span<uint8_t, kSize> out);
};

// The summary record (kind 5 of a summary field): 34 bytes, stored up to
// the second reference's last byte (19 bytes at least).
constexpr size_t kSummaryKeyRoom = 16;  // a length byte and 15
struct SummaryRecord {
    uint8_t kind = 0;    // 0: field_options' kSummary* kinds
    uint8_t option = 0;  // 1: nonzero: the kind's option (running, or by a second field)
    std::array<uint8_t, kSummaryKeyRoom> field{};   // 2-17: the summarized field's key path
    std::array<uint8_t, kSummaryKeyRoom> second{};  // 18-33: a field reference (field_refs.h)
};

template <>
struct StoredForm<SummaryRecord> {
    static constexpr size_t kSize = 34;
    static constexpr std::array<stored::Word, 0> kWords{};
    static SummaryRecord Read(std::span<const uint8_t, kSize> in);
    static void Write(const SummaryRecord& record, std::span<uint8_t, kSize> out);
    // How many of the bytes are stored: through the second reference's
    // length byte's count (at most 15).
    static size_t StoredLength(const SummaryRecord& record);
};
