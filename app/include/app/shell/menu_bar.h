// The menu bar built from the resource library's menus at start-up, and
// let go when the frame window is destroyed.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/font_sizes.h"
#include "toolbox/menus.h"

constexpr int16_t kFirstBarMenu = 2, kLastBarMenu = 29;
constexpr int16_t kFontMenu = 11, kSizeMenu = 13, kScriptMenu = 7;

// Loads menus 2 to 29 and keeps each by number: 2 to 8 stand in the bar
// (before the frame's Window and Help), 9 to 22 and 27 to 29 hang as
// submenus, 23 to 26 (Layout mode's) are loaded only. The Font menu lists
// the installed faces; the Size menu's first items give the size table.
void LoadMenuBar();
// Takes every loaded menu out of the bar, disposes it, and shuts the menu
// manager down.
void DisposeMenuBar();

// The loaded menu of that number (2 to 29); null when not loaded (the
// support layer's MenuHandles).
MenuHandle BarMenu(int16_t number);

// The Script menu's fixed items above the file's scripts.
int16_t ScriptMenuFixedItems();
