// Menus in the Macintosh manner over Windows pop-up menus: a menu is a
// relocatable handle to a menu record whose items are entries of one shared
// menu item store; the menus of the frame window's menu bar are kept, in
// bar order, in one menu list. A menu's Windows menu is built from its items
// when it first enters the menu list and kept in step item by item after.
//
// Command ids: item n of menu m is (m << 8) | n; an item of a font menu is
// (m << 12) | 0x8000 | n, and the font menu's configure item (m << 12) +
// 0xFFF; with install flag 0x10 an item's id is its position n. Items are
// numbered from 1; item 0 stands for the menu itself where a call says so.
// Null menus and bad item numbers are ignored (readers answer 0, false or an
// empty text).
//
// Item texts are in the Macintosh character set; the Windows menu shows them
// mapped to ANSI. Item text syntax of M_AppendMenu and InsMenuItem: items
// end at ";" or a carriage return; "!c" sets the mark c, "(-" makes a
// separator, "(" before anything else disables the item, "/c" gives the
// command key c (27: the item opens a submenu), "^c" is skipped, and a
// double-byte character is taken whole.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/owner_draw.h"
#include "win/user.h"

typedef Handle MenuHandle;

// Item flags kept in the item store.
enum : uint16_t {
    kMenuItemAutoBreak = 0x0001,  // column break set by ML_CalcMenuSize
    kMenuItemFont = 0x0008,       // font item of a font menu
    kMenuItemHidden = 0x0010,     // left out of the Windows menu
    kMenuItemNoPreview = 0x0020,  // font item shown as text
    kMenuItemOwnerDrawn = 0x0080,
    kMenuItemKeptInPlace = 0x0100,  // owner-drawn, modified in place when reinstalled
    kMenuItemSubmenu = 0x0200,
    kMenuItemChecked = 0x0400,
    kMenuItemSeparator = 0x0800,
    kMenuItemDisabled = 0x1000,
    kMenuItemBitmap = 0x2000,
    kMenuItemBreak = 0x4000,  // column break asked for by the program
};

// Menu flags kept in the menu record.
enum : uint16_t {
    kMenuFlagBuilt = 0x8000,  // listed: its Windows menu is built from the items
    kMenuFlagTitleDisabled = 0x1000,
    kMenuFlagSubmenu = 0x0200,  // listed as a submenu, outside the bar
    kMenuFlagRowMajor = 0x0100,
    kMenuFlagFonts = 0x0008,     // items are font names with font-menu ids
    kMenuFlagPreviews = 0x0004,  // font items drawn as previews
};

// Install flags of InstallMItem, M_InsertMenu and ML_CalcMenuSize.
enum : int16_t {
    kInstallNoShortcut = 0x01,    // the text up to its first tab only
    kInstallNoAccessKey = 0x02,   // single "&" markers removed ("&&" stays)
    kInstallHidden = 0x08,        // hidden items too
    kInstallPositionIds = 0x10,   // an item's id is its position n
    kInstallLiteralAmpers = 0x80  // every "&" doubled, shown as itself
};

// The mark that checks an item.
constexpr uint8_t kMenuCheckMark = 0xC3;

// ---- Start-up and shut-down ----------------------------------------------------
// Makes the item store, an empty menu list (with the switch that shows the
// alternative shortcut texts, the instance and the frame window) and opens
// the font preview cache: noErr, or -108 (neither handle is kept).
QXTOOLS_API OSErr ML_InitMenus(HINSTANCE instance, Handle* menuList, Handle* itemStore,
                               int16_t showAlternatives, HWND frame);
// Tells the menu list the frame window whose bar it fills (made after the
// menus were initialised).
QXTOOLS_API void ML_SetMenuFrame(Handle menuList, HWND frame);
// Frees both and sets them to null.
QXTOOLS_API void ML_MenuShutdown(Handle* itemStore, Handle* menuList);

// ---- The item store ---------------------------------------------------------------
// A new entry: the text (zero-terminated) copied, mapped from ANSI to the
// Macintosh set when map is set; the shortcut text (zero-terminated, mapped
// likewise) or, when null and the command key is not 0, "\tCtrl+" and the
// key. The entry's key, or 0 when the store cannot grow (it grows by 128
// entries and stops before its 16-bit keys would wrap). The bitmap becomes
// the entry's (deleted with it).
QXTOOLS_API uint16_t NewMItem(Handle itemStore, uint16_t flags, const char* text, uint8_t mark,
                              const char* shortcut, uint8_t commandKey, HBITMAP bitmap,
                              Boolean map);
