// Laying out and drawing menu items, in a menu bar or a pop-up menu
// (internal to the platform layer).
#pragma once

#include "user/menu_store.h"

namespace plat::user {

// The frame's pixels of a pop-up menu's 3-D edge, each side.
constexpr int kPopupEdge = 3;

// Lays out a menu bar `width` pixels wide with its top-left corner at
// `origin` (window coordinates): items left to right on as many SM_CYMENU
// lines as they need, MF_HELP items and those after them at the right end.
// WM_MEASUREITEM goes to `owner` for owner-drawn items not measured yet.
// Returns the bar's height.
int LayOutBar(HWND owner, HMENU menu, POINT origin, int width);
// Lays out a pop-up menu's items in columns (MF_MENUBREAK, MF_MENUBARBREAK)
// inside its edge; the window's size.
SIZE LayOutPopup(HWND owner, HMENU menu);
// Draws one item where the last layout put it (the DC's coordinates are
// those of the layout); selected when it has MF_HILITE.
void DrawMenuItem(HDC dc, HWND owner, HMENU menu, size_t pos, bool bar, UINT action);
// A pop-up menu's edge, background and items (client coordinates).
void DrawPopup(HDC dc, HWND owner, HMENU menu, RECT client);

// A window's menu bar items (window coordinates, as laid out with its
// frame).
void DrawBarItems(HDC dc, HWND owner, HMENU menu);

// The character after the item text's single "&" (lower case), or 0.
char AccessKey(const std::string& text);

}  // namespace plat::user
