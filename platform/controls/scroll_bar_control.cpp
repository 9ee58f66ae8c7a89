// The "ScrollBar" control: one bar filling its client area (or a size box),
// its values set by the SBM_ messages or the SB_CTL calls, the keyboard
// when focused.
#include <cstdint>

#include "plat/window_services.h"
#include "win/scroll_bars.h"
#include "win/draw.h"
#include "win/input.h"
#include "win/paint.h"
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

void Key(HWND hwnd, int vk) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) return;
    for (const KeyCode& k : kKeys) {
        if (k.vk != vk) continue;
        const UINT msg = (style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        HWND parent = GetParent(hwnd);
        SendMessageA(parent, msg, MAKELONG(k.code, 0), reinterpret_cast<LPARAM>(hwnd));
        SendMessageA(parent, msg, MAKELONG(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
        return;
    }
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    RECT r;
    GetClientRect(hwnd, &r);
    if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (style & SBS_SIZEGRIP) DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    } else {
        plat::DrawScrollBarControl(hwnd, dc);
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE: {
            SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
            SetScrollInfo(hwnd, SB_CTL, &si, FALSE);  // a new control's range is 0 ... 0
            return 0;
        }
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole client area
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
            POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
            ClientToScreen(hwnd, &at);
            plat::TrackScrollBarControl(hwnd, at);
            return 0;
        }
        case WM_KEYDOWN:
            Key(hwnd, static_cast<int>(wp));
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case SBM_SETPOS:
            return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wp), static_cast<BOOL>(lp));
        case SBM_GETPOS:
            return GetScrollPos(hwnd, SB_CTL);
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            const int before = GetScrollPos(hwnd, SB_CTL);
            SetScrollRange(hwnd, SB_CTL, static_cast<int>(wp), static_cast<int>(lp),
                           msg == SBM_SETRANGEREDRAW);
            return before;
        }
        case SBM_GETRANGE:
            return GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wp),
                                  reinterpret_cast<int*>(lp));
        case SBM_ENABLE_ARROWS:
            return EnableScrollBar(hwnd, SB_CTL, static_cast<UINT>(wp));
        case SBM_SETSCROLLINFO:
            return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lp),
                                 static_cast<BOOL>(wp));
        case SBM_GETSCROLLINFO:
            return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lp));
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace plat::controls
