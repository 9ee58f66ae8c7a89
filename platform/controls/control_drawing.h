// Drawing shared by the controls (internal to the platform layer).
#pragma once

#include <functional>

#include "win/dialogs.h"
#include "win/paint.h"

namespace plat::controls {

// Selects the control's font (NULL: the system font); the font before.
HFONT SelectFont(HDC dc, HFONT font);
// The window's text drawn in `r` with DrawTextA's format (prefixes shown
// unless DT_NOPREFIX); a disabled control's text embossed. *drawn gets the
// rectangle the text takes.
void DrawControlText(HWND w, HDC dc, RECT r, UINT format, bool enabled, RECT* drawn);
// WM_PAINT of a control: `paint` draws into the BeginPaint DC.
LRESULT PaintControl(HWND w, const std::function<void(HDC)>& paint);
// What buttons and statics answer alike: WM_SETFONT and WM_GETFONT with
// `font`, a repaint after WM_SETTEXT and WM_ENABLE, no erasing (the paint
// fills the background). False for any other message.
bool CommonControlMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, HFONT& font, LRESULT* result);

// Rectangle arithmetic.
inline void Inflate(RECT& r, int dx, int dy) {
    r.left -= dx;
    r.top -= dy;
    r.right += dx;
    r.bottom += dy;
}
inline void Offset(RECT& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}
inline bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// A bitmap's or icon's size in pixels.
SIZE ImageSize(HANDLE image, bool icon);

}  // namespace plat::controls
