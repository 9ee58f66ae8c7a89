// Intersection, union and difference of record key levels.
#include "app/records/key_lists.h"

#include <array>
#include <vector>

namespace {

using Key = std::array<uint8_t, kReturnedKeyRoom + 1>;

// Calls each(key) for every key of the slot's level, in key order.
template <typename Each>
void ForEachKey(slots::Slot slot, Each each) {
    SlotCheckRootKey(slot);
    Key key{};
    while (SlotNextKey(slot, key.data())) each(key);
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
    SlotCheckRootKey(a);
    ForEachKey(b, [&](const Key& key) { SlotPutKey(a, key.data()); });
}

void SubtractKeyList(slots::Slot a, slots::Slot b) {
    SlotCheckRootKey(a);
    ForEachKey(b, [&](const Key& key) { SlotDelete(a, key.data()); });
}
