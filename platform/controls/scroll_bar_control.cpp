// The "ScrollBar" control: one bar filling its client area (or a size box),
// its values set by the SBM_ messages or the SB_CTL calls, the keyboard
// when focused.
#include <cstdint>

#include "plat/window_services.h"
#include "win/draw.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/scroll_bars.h"
#include "win/system_colours.h"

namespace plat::controls {
namespace {

// Keys of a focused bar: the scroll code each sends.
struct KeyCode {
    int vk;
    int code;
};
constexpr KeyCode kKeys[] = {{VK_UP, SB_LINEUP},      {VK_LEFT, SB_LINEUP},  {VK_DOWN, SB_LINEDOWN},
                             {VK_RIGHT, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                             {VK_HOME, SB_TOP},       {VK_END, SB_BOTTOM}};

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

bool SizeBox(HWND hwnd) {
    return (StyleOf(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0;
}

// WM_CREATE: a new control's range is 0 ... 0, its position 0.
LRESULT OnCreate(HWND hwnd) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
    SetScrollInfo(hwnd, SB_CTL, &si, FALSE);
    return 0;
}

// WM_PAINT: the bar filling the client area, or the face (with the grip
// for SBS_SIZEGRIP) of a size box.
LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    if (SizeBox(hwnd)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (StyleOf(hwnd) & SBS_SIZEGRIP) DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    } else {
        DrawScrollBarControl(hwnd, dc);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// WM_ERASEBKGND: nothing to erase, as the paint covers the whole client
// area.
LRESULT OnEraseBkgnd() {
    return 1;
}

// WM_LBUTTONDOWN and WM_LBUTTONDBLCLK: a press takes the focus (WS_TABSTOP)
// and is followed until released, each step told to the parent.
LRESULT OnLButtonDown(HWND hwnd, LPARAM lp) {
    if (StyleOf(hwnd) & WS_TABSTOP) SetFocus(hwnd);
    POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    ClientToScreen(hwnd, &at);
    TrackScrollBarControl(hwnd, at);
    return 0;
}

// WM_KEYDOWN: the arrows, Page Up and Down, Home and End of a focused bar
// tell the parent their scroll code, then SB_ENDSCROLL.
LRESULT OnKeyDown(HWND hwnd, WPARAM wp) {
    if (SizeBox(hwnd)) return 0;
    for (const KeyCode& k : kKeys) {
        if (k.vk != static_cast<int>(wp)) continue;
        const UINT msg = (StyleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        HWND parent = GetParent(hwnd);
        SendMessageA(parent, msg, MAKELONG(k.code, 0), reinterpret_cast<LPARAM>(hwnd));
        SendMessageA(parent, msg, MAKELONG(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
        break;
    }
    return 0;
}

// WM_SETFOCUS and WM_KILLFOCUS: the focused bar's thumb blinks (the caret
// over it); losing the focus takes the caret away.
LRESULT OnFocus(HWND hwnd, bool gained) {
    if (SizeBox(hwnd)) return 0;
    if (gained)
        PlaceScrollBarCaret(hwnd);
    else
        DestroyCaret();
    return 0;
}

// WM_ENABLE: the bar is drawn anew, greyed or not.
LRESULT OnEnable(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// SBM_SETPOS: the position (within the range), drawn when lParam asks; the
// position before.
LRESULT OnSetPos(HWND hwnd, WPARAM wp, LPARAM lp) {
    return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wp), static_cast<BOOL>(lp));
}

// SBM_GETPOS: the position.
LRESULT OnGetPos(HWND hwnd) {
    return GetScrollPos(hwnd, SB_CTL);
}

// SBM_SETRANGE and SBM_SETRANGEREDRAW: the range from wParam to lParam, the
// second drawing it; the position before.
LRESULT OnSetRange(HWND hwnd, WPARAM wp, LPARAM lp, BOOL redraw) {
    const int before = GetScrollPos(hwnd, SB_CTL);
    SetScrollRange(hwnd, SB_CTL, static_cast<int>(wp), static_cast<int>(lp), redraw);
    return before;
}

// SBM_GETRANGE: the range, through the two pointers.
LRESULT OnGetRange(HWND hwnd, WPARAM wp, LPARAM lp) {
    return GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wp), reinterpret_cast<int*>(lp));
}

// SBM_ENABLE_ARROWS: the arrows disabled as ESB_ says.
LRESULT OnEnableArrows(HWND hwnd, WPARAM wp) {
    return EnableScrollBar(hwnd, SB_CTL, static_cast<UINT>(wp));
}

// SBM_SETSCROLLINFO: SetScrollInfo of the control's bar (wParam: redraw).
LRESULT OnSetScrollInfo(HWND hwnd, WPARAM wp, LPARAM lp) {
    return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lp), static_cast<BOOL>(wp));
}

// SBM_GETSCROLLINFO: GetScrollInfo of the control's bar.
LRESULT OnGetScrollInfo(HWND hwnd, LPARAM lp) {
    return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lp));
}

}  // namespace

// Its values live with the window manager's scroll-bar calls (SB_CTL), so
// the control keeps no state of its own.
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            return OnCreate(hwnd);
        case WM_PAINT:
            return OnPaint(hwnd);
        case WM_ERASEBKGND:
            return OnEraseBkgnd();
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnLButtonDown(hwnd, lp);
        case WM_KEYDOWN:
            return OnKeyDown(hwnd, wp);
        case WM_SETFOCUS:
            return OnFocus(hwnd, true);
        case WM_KILLFOCUS:
            return OnFocus(hwnd, false);
        case WM_ENABLE:
            return OnEnable(hwnd);
        case SBM_SETPOS:
            return OnSetPos(hwnd, wp, lp);
        case SBM_GETPOS:
            return OnGetPos(hwnd);
        case SBM_SETRANGE:
            return OnSetRange(hwnd, wp, lp, FALSE);
        case SBM_SETRANGEREDRAW:
            return OnSetRange(hwnd, wp, lp, TRUE);
        case SBM_GETRANGE:
            return OnGetRange(hwnd, wp, lp);
        case SBM_ENABLE_ARROWS:
            return OnEnableArrows(hwnd, wp);
        case SBM_SETSCROLLINFO:
            return OnSetScrollInfo(hwnd, wp, lp);
        case SBM_GETSCROLLINFO:
            return OnGetScrollInfo(hwnd, lp);
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace plat::controls
