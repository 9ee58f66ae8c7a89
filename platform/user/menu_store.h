// The process's menus (internal to the platform layer): items, the handle
// table and item lookup. Guarded by the window table's lock; a menu handle
// names nothing once the menu is destroyed, so code that sends messages
// while it works with a menu looks the handle up again afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "user/window_table.h"
#include "win/menus.h"

namespace plat::user {

struct MenuItem {
    UINT type = MFT_STRING;  // MFT_ bits
    UINT state = 0;          // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE, MF_DEFAULT
    UINT id = 0;             // an item opening a submenu: the submenu's handle
    HMENU sub = nullptr;
    HBITMAP checked = nullptr, unchecked = nullptr;
    ULONG_PTR data = 0;        // the owner's item data
    std::string text;          // MFT_STRING
    HBITMAP bitmap = nullptr;  // MFT_BITMAP
    // Where the last layout put it: window coordinates in a menu bar, client
    // coordinates of the pop-up's window in a pop-up.
    RECT rect{};
    int shortcutLeft = 0;          // a pop-up item's shortcut column, pixels from rect.left
    std::optional<SIZE> measured;  // an owner-drawn item's WM_MEASUREITEM answer
};

struct Menu {
    HMENU handle;
    bool bar = false;      // CreateMenu (a pop-up otherwise)
    bool system = false;   // a window's system menu
    HWND owner = nullptr;  // a system menu's window (its commands go there)
    std::vector<MenuItem> items;
    HWND popup = nullptr;  // the pop-up's window while it is open
};

// The menu behind a handle, or nullptr. Caller holds the lock.
Menu* FindMenu(HMENU h);
// The same, setting ERROR_INVALID_MENU_HANDLE when there is none.
Menu* LiveMenu(HMENU h);

// An item named by position (MF_BYPOSITION in flags) or command id (the
// first item with that id, depth first through the submenus). Caller holds
// the lock; the reference is good until the menu next changes.
struct ItemRef {
    Menu* menu;
    size_t pos;
    MenuItem& item() const { return menu->items[pos]; }
};
std::optional<ItemRef> FindItem(Menu* m, UINT item, UINT flags);
// FindItem in a live menu; none, with the last error set
// (ERROR_INVALID_MENU_HANDLE or ERROR_MENU_ITEM_NOT_FOUND), otherwise.
std::optional<ItemRef> LiveItem(HMENU menu, UINT item, UINT flags);

// A new empty menu.
HMENU NewMenu(bool bar);

// Whether `menu` is `inner` or opens it, through any depth of submenus.
bool Holds(HMENU menu, HMENU inner);

// A new copy of the system menu a window starts with (an MDI child's has
// Next and closes with Ctrl+F4).
HMENU MakeSystemMenu(bool child);
// A window being destroyed takes its menu bar and system menu with it.
void DestroyWindowMenus(HWND hwnd);

}  // namespace plat::user
