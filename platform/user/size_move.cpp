// DefWindowProcA's system behaviour: the moving and sizing loops, the
// caption's buttons and double click, and WM_SYSCOMMAND.
#include "user/size_move.h"

#include <algorithm>

#include "user/frames.h"
#include "user/menu_tracking.h"
#include "user/message_filter.h"
#include "user/scroll_bars.h"
#include "user/window_table.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/metrics.h"

namespace plat::user {
namespace {

constexpr LONG kKeyStep = 8;  // pixels an arrow key moves an edge or the window

MINMAXINFO Limits(HWND w) {
    MINMAXINFO mmi{{0, 0},
                   {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                   {0, 0},
                   {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)},
                   {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)}};
    SendMessageA(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// The rectangle in the parent's client coordinates (the screen for a
// top-level window).
RECT InParent(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    if (HWND parent = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(parent, &a);
        ScreenToClient(parent, &b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    return r;
}

// The rectangle after the pointer moved by (dx, dy) from where the loop
// began: the whole window for a move, else the edges `edge` names, kept
// within the tracking limits.
RECT Track(const RECT& start, int edge, LONG dx, LONG dy, const MINMAXINFO& mmi) {
    RECT r = start;
    if (edge == 0) return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    auto width = [&](LONG wanted) {
        return std::clamp<LONG>(wanted, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
    };
    auto height = [&](LONG wanted) {
        return std::clamp<LONG>(wanted, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
    };
    if (left) r.left = r.right - width(start.right - start.left - dx);
    if (right) r.right = r.left + width(start.right - start.left + dx);
    if (top) r.top = r.bottom - height(start.bottom - start.top - dy);
    if (bottom) r.bottom = r.top + height(start.bottom - start.top + dy);
    return r;
}

void Place(HWND w, const RECT& r) {
    SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Follows the mouse (from `from`, screen coordinates, while the left button
// is down) or the arrow keys (Enter ends, Escape puts the window back).
void Loop(HWND w, int edge, bool mouse, POINT from) {
    const MINMAXINFO mmi = Limits(w);
    const RECT start = InParent(w);
    SendMessageA(w, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(w);
    LONG dx = 0, dy = 0;
    bool done = false;
    auto moveTo = [&](LONG x, LONG y) {
        dx = x;
        dy = y;
        RECT r = Track(start, edge, dx, dy, mmi);
        SendMessageA(w, edge ? WM_SIZING : WM_MOVING, static_cast<WPARAM>(edge),
                     reinterpret_cast<LPARAM>(&r));
        Place(w, r);
    };
    while (!done && IsWindow(w) && GetCapture() == w) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // The button as the device has it: a person's release may come
            // long after the press that started the loop.
            if (mouse && GetAsyncKeyState(VK_LBUTTON) >= 0) break;
            WaitMessage();
            continue;
        }
        if (FilterMessage(m, MSGF_SIZE)) continue;
        switch (m.message) {
            case WM_MOUSEMOVE:
                if (mouse) moveTo(m.pt.x - from.x, m.pt.y - from.y);
                break;
            case WM_LBUTTONUP:
            case WM_NCLBUTTONUP:
                // A release queued before the loop took the mouse comes as
                // a non-client one; it ends the loop all the same, or a
                // second click of a double click would be taken as a drag.
                if (m.message == WM_NCLBUTTONUP && !mouse) break;
                if (mouse) moveTo(m.pt.x - from.x, m.pt.y - from.y);
                done = true;
                break;
            case WM_KEYDOWN:
                if (m.wParam == VK_RETURN) done = true;
                if (m.wParam == VK_ESCAPE) {
                    Place(w, start);
                    done = true;
                }
                if (m.wParam == VK_LEFT) moveTo(dx - kKeyStep, dy);
                if (m.wParam == VK_RIGHT) moveTo(dx + kKeyStep, dy);
                if (m.wParam == VK_UP) moveTo(dx, dy - kKeyStep);
                if (m.wParam == VK_DOWN) moveTo(dx, dy + kKeyStep);
                break;
            default:
                if (m.message != WM_KEYUP && m.message != WM_CHAR) {
                    TranslateMessage(&m);
                    DispatchMessageA(&m);
                }
        }
    }
    if (GetCapture() == w) ReleaseCapture();
    SendMessageA(w, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

LRESULT SysCommand(HWND w, WPARAM command, LPARAM at) {
    const POINT from{static_cast<SHORT>(LOWORD(at)), static_cast<SHORT>(HIWORD(at))};
    const bool mouse = at != 0;
    switch (command & 0xFFF0) {
        case SC_MOVE:
            if (!IsZoomed(w) && !IsIconic(w)) Loop(w, 0, mouse, from);
            return 0;
        case SC_SIZE:
            // From the keyboard no edge is named: the arrows move the
            // bottom-right corner.
            if (!IsZoomed(w) && !IsIconic(w))
                Loop(w, (command & 0x0F) ? static_cast<int>(command & 0x0F) : WMSZ_BOTTOMRIGHT,
                     mouse, from);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(w, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(w, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE:
            ShowWindow(w, SW_RESTORE);
            return 0;
        case SC_CLOSE:
            SendMessageA(w, WM_CLOSE, 0, 0);
            return 0;
        case SC_VSCROLL:
        case SC_HSCROLL:
            TrackScrollBar(w, (command & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ, from);
            return 0;
        case SC_MOUSEMENU:
            TrackFromMouse(w, static_cast<int>(command & 0x0F), from);
            return 0;
        case SC_KEYMENU:
            TrackFromKeys(w, static_cast<char>(at));
            return 0;
        default:
            return 0;
    }
}

LRESULT NcButtonDown(HWND w, int hit, LPARAM at) {
    DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    if (hit == HTMENU || hit == HTSYSMENU)
        return SendMessageA(w, WM_SYSCOMMAND, static_cast<WPARAM>(SC_MOUSEMENU | hit), at);
    if (hit == HTCAPTION) return SendMessageA(w, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, at);
    if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && (style & WS_THICKFRAME))
        return SendMessageA(w, WM_SYSCOMMAND,
                            static_cast<WPARAM>(SC_SIZE + hit - HTLEFT + WMSZ_LEFT), at);
    if (hit == HTVSCROLL || hit == HTHSCROLL)
        return SendMessageA(w, WM_SYSCOMMAND,
                            static_cast<WPARAM>((hit == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | hit),
                            at);
    // Caption buttons act on release over the same button (no pressed
    // state is followed yet: the press itself commands).
    if (hit == HTCLOSE) return SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, at);
    if (hit == HTMINBUTTON && (style & WS_MINIMIZEBOX))
        return SendMessageA(w, WM_SYSCOMMAND, IsIconic(w) ? SC_RESTORE : SC_MINIMIZE, at);
    if (hit == HTMAXBUTTON && (style & WS_MAXIMIZEBOX))
        return SendMessageA(w, WM_SYSCOMMAND, IsZoomed(w) ? SC_RESTORE : SC_MAXIMIZE, at);
    return 0;
}

LRESULT NcDoubleClick(HWND w, int hit, LPARAM at) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    if (hit == HTCAPTION && (style & WS_MAXIMIZEBOX))
        return SendMessageA(w, WM_SYSCOMMAND, IsZoomed(w) || IsIconic(w) ? SC_RESTORE : SC_MAXIMIZE,
                            at);
    if (hit == HTSYSMENU) return SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, at);
    return 0;
}

}  // namespace plat::user
