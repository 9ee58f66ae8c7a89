// For the tests of the menus over named objects (relationships, value
// lists): objects written straight into a file, and a menu's items read
// back.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/records/named_objects.h"
#include "app/records/slots.h"
#include "toolbox/menus.h"

namespace apptest {

// The object key {2, 1, id} at position n of the kind's stored order, with
// its display name.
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

// The items' texts, a disabled one in brackets.
inline std::vector<std::string> MenuItemTexts(MenuHandle menu) {
    std::vector<std::string> texts;
    for (int16_t i = 1; i <= CountMItems(menu); ++i) {
        uint8_t text[256];
        GetItem(menu, i, text);
        const std::string t(text + 1, text + 1 + text[0]);
        texts.push_back(ItemEnabled(menu, i) ? t : "[" + t + "]");
    }
    return texts;
}

}  // namespace apptest
