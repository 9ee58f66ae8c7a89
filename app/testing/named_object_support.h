// Named objects (relationships, value lists) written straight into a file
// for the tests of the menus over them: the object key {2, 1, id} at
// position n of the kind's stored order, with its display name.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/records/named_objects.h"
#include "app/records/slots.h"

namespace apptest {

inline void PutOrderedObject(slots::Slot file, uint8_t kind, uint8_t id, const std::string& name,
                             uint8_t n) {
    uint8_t prefix[3];
    GetNameIndexPrefix(kind, prefix);
    const uint8_t p = prefix[2];
    const std::vector<uint8_t> orderLevel = {4, 1, p, 1, 3}, namesLevel = {4, 1, p, 1, 31};
    const std::vector<uint8_t> order = {9, 1, p, 1, 3, 4, 0, 0, 0, n}, key = {2, 1, id};
    const std::vector<uint8_t> named = {6, 1, p, 1, 31, 1, id};
    std::vector<uint8_t> text(name.size() + 1);
    text[0] = uint8_t(name.size());
    std::memcpy(text.data() + 1, name.data(), name.size());
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotOpenLevel(file, orderLevel.data(), level);
    SlotPut(file, order.data(), key.data());
    SlotOpenLevel(file, namesLevel.data(), level);
    SlotPut(file, named.data(), text.data());
    SlotFreeId(level);
}

}  // namespace apptest
