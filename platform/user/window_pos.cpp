// Geometry, position, size, visibility, z-order and the enabled state.
#include <algorithm>

#include "plat/assert.h"
#include "user/display_view.h"
#include "user/frames.h"
#include "user/painting.h"
#include "user/remote_windows.h"
#include "user/window_table.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/metrics.h"

namespace plat::user {
namespace {

// Moves, sizes, orders, shows and enables windows, and tells where they are and what lies under a
// point. SetWindowPos, MoveWindow, ShowWindow and SetWindowPlacement lead to PlaceWindow for local
// windows; it lets the window amend the request, then updates its rectangles, z-order and visible
// flag, and reports the result. A window's rect and client are both kept in its parent's client
// coordinates, which for a top-level window are screen coordinates, and a children list runs from
// front to back. Messages are sent outside the blocks that lock the table, so state can change
// between steps.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Moved(RECT r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Puts w among its siblings as `after` says. Caller holds the lock.
void Reorder(Window* w, HWND after) {
    QX_ASSERT(HoldsTableLock());
    QX_ASSERT(w->parent);  // never the desktop, never a destroyed window
    std::vector<Window*>& list = w->parent->children;
    const bool topLevel = !IsChildWindow(*w);
    // The topmost flag changes for top-level windows only; a child given either value just goes to
    // the front.
    if (topLevel && after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (topLevel && after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    // Taken out before the search, so w can't be listed twice or be placed after itself. With A,
    // B, C, putting C after A leaves A, B and then gives A, C, B.
    std::erase(list, w);
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list.insert(list.begin(), w);
    } else if (after == HWND_BOTTOM) {
        list.push_back(w);
    } else {
        auto at = std::find_if(list.begin(), list.end(),
                               [&](const Window* s) { return s->handle == after; });
        // A handle that is not among the siblings puts w at the front.
        list.insert(at == list.end() ? list.begin() : at + 1, w);
    }
    // The insertion above ignores the topmost flags of the other windows, so the order is put
    // right afterwards.
    if (topLevel) NormalizeTopLevelOrder(TheTable());
}

// The deepest visible child of w at a point in w's client coordinates
// (w itself when none); a disabled child stops the descent at w. Windows in
// `skip` (they answered HTTRANSPARENT) are passed over with what they hold.
Window* ChildAt(Window* w, POINT p, const std::vector<Window*>& skip) {
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE) || !Contains(c->rect, p)) continue;
        if (std::find(skip.begin(), skip.end(), c) != skip.end()) continue;
        if (c->style & WS_DISABLED) return w;
        // The point is made relative to c's client area: with that area at (20, 30), the point
        // (50, 50) becomes (30, 20). The first child that matches decides; siblings behind it are
        // not tried.
        return ChildAt(c, POINT{p.x - c->client.left, p.y - c->client.top}, skip);
    }
    return w;
}

// Moves a point by the window's client origin on the screen, `sign` times.
BOOL ShiftByClientOrigin(HWND hWnd, LPPOINT point, LONG sign) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w || !point) return FALSE;
    const POINT o = ClientOrigin(*w);
    point->x += sign * o.x;
    point->y += sign * o.y;
    return TRUE;
}

}  // namespace

Window* HitWindow(POINT screen, const std::vector<Window*>& skip) {
    Lock lock(TheTable().mu);
    for (Window* w : Desktop()->children) {
        if (!(w->style & WS_VISIBLE) || !Contains(w->rect, screen)) continue;
        // A skipped window lets the point fall through to the windows behind it.
        if (std::find(skip.begin(), skip.end(), w) != skip.end()) continue;
        // A disabled window is still the hit, so it shields what lies behind; callers test
        // WS_DISABLED themselves.
        if (w->style & WS_DISABLED) return w;
        Window* hit = ChildAt(w, POINT{screen.x - w->client.left, screen.y - w->client.top}, skip);
        if (hit != w || std::find(skip.begin(), skip.end(), w) == skip.end()) return hit;
    }
    return nullptr;
}

