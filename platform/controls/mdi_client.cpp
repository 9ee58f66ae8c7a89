// The MDI client window, its children's activation, maximising and
// arrangement, the Window menu, and the frame's and children's default
// procedures.
#include "controls/mdi_client.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/assert.h"
#include "plat/window_services.h"
#include "win/frames.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/metrics.h"
#include "win/system_colours.h"

namespace plat::controls {
namespace {

constexpr int kListed = 9;  // children the Window menu names

struct Client : WindowState {
    HWND frame = nullptr;
    HMENU windowMenu = nullptr;
    UINT firstId = 0;
    std::vector<HWND> children;  // in the order they were made
    HWND active = nullptr;
    bool maximized = false;          // the active child is maximised
    HMENU barWithButtons = nullptr;  // the frame menu holding the maximised child's items
    std::string frameTitle;          // the frame's own title while a child is maximised
    bool separatorAdded = false;     // the Window menu's separator before the list is ours
};

// The client's state; the copy keeps it while the caller sends messages
// (after which the caller looks it up again: the client may be gone).
std::shared_ptr<Client> ClientOf(HWND client) {
    return StateOf<Client>(client);
}

HWND ClientOfChild(HWND child) {
    HWND parent = GetParent(child);
    return ClientOf(parent) ? parent : nullptr;
}

std::string TextOf(HWND w) {
    char buffer[256];
    const int n = GetWindowTextA(w, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(std::max(n, 0)));
}

// Window menu: the children listed after a separator, the active one
// checked.
void RefreshWindowMenu(Client& c) {
    HMENU m = c.windowMenu;
    if (!m || !IsMenu(m)) return;
    for (int i = 0; i <= kListed; ++i)
        while (DeleteMenu(m, c.firstId + static_cast<UINT>(i), MF_BYCOMMAND)) {
        }
    if (c.separatorAdded) {
        const int last = GetMenuItemCount(m) - 1;
        if (last >= 0 && (GetMenuState(m, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
            DeleteMenu(m, static_cast<UINT>(last), MF_BYPOSITION);
        c.separatorAdded = false;
    }
    if (c.children.empty()) return;
    if (GetMenuItemCount(m) > 0) {
        AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
        c.separatorAdded = true;
    }
    for (size_t i = 0; i < c.children.size() && i < kListed; ++i) {
        const std::string text = "&" + std::to_string(i + 1) + " " + TextOf(c.children[i]);
        AppendMenuA(m, static_cast<UINT>(c.children[i] == c.active ? MF_CHECKED : MF_STRING),
                    c.firstId + static_cast<UINT>(i), text.c_str());
    }
    if (c.children.size() > kListed)
        AppendMenuA(m, MF_STRING, c.firstId + kListed, "&More Windows...");
}

void Renumber(Client& c) {
    for (size_t i = 0; i < c.children.size(); ++i)
        SetWindowLongA(c.children[i], GWL_ID, static_cast<LONG>(c.firstId + i));
}

// The rectangle a maximised child takes: the client's, its frame outside.
RECT MaximizedRect(HWND client, HWND child) {
    RECT r;
    GetClientRect(client, &r);
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)));
    return r;
}

// The frame's bar with or without the maximised child's items: its
// system-menu icon first, its caption buttons at the right end.
void BarButtons(Client& c, HWND child) {
    if (c.barWithButtons && IsMenu(c.barWithButtons)) {
        HMENU bar = c.barWithButtons;
        // The icon item opens the child's system menu: removed, not destroyed.
        if (GetMenuItemCount(bar) > 0) RemoveMenu(bar, 0, MF_BYPOSITION);
        for (UINT id : {SC_MINIMIZE, SC_RESTORE, SC_CLOSE}) RemoveMenu(bar, id, MF_BYCOMMAND);
    }
    c.barWithButtons = nullptr;
    HMENU bar = c.frame ? GetMenu(c.frame) : nullptr;
    if (child && bar) {
        HMENU system = GetSystemMenu(child, FALSE);
        InsertMenuA(bar, 0, MF_BYPOSITION | MF_BITMAP | MF_POPUP,
                    reinterpret_cast<UINT_PTR>(system), reinterpret_cast<LPCSTR>(HBMMENU_SYSTEM));
        const struct {
            UINT id;
            HBITMAP bitmap;
        } buttons[] = {{SC_MINIMIZE, HBMMENU_MBAR_MINIMIZE},
                       {SC_RESTORE, HBMMENU_MBAR_RESTORE},
                       {SC_CLOSE, HBMMENU_MBAR_CLOSE}};
        // The buttons act on the child: its handle is their item data (its
        // system menu's commands go to it already).
        MENUITEMINFOA onChild{};
        onChild.cbSize = sizeof onChild;
        onChild.fMask = MIIM_DATA;
        onChild.dwItemData = reinterpret_cast<ULONG_PTR>(child);
        for (const auto& b : buttons) {
            AppendMenuA(bar, MF_BITMAP | MF_HELP, b.id, reinterpret_cast<LPCSTR>(b.bitmap));
            SetMenuItemInfoA(bar, static_cast<UINT>(GetMenuItemCount(bar) - 1), TRUE, &onChild);
        }
        c.barWithButtons = bar;
    }
    if (c.frame) DrawMenuBar(c.frame);
}

void FrameTitle(Client& c, HWND child) {
    if (!c.frame) return;
    if (child && !c.maximized) c.frameTitle = TextOf(c.frame);  // the frame's own, kept
    const std::string title = child ? c.frameTitle + " - [" + TextOf(child) + "]" : c.frameTitle;
    SetWindowTextA(c.frame, title.c_str());
}

void Activate(HWND client, HWND child);

void Maximize(HWND client, HWND child) {
    std::shared_ptr<Client> c = ClientOf(client);
    if (!c) return;
    // The maximised child is the active one (activation passes a maximised
    // state on, so the child may be maximised already after it).
    if (c->active != child) {
        Activate(client, child);
        if ((c = ClientOf(client)) == nullptr || c->active != child) return;
    }
    if (!IsZoomed(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
    const RECT r = MaximizedRect(client, child);
    SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if ((c = ClientOf(client)) == nullptr) return;
    FrameTitle(*c, child);
    c->maximized = true;
    BarButtons(*c, child);
}

void Restore(HWND client, HWND child) {
    std::shared_ptr<Client> c = ClientOf(client);
    if (!c) return;
    const bool wasMax = IsZoomed(child);
    ShowWindow(child, SW_RESTORE);
    if ((c = ClientOf(client)) == nullptr || !wasMax || !c->maximized) return;
    c->maximized = false;
    BarButtons(*c, nullptr);
    FrameTitle(*c, nullptr);
}

void ArrangeIcons(HWND client) {
    std::shared_ptr<Client> c = ClientOf(client);
    if (!c) return;
    RECT area;
    GetClientRect(client, &area);
    const int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    int x = 0;
    for (HWND child : c->children)
        if (IsIconic(child)) {
            SetWindowPos(child, nullptr, x, area.bottom - cy, cx, cy,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            x += cx;
        }
}

void Minimize(HWND client, HWND child) {
    if (IsZoomed(child)) Restore(client, child);
    ShowWindow(child, SW_MINIMIZE);
    ArrangeIcons(client);
}

void Activate(HWND client, HWND child) {
    std::shared_ptr<Client> c = ClientOf(client);
    if (!c) return;
    const HWND old = c->active;
    if (old == child) return;
    const bool wasMax = c->maximized && old && IsZoomed(old);
    c->active = child;
    // An active child beyond the ninth takes the ninth place (and its id),
    // so that the Window menu lists it.
    const auto at = std::find(c->children.begin(), c->children.end(), child);
    if (at != c->children.end() && at - c->children.begin() >= kListed) {
        std::iter_swap(c->children.begin() + (kListed - 1), at);
        Renumber(*c);
    }
    if (child) SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Maximising passes on to the new child.
    if (wasMax && child) {
        Maximize(client, child);
        if (IsWindow(old)) {
            ShowWindow(old, SW_RESTORE);
        }
    }
    const auto wOld = reinterpret_cast<WPARAM>(old);
    const auto lNew = reinterpret_cast<LPARAM>(child);
    if (old && IsWindow(old)) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_MDIACTIVATE, wOld, lNew);
    }
    if (child) {
        // Its caption is coloured only while the frame is active.
        const bool frameActive = !c->frame || GetActiveWindow() == c->frame;
        SendMessageA(child, WM_NCACTIVATE, frameActive ? TRUE : FALSE, 0);
        SendMessageA(child, WM_MDIACTIVATE, wOld, lNew);
        SendMessageA(child, WM_CHILDACTIVATE, 0, 0);
        // The focus, only within an active frame: it would activate it.
        if (frameActive) SetFocus(child);
    }
    if ((c = ClientOf(client)) != nullptr) {
        if (wasMax && !child) {
            c->maximized = false;
            BarButtons(*c, nullptr);
            FrameTitle(*c, nullptr);
        }
        RefreshWindowMenu(*c);
    }
}

// The children in z-order, top first.
std::vector<HWND> ZOrder(HWND client) {
    std::vector<HWND> out;
    for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (ClientOfChild(w) == client && IsWindowVisible(w)) out.push_back(w);
    return out;
}

void Next(HWND client, HWND from, bool previous) {
    std::shared_ptr<Client> c = ClientOf(client);
    if (!c) return;
    if (!from) from = c->active;
    std::vector<HWND> order = ZOrder(client);
    if (order.size() < 2) return;
    std::erase(order, from);
    HWND next = previous ? order.back() : order.front();
    Activate(client, next);
    if (!previous && IsWindow(from))
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Remove(HWND client, HWND child) {
    std::shared_ptr<Client> c = ClientOf(client);
    if (!c || std::find(c->children.begin(), c->children.end(), child) == c->children.end()) return;
    std::erase(c->children, child);
    const bool wasActive = c->active == child;
    if (wasActive) {
        if (c->maximized) {
            c->maximized = false;
            BarButtons(*c, nullptr);
            FrameTitle(*c, nullptr);
        }
        c->active = nullptr;
        std::vector<HWND> order = ZOrder(client);
        std::erase(order, child);
        if (!order.empty()) {
            Activate(client, order.front());
        } else if (const HWND focus = GetFocus();
                   (!c->frame || GetActiveWindow() == c->frame) &&
                   (!focus || focus == child || IsChild(child, focus))) {
            // The last child gone: the client keeps the keys within the
            // active frame.
            SetFocus(client);
        }
    }
    if ((c = ClientOf(client)) != nullptr) {
        Renumber(*c);
        RefreshWindowMenu(*c);
    }
}

void Tile(HWND client, UINT how) {
    std::vector<HWND> order;
    bool icons = false;
    for (HWND w : ZOrder(client)) {
        if (IsIconic(w)) {
            icons = true;
        } else if (!((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(w))) {
            order.push_back(w);
        }
    }
    if (order.empty()) return;
    if (std::shared_ptr<Client> c = ClientOf(client); c && c->maximized) Restore(client, c->active);
    RECT area;
    GetClientRect(client, &area);
    if (icons) area.bottom -= GetSystemMetrics(SM_CYMINIMIZED);
    const int n = static_cast<int>(order.size());
    const int lines = n <= 3 ? n : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const bool vertical = !(how & MDITILE_HORIZONTAL);
    const int across = vertical ? area.right - area.left : area.bottom - area.top;
    const int along = vertical ? area.bottom - area.top : area.right - area.left;
    int k = 0;
    for (int line = 0; line < lines; ++line) {
        // The lines share the children; the last lines take one more each
        // when they do not divide evenly.
        const int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
        const int from = across * line / lines, to = across * (line + 1) / lines;
        for (int i = 0; i < inLine && k < n; ++i, ++k) {
            const int a = along * i / inLine, b = along * (i + 1) / inLine;
            const RECT r = vertical ? RECT{from, a, to, b} : RECT{a, from, b, to};
            SetWindowPos(order[static_cast<size_t>(k)], nullptr, r.left, r.top + area.top,
                         r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void Cascade(HWND client, UINT how) {
    std::vector<HWND> order;
    for (HWND w : ZOrder(client))
        if (!IsIconic(w) && !((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(w)))
            order.push_back(w);
    if (order.empty()) return;
    if (std::shared_ptr<Client> c = ClientOf(client); c && c->maximized && c->active)
        Restore(client, c->active);
    RECT area;
    GetClientRect(client, &area);
    const int d = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int n = static_cast<int>(order.size());
    const int cx = area.right - (n - 1) * d, cy = area.bottom - (n - 1) * d;
    for (int k = 0; k < n; ++k)
        SetWindowPos(order[static_cast<size_t>(n - 1 - k)], nullptr, k * d, k * d, cx, cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where a child asked for with CW_USEDEFAULT goes: three quarters of the
// client's size, and each new child a caption and a frame further down and
// right than the last, back to the corner when it would leave the client.
RECT DefaultChildRect(const Client& c, const MDICREATESTRUCTA& mcs) {
    RECT area{};
    GetClientRect(c.hwnd, &area);
    int x = mcs.x, y = mcs.y, cx = mcs.cx, cy = mcs.cy;
    if (cx == CW_USEDEFAULT) {
        cx = area.right * 3 / 4;
        cy = area.bottom * 3 / 4;
    }
    if (x == CW_USEDEFAULT) {
        const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        const int room = std::max(1, std::min(area.right - cx, area.bottom - cy) / step + 1);
        x = y = int(c.children.size() % size_t(room)) * step;
    }
    return RECT{x, y, x + cx, y + cy};
}

HWND CreateChild(HWND client, const MDICREATESTRUCTA& mcs) {
    std::shared_ptr<Client> c = ClientOf(client);
    if (!c) return nullptr;
    // CreateWindowExA adds the styles every MDI child has.
    const DWORD style =
        mcs.style & (WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE | WS_VSCROLL | WS_HSCROLL);
    const RECT at = DefaultChildRect(*c, mcs);
    return CreateWindowExA(WS_EX_MDICHILD, mcs.szClass, mcs.szTitle, style | WS_VISIBLE, at.left,
                           at.top, at.right - at.left, at.bottom - at.top, client, nullptr,
                           reinterpret_cast<HINSTANCE>(mcs.hOwner),
                           // The child's WM_CREATE finds the whole request; its
                           // own data is the request's lParam.
                           const_cast<MDICREATESTRUCTA*>(&mcs));
}

// A child made with WS_EX_MDICHILD joins its client: numbered, listed,
// activated when visible, maximised when made so.
void Adopt(HWND client, HWND child) {
    QX_ASSERT(GetParent(child) == client);  // CreateWindowExA tells the child's own parent
    std::shared_ptr<Client> c = ClientOf(client);
    if (!c) return;
    c->children.push_back(child);
    Renumber(*c);
    if (IsWindowVisible(child)) Activate(client, child);
    if ((c = ClientOf(client)) != nullptr) RefreshWindowMenu(*c);
    if (GetWindowLongA(child, GWL_STYLE) & WS_MAXIMIZE) Maximize(client, child);
}

}  // namespace

namespace {

// The child a message names in wParam, when it is one of this client's.
HWND OwnChild(const Client& c, WPARAM wp) {
    const auto child = reinterpret_cast<HWND>(wp);
    return ClientOfChild(child) == c.hwnd ? child : nullptr;
}

// WM_CREATE: the frame is the parent; the Window menu and the first child's
// id come from the CLIENTCREATESTRUCT.
LRESULT OnCreate(Client& c, WPARAM, LPARAM lp) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    c.frame = GetParent(c.hwnd);
    if (const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
        c.windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
        c.firstId = ccs->idFirstChild;
    }
    return 0;
}

// WM_MDICREATE: a child made as the MDICREATESTRUCTA asks (its WM_CREATE
// finding the request); its handle.
LRESULT OnMdiCreate(Client& c, WPARAM, LPARAM lp) {
    if (!lp) return 0;
    return reinterpret_cast<LRESULT>(
        CreateChild(c.hwnd, *reinterpret_cast<const MDICREATESTRUCTA*>(lp)));
}

// WM_MDIDESTROY: the child is destroyed (activation passing on).
LRESULT OnMdiDestroy(Client& c, WPARAM wp, LPARAM) {
    if (HWND child = OwnChild(c, wp)) DestroyWindow(child);
    return 0;
}

// WM_MDIACTIVATE: the child becomes the active one.
LRESULT OnMdiActivate(Client& c, WPARAM wp, LPARAM) {
    if (HWND child = OwnChild(c, wp)) Activate(c.hwnd, child);
    return 0;
}

// WM_MDIGETACTIVE: the active child, and through lParam whether it is
// maximised.
LRESULT OnMdiGetActive(Client& c, WPARAM, LPARAM lp) {
    if (lp) *reinterpret_cast<BOOL*>(lp) = c.maximized ? TRUE : FALSE;
    return reinterpret_cast<LRESULT>(c.active);
}

// WM_MDIMAXIMIZE: the child fills the client, its icon and buttons joining
// the frame's menu bar.
LRESULT OnMdiMaximize(Client& c, WPARAM wp, LPARAM) {
    if (HWND child = OwnChild(c, wp)) Maximize(c.hwnd, child);
    return 0;
}

// WM_MDIRESTORE: the child goes back to its size from maximised or
// minimised.
LRESULT OnMdiRestore(Client& c, WPARAM wp, LPARAM) {
    if (HWND child = OwnChild(c, wp)) Restore(c.hwnd, child);
    return 0;
}

// WM_MDINEXT: the next child (lParam non-zero: the previous) becomes
// active.
LRESULT OnMdiNext(Client& c, WPARAM wp, LPARAM lp) {
    Next(c.hwnd, reinterpret_cast<HWND>(wp), lp != 0);
    return 0;
}

// WM_MDITILE: the children side by side (MDITILE_HORIZONTAL: one above the
// other).
LRESULT OnMdiTile(Client& c, WPARAM wp, LPARAM) {
    Tile(c.hwnd, static_cast<UINT>(wp));
    return TRUE;
}

// WM_MDICASCADE: the children overlapping, each a caption lower.
LRESULT OnMdiCascade(Client& c, WPARAM wp, LPARAM) {
    Cascade(c.hwnd, static_cast<UINT>(wp));
    return TRUE;
}

// WM_MDIICONARRANGE: the minimised children in a row along the bottom.
LRESULT OnMdiIconArrange(Client& c, WPARAM, LPARAM) {
    ArrangeIcons(c.hwnd);
    return 0;
}

// WM_MDISETMENU: the frame's menu bar and the Window menu replaced (either
// may be NULL to keep it); the menu bar before.
LRESULT OnMdiSetMenu(Client& c, WPARAM wp, LPARAM lp) {
    HMENU old = GetMenu(c.frame);
    const HWND max = c.maximized ? c.active : nullptr;
    if (max) BarButtons(c, nullptr);
    if (wp) SetMenu(c.frame, reinterpret_cast<HMENU>(wp));
    if (lp) {
        // The list leaves the old Window menu for the new one.
        const std::vector<HWND> children = std::exchange(c.children, {});
        RefreshWindowMenu(c);
        c.children = children;
        c.windowMenu = reinterpret_cast<HMENU>(lp);
    }
    if (max) BarButtons(c, max);
    RefreshWindowMenu(c);
    return reinterpret_cast<LRESULT>(old);
}

// WM_MDIREFRESHMENU: the Window menu lists the children anew and the bar
// is drawn again; the frame's menu bar. From CreateWindowExA with a new
// child in wParam, the client lists that child first.
LRESULT OnMdiRefreshMenu(Client& c, WPARAM wp, LPARAM) {
    if (wp) {
        Adopt(c.hwnd, reinterpret_cast<HWND>(wp));
        return reinterpret_cast<LRESULT>(GetMenu(GetParent(c.hwnd)));
    }
    RefreshWindowMenu(c);
    DrawMenuBar(c.frame);
    return reinterpret_cast<LRESULT>(GetMenu(c.frame));
}

// WM_NCACTIVATE (from the frame): the active child's caption follows the
// frame's.
LRESULT OnNcActivate(Client& c, WPARAM wp, LPARAM lp) {
    if (c.active && IsWindow(c.active)) SendMessageA(c.active, WM_NCACTIVATE, wp, lp);
    return DefWindowProcA(c.hwnd, WM_NCACTIVATE, wp, lp);
}

// WM_SETFOCUS: the focus goes on to the active child.
LRESULT OnSetFocus(Client& c, WPARAM, LPARAM) {
    if (c.active && IsWindow(c.active)) SetFocus(c.active);
    return 0;
}

// WM_SIZE: a maximised child follows the client's size, minimised ones
// line up along its bottom.
LRESULT OnSize(Client& c, WPARAM wp, LPARAM lp) {
    if (c.maximized && c.active) {
        const RECT r = MaximizedRect(c.hwnd, c.active);
        SetWindowPos(c.active, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ArrangeIcons(c.hwnd);
    return DefWindowProcA(c.hwnd, WM_SIZE, wp, lp);
}

constexpr Route<Client> kRoutes[] = {
    {WM_CREATE, OnCreate},           {WM_NCDESTROY, OnNcDestroy<Client>},
    {WM_MDICREATE, OnMdiCreate},     {WM_MDIDESTROY, OnMdiDestroy},
    {WM_MDIACTIVATE, OnMdiActivate}, {WM_MDIGETACTIVE, OnMdiGetActive},
    {WM_MDIMAXIMIZE, OnMdiMaximize}, {WM_MDIRESTORE, OnMdiRestore},
    {WM_MDINEXT, OnMdiNext},         {WM_MDITILE, OnMdiTile},
    {WM_MDICASCADE, OnMdiCascade},   {WM_MDIICONARRANGE, OnMdiIconArrange},
    {WM_MDISETMENU, OnMdiSetMenu},   {WM_MDIREFRESHMENU, OnMdiRefreshMenu},
    {WM_SETFOCUS, OnSetFocus},       {WM_SIZE, OnSize},
    {WM_NCACTIVATE, OnNcActivate},
};

}  // namespace

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, hwnd, msg, wp, lp);
}

namespace {

// The frame's WM_COMMAND: a Window-menu item activates its child (restored
// from an icon), "More Windows..." lets the user choose one, and a system
// command from a maximised child's bar items goes to that child; false for
// the rest.
bool FrameCommand(HWND frame, HWND client, WPARAM wp, LPARAM lp, LRESULT* result) {
    const std::shared_ptr<Client> c = client ? ClientOf(client) : nullptr;
    if (!c) return false;
    const UINT id = LOWORD(wp);
    if (id >= c->firstId && id < c->firstId + kListed && id - c->firstId < c->children.size()) {
        HWND child = c->children[id - c->firstId];
        if (IsIconic(child)) Restore(client, child);
        Activate(client, child);
        *result = 0;
        return true;
    }
    if (id == c->firstId + kListed && c->children.size() > kListed) {
        const std::vector<HWND> children = c->children;
        const int chosen = ChooseMdiChild(frame, children, c->active);
        // The dialog's loop may have closed children, or the client.
        HWND child = chosen >= 0 ? children[static_cast<size_t>(chosen)] : nullptr;
        if (child && ClientOfChild(child) == client) {
            if (IsIconic(child)) Restore(client, child);
            Activate(client, child);
        }
        *result = 0;
        return true;
    }
    if (id < 0xF000 || !c->maximized || !c->active) return false;
    *result = SendMessageA(c->active, WM_SYSCOMMAND, wp, lp);
    return true;
}

// The frame's WM_SIZE: the client fills the frame's client area.
LRESULT FrameSize(HWND frame, HWND client, WPARAM wp, LPARAM lp) {
    if (!client) return DefWindowProcA(frame, WM_SIZE, wp, lp);
    RECT r;
    GetClientRect(frame, &r);
    MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
    return 0;
}

// The frame's WM_SETFOCUS: the focus goes on to the client (and so to the
// active child).
LRESULT FrameSetFocus(HWND client) {
    if (client) SetFocus(client);
    return 0;
}

// The frame's WM_MENUCHAR: Alt+- opens the active child's system menu.
LRESULT FrameMenuChar(HWND frame, HWND client, WPARAM wp, LPARAM lp) {
    const std::shared_ptr<Client> c = client ? ClientOf(client) : nullptr;
    if (!c || LOWORD(wp) != '-' || !c->active) return DefWindowProcA(frame, WM_MENUCHAR, wp, lp);
    PostMessageA(c->active, WM_SYSCOMMAND, SC_KEYMENU, '-');
    return MAKELONG(0, MNC_CLOSE);
}

// A child's WM_SYSCOMMAND: maximising, restoring, minimising, closing and
// moving to the next or previous child act within the client; false for
// the rest.
bool ChildSysCommand(HWND child, HWND client, WPARAM wp) {
    switch (wp & 0xFFF0) {
        case SC_MAXIMIZE:
            Activate(client, child);
            Maximize(client, child);
            return true;
        case SC_RESTORE:
            Restore(client, child);
            if (ClientOf(client)) ArrangeIcons(client);
            return true;
        case SC_MINIMIZE:
            Minimize(client, child);
            return true;
        case SC_CLOSE:
            // The child's procedure decides (its WM_CLOSE may refuse).
            SendMessageA(child, WM_CLOSE, 0, 0);
            return true;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            Next(client, child, (wp & 0xFFF0) == SC_PREVWINDOW);
            return true;
        default:
            return false;
    }
}

// A child's WM_GETMINMAXINFO: maximised, it fills the client with its frame
// outside.
void ChildMinMaxInfo(HWND child, HWND client, MINMAXINFO* mmi) {
    const RECT r = MaximizedRect(client, child);
    mmi->ptMaxSize = POINT{r.right - r.left, r.bottom - r.top};
    mmi->ptMaxPosition = POINT{r.left, r.top};
    mmi->ptMaxTrackSize.x = std::max(mmi->ptMaxTrackSize.x, mmi->ptMaxSize.x);
    mmi->ptMaxTrackSize.y = std::max(mmi->ptMaxTrackSize.y, mmi->ptMaxSize.y);
}

// A child's WM_SETTEXT: the Window menu lists the new title, and the frame
// shows it while the child is maximised and active.
LRESULT ChildSetText(HWND child, HWND client, WPARAM wp, LPARAM lp) {
    const LRESULT r = DefWindowProcA(child, WM_SETTEXT, wp, lp);
    if (const std::shared_ptr<Client> c = client ? ClientOf(client) : nullptr) {
        if (c->maximized && c->active == child) FrameTitle(*c, child);
        RefreshWindowMenu(*c);
    }
    return r;
}

// A child's WM_MOUSEACTIVATE: a press on an inactive child (its caption, its
// client area or a window within it) makes it the active child, on top.
LRESULT ChildMouseActivate(HWND child, HWND client, WPARAM wp, LPARAM lp) {
    const LRESULT how = DefWindowProcA(child, WM_MOUSEACTIVATE, wp, lp);
    if (how != MA_ACTIVATE && how != MA_ACTIVATEANDEAT) return how;
    if (const std::shared_ptr<Client> c = ClientOf(client); c && c->active != child)
        Activate(client, child);
    return how;
}

// A child's WM_SETFOCUS: a child given the focus becomes the active one.
void ChildSetFocus(HWND child, HWND client) {
    if (const std::shared_ptr<Client> c = ClientOf(client); c && c->active != child)
        Activate(client, child);
}

}  // namespace

}  // namespace plat::controls

using namespace plat::controls;

extern "C" {

LRESULT WINAPI DefFrameProcA(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam,
                             LPARAM lParam) {
    LRESULT result = 0;
    switch (uMsg) {
        case WM_COMMAND:
            if (FrameCommand(hWnd, hWndMDIClient, wParam, lParam, &result)) return result;
            break;
        case WM_SIZE:
            return FrameSize(hWnd, hWndMDIClient, wParam, lParam);
        case WM_SETFOCUS:
            return FrameSetFocus(hWndMDIClient);
        case WM_MENUCHAR:
            return FrameMenuChar(hWnd, hWndMDIClient, wParam, lParam);
        case WM_NCACTIVATE:
            // The active child's caption goes grey and coloured with the frame's.
            if (IsWindow(hWndMDIClient)) SendMessageA(hWndMDIClient, WM_NCACTIVATE, wParam, lParam);
            break;
        default:
            break;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

LRESULT WINAPI DefMDIChildProcA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HWND client = ClientOfChild(hWnd);
    if (!client) return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    switch (uMsg) {
        case WM_CHILDACTIVATE:
            Activate(client, hWnd);
            return 0;
        case WM_SETFOCUS:
            ChildSetFocus(hWnd, client);
            break;
        case WM_MOUSEACTIVATE:
            return ChildMouseActivate(hWnd, client, wParam, lParam);
        case WM_SYSCOMMAND:
            if (ChildSysCommand(hWnd, client, wParam)) return 0;
            break;
        case WM_MENUCHAR:
            return SendMessageA(GetParent(client), WM_MENUCHAR, wParam, lParam);
        case WM_GETMINMAXINFO:
            ChildMinMaxInfo(hWnd, client, reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_SETTEXT:
            return ChildSetText(hWnd, client, wParam, lParam);
        case WM_CLOSE:
            SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hWnd), 0);
            return 0;
        case WM_DESTROY:
            Remove(client, hWnd);
            break;
        default:
            break;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

HWND WINAPI CreateMDIWindowA(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                             int nWidth, int nHeight, HWND hWndParent, HINSTANCE hInstance,
                             LPARAM lParam) {
    MDICREATESTRUCTA mcs{lpClassName, lpWindowName, hInstance, X,     Y,
                         nWidth,      nHeight,      dwStyle,   lParam};
    return reinterpret_cast<HWND>(
        SendMessageA(hWndParent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

BOOL WINAPI TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg) {
    // The message first: most are no key press, and need no look at the client.
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
    const std::shared_ptr<Client> c = ClientOf(hWndClient);
    if (!c || !c->active) return FALSE;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const auto vk = static_cast<int>(lpMsg->wParam);
    HWND active = c->active;
    if (ctrl && !alt && vk == VK_F4) {
        SendMessageA(active, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
    if (ctrl && !alt && (vk == VK_F6 || vk == VK_TAB)) {
        SendMessageA(active, WM_SYSCOMMAND, shift ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
        return TRUE;
    }
    if (alt && !ctrl && (vk == VK_OEM_MINUS || vk == VK_SUBTRACT)) {
        SendMessageA(active, WM_SYSCOMMAND, SC_KEYMENU, '-');
        return TRUE;
    }
    return FALSE;
}

}  // extern "C"
