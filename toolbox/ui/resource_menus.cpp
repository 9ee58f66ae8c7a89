// Menus built from the resource library, and the menu list with the frame
// window's menu bar.
#include <cstring>

#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/resource_loaders.h"
#include "toolbox/settings.h"
#include "ui/menu_items.h"
#include "win/atoms.h"
#include "win/menus.h"
#include "win/resources.h"

using namespace menus;

namespace {

// The stored record of a resource menu (little-endian): id, enable bits,
// title enabled, item count, then per item its command key, its mark (a
// submenu item: the submenu's id) and a reserved word.
constexpr size_t kHeadSize = 10, kItemSize = 6;

uint16_t Word(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

ListEntry* ListEntries(Handle list) {
    return reinterpret_cast<ListEntry*>(*list + sizeof(MenuListHead));
}
MenuListHead* Head(Handle list) {
    return reinterpret_cast<MenuListHead*>(*list);
}
bool IsSubmenu(MenuHandle menu) {
    return (Record(menu)->flags & kMenuIsSubmenu) != 0;
}

// The string list entry of the menu, in the Macintosh set; false when missing.
bool MenuString(int16_t menuId, int32_t index, unsigned char* out) {
    return ML_GetIndString(GetQXToolsResourceInstance(), out, menuId, index, "MENU_STR_") == noErr;
}

// Appends item k of a resource menu; false when the store or record is full.
bool AppendResourceItem(MenuHandle menu, const unsigned char* text,
                        const unsigned char* alternative, uint8_t commandKey, uint8_t mark) {
    unsigned char zeroTerminated[257] = {};
    std::memcpy(zeroTerminated, text + 1, text[0]);
    const bool separator = text[0] >= 2 && text[1] == '(' && text[2] == '-';
    MenuRecord* r = Record(menu);
    const uint16_t key = NewMItem(r->itemStore, separator ? kMenuItemSeparator : 0, zeroTerminated,
                                  mark, commandKey == kSubmenuKey ? 0 : commandKey);
    if (key == 0) return false;
    ItemEntry& entry = Entries(r->itemStore)[key];
    if (commandKey == kSubmenuKey) entry.flags |= kMenuItemSubmenu;
    if (entry.shortcut == 0 && alternative[0] != 0) {
        // The alternative shortcut text is shown as given, in ANSI.
        char shown[257] = {};
        std::memcpy(shown, alternative + 1, alternative[0]);
        MapText(reinterpret_cast<unsigned char*>(shown), alternative[0], kMapMacToWin, 0);
        entry.shortcut = GlobalAddAtomA(shown);
    }
    const int16_t position = Record(menu)->itemCount;
    if (!InsertItemKey(menu, key, position)) return false;
    InstallMItem(menu, position);
    return true;
}

// Builds the menu from its stored record; null when an item's text is
// missing or memory runs out.
MenuHandle BuildMenu(const uint8_t* record, size_t size, int16_t menuNumber, Handle itemStore,
                     Handle menuList) {
    if (size < kHeadSize) return nullptr;
    const uint16_t count = Word(record + 8);
    if (size < kHeadSize + kItemSize * size_t(count)) return nullptr;
    unsigned char title[256] = {};
    if (!MenuString(menuNumber, 1, title)) return nullptr;
    MenuHandle menu = ML_NewMenu(int16_t(Word(record)), title, itemStore, menuList);
    if (!menu) return nullptr;
    for (uint16_t k = 1; k <= count; ++k) {
        unsigned char text[256] = {}, alternative[256] = {};
        const uint8_t* item = record + kHeadSize + kItemSize * (k - 1u);
        const bool found = MenuString(menuNumber, 2 * k, text);
        MenuString(menuNumber, 2 * k + 1, alternative);  // empty when missing
        if (!found || !AppendResourceItem(menu, text, alternative, uint8_t(Word(item)),
                                          uint8_t(Word(item + 2)))) {
            M_DisposeMenu(menu);
            return nullptr;
        }
    }
    const uint32_t enable =
        uint32_t(record[2] | record[3] << 8 | record[4] << 16) | uint32_t(record[5]) << 24;
    for (int16_t k = 1; k <= count && k <= 32; ++k)
        if ((enable >> (k - 1) & 1) == 0) DisableItem(menu, k);
    if (Word(record + 6) == 0) DisableItem(menu, 0);
    return menu;
}

// The frame's menu bar position of entry `at` (1-based): the listed menus
// before it that stand in the bar.
int16_t BarPosition(Handle list, int16_t at) {
    int16_t position = 0;
    for (int16_t i = 1; i < at; ++i)
        if (!IsSubmenu(ListEntries(list)[i - 1].menu)) ++position;
    return position;
}

HMENU FrameBar(Handle list) {
    return Head(list)->frame ? GetMenu(Head(list)->frame) : nullptr;
}

}  // namespace

MenuHandle ML_GetMenu(Handle itemStore, int16_t menuNumber, Handle menuList) {
    const HINSTANCE library = GetQXToolsResourceInstance();
    HRSRC found = FindResourceA(library, MAKEINTRESOURCEA(uint16_t(menuNumber)), "MAC_MENU");
    HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
    const auto* record = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!record) return nullptr;
    MenuHandle menu =
        BuildMenu(record, SizeofResource(library, found), menuNumber, itemStore, menuList);
    FreeResource(loaded);
    return menu;
}