BOOL PlaceWindow(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags) {
    // The messages below may lead to the window's destruction, and w is still read afterwards, so
    // it is held until the end.
    Hold hold(w);
    Placement was;
    {
        Lock lock(TheTable().mu);
        // Taken before anything changes, for AfterPlacement to compare with the outcome.
        was = PlacementOf(*w);
    }
    WINDOWPOS pos{w->handle, after, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING))
        Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (w->dead) return FALSE;
    // The window may have edited pos, so from here on the flags, position, size and z-order come
    // from it and not from the parameters. Adding SWP_NOMOVE, for instance, cancels a move.
    flags = pos.flags;
    // Noted now, since later steps may change which window is active.
    const bool wasActive = Current().active == w;
    RECT next = w->rect;
    // Shifts the whole rectangle and so keeps its size: (10, 10, 110, 60) moved to (30, 20)
    // becomes (30, 20, 130, 70). A new size is then measured from that corner, with negative
    // values taken as 0.
    if (!(flags & SWP_NOMOVE)) next = Moved(next, pos.x - next.left, pos.y - next.top);
    if (!(flags & SWP_NOSIZE)) {
        next.right = next.left + std::max(pos.cx, 0);
        next.bottom = next.top + std::max(pos.cy, 0);
    }
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
        const RECT before = w->rect;
        // The window gets its proposed rectangle, its old one and its old client area, in that
        // order. It answers by overwriting the first with the new client area, so `next` is kept
        // apart for the window itself.
        NCCALCSIZE_PARAMS calc{{next, before, w->client}, &pos};
        Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&calc));
        Lock lock(TheTable().mu);
        w->rect = next;
        w->client = calc.rgrc[0];
    }
    {
        Lock lock(TheTable().mu);
        if (!(flags & SWP_NOZORDER)) Reorder(w, pos.hwndInsertAfter);
        if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        // Last, so that hiding wins if both flags are given.
        if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    }
    AfterPlacement(w, was, flags);
    const bool topLevel = !IsChildWindow(*w);
    if (topLevel && (flags & SWP_HIDEWINDOW) && wasActive) HandOnActivation(w);
    // Activation is the default: a visible, enabled top-level window becomes active unless the
    // flags say otherwise.
    if (topLevel && !(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && Visible(*w) &&
        !(w->style & WS_DISABLED))
        Activate(w, WA_ACTIVE);
    // Built from the stored rectangle, so the window learns its real place and size even when
    // SWP_NOMOVE or SWP_NOSIZE made the requested numbers meaningless.
    WINDOWPOS done{w->handle,
                   pos.hwndInsertAfter,
                   static_cast<int>(w->rect.left),
                   static_cast<int>(w->rect.top),
                   static_cast<int>(w->rect.right - w->rect.left),
                   static_cast<int>(w->rect.bottom - w->rect.top),
                   flags};
    Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return TRUE;
}

namespace {

// The first free place for a minimised top-level window's title: left to
// right along the bottom of the work area, then the row above.
RECT IconSlot(const Window* w) {
    RECT area{0, 0, 0, 0};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const LONG cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    // At least one slot in a row, even if the area is narrower than a title, because the row
    // length is a divisor below.
    const LONG perRow = std::max<LONG>(1, (area.right - area.left) / cx);
    Lock lock(TheTable().mu);
    for (LONG i = 0;; ++i) {
        // For an area of 1000 by 700 at the origin and titles of 160 by 30, a row holds 6. Slot 7
        // is then the second in the second row up: left 160, top 640, right 320, bottom 670.
        const RECT slot{area.left + (i % perRow) * cx, area.bottom - (i / perRow + 1) * cy,
                        area.left + (i % perRow + 1) * cx, area.bottom - (i / perRow) * cy};
        // A slot counts as taken only if another visible minimised window has exactly its top left
        // corner. w is left out, so it can keep the place it has.
        const bool taken = std::any_of(
            Desktop()->children.begin(), Desktop()->children.end(), [&](const Window* o) {
                return o != w && (o->style & WS_MINIMIZE) && (o->style & WS_VISIBLE) &&
                       o->rect.left == slot.left && o->rect.top == slot.top;
            });
        if (!taken) return slot;
    }
}

// Where a maximised window goes: over its parent's client area (an MDI
// child) or the work area, with its sizing border hanging outside, so that
// the caption and client fill the area.
RECT MaximisedRect(const Window* w) {
    RECT area{0, 0, 0, 0};
    // GetClientRect starts at (0, 0), which suits a child, whose rectangle is relative to that
    // same client area.
    if (IsChildWindow(*w))
        GetClientRect(w->parent->handle, &area);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int border = LayOutFrame(w->style, w->exStyle, 0, 100, 100).border;
    // With a border of 4, an area of (0, 0, 1024, 740) gives (-4, -4, 1028, 744).
    return RECT{area.left - border, area.top - border, area.right + border, area.bottom + border};
}

}  // namespace

