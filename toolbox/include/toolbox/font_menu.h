// The Font menu and its Configure Font Menu dialog. The menu lists every
// face of the printer and the screen once, sorted without regard to case,
// each shown in its own typeface from the font preview cache or as text;
// which faces appear is kept per face in "4.0 Fonts" ("1" shown, anything
// else hidden) and chosen by the user in the dialog "FONTMENUDLG" of the
// resource library.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/menus.h"
#include "toolbox/types.h"
#include "win/dialogs.h"

// The resource type that fills a font menu.
constexpr ResType kFontResType = 0x464F4E54;  // 'FONT'

// For the type "FONT": adds the faces of the printer, then of the screen,
// each at its sorted place ("@" faces and faces already there skipped;
// item flags 0x0008, plus 0x0010 when its setting is not "1", plus 0x0020
// when it has no preview), sets menu flag 0x0008 and, when previews are
// shown ("IgnoreFontFile" "0" and "ShowFontMenuNative" "1"), 0x0004, and
// splits the menu into columns. Any other type or a null menu: nothing.
QXTOOLS_API void AddResMenu(MenuHandle menu, ResType type);
// The same; the place is accepted but the items always go in sorted order.
QXTOOLS_API void InsertResMenu(MenuHandle menu, ResType type, int16_t afterItem);

// BinarySearch's call-backs over a font menu: the two texts (local-memory
// handles, zero-terminated) compared without regard to case (lstrcmpiA);
// the item count; the text handle of the item at the position (from 0).
QXTOOLS_API int32_t FontMenuCompareItemProc(void* menu, const void* keyText, void* itemText);
QXTOOLS_API int32_t FontMenuSizeProc(void* menu);
QXTOOLS_API void* FontMenuGetIndItemProc(void* menu, int32_t position);

// Runs the Configure Font Menu dialog for the font menu, owned by the menu
// list's frame window: OK and Apply Font store the faces shown and the
// typeface switch, and rebuild the menu (taken out of the menu list, given
// a new Windows menu, and inserted again as a submenu); Apply Font also
// posts WM_COMMAND with the chosen face's command id to the frame. 1 (OK
// or Apply Font) or 2 (Cancel, or no menu).
QXTOOLS_API INT_PTR DoFontMenuDialog(MenuHandle fontMenu);
QXTOOLS_API INT_PTR CALLBACK FontMenuDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                             LPARAM lParam);
