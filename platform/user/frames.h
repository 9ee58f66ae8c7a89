// Where the parts of a window's frame are (internal to the platform layer).
#pragma once

#include "win/frames.h"

namespace plat::user {

// Rectangles in window coordinates (0, 0 the window's top-left corner);
// an absent part is empty.
struct FrameLayout {
    int border = 0;        // the outer frame's thickness
    bool sizable = false;  // WS_THICKFRAME
    RECT caption{};        // the bar, without its bottom line
    RECT sysMenu{}, close{}, maximize{}, minimize{};
    RECT menu{};  // the menu bar
    RECT vscroll{}, hscroll{}, grow{};
    RECT client{};
};

// menuHeight: the menu bar's height (0: none).
FrameLayout LayOutFrame(DWORD style, DWORD exStyle, int menuHeight, int width, int height);
// A window's frame at that size, its menu bar laid out on as many lines as
// it needs (menu_bar.cpp). Sends WM_MEASUREITEM for owner-drawn items not
// yet measured; call without the lock.
FrameLayout LayOutWindowFrame(HWND w, int width, int height);
// The WM_NCHITTEST answer for a point in window coordinates.
int HitFrame(const FrameLayout& f, DWORD style, int width, int height, POINT p);

}  // namespace plat::user
