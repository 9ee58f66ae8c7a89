// Intersection, union and difference of record key levels.
#include "app/records/key_lists.h"

#include <array>
#include <vector>

#include "engine/pack.h"
#include "engine/records.h"
#include "slots/slot_internal.h"

namespace {

using Key = std::array<uint8_t, kReturnedKeyRoom + 1>;

// Calls each(key) for every key of the slot's level, in key order.
template <typename Each>
void ForEachKey(slots::Slot slot, Each each) {
    SlotCheckRootKey(slot);
    Key key{};
    while (SlotNextKey(slot, key.data())) each(key);
}

// Copies b's level into a's empty one as a packed stream, which writes
// whole runs of entries at a time instead of searching the tree for each
// key. False, nothing or part of it copied, when it cannot.
bool CopyIntoEmpty(slots::Slot a, slots::Slot b) {
    using slots::internal::Entry;
    using slots::internal::IsLocal;
    if (!IsLocal(Entry(a)) || !IsLocal(Entry(b))) return false;
    Key key{};
    SlotCheckRootKey(a);
    if (SlotNextKey(a, key.data())) return false;
    SlotCheckRootKey(b);
    const uint16_t from = Entry(b).handle, to = Entry(a).handle;
    std::vector<uint8_t> buffer(kTransferBufferSize);
    std::array<uint8_t, 256> state{};
    int16_t depth = 0;
    bool done = false;
    ++SlotState().hostBusyCount;
    do {
        int16_t used = 0;
        if (LocalPack(buffer.data(), &used, kTransferBufferSize, &depth, from) != 0) break;
        done = LocalUnpack(buffer.data(), 0, used, state.data(), to) != 0;
        if (!done && LocalLastError(to) != 0) break;
    } while (depth > 0);
    --SlotState().hostBusyCount;
    return done;
}

}  // namespace

bool IntersectKeyLists(slots::Slot a, slots::Slot b) {
    SlotCheckRootKey(b);
    // Deleting while walking would move a's place: the keys to go are
    // collected first.
    std::vector<Key> gone;
    bool kept = false;
    ForEachKey(a, [&](const Key& key) {
        if (SlotKeyExists(b, key.data()))
            kept = true;
        else
            gone.push_back(key);
    });
    for (const Key& key : gone) SlotDelete(a, key.data());
    return kept;
}

void AddKeyList(slots::Slot a, slots::Slot b) {
    if (CopyIntoEmpty(a, b)) return;
    SlotCheckRootKey(a);
    ForEachKey(b, [&](const Key& key) { SlotPutKey(a, key.data()); });
}

void SubtractKeyList(slots::Slot a, slots::Slot b) {
    SlotCheckRootKey(a);
    ForEachKey(b, [&](const Key& key) { SlotDelete(a, key.data()); });
}
