// A relationship's stored sort order copied into a sort order level.
#include "app/records/sort_flavors.h"

#include <algorithm>
#include <span>

#include "app/records/field_definitions.h"
#include "app/records/sort_orders.h"
#include "app/shell/memory_calls.h"

namespace {

// Byte 14 of an entry: the value list key's length; the fixed part before it.
constexpr size_t kListKeyAt = 14;
constexpr size_t kFixedBytes = 15;

bool Sortable(DocumentRecord* d, const SortEntry& e) {
    FieldDefSummary s{};
    GetFieldDefinition(d, e.fieldKey.data(), &s);
    return s.fieldClass != 0 && s.type != 0 && s.type != kFieldContainer &&
           s.fieldClass != kFieldGlobal && s.fieldClass != kFieldSummary;
}

}  // namespace

bool HandleToSortLevel(Handle entries, slots::Slot slot, const uint8_t* level,
                       DocumentRecord* check) {
    slots::Slot out = slots::kNoSlot;
    NewSlot(&out);
    SlotCreateLevel(slot, level, out);
    const size_t count = entries ? size_t(GetHandleSize(entries)) / kSortEntryBytes : 0;
    bool stored = false;
    for (size_t i = 0; i < count; ++i) {
        std::array<uint8_t, kSortEntryBytes> bytes{};
        const auto* from = reinterpret_cast<const uint8_t*>(*entries) + i * kSortEntryBytes;
        std::copy(from, from + kSortEntryBytes, bytes.begin());
        if (check && !Sortable(check, ReadSortEntry(bytes))) continue;
        const auto key = SortEntryKey(uint16_t(i + 1));
        // A list key longer than the entry holds is cut at the entry's end.
        const size_t length = std::min(kFixedBytes + bytes[kListKeyAt], kSortEntryBytes);
        SlotPutSized(out, key.data(), std::span<const uint8_t>(bytes.data(), length));
        stored = true;
    }
    SlotFreeId(out);
    if (!stored) SlotDelete(slot, level);
    return stored;
}
