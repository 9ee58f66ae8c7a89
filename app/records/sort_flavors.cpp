// A relationship's stored sort order copied into a sort order level.
#include "app/records/sort_flavors.h"

#include <algorithm>
#include <span>
#include <vector>

#include "app/records/field_definitions.h"
#include "app/records/sort_orders.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"

namespace {

// Byte 14 of an entry: the value list key's length; the fixed part before it.
constexpr size_t kListKeyAt = 14;
// Fifteen bytes come before the value list key's characters: offsets 0 to 13 and the length byte
// at 14. An entry whose list key has 3 characters is therefore stored as 15 + 3 = 18 bytes.
constexpr size_t kFixedBytes = 15;

// Looks the field up by its field key alone; the entry's relation key plays no part. The summary
// starts zeroed, and class 0 or type 0 is refused.
bool Sortable(DocumentRecord* d, const SortEntry& e) {
    FieldDefSummary s{};
    GetFieldDefinition(d, e.fieldKey.data(), &s);
    return s.fieldClass != 0 && s.type != 0 && s.type != kFieldContainer &&
           s.fieldClass != kFieldGlobal && s.fieldClass != kFieldSummary;
}

}  // namespace

// Returns whether at least one entry was stored; when false, the level no longer exists.
bool HandleToSortLevel(Handle entries, slots::Slot slot, const uint8_t* level,
                       DocumentRecord* check) {
    slots::Slot out = slots::kNoSlot;
    NewSlot(&out);
    SlotCreateLevel(slot, level, out);
    // A null handle counts as no entries, and the division drops a partial entry at the end.
    const size_t count = entries ? size_t(GetHandleSize(entries)) / kSortEntryBytes : 0;
    bool stored = false;
    for (size_t i = 0; i < count; ++i) {
        // The entry is copied out and *entries is read again on each pass, so no pointer into the
        // block is held across the calls below.
        std::array<uint8_t, kSortEntryBytes> bytes{};
        const auto* from = reinterpret_cast<const uint8_t*>(*entries) + i * kSortEntryBytes;
        std::copy(from, from + kSortEntryBytes, bytes.begin());
        if (check && !Sortable(check, ReadSortEntry(bytes))) continue;
        // The key follows the entry's place in the handle, so skipped entries leave gaps: if the
        // second of three is refused, keys 1 and 3 are written.
        const auto key = NumberedKey(uint16_t(i + 1));
        // A list key longer than the entry holds is cut at the entry's end.
        const size_t length = std::min(kFixedBytes + bytes[kListKeyAt], kSortEntryBytes);
        SlotPutSized(out, key.data(), std::span<const uint8_t>(bytes.data(), length));
        stored = true;
    }
    SlotFreeId(out);
    // The level was created before any entry was judged, so an empty one has to be taken away
    // again.
    if (!stored) SlotDelete(slot, level);
    return stored;
}

bool SortLevelToHandle(slots::Slot slot, const uint8_t* level, bool remove, Handle* entries) {
    std::vector<uint8_t> bytes;
    {
        // The inner scope ends the walk slot's life before the level it stands on may be deleted.
        WorkSlot walk;
        if (SlotFindLevel(slot, level, walk.slot)) {
            uint8_t key[kReturnedKeyRoom + 1] = {};
            std::array<uint8_t, kSortEntryBytes> entry{};
            uint16_t length = 0;
            while (SlotNextSized(walk.slot, key, entry, &length)) {
                // Values are stored cut to their length, but entries in the handle have a fixed
                // size, so the tail is zeroed.
                std::fill(entry.begin() + std::min<size_t>(length, kSortEntryBytes), entry.end(),
                          uint8_t(0));
                bytes.insert(bytes.end(), entry.begin(), entry.end());
                entry.fill(0);
            }
        }
    }
    if (remove) SlotDelete(slot, level);
    if (bytes.empty()) return false;
    if (!*entries) *entries = NewHandle(0);
    if (!*entries) return false;
    SetHandleSize(*entries, uint32_t(bytes.size()));
    // SetHandleSize returns nothing here; comparing the size afterwards shows whether the block
    // grew before bytes are copied in.
    if (GetHandleSize(*entries) != bytes.size()) return false;
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(**entries));
    return true;
}
