// The windows of open pop-up menus (internal to the platform layer).
#pragma once

#include "user/menu_store.h"

namespace plat::user {

// Shows a pop-up menu's window at `r` (screen) without activating it;
// owner-drawn items are measured and drawn by `owner`.
HWND OpenPopupWindow(HMENU menu, HWND owner, RECT r);
void ClosePopupWindow(HWND w, HMENU menu);
HWND PopupOwner(HWND popup);

}  // namespace plat::user
