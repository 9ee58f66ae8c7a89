// Private to the menus: the shared item store, the menu record, the menu
// list, and the putting of items into a record's Windows menu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/menus.h"
#include "win/memory.h"
#include "win/user.h"

namespace menus {

constexpr OSErr kMemFull = -108;
constexpr uint8_t kSubmenuKey = 27;  // the command key of an item opening a submenu
constexpr uint16_t kStoreGrowth = 128;
// The text put before a command key ("\tCtrl+") and the font menu's
// configure item, in the resource library's string table.
constexpr UINT kCommandKeyText = 15000;
constexpr UINT kConfigureFontsText = 15202;

// Entry 0 of the item store: its capacity (entries, entry 0 counted) and
// the head of the free chain (0: none free).
struct StoreHead {
    uint16_t capacity;
    uint16_t firstFree;
};

// One item of the store. A free entry keeps in `nextFree` the key of the
// next free one (0 ends the chain); all its other fields are 0.
struct ItemEntry {
    uint16_t flags;
    union {
        HLOCAL text;  // zero-terminated, Macintosh character set
        uintptr_t nextFree;
    };
    ATOM shortcut;   // the text shown behind the item; "\x1B" for a submenu item
    HBITMAP bitmap;  // shown instead of the text (flag 0x2000); the entry owns it
    uint8_t mark;    // 0xC3 checked; a submenu item: the submenu's ID
};
static_assert(sizeof(StoreHead) <= sizeof(ItemEntry));

// The menu record; the item keys (uint16 each) follow it in the handle.
// Written only through the menu calls.
struct MenuRecord {
    int16_t menuId;
    uint32_t enableBits;  // bit 0 the menu, bit n item n (1-31)
    int16_t itemCount;
    ATOM title;  // ANSI
    HMENU winMenu;
    MenuHandle parent;  // while hung as a submenu under an item
    uint16_t flags;
    Handle itemStore;
    Handle menuList;
    int32_t defaultItem;  // position from 0, -1 none
};

// The menu list: this header, then entries 1..count in menu-bar order
// (submenus mixed in; only the others stand in the bar).
struct MenuListHead {
    int16_t count;
    int16_t barCount;          // entries that stand in the bar
    int16_t showAlternatives;  // the alternative shortcut texts are shown
    HINSTANCE instance;
    HWND frame;
};
struct ListEntry {
    int16_t menuId;
    MenuHandle menu;
};

inline MenuRecord* Record(MenuHandle menu) {
    return reinterpret_cast<MenuRecord*>(*menu);
}
inline uint16_t* Keys(MenuHandle menu) {
    return reinterpret_cast<uint16_t*>(*menu + sizeof(MenuRecord));
}
inline StoreHead* Head(Handle store) {
    return reinterpret_cast<StoreHead*>(*store);
}
inline ItemEntry* Entries(Handle store) {
    return reinterpret_cast<ItemEntry*>(*store);
}
inline MenuListHead* ListHead(Handle list) {
    return reinterpret_cast<MenuListHead*>(*list);
}
inline ListEntry* ListEntries(Handle list) {
    return reinterpret_cast<ListEntry*>(*list + sizeof(MenuListHead));
}

inline bool ValidItem(MenuHandle menu, int16_t item) {
    return menu && item >= 1 && item <= Record(menu)->itemCount;
}
// The entry of the item (from 1); the item must be valid.
inline ItemEntry& EntryOf(MenuHandle menu, int16_t item) {
    return Entries(Record(menu)->itemStore)[Keys(menu)[item - 1]];
}

// ---- The item store (menu_item_store.cpp) ------------------------------------
// A fresh store of 128 entries, all free; null when memory is short.
Handle NewItemStore();
// Replace the text (zero-terminated, as given), or the shortcut text (null
// or empty: none); false when memory is short (the old one stays).
bool SetMItemText(Handle store, uint16_t key, const char* text);
void SetMItemShortcut(Handle store, uint16_t key, const char* shortcut);
// "\tCtrl+" and the key, zero-terminated; empty when the string is missing.
void CommandKeyText(uint8_t key, char* out, size_t size);

// ---- Records (menu_records.cpp) ---------------------------------------------
// Puts the entry's key into the record at the position (from 0); false,
// with the entry freed, when the record cannot grow.
bool InsertItemKey(MenuHandle menu, uint16_t key, int16_t position);

// ---- The menu list (menu_list.cpp) -----------------------------------------------
// The entry (from 1) of the menu in its list, 0 when not listed.
int16_t ListIndex(MenuHandle menu);
// The listed menu of that ID, null when none.
MenuHandle ListedMenu(Handle list, int16_t menuId);
// The bar position (from 0) of the menu standing in the frame's bar,
// counting the maximised MDI child's system menu; -1 when it stands there not.
int32_t WinBarPosition(MenuHandle menu);
// Inserts the menu into the bar (when not a submenu) and builds its Windows
// menu from the items once (flag 0x8000).
void BuildWinMenu(MenuHandle menu, int32_t barPosition, int16_t installFlags);

// ---- Installing (menu_install.cpp) ---------------------------------------------
// Install flags 1, 2 and 0x80 applied to the text (zero-terminated, room for
// 512 bytes), in that order.
void ApplyTextFlags(char* text, int16_t installFlags);
// The Windows command id of the item at the position (from 0).
UINT_PTR CommandId(MenuHandle menu, int16_t position, int16_t installFlags);
// Takes the Windows items from the position on out (keeping submenus) and
// puts them in again.
void ReinstallFrom(MenuHandle menu, int16_t position);
// Reinstalls the item (from 1) when its menu is installed.
void Reinstall(MenuHandle menu, int16_t item);
// The index in the Windows menu of the item at the position (from 0):
// exact, where it stands (-1 when it is not there); otherwise where it
// belongs (before the Windows items of later items).
int WinIndex(MenuHandle menu, int16_t position, bool exact);
// Installs the item at the end of the Windows menu (building in order).
Boolean AppendMItem(MenuHandle menu, int16_t position, int16_t installFlags);
// The first font item's position (from 0), or the count when none.
int16_t FirstFontItem(MenuHandle menu);

// ---- Owner-drawn items (menu_drawing.cpp) ------------------------------------------
bool Windows4();
void DrawMenuArrow(HDC dc, const RECT* rect, bool selected);

}  // namespace menus
