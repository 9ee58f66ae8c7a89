// Pop-up menus the library draws itself: a borderless pop-up window of the
// class "QXPRO3POPUP" holding one "QXPRO3POPUPITEM" child window per item,
// laid out in columns (or rows, for a row-major menu), tracked by a modal
// message loop of its own per level, with the arrow keys moving between
// neighbouring items, submenus opened to the right, owner-drawn and bitmap
// items, and the font menu's previews. Both classes belong to the library
// instance that registers them.
//
// Thread: the program's main thread only. While a menu is open its loop
// dispatches every other message of the program.
#pragma once

#include "toolbox/menus.h"
#include "toolbox/types.h"
#include "win/owner_draw.h"
#include "win/types.h"

// Registers both classes for the instance: 0, or -1 when either cannot be
// registered (neither is then left registered).
QXTOOLS_API int32_t InitPopupMenus(HINSTANCE instance);

// Unregisters both classes of the instance (the library's detach).
QXTOOLS_API void ExitPopupMenus(HINSTANCE instance);

// Flags of ML_PopUpMenuSelect.
enum : int16_t {
    kPopupDropShortcuts = 1,   // text from the first tab on is not shown
    kPopupDropAccessKeys = 2,  // single "&" markers are removed
    kPopupMenuFont = 4,        // the system's menu font instead of font 1 at 8 pixels
    kPopupShowHidden = 8,      // hidden items are shown
};

// Shows the menu with its top-left corner at (left, top) of the screen and
// tracks it until it closes: (the chosen menu's ID << 16) | item number, or
// 0 when nothing was chosen (Escape, a click outside, another application).
// The item number is the position + 1; for an owner-drawn item the low byte
// of its command id, 0 when that is 255. Owner-drawn items are measured and
// drawn by `second` (else `caller`) through WM_MEASUREITEM and WM_DRAWITEM
// (CtlType 0x8001); `caller` gets WM_MENUSELECT as items become current.
// While tracking, both windows' procedures are replaced by a filter that
// keeps their captions active. A press outside the menu is posted again to
// the window under the cursor once the menu has closed, unless keepClick is
// set (and never to a window destroyed meanwhile). `button` 2 is the left
// button. A call made while a menu is tracked returns 0 at once.
QXTOOLS_API int32_t ML_PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, HWND caller,
                                       HWND second, int16_t keepClick, int16_t button,
                                       int16_t flags);
// The menu lays its items out in rows instead of columns (menu flag 0x0100).
QXTOOLS_API void SetMenuRowMajor(MenuHandle menu);

// A bitmap item at the position (from 0): the height is the larger of the
// bitmap's height plus the display font's external leading and the check
// mark's height, plus two borders; the width the bitmap's (plus the check
// mark's width before Windows 4). Both 0 for a position outside the menu.
QXTOOLS_API void MeasureItemBitmap(MenuHandle menu, int16_t position, int16_t* height,
                                   int16_t* width);
// Draws the bitmap item whose number is the low byte of the record's itemID:
// the menu colours (highlighted when selected), the bitmap at the menu's
// left margin, its check mark and submenu arrow.
QXTOOLS_API void DrawItemBitmap(const DRAWITEMSTRUCT* draw, MenuHandle menu);