OSErr M_InsertMenu(MenuHandle menu, int16_t beforeId, int16_t) {
    if (!menu) return noErr;
    Handle list = Record(menu)->menuList;
    const int16_t count = Head(list)->count;
    int16_t at = int16_t(count + 1);
    if (beforeId != 0 && beforeId != -1)
        for (int16_t i = 1; i <= count; ++i)
            if (ListEntries(list)[i - 1].menuId == beforeId) {
                at = i;
                break;
            }
    const uint32_t size = uint32_t(sizeof(MenuListHead) + sizeof(ListEntry) * size_t(count + 1));
    if (MemSetHandleSize(list, size) != 0) return kMemFull;
    ListEntry* entries = ListEntries(list);
    std::memmove(entries + at, entries + at - 1, sizeof(ListEntry) * size_t(count - at + 1));
    entries[at - 1] = ListEntry{Record(menu)->menuId, menu};
    ++Head(list)->count;
    MenuRecord* r = Record(menu);
    if (beforeId == -1) {
        r->flags |= kMenuIsSubmenu;
    } else {
        r->flags &= uint16_t(~kMenuIsSubmenu);
        ++Head(list)->barCount;
        if (HMENU bar = FrameBar(list)) {
            char title[256] = {};
            GlobalGetAtomNameA(r->title, title, int(sizeof title));
            UINT flags = MF_BYPOSITION | MF_POPUP;
            if (r->flags & kMenuTitleDisabled) flags |= MF_GRAYED;
            if (!InsertMenuA(bar, UINT(BarPosition(list, at)), flags, UINT_PTR(r->winMenu), title))
                return noErr;
        }
    }
    // Items are kept in step in the Windows menu from the start.
    Record(menu)->flags |= kMenuBuilt;
    return noErr;
}

void ML_DeleteMenu(Handle menuList, int16_t menuId) {
    if (!menuList) return;
    const int16_t count = Head(menuList)->count;
    for (int16_t i = 1; i <= count; ++i) {
        const ListEntry entry = ListEntries(menuList)[i - 1];
        if (entry.menuId != menuId) continue;
        const int16_t position = BarPosition(menuList, i);
        MenuRecord* r = Record(entry.menu);
        r->flags &= uint16_t(~kMenuBuilt);
        ListEntry* entries = ListEntries(menuList);
        std::memmove(entries + i - 1, entries + i, sizeof(ListEntry) * size_t(count - i));
        --Head(menuList)->count;
        MemSetHandleSize(menuList,
                         uint32_t(sizeof(MenuListHead) + sizeof(ListEntry) * size_t(count - 1)));
        if (!IsSubmenu(entry.menu)) {
            // The pop-up leaves the bar but stays the menu's own.
            if (HMENU bar = FrameBar(menuList)) RemoveMenu(bar, UINT(position), MF_BYPOSITION);
            --Head(menuList)->barCount;
        }
        return;
    }
}

MenuHandle ML_GetMHandle(Handle menuList, int16_t menuId) {
    if (!menuList) return nullptr;
    for (int16_t i = 1; i <= Head(menuList)->count; ++i)
        if (ListEntries(menuList)[i - 1].menuId == menuId) return ListEntries(menuList)[i - 1].menu;
    return nullptr;
}