// Frees the text, the shortcut atom and the bitmap; the key becomes free.
QXTOOLS_API void FreeMItem(Handle itemStore, uint16_t key);
QXTOOLS_API uint16_t GetMItemFlags(Handle itemStore, uint16_t key);
QXTOOLS_API void SetMItemFlags(Handle itemStore, uint16_t key, uint16_t flags);
// The text, zero-terminated (at most 255 bytes), mapped to ANSI when map is set.
QXTOOLS_API void GetMItemText(Handle itemStore, uint16_t key, char* text, Boolean map);
QXTOOLS_API uint8_t GetMItemMark(Handle itemStore, uint16_t key);
QXTOOLS_API HBITMAP GetMItemBitmap(Handle itemStore, uint16_t key);
// The local-memory handle of the text (zero-terminated, Macintosh set). The
// block is fixed: the handle is the text's address, valid until the text is
// replaced or the entry freed.
QXTOOLS_API HLOCAL GetMItemHandle(Handle itemStore, uint16_t key);

// ---- Menus ------------------------------------------------------------------------
// A menu with no items, every item enabled, its Windows pop-up menu made;
// null when the Windows menu, the title atom or the record cannot be made.
QXTOOLS_API MenuHandle ML_NewMenu(int16_t menuId, ConstStr255Param title, Handle itemStore,
                                  Handle menuList);
// A menu built from the resource library: the record "MAC_MENU" of the
// number (little-endian: menu ID, enable bits with bit k-1 for item k,
// title enabled word, item count, then per item its command key (27: a
// submenu), its mark (a submenu item: the submenu's ID) and a reserved word)
// and the string list "MENU_STR_" of the number (the title, then per item
// its text and its alternative shortcut text). Null when either is missing
// or short, or memory runs out (a half-built menu is freed).
QXTOOLS_API MenuHandle ML_GetMenu(Handle itemStore, int16_t menuNumber, Handle menuList);
// Destroys the Windows menu (submenus hanging in it stay), frees every
// item's entry and the title atom, and frees the record.
QXTOOLS_API void M_DisposeMenu(MenuHandle menu);
// As M_DisposeMenu, leaving the Windows menu alone (destroyed with its owner).
QXTOOLS_API void FreeMenu(MenuHandle menu);
QXTOOLS_API HMENU ML_GetWinMenuHandle(MenuHandle menu);
// The menu's ID; 0 for a null menu.
QXTOOLS_API int16_t GetMenuID(MenuHandle menu);
// Changes the ID; the installed items take the command ids that follow.
QXTOOLS_API void SetMenuID(MenuHandle menu, int16_t menuId);
// Replaces the title (mapped to ANSI), in the menu bar too when the menu
// stands there; nothing changes when the new title cannot be kept.
QXTOOLS_API void ML_SetTitle(MenuHandle menu, ConstStr255Param title);
// Locks the record and answers it; UnlockMenu unlocks it once.
QXTOOLS_API Ptr LockMenu(MenuHandle menu);
QXTOOLS_API void UnlockMenu(MenuHandle menu);

// ---- The menu list and the menu bar ---------------------------------------------
// Lists the menu before the first listed menu of that ID (0, or an ID not
// listed: at the end; -1: at the end as a submenu, outside the bar, hung
// under the item of a listed menu whose mark is its ID) and, unless a
// submenu, puts it into the frame window's menu bar at its place (one
// further right while the active MDI child is maximised). Its Windows menu
// is built from its items with the install flags on the first listing.
// noErr, or -108 when the list cannot grow.
QXTOOLS_API OSErr M_InsertMenu(MenuHandle menu, int16_t beforeId, int16_t installFlags);
// Takes the first listed menu of that ID out of the list and the bar; the
// menu itself stays. A submenu's parent item stays, as a plain item keeping
// its mark and flag. An unknown ID does nothing.
QXTOOLS_API void ML_DeleteMenu(Handle menuList, int16_t menuId);
// Takes every listed menu out, the last first: noErr.
QXTOOLS_API OSErr ML_ClearMenuBar(Handle menuList);
QXTOOLS_API void ML_DrawMenuBar(HWND frame);
// Removes the highlight from the title of the listed menu of that ID.
QXTOOLS_API void ML_HiliteMenu(Handle menuList, int16_t menuId);
// Flashes the window's caption for 100 ms.
QXTOOLS_API void ML_FlashMenuBar(HWND window);
// The first listed menu of that ID, else null.
QXTOOLS_API MenuHandle ML_GetMHandle(Handle menuList, int16_t menuId);
// Its Windows menu is built: listed (a submenu: its parent is installed) or
// still marked built.
QXTOOLS_API Boolean MenuInstalled(MenuHandle menu);
// Breaks the menu into columns that fit the screen's height (flag 0x0001);
// breaks no longer needed are removed, those of ToggleItemBreak kept.
QXTOOLS_API void ML_CalcMenuSize(MenuHandle menu, int16_t installFlags);
// Stores the switch and reinstalls every listed item that has a shortcut text.
QXTOOLS_API void ML_ToggleMacAccels(Handle menuList, Handle itemStore, int16_t showAlternatives);

