// Menu bars in the frame's non-client area, and the windows' system menus.
#include <algorithm>
#include <utility>

#include "plat/assert.h"
#include "user/frame_painting.h"
#include "user/frames.h"
#include "user/menu_drawing.h"
#include "win/errors.h"
#include "win/metrics.h"
#include "win/paint.h"

namespace plat::user {
namespace {

struct SystemItem {
    UINT flags;
    UINT id;
    const char* text;
};
// The system menu a window starts with; then its last items: Close (the
// default, with Alt+F4), or for an MDI child Close with Ctrl+F4 and Next.
constexpr SystemItem kSystemMenu[] = {
    {MF_STRING, SC_RESTORE, "&Restore"},   {MF_STRING, SC_MOVE, "&Move"},
    {MF_STRING, SC_SIZE, "&Size"},         {MF_STRING, SC_MINIMIZE, "Mi&nimize"},
    {MF_STRING, SC_MAXIMIZE, "Ma&ximize"}, {MF_SEPARATOR, 0, nullptr},
};
constexpr SystemItem kWindowEnd[] = {{MF_STRING | MF_DEFAULT, SC_CLOSE, "&Close\tAlt+F4"}};
constexpr SystemItem kChildEnd[] = {
    {MF_STRING | MF_DEFAULT, SC_CLOSE, "&Close\tCtrl+F4"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6"},
};

constexpr DWORD kExMdiChild = 0x00000040L;  // WS_EX_MDICHILD

HMENU BarOf(HWND hwnd) {
    Lock lock(TheTable().mu);
    Window* w = FindWindowRecord(TheTable(), hwnd);
    if (!w || IsChildWindow(*w)) return nullptr;
    return reinterpret_cast<HMENU>(w->id);
}

// Lays the frame out again and redraws it.
void FrameChanged(HWND hwnd) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

FrameLayout LayOutWindowFrame(HWND hwnd, int width, int height) {
    QX_ASSERT(!HoldsTableLock());
    DWORD style = 0, exStyle = 0;
    HMENU menu = nullptr;
    {
        Lock lock(TheTable().mu);
        Window* w = FindWindowRecord(TheTable(), hwnd);
        if (!w) return LayOutFrame(0, 0, 0, width, height);
        style = w->style;
        exStyle = w->exStyle;
        // A minimised window shows its title alone.
        if (!IsChildWindow(*w) && w->id && !(w->style & WS_MINIMIZE))
            menu = reinterpret_cast<HMENU>(w->id);
    }
    const int line = GetSystemMetrics(SM_CYMENU);
    FrameLayout f = LayOutFrame(style, exStyle, menu ? line : 0, width, height);
    if (!menu || !IsMenu(menu)) return f;
    const int bar = LayOutBar(hwnd, menu, POINT{f.menu.left, f.menu.top},
                              static_cast<int>(f.menu.right - f.menu.left));
    return bar == line ? f : LayOutFrame(style, exStyle, bar, width, height);
}

void DrawBarItems(HDC dc, HWND owner, HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        DrawMenuItem(dc, owner, menu, static_cast<size_t>(i), true, ODA_DRAWENTIRE);
}

// The system menu a window starts with, for an MDI child or not.
HMENU MakeSystemMenu(bool child) {
    HMENU m = CreatePopupMenu();
    auto append = [&](const SystemItem& item) { AppendMenuA(m, item.flags, item.id, item.text); };
    for (const SystemItem& item : kSystemMenu) append(item);
    if (child)
        for (const SystemItem& item : kChildEnd) append(item);
    else
        for (const SystemItem& item : kWindowEnd) append(item);
    Lock lock(TheTable().mu);
    FindMenu(m)->system = true;
    return m;
}

// Forgets a destroyed window's menus: its menu bar and system menu go with
// it.
void DestroyWindowMenus(HWND hwnd) {
    HMENU bar = nullptr, system = nullptr;
    {
        Lock lock(TheTable().mu);
        Window* w = FindWindowRecord(TheTable(), hwnd);
        if (!w) return;
        if (!IsChildWindow(*w)) bar = reinterpret_cast<HMENU>(w->id);
        system = std::exchange(w->sysMenu, nullptr);
    }
    if (bar && IsMenu(bar)) DestroyMenu(bar);
    if (system && IsMenu(system)) DestroyMenu(system);
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

HMENU WINAPI GetMenu(HWND hWnd) {
    return Live(hWnd) ? BarOf(hWnd) : nullptr;
}

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
    Window* w = Live(hWnd);
    if (!w) return FALSE;
    {
        Lock lock(TheTable().mu);
        if (IsChildWindow(*w) || (hMenu && !LiveMenu(hMenu))) return FALSE;
        w->id = reinterpret_cast<LONG_PTR>(hMenu);
    }
    FrameChanged(hWnd);
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hWnd) {
    if (!Live(hWnd)) return FALSE;
    FrameChanged(hWnd);
    return TRUE;
}

HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
    Window* w = Live(hWnd);
    if (!w) return nullptr;
    HMENU copy;
    bool child;
    {
        Lock lock(TheTable().mu);
        copy = w->sysMenu;
        child = (w->exStyle & kExMdiChild) != 0;
        if (bRevert) w->sysMenu = nullptr;
    }
    if (bRevert) {
        if (copy) DestroyMenu(copy);
        return nullptr;
    }
    if (copy && IsMenu(copy)) return copy;
    copy = MakeSystemMenu(child);
    Lock lock(TheTable().mu);
    w->sysMenu = copy;
    FindMenu(copy)->owner = hWnd;
    return copy;
}

BOOL WINAPI HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite) {
    if (!Live(hWnd)) return FALSE;
    {
        Lock lock(TheTable().mu);
        Menu* m = LiveMenu(hMenu);
        if (!m) return FALSE;
        auto ref = FindItem(m, uIDHiliteItem, uHilite);
        if (!ref) return FALSE;
        UINT& state = ref->item().state;
        state = (uHilite & MF_HILITE) ? state | MF_HILITE : state & ~static_cast<UINT>(MF_HILITE);
    }
    if (BarOf(hWnd) == hMenu) PaintFrame(hWnd);
    return TRUE;
}

BOOL WINAPI GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem) {
    if (!lprcItem) return FALSE;
    RECT r;
    HWND popup;
    {
        Lock lock(TheTable().mu);
        Menu* m = LiveMenu(hMenu);
        if (!m || uItem >= m->items.size()) return FALSE;
        r = m->items[uItem].rect;
        popup = m->popup;
    }
    POINT origin{0, 0};
    if (popup) {
        ClientToScreen(popup, &origin);
    } else {
        if (!hWnd || BarOf(hWnd) != hMenu) return FALSE;
        RECT w;
        GetWindowRect(hWnd, &w);
        origin = POINT{w.left, w.top};
    }
    *lprcItem = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    return TRUE;
}

}  // extern "C"
