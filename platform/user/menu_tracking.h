// The menu loop as DefWindowProcA starts it (internal to the platform
// layer).
#pragma once

#include "win/menus.h"

namespace plat::user {

// WM_SYSCOMMAND SC_MOUSEMENU: a press on the menu bar (HTMENU) or the
// system-menu box (HTSYSMENU) at a screen point.
void TrackFromMouse(HWND w, int hit, POINT at);
// WM_SYSCOMMAND SC_KEYMENU: 0 selects the bar's first title (Alt or F10
// alone), ' ' opens the system menu, '-' an MDI child's system menu, any
// other character opens the title with that access key.
void TrackFromKeys(HWND w, char key);
// Whether a menu loop runs (the menus close on WM_CANCELMODE).
bool InMenuLoop();

}  // namespace plat::user
