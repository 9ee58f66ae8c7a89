// DefWindowProcA: the default handling of the messages the window manager
// itself relies on. Non-client drawing and the system keys come later.
#include <algorithm>
#include <cstring>

#include "user/frame_painting.h"
#include "user/frames.h"
#include "user/input_state.h"
#include "user/menu_tracking.h"
#include "user/size_move.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/sound.h"
#include "win/system_colours.h"

namespace plat::user {
namespace {

Window* Parent(Window* w) {
    return w && IsChildWindow(*w) ? w->parent : nullptr;
}

LRESULT CopyText(Window* w, WPARAM size, LPARAM buffer) {
    auto* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0) return 0;
    Lock lock(TheTable().mu);
    const size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, w->text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

void SetText(Window* w, LPCSTR text) {
    Lock lock(TheTable().mu);
    if (IS_INTRESOURCE(text))
        w->text.clear();  // an ordinal title (a resource) is no text
    else
        w->text = text;
}

FrameLayout LayoutOf(Window* w, LONG width, LONG height) {
    return LayOutWindowFrame(w->handle, static_cast<int>(width), static_cast<int>(height));
}

LRESULT PositionChanged(Window* w, const WINDOWPOS& pos) {
    RECT client;
    UINT kind = SIZE_RESTORED;
    {
        Lock lock(TheTable().mu);
        client = w->client;
        if (w->style & WS_MINIMIZE) kind = SIZE_MINIMIZED;
        if (w->style & WS_MAXIMIZE) kind = SIZE_MAXIMIZED;
    }
    if (!(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED)) {
        const LPARAM size = kind == SIZE_MINIMIZED
                                ? 0
                                : MAKELONG(client.right - client.left, client.bottom - client.top);
        Send(w, WM_SIZE, kind, size);
    }
    if (!(pos.flags & SWP_NOMOVE)) Send(w, WM_MOVE, 0, MAKELONG(client.left, client.top));
    return 0;
}

LRESULT SetCursorDefault(Window* w, WPARAM wp, LPARAM lp) {
    if (Window* parent = Parent(w); parent && Send(parent, WM_SETCURSOR, wp, lp)) return TRUE;
    const auto hit = static_cast<SHORT>(LOWORD(lp));
    const WORD mouse = HIWORD(lp);
    if (hit == HTERROR) {
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
            MessageBeep(0);
        return FALSE;
    }
    HCURSOR shape;
    {
        Lock lock(TheTable().mu);
        shape = hit == HTCLIENT ? w->cls->cursor : nullptr;
    }
    if (hit == HTCLIENT && shape)
        SetCursor(shape);
    else if (hit != HTCLIENT)
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return FALSE;
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Live(hWnd);
    if (!w) return 0;
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs && cs->lpszName) SetText(w, cs->lpszName);
            return TRUE;
        }
        case WM_NCCALCSIZE: {
            // The new window rectangle becomes the client rectangle.
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(lParam);
            const FrameLayout f = LayoutOf(w, r->right - r->left, r->bottom - r->top);
            *r = RECT{r->left + f.client.left, r->top + f.client.top, r->left + f.client.right,
                      r->top + f.client.bottom};
            return 0;
        }
        case WM_NCHITTEST: {
            RECT r;
            GetWindowRect(hWnd, &r);
            const POINT p{static_cast<SHORT>(LOWORD(lParam)) - r.left,
                          static_cast<SHORT>(HIWORD(lParam)) - r.top};
            const int width = r.right - r.left, height = r.bottom - r.top;
            DWORD style;
            {
                Lock lock(TheTable().mu);
                style = w->style;
            }
            return HitFrame(LayoutOf(w, width, height), style, width, height, p);
        }
        case WM_GETTEXT:
            return CopyText(w, wParam, lParam);
        case WM_GETTEXTLENGTH: {
            Lock lock(TheTable().mu);
            return static_cast<LRESULT>(w->text.size());
        }
        case WM_SETTEXT:
            SetText(w, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_WINDOWPOSCHANGED:
            return PositionChanged(w, *reinterpret_cast<const WINDOWPOS*>(lParam));
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hWnd);
            return 0;
        case WM_NCACTIVATE:
            return NcActivate(hWnd, wParam != 0);
        case WM_NCPAINT:
            PaintFrame(hWnd, reinterpret_cast<HRGN>(wParam));
            return 0;
        case WM_MOUSEACTIVATE:
            if (Window* parent = Parent(w)) {
                if (LRESULT r = Send(parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
            }
            return MA_ACTIVATE;
        case WM_SETCURSOR:
            return SetCursorDefault(w, wParam, lParam);
        case WM_MOUSEWHEEL:
            if (Window* parent = Parent(w)) return Send(parent, Msg, wParam, lParam);
            return 0;
        case WM_NCLBUTTONDOWN:
            return NcButtonDown(hWnd, static_cast<int>(wParam), lParam);
        case WM_NCLBUTTONDBLCLK:
            return NcDoubleClick(hWnd, static_cast<int>(wParam), lParam);
        case WM_SYSCOMMAND:
            return SysCommand(hWnd, wParam, lParam);
        case WM_ERASEBKGND: {
            // The class brush, or a system colour given as COLOR_* + 1.
            HBRUSH brush;
            {
                Lock lock(TheTable().mu);
                brush = w->cls->background;
            }
            if (!brush) return 0;
            const auto index = reinterpret_cast<uintptr_t>(brush);
            if (index <= COLOR_INFOBK + 1) brush = GetSysColorBrush(static_cast<int>(index) - 1);
            RECT r;
            GetClientRect(hWnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_CANCELMODE:
            if (InMenuLoop()) EndMenu();
            if (GetCapture() == hWnd) ReleaseCapture();
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the top-level window.
            if (wParam == VK_F4 && (lParam & (1 << 29)) && !(GetKeyState(VK_CONTROL) < 0))
                SendMessageA(TopLevelOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSKEYUP:
        case WM_KEYUP: {
            // Alt pressed and released alone, or F10: the keyboard enters
            // the menu bar.
            const bool alone = plat::AltAloneInMessages();
            if ((wParam == VK_MENU && alone && Msg == WM_SYSKEYUP) || wParam == VK_F10)
                SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        }
        case WM_SYSCHAR:
            if (lParam & (1 << 29))
                SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
            else
                MessageBeep(0);
            return 0;
        default:
            return 0;
    }
}
