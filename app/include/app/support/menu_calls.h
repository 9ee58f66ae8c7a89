// The program's menus: the one menu list and item store of the menu
// manager, made at start-up for the frame window, and the calls that make,
// load and unlist menus through them.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"
#include "toolbox/types.h"
#include "win/menus.h"

// Start-up, once the frame window exists: noErr or -108. Shut-down frees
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
