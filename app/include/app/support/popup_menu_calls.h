// The one routine through which every pop-up menu of the program is shown
// (tool panels, layout pop-ups, context menus): the toolbox's own pop-up
// window for the menus that need it on old systems, else the window
// system's tracked pop-up, with sub-menus relinked around it and the
// chosen command decoded as the dispatcher numbers commands.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"
#include "toolbox/types.h"
#include "win/types.h"

// Pop-up flags: recompute the menu's size after inserting it; insert it as
// the toolbox's own pop-up kind (added for class-0 menus); open upward (the
// menu's bottom at the point); keep it open while the mouse stays inside
// PopUpExclusionRect. Other bits go to the toolbox as they are.
enum : int16_t {
    kPopUpRecalcSize = 0x08,
    kPopUpToolboxKind = 0x10,
    kPopUpUpward = 0x20,
    kPopUpUseExclusion = 0x40,
};

// How a menu is popped up, by its id: 0 for the Script menu and menus 100
// and 254 (the toolbox's own kind on old systems), 1 for the swatch menus
// (17, 18, 66 to 69: never relisted), 2 for every other.
int16_t MenuPopupClass(int16_t menuId);

// Relinks the menu's sub-menus (items with command key 0x1B, the sub-menu's
// id in the mark) recursively; then a class 0 or 2 menu is listed again as
// a pop-up: with the flags (plus kPopUpToolboxKind for class 0) when
// preparing, with none when undoing. kPopUpRecalcSize recomputes its size.
void PrepareHierMenus(MenuHandle menu, int16_t flags, bool preparing);

// Shows the menu at (left, top) of the screen and tracks it with the
// button (2: left, else right): (menu id << 16) | item, 0 when nothing was
// chosen. A Font menu id decodes to menu 11; its last item (0xFFF) opens
// the font dialog and gives item 0. A class-0 menu's result carries the
// whole command id.
int32_t PopUpMenuSelectEx(MenuHandle menu, int16_t top, int16_t left, int16_t button, int16_t flags,
                          HWND window, int16_t dismiss);
// The same for the window of the current port, dismiss flag 0.
int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t unused, int16_t button,
                        int16_t flags);

// Set while PopUpMenuSelectEx tracks; the window procedures consult it.
bool InPopUpMenu();
// Whether opening a menu recomputes the menu state (the frame reads it).
void SetMenusAdjustOnOpen(bool on);
bool MenusAdjustOnOpen();
// What callers fill before asking for kPopUpUseExclusion.
Rect& PopUpExclusionRect();
// Code that captured the mouse says so; a pop-up releases it first.
void SetMouseCaptured(bool captured);
bool MouseCaptured();
