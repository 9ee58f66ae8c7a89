// Windows: records, procedure calls, creation and destruction.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "plat/assert.h"
#include "user/clipboard.h"
#include "user/menu_store.h"
#include "user/painting.h"
#include "user/remote_windows.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/debug.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/mdi.h"
#include "win/metrics.h"

namespace plat::user {

namespace {
// The styles every MDI child has (a window made with WS_EX_MDICHILD).
constexpr DWORD kMdiChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU |
                                 WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}  // namespace

Window* FindWindowRecord(Table& t, HWND hWnd) {
    QX_ASSERT(HoldsTableLock());
    if (reinterpret_cast<uintptr_t>(hWnd) == kDesktopHandle) {
        Window& d = t.desktop;
        if (!d.handle) {
            d.handle = hWnd;
            d.style = WS_VISIBLE;
        }
        d.rect = d.client =
            RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return &d;
    }
    auto it = t.windows.find(hWnd);
    return it == t.windows.end() || it->second->dead ? nullptr : it->second.get();
}

Window* Live(HWND hWnd) {
    Table& t = TheTable();
    Lock lock(t.mu);
    Window* w = FindWindowRecord(t, hWnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

Window* Desktop() {
    Table& t = TheTable();
    Lock lock(t.mu);
    return FindWindowRecord(t, reinterpret_cast<HWND>(kDesktopHandle));
}

namespace {

// Frees a dead record nobody uses any more. Caller holds the lock.
void ReleaseRecord(Table& t, Window* w) {
    QX_ASSERT(HoldsTableLock());
    if (w->dead && w->calls == 0 && w != &t.desktop) t.windows.erase(w->handle);
}

}  // namespace

Hold::Hold(Window* w) : w_(w) {
    Lock lock(TheTable().mu);
    if (w_) ++w_->calls;
}

Hold::~Hold() {
    Table& t = TheTable();
    Lock lock(t.mu);
    if (!w_) return;
    QX_ASSERT(w_->calls > 0);
    --w_->calls;
    ReleaseRecord(t, w_);
}

unsigned ThisThread() {
    static std::atomic<unsigned> next{0x104};
    thread_local unsigned id = next.fetch_add(4);
    return id;
}

bool IsChildWindow(const Window& w) {
    return (w.style & WS_CHILD) && w.parent && w.parent != &TheTable().desktop;
}

Window* TopLevelOf(Window* w) {
    while (w && IsChildWindow(*w)) w = w->parent;
    return w;
}

bool IsAncestor(const Window* ancestor, const Window* w) {
    for (const Window* p = w ? w->parent : nullptr; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

bool Visible(const Window& w) {
    for (const Window* p = &w; p; p = p->parent)
        if (!(p->style & WS_VISIBLE)) return false;
    return true;
}

POINT ClientOrigin(const Window& w) {
    POINT at{w.client.left, w.client.top};
    if (IsChildWindow(w)) {
        POINT up = ClientOrigin(*w.parent);
        at.x += up.x;
        at.y += up.y;
    }
    return at;
}

LRESULT Send(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
    QX_ASSERT(!HoldsTableLock());
    WNDPROC proc;
    HWND handle;
    {
        Lock lock(TheTable().mu);
        if (!w || w->dead || !w->proc) return 0;
        proc = w->proc;
        handle = w->handle;
        ++w->calls;
    }
    Hold hold(w, Hold::Counted{});
    return proc(handle, msg, wp, lp);
}

OwnCall SendIfOwn(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    QX_ASSERT(!HoldsTableLock());
    *result = 0;
    Table& t = TheTable();
    Window* w;
    WNDPROC proc;
    {
        Lock lock(t.mu);
        w = FindWindowRecord(t, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return OwnCall::kNoWindow;
        }
        if (w->thread != ThisThread()) return OwnCall::kOtherThread;
        if (!w->proc) return OwnCall::kCalled;
        proc = w->proc;
        ++w->calls;
    }
    Hold hold(w, Hold::Counted{});
    *result = proc(hWnd, msg, wp, lp);
    return OwnCall::kCalled;
}

LRESULT Send(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    Table& t = TheTable();
    Window* record;
    {
        Lock lock(t.mu);
        record = FindWindowRecord(t, w);
    }
    return Send(record, msg, wp, lp);
}

std::vector<Window*> TopLevels(unsigned thread) {
    Table& t = TheTable();
    Lock lock(t.mu);
    std::vector<Window*> out;
    for (Window* w : Desktop()->children)
        if (w->thread == thread && !w->dead) out.push_back(w);
    return out;
}

void NormalizeTopLevelOrder(Table& t) {
    QX_ASSERT(HoldsTableLock());
    std::vector<Window*>& list = Desktop()->children;
    std::vector<Window*> ordered;
    // A window follows its owned windows (which keep their order).
    auto emit = [&](auto& self, Window* w) -> void {
        for (Window* o : list)
            if (o->owner == w) self(self, o);
        ordered.push_back(w);
    };
    for (Window* w : list)
        if (!w->owner) emit(emit, w);
    for (Window* w : list)  // an owner that is no longer top-level: kept where it was
        if (std::find(ordered.begin(), ordered.end(), w) == ordered.end()) ordered.push_back(w);
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; });
    list = std::move(ordered);
    (void)t;
}

namespace {

HWND Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// Where CW_USEDEFAULT puts the next overlapped window: stepping down and
// right by a caption and a frame, back to the corner when it would leave the
// screen.
POINT NextCascade(int width, int height) {
    UiState& s = Ui();
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    POINT at{s.cascade * step, s.cascade * step};
    if (at.x + width > GetSystemMetrics(SM_CXSCREEN) ||
        at.y + height > GetSystemMetrics(SM_CYSCREEN)) {
        s.cascade = 0;
        at = {0, 0};
    }
    ++s.cascade;
    return at;
}

RECT InitialRect(DWORD style, bool child, int x, int y, int cx, int cy) {
    const bool overlapped = !child && !(style & WS_POPUP);
    if (overlapped) {
        if (cx == CW_USEDEFAULT) {
            cx = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
            cy = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
        }
        if (x == CW_USEDEFAULT) {
            POINT at = NextCascade(cx, cy);
            x = at.x;
            y = at.y;
        }
    }
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
    return RECT{x, y, x + cx, y + cy};
}

// How a window created visible is shown: an overlapped window placed by
// CW_USEDEFAULT takes its show command from Y (unless that is CW_USEDEFAULT
// too); WS_MAXIMIZE and WS_MINIMIZE show it so.
int InitialShow(DWORD style, bool child, int x, int y) {
    if (!child && !(style & WS_POPUP) && x == CW_USEDEFAULT && y != CW_USEDEFAULT) return y;
    if (style & WS_MAXIMIZE) return SW_SHOWMAXIMIZED;
    if (style & WS_MINIMIZE) return SW_SHOWMINIMIZED;
    return SW_SHOW;
}

// WM_PARENTNOTIFY (event, the child's id) to the parent chain of a child,
// while the sender is a child that did not opt out.
void NotifyParents(Window* w, WORD event) {
    LPARAM child = reinterpret_cast<LPARAM>(w->handle);
    const WPARAM wp = MAKELONG(event, static_cast<WORD>(w->id));
    for (Window* c = w; IsChildWindow(*c) && !(c->exStyle & WS_EX_NOPARENTNOTIFY); c = c->parent)
        Send(c->parent, WM_PARENTNOTIFY, wp, child);
}

// The handles of a window's children now: a procedure called for one of
// them may destroy the others, so they are looked up again one by one.
std::vector<HWND> ChildHandles(const Window* w) {
    Lock lock(TheTable().mu);
    std::vector<HWND> out;
    for (const Window* c : w->children) out.push_back(c->handle);
    return out;
}

// The record of a handle, dead or alive, while it is kept; nullptr after.
Window* AnyRecord(HWND h) {
    Table& t = TheTable();
    Lock lock(t.mu);
    auto it = t.windows.find(h);
    return it == t.windows.end() ? nullptr : it->second.get();
}

void SendDestroy(Window* w) {
    Send(w, WM_DESTROY);
    for (HWND h : ChildHandles(w)) {
        Window* c = AnyRecord(h);
        Hold hold(c);
        if (c && !c->dead && !c->destroying) {
            c->destroying = true;
            SendDestroy(c);
        }
    }
}

// WM_NCDESTROY children first, then the window; each is forgotten after it.
void SendNcDestroy(Window* w) {
    for (HWND h : ChildHandles(w)) {
        Window* c = AnyRecord(h);
        Hold hold(c);
        if (c && !c->dead) SendNcDestroy(c);
    }
    Send(w, WM_NCDESTROY);
    DestroyWindowMenus(w->handle);
    ForgetWindow(w->handle);
    std::shared_ptr<WindowState> state;  // let go after the lock: it may call out
    {
        Table& t = TheTable();
        Lock lock(t.mu);
        if (w->dead) return;
        w->dead = true;
        if (w->parent) std::erase(w->parent->children, w);
        for (auto& [h, other] : t.windows)
            if (other->owner == w) other->owner = nullptr;
        w->parent = nullptr;
        --w->cls->windows;
        std::vector<uint32_t>().swap(w->pixels);
        DamageAll();  // what it showed goes
        if (w->ownDc) DeleteDC(w->ownDc);
        w->ownDc = nullptr;
        std::swap(state, w->state);
    }
}

// The window to activate when `gone` (and what it owns) stops being active:
// its owner, else the topmost visible, enabled top-level window (not a
// minimised one, when `gone` is being minimised itself).
Window* Successor(Window* gone, bool notMinimised) {
    Lock lock(TheTable().mu);
    auto fits = [&](Window* w) {
        return w && w != gone && !w->dead && !w->destroying && Visible(*w) &&
               !(w->style & WS_DISABLED) && w->owner != gone &&
               !(notMinimised && (w->style & WS_MINIMIZE));
    };
    if (fits(gone->owner)) return gone->owner;
    for (Window* w : TopLevels(gone->thread))
        if (fits(w)) return w;
    return nullptr;
}

// What CreateWindowExA was given for the record.
struct NewWindow {
    DWORD exStyle;
    LPCSTR className;
    DWORD style;
    int x, y, cx, cy;  // CW_USEDEFAULT as CreateWindowExA takes it
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
};

// A new record in the tree (a child at the bottom of its siblings, a
// top-level window at the top of its z-order), or nullptr with *error set.
Window* AddRecord(const NewWindow& n, DWORD* error) {
    Table& t = TheTable();
    Lock lock(t.mu);
    WindowClass* cls = FindClass(t, n.className, n.instance, true);
    Window* parent = n.parent ? FindWindowRecord(t, n.parent) : nullptr;
    Window* desktop = Desktop();
    const bool child = (n.style & WS_CHILD) != 0;
    *error = !cls                                      ? ERROR_CANNOT_FIND_WND_CLASS
             : n.parent && !parent                     ? ERROR_INVALID_WINDOW_HANDLE
             : child && (!parent || parent == desktop) ? ERROR_TLW_WITH_WSCHILD
                                                       : 0;
    if (*error) return nullptr;
    auto handle = reinterpret_cast<HWND>(t.nextHandle);
    t.nextHandle += 4;
    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->handle = handle;
    w->cls = cls;
    w->parent = child ? parent : desktop;
    w->owner = !child && parent && parent != desktop ? TopLevelOf(parent) : nullptr;
    w->style = n.style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);  // applied when shown
    w->exStyle = n.exStyle;
    w->proc = cls->proc;
    w->instance = n.instance;
    w->id = reinterpret_cast<LONG_PTR>(n.menu);
    // A top-level window without a menu of its own gets its class's.
    if (!child && !n.menu && cls->menuName)
        w->id = reinterpret_cast<LONG_PTR>(LoadMenuA(cls->instance, cls->menuName));
    w->extra.resize(static_cast<size_t>(cls->windowExtra));
    w->thread = ThisThread();
    w->rect = w->client = w->normal = InitialRect(n.style, child, n.x, n.y, n.cx, n.cy);
    t.windows.emplace(handle, std::move(record));
    ++cls->windows;
    if (child) {
        parent->children.push_back(w);  // a new child goes to the bottom
    } else {
        desktop->children.insert(desktop->children.begin(), w);
        NormalizeTopLevelOrder(t);
    }
    return w;
}

// A top-level window's size within what WM_GETMINMAXINFO allows.
void FitTrackSize(Window* w) {
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
    MINMAXINFO mmi{{0, 0},
                   {cxScreen, cyScreen},
                   {0, 0},
                   {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)},
                   {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)}};
    Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    RECT& r = w->rect;
    r.right =
        r.left + std::clamp<LONG>(r.right - r.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
    r.bottom =
        r.top + std::clamp<LONG>(r.bottom - r.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
    w->client = w->normal = r;
}

// WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE; false when the window refused
// to be made (FALSE, -1) or went meanwhile.
bool SendCreation(Window* w, CREATESTRUCTA& cs) {
    const auto csParam = reinterpret_cast<LPARAM>(&cs);
    if (!Send(w, WM_NCCREATE, 0, csParam)) {
        SendNcDestroy(w);
        return false;
    }
    RECT client = w->rect;
    Send(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    w->client = client;
    if (Send(w, WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(w->handle);
        return false;
    }
    return !w->dead;
}

}  // namespace

void HandOnActivation(Window* w, bool keepWithout) {
    Activation& a = Current();
    if (a.capture && (a.capture == w || IsAncestor(w, a.capture))) ReleaseCapture();
    if (a.active == w) {
        Window* next = Successor(w, keepWithout);
        if (next || !keepWithout) Activate(next, WA_ACTIVE);
    }
    if (a.focus && (a.focus == w || IsAncestor(w, a.focus)))
        ChangeFocus(IsChildWindow(*w) ? w->parent : nullptr);
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    if (!lpClassName) return Fail(ERROR_INVALID_PARAMETER);
    RegisterSystemClasses();
    if (dwExStyle & WS_EX_MDICHILD) dwStyle |= kMdiChildStyle;
    const bool child = (dwStyle & WS_CHILD) != 0;
    DWORD error = 0;
    Window* w = AddRecord(NewWindow{dwExStyle, lpClassName, dwStyle, X, Y, nWidth, nHeight,
                                    hWndParent, hMenu, hInstance},
                          &error);
    if (!w) return Fail(error);
    if (!child) PublishWindows();
    Hold hold(w);
    if (!child) FitTrackSize(w);
    CREATESTRUCTA cs{lpParam,
                     hInstance,
                     hMenu,
                     hWndParent,
                     static_cast<int>(w->rect.bottom - w->rect.top),
                     static_cast<int>(w->rect.right - w->rect.left),
                     static_cast<int>(w->rect.top),
                     static_cast<int>(w->rect.left),
                     static_cast<LONG>(dwStyle),
                     lpWindowName,
                     lpClassName,
                     dwExStyle};
    if (!SendCreation(w, cs)) return nullptr;
    const RECT c = w->client;
    Send(w, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right - c.left, c.bottom - c.top));
    Send(w, WM_MOVE, 0, MAKELONG(c.left, c.top));
    if (child) NotifyParents(w, WM_CREATE);
    if (dwStyle & WS_VISIBLE) Show(w, InitialShow(dwStyle, child, X, Y));
    // Its MDI client lists it (and activates it when it shows).
    if ((dwExStyle & WS_EX_MDICHILD) && !w->dead)
        SendMessageA(hWndParent, WM_MDIREFRESHMENU, reinterpret_cast<WPARAM>(w->handle), 0);
    return w->dead ? nullptr : w->handle;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window* w = Live(hWnd);
    if (!w || w == Desktop()) {
        SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->thread != ThisThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (w->destroying) return TRUE;
    Hold hold(w);
    w->destroying = true;
    std::vector<HWND> owned;
    {
        Lock lock(TheTable().mu);
        for (Window* o : Desktop()->children)
            if (o->owner == w) owned.push_back(o->handle);
    }
    for (HWND o : owned)
        if (IsWindow(o)) DestroyWindow(o);
    if (IsChildWindow(*w)) NotifyParents(w, WM_DESTROY);
    RenderBeforeDestroy(w->handle);
    // Hidden first, so that what it covered is painted again: a child's
    // pixels would otherwise stay in its top-level window's surface.
    if (GetWindowLongA(hWnd, GWL_STYLE) & WS_VISIBLE) {
        if (IsChildWindow(*w))
            ShowWindow(hWnd, SW_HIDE);
        else
            SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    HandOnActivation(w);
    SendDestroy(w);
    SendNcDestroy(w);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    if (IsRemoteHandle(hWnd)) return RemoteIsWindow(hWnd);
    Table& t = TheTable();
    Lock lock(t.mu);
    return FindWindowRecord(t, hWnd) ? TRUE : FALSE;
}

}  // extern "C"
