// The menu item store and the Windows side of items.
#include "ui/menu_items.h"

#include <cstring>

#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "win/atoms.h"
#include "win/menus.h"
#include "win/resources.h"

namespace menus {

namespace {

constexpr uint16_t kGrowBy = 128;
// The text put before a command key: a tab and the key's name prefix.
constexpr UINT kCommandKeyText = 15000;

uint16_t Capacity(Handle store) {
    uint32_t size = 0;
    MemGetHandleSize(store, &size);
    return uint16_t(size / sizeof(ItemEntry));
}

// Entries from..to-1 chained in order onto the free list.
void ChainFree(Handle store, uint16_t from, uint16_t to) {
    ItemEntry* e = Entries(store);
    for (uint16_t k = from; k < to; ++k) {
        std::memset(&e[k], 0, sizeof e[k]);
        e[k].next = uint16_t(k + 1 < to ? k + 1 : e[0].next);
    }
    e[0].next = from;
}

}  // namespace

uint16_t NewMItem(Handle store, uint16_t flags, const unsigned char* text, uint8_t mark,
                  uint8_t commandKey) {
    if (Entries(store)[0].next == 0) {
        const uint16_t capacity = Capacity(store);
        if (capacity > 0xFFFF - kGrowBy ||
            MemSetHandleSize(store, uint32_t(capacity + kGrowBy) * sizeof(ItemEntry)) != 0)
            return 0;
        ChainFree(store, capacity, uint16_t(capacity + kGrowBy));
    }
    Handle copy = nullptr;
    const size_t length = std::strlen(reinterpret_cast<const char*>(text));
    if (MemNewHandle(&copy, uint32_t(length + 1), 1) != 0) return 0;
    std::memcpy(*copy, text, length);
    ATOM shortcut = 0;
    if (commandKey != 0 && commandKey != 27) {
        char prefix[32] = {};
        const int n = LoadStringA(GetQXToolsResourceInstance(), kCommandKeyText, prefix,
                                  int(sizeof prefix) - 1);
        if (n > 0) {
            prefix[n] = char(commandKey);
            shortcut = GlobalAddAtomA(prefix);
        }
    }
    ItemEntry* e = Entries(store);
    const uint16_t key = e[0].next;
    e[0].next = e[key].next;
    e[key] = ItemEntry{flags, mark, shortcut, 0, copy};
    return key;
}

void FreeMItem(Handle store, uint16_t key) {
    ItemEntry* e = Entries(store);
    if (e[key].text) MemDisposeHandle(e[key].text);
    if (e[key].shortcut) GlobalDeleteAtom(e[key].shortcut);
    e = Entries(store);
    e[key] = ItemEntry{};
    e[key].next = e[0].next;
    e[0].next = key;
}

void SetMItemText(Handle store, uint16_t key, const unsigned char* text) {
    const size_t length = std::strlen(reinterpret_cast<const char*>(text));
    Handle h = Entries(store)[key].text;
    if (MemSetHandleSize(h, uint32_t(length + 1)) != 0) return;
    std::memcpy(*h, text, length + 1);
}

bool InstallMItem(MenuHandle menu, int16_t position) {
    const MenuRecord* r = Record(menu);
    const ItemEntry& entry = Entries(r->itemStore)[Keys(menu)[position]];
    char text[300] = {};
    const size_t length = std::strlen(*entry.text);
    std::memcpy(text, *entry.text, length);
    MapText(reinterpret_cast<unsigned char*>(text), int32_t(length), kMapMacToWin, 0);
    if (entry.shortcut)
        GlobalGetAtomNameA(entry.shortcut, text + length, int(sizeof text - length - 1));
    UINT flags = MF_BYPOSITION;
    if (entry.flags & kMenuItemDisabled) flags |= MF_GRAYED;
    if (entry.flags & kMenuItemChecked) flags |= MF_CHECKED;
    if (entry.flags & kMenuItemSeparator) flags |= MF_SEPARATOR;
    const UINT_PTR id = UINT_PTR((uint32_t(uint16_t(r->menuId)) << 8) | uint32_t(position + 1));
    return InsertMenuA(r->winMenu, UINT(position), flags, id, text) != FALSE;
}

void ReinstallFrom(MenuHandle menu, int16_t position) {
    const HMENU win = Record(menu)->winMenu;
    while (GetMenuItemCount(win) > position) DeleteMenu(win, UINT(position), MF_BYPOSITION);
    for (int16_t p = position; p < Record(menu)->itemCount; ++p) InstallMItem(menu, p);
}

}  // namespace menus