// ---- Items -----------------------------------------------------------------------
// Appends the items of the text: noErr, or -108 when the store or the record
// cannot grow (the items appended so far stay).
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
QXTOOLS_API int16_t CountMItems(MenuHandle menu);
// Puts the item at the position (from 0) into the Windows menu: false when
// the Windows menu refused it (a hidden item counts as put).
QXTOOLS_API Boolean InstallMItem(MenuHandle menu, int16_t position, int16_t installFlags);
// Brings the installed Windows item at the position (from 0) in step with
// its entry.
QXTOOLS_API void ReinstallMItem(MenuHandle menu, int16_t position, int16_t installFlags);

// Item 0: the menu title (greyed in the bar while the menu stands there).
// Others: the item's disabled flag, its enable bit below 32, and the
// Windows item greyed.
QXTOOLS_API void EnableItem(MenuHandle menu, int16_t item);
QXTOOLS_API void DisableItem(MenuHandle menu, int16_t item);
QXTOOLS_API Boolean ItemEnabled(MenuHandle menu, int16_t item);
// Item k enabled when bit k-1 is set, else disabled (items 1 to 32).
QXTOOLS_API void SetItems(MenuHandle menu, uint32_t bits);
// Items n (1 up to the larger of the count and 32) whose bit n modulo 32 is
// set are enabled (disabled); then the title when bit 0 is set.
QXTOOLS_API void EnableItems(MenuHandle menu, uint32_t bits);
QXTOOLS_API void ML_DisableItems(MenuHandle menu, uint32_t bits);

// Checked: flag 0x0400 and the mark 0xC3; unchecked: neither.
QXTOOLS_API void CheckItem(MenuHandle menu, int16_t item, Boolean checked);
QXTOOLS_API Boolean ItemChecked(MenuHandle menu, int16_t item);
// The item is checked exactly when the mark is 0xC3.
QXTOOLS_API void SetItemMark(MenuHandle menu, int16_t item, uint8_t mark);
QXTOOLS_API void GetItemMark(MenuHandle menu, int16_t item, uint8_t* mark);

// The last character of the shortcut text (27 for a submenu item), 0 none.
QXTOOLS_API uint8_t GetItemCmd(MenuHandle menu, int16_t item, uint8_t* key);
// Key 1 hides the item (from the next build of the Windows menu); 27 hangs
// the listed menu whose ID is the mark under it; any other key shows again,
// unhangs a submenu and makes the shortcut "\tCtrl+" and the key (0: none).
QXTOOLS_API void ML_SetItemCmd(MenuHandle menu, int16_t item, uint8_t key, int16_t installFlags);

// The bitmap becomes the item's (the previous one is deleted).
QXTOOLS_API void SetItemBitmap(MenuHandle menu, int16_t item, HBITMAP bitmap);
QXTOOLS_API HBITMAP GetItemBitmap(MenuHandle menu, int16_t item);
// Shows the bitmap instead of the text (flag 0x2000) or not.
QXTOOLS_API void ToggleItemBitmap(MenuHandle menu, int16_t item, Boolean on);
// A column break before the item (flag 0x4000) or not.
QXTOOLS_API void ToggleItemBreak(MenuHandle menu, int16_t item, Boolean on);
// Makes the item owner-drawn by the frame window (not a separator).
QXTOOLS_API void SetCustomPopup(MenuHandle menu, int16_t item, Boolean reinstall);
// The item drawn bold as the default (0: none).
QXTOOLS_API void SetDefaultMenuItem(MenuHandle menu, int16_t item);

// ---- Measures and owner-drawn items -----------------------------------------------
QXTOOLS_API int16_t GetCheckWidth(void);
QXTOOLS_API int16_t GetCheckHeight(void);
// Where an item's text or bitmap starts, in pixels from its left edge.
QXTOOLS_API int16_t GetMenuLeftMargin(void);
// Font items, the item data the text handle of the name: TRUE.
QXTOOLS_API BOOL MenuHandleMeasureItem(MEASUREITEMSTRUCT* measure);
QXTOOLS_API BOOL MenuHandleDrawItem(const DRAWITEMSTRUCT* draw);
// The system check mark at the rectangle's left, centred vertically;
// inverted when selected on a device of fewer than 8 colours.
QXTOOLS_API void DrawMenuCheckMark(HDC dc, const RECT* rect, Boolean selected);

// Binary search over a list given by call-backs: true with *index the place
// of an item that compares equal, else false with *index the place where the
// key would be inserted.
typedef int32_t (*MenuSearchCompare)(void* list, const void* key, void* item);
typedef int32_t (*MenuSearchSize)(void* list);
typedef void* (*MenuSearchItem)(void* list, int32_t index);
QXTOOLS_API Boolean BinarySearch(void* list, const void* key, MenuSearchCompare compare,
                                 MenuSearchSize size, MenuSearchItem item, int32_t* index);