void FitWindowsToScreen() {
    std::vector<HWND> tops;
    // Handles are collected first and looked up again one at a time, because placing one window
    // sends messages that may destroy another.
    for (const Window* w : TopLevels(ThisThread())) tops.push_back(w->handle);
    for (HWND h : tops) {
        Window* w = Live(h);
        if (!w || !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) continue;
        Hold hold(w);
        const RECT to = (w->style & WS_MAXIMIZE) ? MaximisedRect(w) : IconSlot(w);
        // w->normal is left alone, so restoring the window still brings back its earlier
        // rectangle.
        PlaceWindow(w, nullptr, static_cast<int>(to.left), static_cast<int>(to.top),
                    static_cast<int>(to.right - to.left), static_cast<int>(to.bottom - to.top),
                    SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Returns whether the window was visible before, not whether the command worked. It works out the
// target rectangle and state for the command and leaves the change itself to PlaceWindow.
BOOL Show(Window* w, int cmd) {
    Hold hold(w);
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool child = IsChildWindow(*w);
    if (cmd == SW_HIDE) {
        if (!wasVisible) return FALSE;
        Send(w, WM_SHOWWINDOW, FALSE, 0);
        PlaceWindow(w, nullptr, 0, 0, 0, 0,
                    SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    UINT flags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
    const bool noActivate = child || cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE ||
                            cmd == SW_SHOWMINNOACTIVE || cmd == SW_MINIMIZE;
    if (noActivate) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    RECT target = w->rect;
    DWORD state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    switch (cmd) {
        case SW_SHOWMAXIMIZED:
            if (!(state & WS_MAXIMIZE)) {
                // Saved only when leaving the normal state. A window that goes from minimised to
                // maximised keeps the rectangle it had before both.
                if (!state) w->normal = w->rect;
                target = MaximisedRect(w);
                state = WS_MAXIMIZE;
            }
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            if (!(state & WS_MINIMIZE)) {
                if (!state) w->normal = w->rect;
                state = WS_MINIMIZE;
                // A top-level window shows as its title along the bottom of
                // the screen (an MDI client arranges its own children).
                if (!child) target = IconSlot(w);
            }
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            if (state) {
                // Restoring goes straight to the normal rectangle, even for a window that was
                // maximised before it was minimised.
                target = w->normal;
                state = 0;
            }
            break;
        default:
            break;
    }
    if (state != (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        // Set before PlaceWindow, so that the window already has its new state when it is asked
        // for its client area.
        w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
        // A changed state brings a new rectangle, so the flags that would make PlaceWindow ignore
        // it are taken out.
        flags = (flags & ~(SWP_NOSIZE | SWP_NOMOVE)) | SWP_FRAMECHANGED;
    }
    if (!wasVisible) Send(w, WM_SHOWWINDOW, TRUE, 0);
    PlaceWindow(w, HWND_TOP, static_cast<int>(target.left), static_cast<int>(target.top),
                static_cast<int>(target.right - target.left),
                static_cast<int>(target.bottom - target.top), flags);
    // PlaceWindow hands on activation only when hiding, and a minimised window stays visible, so
    // it is done here.
    if (cmd == SW_MINIMIZE && Current().active == w) HandOnActivation(w, true);
    return wasVisible ? TRUE : FALSE;
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = w->rect;
    if (IsChildWindow(*w)) {
        // A child's rect is relative to its parent's client area and is shifted to the screen.
        const POINT o = ClientOrigin(*w->parent);
        *lpRect = Moved(w->rect, o.x, o.y);
    }
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w || !lpRect) return FALSE;
    // A minimised window reports an empty client area, whatever w->client holds.
    if (w->style & WS_MINIMIZE) {
        *lpRect = RECT{0, 0, 0, 0};
        return TRUE;
    }
    *lpRect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    return ShiftByClientOrigin(hWnd, lpPoint, 1);
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    return ShiftByClientOrigin(hWnd, lpPoint, -1);
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    Lock lock(TheTable().mu);
    Window* from = hWndFrom ? Live(hWndFrom) : Desktop();
    Window* to = hWndTo ? Live(hWndTo) : Desktop();
    if (!from || !to) return 0;
    const POINT a = ClientOrigin(*from), b = ClientOrigin(*to);
    // From an origin of (100, 50) to one of (30, 20) the shift is (70, 30), so the point (5, 5)
    // becomes (75, 35). The shift is returned even when there are no points.
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // Cleared because 0 is also a proper result, when both origins coincide.
    SetLastError(0);
    return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

HWND WINAPI WindowFromPoint(POINT Point) {
    Window* w = HitWindow(Point, {});
    // A disabled top-level window gives null, but over a disabled child HitWindow has already
    // stopped at the parent, which is returned.
    return w && !(w->style & WS_DISABLED) ? w->handle : nullptr;
}

HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
    Lock lock(TheTable().mu);
    Window* w = Live(hwnd);
    if (!w) return nullptr;
    const RECT local{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // Right and bottom edges are outside: in a client area 100 wide, x = 99 counts and x = 100
    // gives null.
    if (!Contains(local, pt)) return nullptr;
    // Looks at direct children only and, unless the flags say so, does not pass over hidden or
    // disabled ones.
    for (Window* c : w->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        if (Contains(c->rect, pt)) return c->handle;
    }
    return w->handle;
}

HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point) {
    return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
    Window* w = Live(hWnd);
    if (!w || w == Desktop()) return FALSE;
    if (w->thread != ThisThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return PlaceWindow(w, hWndInsertAfter, X, Y, cx, cy, uFlags);
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    if (IsRemoteHandle(hWnd)) return RemoteShowWindow(hWnd, nCmdShow);
    Window* w = Live(hWnd);
    if (!w || w == Desktop() || w->thread != ThisThread()) return FALSE;
    return Show(w, nCmdShow);
}

BOOL WINAPI BringWindowToTop(HWND hWnd) {
    if (IsRemoteHandle(hWnd)) return RemoteBringWindowToTop(hWnd);
    // Without SWP_NOACTIVATE, so a visible, enabled top-level window is activated too.
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    Window* w = Live(hWnd);
    if (!w) return FALSE;
    Hold hold(w);
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (bEnable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(w, WM_ENABLE, TRUE, 0);
    } else if (!bEnable && !wasDisabled) {
        // Sent while the window is still enabled, so that it can end a drag or menu before input
        // is cut off.
        Send(w, WM_CANCELMODE, 0, 0);
        w->style |= WS_DISABLED;
        Activation& a = Current();
        // Focus is dropped if it lies anywhere inside the window, while capture is released only
        // if w itself has it.
        if (a.focus && (a.focus == w || IsAncestor(w, a.focus))) SetFocus(nullptr);
        if (a.capture == w) ReleaseCapture();
        Send(w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    Lock lock(TheTable().mu);
    Window* w = FindWindowRecord(TheTable(), hWnd);
    return w && Visible(*w) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    Lock lock(TheTable().mu);
    Window* w = FindWindowRecord(TheTable(), hWnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
    if (IsRemoteHandle(hWnd)) return RemoteIsIconic(hWnd);
    Lock lock(TheTable().mu);
    Window* w = FindWindowRecord(TheTable(), hWnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hWnd) {
    if (IsRemoteHandle(hWnd)) return RemoteIsZoomed(hWnd);
    Lock lock(TheTable().mu);
    Window* w = FindWindowRecord(TheTable(), hWnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

}  // extern "C"

extern "C" {

BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w || !lpwndpl) return FALSE;
    lpwndpl->flags = 0;
    // Minimised is tested first and wins if both state bits are set.
    lpwndpl->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = POINT{-1, -1};
    lpwndpl->ptMaxPosition = POINT{-1, -1};
    lpwndpl->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->rect;
    return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
    Window* w = Live(hWnd);
    if (!w || !lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    const RECT& r = lpwndpl->rcNormalPosition;
    bool normal;
    {
        Lock lock(TheTable().mu);
        normal = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
        // A minimised or maximised window is not moved; only the rectangle it will be restored to
        // changes.
        if (!normal) w->normal = r;
    }
    if (normal)
        SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // Comes after the rectangle is stored, because a restoring command reads w->normal.
    ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}

}  // extern "C"
