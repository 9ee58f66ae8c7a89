// Private to the menus: the shared item store, the menu record and the
// putting of items into the record's Windows menu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/menus.h"
#include "win/user.h"

namespace menus {

constexpr OSErr kMemFull = -108;
constexpr uint8_t kSubmenuKey = 27;  // the command key of an item opening a submenu
// Menu flags.
constexpr uint16_t kMenuBuilt = 0x8000;  // in the menu list: its Windows menu is in use
constexpr uint16_t kMenuTitleDisabled = 0x1000;
constexpr uint16_t kMenuIsSubmenu = 0x0200;  // listed as a submenu, outside the bar

// One entry of the item store. Entry 0 holds the free chain's head in
// `next`; a free entry's `next` links the chain (0 ends it).
struct ItemEntry {
    uint16_t flags;
    uint8_t mark;
    ATOM shortcut;  // the text shown behind the item, 0 none
    uint16_t next;
    Handle text;  // zero-terminated, Macintosh character set
};

// The menu record; the item keys (uint16 each) follow it in the handle.
struct MenuRecord {
    int16_t menuId;
    uint32_t enableBits;  // bit 0 the menu, bit n item n (1-31)
    int16_t itemCount;
    ATOM title;
    HMENU winMenu;
    MenuHandle parent;
    uint16_t flags;
    Handle itemStore;
    Handle menuList;
    int32_t defaultItem;
};

// The menu list: this header, then entries 1..count in menu-bar order
// (submenus mixed in; only the others stand in the bar).
struct MenuListHead {
    int16_t count;
    int16_t barCount;  // entries that stand in the bar
    int16_t showAlternatives;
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
inline ItemEntry* Entries(Handle store) {
    return reinterpret_cast<ItemEntry*>(*store);
}

// A new entry's key, the store grown by 128 entries when none is free; 0
// when it cannot grow. text: zero-terminated.
uint16_t NewMItem(Handle store, uint16_t flags, const unsigned char* text, uint8_t mark,
                  uint8_t commandKey);
void FreeMItem(Handle store, uint16_t key);
// Puts the entry's key into the record at the position (from 0); false,
// with the entry freed, when the record cannot grow.
bool InsertItemKey(MenuHandle menu, uint16_t key, int16_t position);
void SetMItemText(Handle store, uint16_t key, const unsigned char* text);

// Puts the item at the position (from 0) into the menu's Windows menu.
bool InstallMItem(MenuHandle menu, int16_t position);
// Takes the Windows items from the position on out and puts them in again
// (their command ids follow their positions).
void ReinstallFrom(MenuHandle menu, int16_t position);

}  // namespace menus
