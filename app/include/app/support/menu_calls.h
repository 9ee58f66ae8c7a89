// The program's menus: the one menu list and item store of the menu
// manager, made at start-up for the frame window, the calls that make,
// load and unlist menus through them, and the loaded menus by number with
// the helpers that enable, check and fill them.
//
// A menu number is the id of the menu's resource (2 to 29 are loaded at
// start-up). Each menu keeps a 32-bit enable mask: bit 0 is the menu itself
// (its title, or the item that opens it as a submenu), bit n item n; items
// from 32 on follow bit 0. A helper given a number whose menu is not loaded
// does nothing and answers false.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"
#include "toolbox/types.h"
#include "win/menus.h"

// Start-up, once the frame window exists (no pop-up menu tracked): noErr or -108. Shut-down frees
// the list and the store (the menus themselves are freed by their owners).
OSErr InitShellMenus(HINSTANCE instance, HWND frame);
void DisposeShellMenus();
// The frame window whose bar the menus fill, when it is made after them.
void SetShellMenusFrame(HWND frame);

// The menu of the resource library's menu resources; null when missing.
MenuHandle GetMenuResource(int16_t menuId);
// An empty menu with the title (length-prefixed, Macintosh set); null when
// it cannot be made.
MenuHandle NewMenu(int16_t menuId, const uint8_t* title);
// Takes the menu of that ID out of the menu list and the menu bar. (Beside
// the Windows call of that name, which deletes an item of a Windows menu.)
void DeleteMenu(int16_t menuId);
// The listed menu of that ID; null when none is (or the menus are not made).
MenuHandle GetMenuHandle(int16_t menuId);
// Lists the menu before the listed menu of that ID (0: at the end; -1: as a
// submenu, outside the bar), its Windows menu built with install flags 0.
void InsertMenu(MenuHandle menu, int16_t before);
void SetItemCmd(MenuHandle menu, int16_t item, uint8_t key);
// Redraws the frame window's menu bar.
void DrawMenuBar();
void FlashMenuBar();
// The preference "Show Mac Accelerators": the alternative shortcut texts.
void ToggleMacAccels(bool show);
void CalcMenuSize(MenuHandle menu);
// Item styles are not shown: nothing.
void SetItemStyle(MenuHandle menu, int16_t item, int16_t style);

// ---- The loaded menus by number --------------------------------------------------

constexpr int16_t kFirstLoadedMenu = 2, kLastLoadedMenu = 29;
// The swatch menus of the layout tools and tool panels (app/shell/
// swatch_menus.h builds them) and the pattern list their patterns are.
constexpr int16_t kLineWidthSwatchMenu = 16, kPatternMenu = 17, kColorMenu = 18;
constexpr int16_t kPatternList = 128;
// The loaded menu of that number; null when not loaded or out of 2 to 29.
MenuHandle MenuHandles(int16_t number);
// The menu that number stands for from now on (null: none); numbers out of
// 2 to 29 are ignored.
void SetMenuHandles(int16_t number, MenuHandle menu);

// Bit 0 of the menu's enable mask.
bool IsMenuEnabled(int16_t number);
// The menu's own bit, and for items 1 to 31 the item's bit too; items from
// 32 on follow the menu's bit.
bool IsMenuItemEnabled(int16_t number, int16_t item);
// Checks that item and unchecks every other.
void CheckOnlyItem(int16_t number, int16_t item);
// The whole menu (item 0), one item, or the items of the mask's bits.
void EnableMenu(int16_t number, bool enable);
void EnableMenuItem(int16_t number, int16_t item, bool enable);
void EnableMenuItems(int16_t number, uint32_t mask, bool enable);
// Appends one item per entry of the string list, from entry 1 up to the
// first empty one; the text is set after the item is made, so that no
// character of it is read as menu syntax.
void AppendIndStrings(MenuHandle menu, int16_t listId);
