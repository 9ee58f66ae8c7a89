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

// Handlers of what buttons and statics answer alike (T: a control state
// with `hwnd` and `font`).

// WM_SETFONT: the control draws its text with the font from now on (NULL:
// the system font), at once when lParam's low word asks for a repaint.
template <class T>
LRESULT OnSetFont(T& c, WPARAM wp, LPARAM lp) {
    c.font = reinterpret_cast<HFONT>(wp);
    if (LOWORD(lp)) InvalidateRect(c.hwnd, nullptr, TRUE);
    return 0;
}
// WM_GETFONT: the font set, NULL while the control draws with the system
// font.
template <class T>
LRESULT OnGetFont(T& c, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(c.font);
}
// WM_SETTEXT: the window's text, as the default handling keeps it, drawn
// anew.
template <class T>
LRESULT OnSetText(T& c, WPARAM wp, LPARAM lp) {
    const LRESULT result = DefWindowProcA(c.hwnd, WM_SETTEXT, wp, lp);
    InvalidateRect(c.hwnd, nullptr, TRUE);
    return result;
}
// WM_ENABLE: the control is drawn anew, greyed or not.
template <class T>
LRESULT OnEnable(T& c, WPARAM wp, LPARAM lp) {
    const LRESULT result = DefWindowProcA(c.hwnd, WM_ENABLE, wp, lp);
    InvalidateRect(c.hwnd, nullptr, TRUE);
    return result;
}
// WM_ERASEBKGND of a control whose paint fills its whole client area: there
// is nothing to erase, and the answer says it is done.
template <class T>
LRESULT OnEraseBkgnd(T&, WPARAM, LPARAM) {
    return 1;
}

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
