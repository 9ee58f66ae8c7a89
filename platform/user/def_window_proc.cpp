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

// WM_NCCREATE: the window's text from the creation; TRUE goes on making it.
LRESULT OnNcCreate(Window* w, WPARAM, LPARAM lp) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    if (cs && cs->lpszName) SetText(w, cs->lpszName);
    return TRUE;
}

// WM_NCCALCSIZE: the client area is the window less its frame (and menu
// bar), in the rectangle given.
LRESULT OnNcCalcSize(Window* w, WPARAM wp, LPARAM lp) {
    RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
    const FrameLayout f = LayoutOf(w, r->right - r->left, r->bottom - r->top);
    *r = RECT{r->left + f.client.left, r->top + f.client.top, r->left + f.client.right,
              r->top + f.client.bottom};
    return 0;
}

// WM_NCHITTEST: the part of the frame (or the client area) at a screen
// point.
LRESULT OnNcHitTest(Window* w, WPARAM, LPARAM lp) {
    RECT r;
    GetWindowRect(w->handle, &r);
    const POINT p{static_cast<SHORT>(LOWORD(lp)) - r.left, static_cast<SHORT>(HIWORD(lp)) - r.top};
    const int width = r.right - r.left, height = r.bottom - r.top;
    DWORD style;
    {
        Lock lock(TheTable().mu);
        style = w->style;
    }
    return HitFrame(LayoutOf(w, width, height), style, width, height, p);
}

// WM_GETTEXT: as much of the window's text as the buffer holds,
// zero-terminated; the characters copied.
LRESULT OnGetText(Window* w, WPARAM wp, LPARAM lp) {
    return CopyText(w, wp, lp);
}

// WM_GETTEXTLENGTH: the text's length.
LRESULT OnGetTextLength(Window* w, WPARAM, LPARAM) {
    Lock lock(TheTable().mu);
    return static_cast<LRESULT>(w->text.size());
}

// WM_SETTEXT: the window's text (NULL: none); a caption shows it.
LRESULT OnSetText(Window* w, WPARAM, LPARAM lp) {
    SetText(w, lp ? reinterpret_cast<LPCSTR>(lp) : "");
    Lock lock(TheTable().mu);
    if ((w->style & WS_CAPTION) == WS_CAPTION && Visible(*w)) w->frame = true;
    return TRUE;
}

// WM_CLOSE: the window is destroyed.
LRESULT OnClose(Window* w, WPARAM, LPARAM) {
    DestroyWindow(w->handle);
    return 0;
}

// WM_WINDOWPOSCHANGED: WM_SIZE and WM_MOVE as the change calls for.
LRESULT OnWindowPosChanged(Window* w, WPARAM, LPARAM lp) {
    return PositionChanged(w, *reinterpret_cast<const WINDOWPOS*>(lp));
}

// WM_ACTIVATE: an activated window not minimised takes the focus.
LRESULT OnActivate(Window* w, WPARAM wp, LPARAM) {
    if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) SetFocus(w->handle);
    return 0;
}

// WM_NCACTIVATE: the caption drawn active or not; TRUE lets the change
// happen.
LRESULT OnNcActivate(Window* w, WPARAM wp, LPARAM) {
    return NcActivate(w->handle, wp != 0);
}

// WM_NCPAINT: the frame, caption, menu bar and scroll bars, within the
// region given.
LRESULT OnNcPaint(Window* w, WPARAM wp, LPARAM) {
    PaintFrame(w->handle, reinterpret_cast<HRGN>(wp));
    return 0;
}

// WM_MOUSEACTIVATE: a child asks its parent first; else MA_ACTIVATE.
LRESULT OnMouseActivate(Window* w, WPARAM wp, LPARAM lp) {
    if (Window* parent = Parent(w)) {
        if (LRESULT r = Send(parent, WM_MOUSEACTIVATE, wp, lp)) return r;
    }
    return MA_ACTIVATE;
}

// WM_SETCURSOR: the parent's choice first; in the client area the class
// cursor, over the frame the arrow, a beep for a press on nothing.
LRESULT OnSetCursor(Window* w, WPARAM wp, LPARAM lp) {
    return SetCursorDefault(w, wp, lp);
}

// WM_MOUSEWHEEL: a child passes the wheel to its parent.
LRESULT OnMouseWheel(Window* w, WPARAM wp, LPARAM lp) {
    if (Window* parent = Parent(w)) return Send(parent, WM_MOUSEWHEEL, wp, lp);
    return 0;
}

