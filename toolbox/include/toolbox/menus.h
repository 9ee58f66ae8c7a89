// Menus in the Macintosh manner over Windows pop-up menus: a menu is a
// relocatable handle to a menu record whose items are entries of one shared
// menu item store; each item is kept in step in the record's Windows pop-up
// menu, with the command id (menu ID << 8) | item number. Items are numbered
// from 1; item 0 stands for the menu itself where an operation says so.
//
// Item texts are in the Macintosh character set; the Windows menu shows them
// mapped to ANSI. Item text syntax of M_AppendMenu and InsMenuItem: items
// end at ";" or a carriage return; "!c" sets the mark c, "(-" makes a
// separator, "(" before anything else disables the item, "/c" gives the
// command key c (27: the item opens a submenu), "^c" is skipped.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/user.h"

typedef Handle MenuHandle;

// Item flags kept in the item store.
enum : uint16_t {
    kMenuItemSubmenu = 0x0200,
    kMenuItemChecked = 0x0400,
    kMenuItemSeparator = 0x0800,
    kMenuItemDisabled = 0x1000,
};

// Makes the item store and an empty menu list: noErr, or -108 (neither is
// kept). The instance and frame window are kept in the list.
QXTOOLS_API OSErr ML_InitMenus(HINSTANCE instance, Handle* menuList, Handle* itemStore,
                               int16_t showAlternatives, HWND frame);
// Frees both and sets them to null.
QXTOOLS_API void ML_MenuShutdown(Handle* itemStore, Handle* menuList);

// A menu with no items, every item enabled, its Windows pop-up menu made;
// null when the Windows menu, the title atom or the record cannot be made.
QXTOOLS_API MenuHandle ML_NewMenu(int16_t menuId, ConstStr255Param title, Handle itemStore,
                                  Handle menuList);
// Destroys the Windows menu, frees every item's entry and the title atom,
// and frees the record. A null menu is ignored.
QXTOOLS_API void M_DisposeMenu(MenuHandle menu);
QXTOOLS_API HMENU ML_GetWinMenuHandle(MenuHandle menu);

// A menu built from the resource library: the record "MAC_MENU" of the
// number (menu ID, enable bits with bit k-1 for item k, title enabled word,
// item count, then per item its command key (27: a submenu), its mark (a
// submenu item: the submenu's ID) and a reserved word; little-endian) and
// the string list "MENU_STR_" of the number (the title, then per item its
// text and its alternative shortcut text). Null when either is missing, an
// item's text is missing or memory runs out (a half-built menu is freed).
QXTOOLS_API MenuHandle ML_GetMenu(Handle itemStore, int16_t menuNumber, Handle menuList);
// Lists the menu before the first listed menu of that ID (0, or an ID not
// listed: at the end; -1: at the end as a submenu, outside the bar) and,
// unless a submenu, puts it into the frame window's menu bar at its place
// (greyed while its title is disabled). noErr, or -108 when the list cannot
// grow. installFlags is kept for the item installation options.
QXTOOLS_API OSErr M_InsertMenu(MenuHandle menu, int16_t beforeId, int16_t installFlags);
// Takes the first listed menu of that ID out of the list and the bar; the
// menu itself stays. An unknown ID does nothing.
QXTOOLS_API void ML_DeleteMenu(Handle menuList, int16_t menuId);
// The first listed menu of that ID, else null.
QXTOOLS_API MenuHandle ML_GetMHandle(Handle menuList, int16_t menuId);

// Appends the items of the text: noErr, or -108 when the record cannot
// grow (the items appended so far stay).
QXTOOLS_API OSErr M_AppendMenu(MenuHandle menu, ConstStr255Param text);
// Inserts the items of the text after item `after` (0: at the top; beyond
// the count: at the end); several items of one text end up in reverse
// order. The enable bits from the new item on move up.
QXTOOLS_API OSErr InsMenuItem(MenuHandle menu, ConstStr255Param text, int16_t after);
// Frees the item and closes the gap; later items' command ids move down.
QXTOOLS_API void DelMenuItem(MenuHandle menu, int16_t item);
// Replaces the text as given (no item syntax); "-" alone makes a separator.
QXTOOLS_API void SetItem(MenuHandle menu, int16_t item, ConstStr255Param text);
// The text as stored; empty for a bad item.
QXTOOLS_API void GetItem(MenuHandle menu, int16_t item, StringPtr text);
// 0 for a null menu.
QXTOOLS_API int16_t CountMItems(MenuHandle menu);
// The menu's ID; 0 for a null menu.
QXTOOLS_API int16_t GetMenuID(MenuHandle menu);
// Item 0: the menu itself. Others: the item's disabled flag, its enable bit
// below 32, and the Windows item greyed (items from 32 on: the flag only).
QXTOOLS_API void EnableItem(MenuHandle menu, int16_t item);
QXTOOLS_API void DisableItem(MenuHandle menu, int16_t item);
QXTOOLS_API Boolean ItemEnabled(MenuHandle menu, int16_t item);
