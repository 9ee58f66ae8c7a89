// Pop-up menus on the screen: top-level windows of the system class
// "#32768" that never take the activation, drawn from their menu.
#include "user/menu_windows.h"

#include "user/menu_drawing.h"
#include "win/paint.h"

namespace plat::user {
namespace {

constexpr char kClass[] = "#32768";

// WM_PAINT: the pop-up's items, drawn for the window that owns the menu.
LRESULT OnPaint(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT client;
    GetClientRect(w, &client);
    const auto menu = reinterpret_cast<HMENU>(GetWindowLongPtrA(w, GWLP_USERDATA));
    DrawPopup(dc, PopupOwner(w), menu, client);
    EndPaint(w, &ps);
    return 0;
}

// A menu's pop-up never takes the activation (WM_MOUSEACTIVATE), and its
// paint fills it (nothing to erase).
LRESULT CALLBACK PopupProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            return OnPaint(w);
        default:
            return DefWindowProcA(w, m, wp, lp);
    }
}

void Register() {
    WNDCLASSA wc{};
    if (GetClassInfoA(nullptr, kClass, &wc)) return;
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = PopupProc;
    wc.cbWndExtra = sizeof(HWND);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
}

}  // namespace

HWND OpenPopupWindow(HMENU menu, HWND owner, RECT r) {
    Register();
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, "", WS_POPUP, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr, nullptr);
    if (!w) return nullptr;
    SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(menu));
    SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(owner));
    {
        Lock lock(TheTable().mu);
        if (Menu* m = FindMenu(menu)) m->popup = w;
    }
    ShowWindow(w, SW_SHOWNOACTIVATE);
    UpdateWindow(w);
    return w;
}

void ClosePopupWindow(HWND w, HMENU menu) {
    {
        Lock lock(TheTable().mu);
        if (Menu* m = FindMenu(menu); m && m->popup == w) m->popup = nullptr;
    }
    if (IsWindow(w)) DestroyWindow(w);
}

HWND PopupOwner(HWND popup) {
    return reinterpret_cast<HWND>(GetWindowLongPtrA(popup, 0));
}

}  // namespace plat::user