// WM_RBUTTONUP: the right button released asks for the window's shortcut
// menu (WM_CONTEXTMENU at the screen point).
LRESULT OnRButtonUp(Window* w, WPARAM, LPARAM lp) {
    POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    ClientToScreen(w->handle, &at);
    return SendMessageA(w->handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->handle),
                        MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

// WM_CONTEXTMENU: a child without a menu of its own passes the request up.
LRESULT OnContextMenu(Window* w, WPARAM wp, LPARAM lp) {
    if (Window* parent = Parent(w)) return Send(parent, WM_CONTEXTMENU, wp, lp);
    return 0;
}

// WM_NCLBUTTONDOWN: a press on the frame moves, sizes, or presses a caption
// button, the system menu or the menu bar.
LRESULT OnNcLButtonDown(Window* w, WPARAM wp, LPARAM lp) {
    return NcButtonDown(w->handle, static_cast<int>(wp), lp);
}

// WM_NCLBUTTONDBLCLK: a double click on the caption maximises or restores;
// on the system menu it closes.
LRESULT OnNcLButtonDblClk(Window* w, WPARAM wp, LPARAM lp) {
    return NcDoubleClick(w->handle, static_cast<int>(wp), lp);
}

// WM_SYSCOMMAND: the SC_ commands (size, move, minimise, maximise,
// restore, close, the menus by keyboard).
LRESULT OnSysCommand(Window* w, WPARAM wp, LPARAM lp) {
    return SysCommand(w->handle, wp, lp);
}

// WM_ERASEBKGND: the class brush (a system colour given as COLOR_ + 1)
// fills the client area; 0 when the class has none.
LRESULT OnEraseBkgnd(Window* w, WPARAM wp, LPARAM) {
    HBRUSH brush;
    {
        Lock lock(TheTable().mu);
        brush = w->cls->background;
    }
    if (!brush) return 0;
    const auto index = reinterpret_cast<uintptr_t>(brush);
    if (index <= COLOR_INFOBK + 1) brush = GetSysColorBrush(static_cast<int>(index) - 1);
    RECT r;
    GetClientRect(w->handle, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, brush);
    return 1;
}

// WM_PAINT: the update region validated (BeginPaint and EndPaint).
LRESULT OnPaint(Window* w, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    BeginPaint(w->handle, &ps);
    EndPaint(w->handle, &ps);
    return 0;
}

// WM_CANCELMODE: an open menu ends, the window's capture goes.
LRESULT OnCancelMode(Window* w, WPARAM, LPARAM) {
    if (InMenuLoop()) EndMenu();
    if (GetCapture() == w->handle) ReleaseCapture();
    return 0;
}

// WM_SYSKEYDOWN: Alt+F4 closes the top-level window.
LRESULT OnSysKeyDown(Window* w, WPARAM wp, LPARAM lp) {
    if (wp == VK_F4 && (lp & (1 << 29)) && !(GetKeyState(VK_CONTROL) < 0))
        SendMessageA(TopLevelOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

// WM_KEYUP and WM_SYSKEYUP: Alt pressed and released alone, or F10,
// enters the menu bar.
template <UINT msg>
LRESULT OnKeyUp(Window* w, WPARAM wp, LPARAM) {
    const bool alone = plat::AltAloneInMessages();
    if ((wp == VK_MENU && alone && msg == WM_SYSKEYUP) || wp == VK_F10)
        SendMessageA(w->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
    return 0;
}

// WM_SYSCHAR: Alt and a character opens the menu item it names; without
// Alt (F10's menus) it beeps.
LRESULT OnSysChar(Window* w, WPARAM wp, LPARAM lp) {
    if (lp & (1 << 29))
        SendMessageA(w->handle, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp));
    else
        MessageBeep(0);
    return 0;
}

struct DefaultRoute {
    UINT msg;
    LRESULT (*handler)(Window*, WPARAM, LPARAM);
};

constexpr DefaultRoute kRoutes[] = {
    {WM_NCCREATE, OnNcCreate},
    {WM_NCCALCSIZE, OnNcCalcSize},
    {WM_NCHITTEST, OnNcHitTest},
    {WM_GETTEXT, OnGetText},
    {WM_GETTEXTLENGTH, OnGetTextLength},
    {WM_SETTEXT, OnSetText},
    {WM_CLOSE, OnClose},
    {WM_WINDOWPOSCHANGED, OnWindowPosChanged},
    {WM_ACTIVATE, OnActivate},
    {WM_NCACTIVATE, OnNcActivate},
    {WM_NCPAINT, OnNcPaint},
    {WM_MOUSEACTIVATE, OnMouseActivate},
    {WM_SETCURSOR, OnSetCursor},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_RBUTTONUP, OnRButtonUp},
    {WM_CONTEXTMENU, OnContextMenu},
    {WM_NCLBUTTONDOWN, OnNcLButtonDown},
    {WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk},
    {WM_SYSCOMMAND, OnSysCommand},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_PAINT, OnPaint},
    {WM_CANCELMODE, OnCancelMode},
    {WM_SYSKEYDOWN, OnSysKeyDown},
    {WM_SYSKEYUP, OnKeyUp<WM_SYSKEYUP>},
    {WM_KEYUP, OnKeyUp<WM_KEYUP>},
    {WM_SYSCHAR, OnSysChar},
};

}  // namespace
}  // namespace plat::user

using namespace plat::user;

// The messages not listed get 0.
extern "C" LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Live(hWnd);
    if (!w) return 0;
    for (const DefaultRoute& r : kRoutes)
        if (r.msg == Msg) return r.handler(w, wParam, lParam);
    return 0;
}
