// The window tree: parents, owners, siblings in z-order, enumeration and
// searches.
#include <algorithm>
#include <cstring>

#include "text/case_fold.h"
#include "user/display_view.h"
#include "user/remote_windows.h"
#include "user/window_table.h"
#include "win/errors.h"

namespace plat::user {
namespace {

HWND HandleOf(const Window* w) {
    return w ? w->handle : nullptr;
}

void Descendants(const Window* w, std::vector<HWND>& out) {
    for (const Window* c : w->children) {
        out.push_back(c->handle);
        Descendants(c, out);
    }
}

bool ClassMatches(const Window& w, LPCSTR cls) {
    if (!cls) return true;
    return IS_INTRESOURCE(cls) ? w.cls->atom == LOWORD(cls) : EqualNoCase(w.cls->name, cls);
}

BOOL EnumList(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam) {
    for (HWND w : list)
        if (IsWindow(w) && !proc(w, lParam)) return FALSE;
    return TRUE;
}

// FindWindowExA among this process's windows.
HWND FindLocalWindow(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
    Lock lock(TheTable().mu);
    Window* parent = hWndParent ? Live(hWndParent) : Desktop();
    if (!parent) return nullptr;
    const std::vector<Window*>& list = parent->children;
    auto it = list.begin();
    if (hWndChildAfter) {
        it = std::find_if(list.begin(), list.end(),
                          [&](const Window* w) { return w->handle == hWndChildAfter; });
        if (it == list.end()) return nullptr;
        ++it;
    }
    for (; it != list.end(); ++it) {
        const Window& w = **it;
        if (ClassMatches(w, lpszClass) && (!lpszWindow || w.text == lpszWindow)) return w.handle;
    }
    return nullptr;
}

}  // namespace

HWND MainWindow() {
    Table& t = TheTable();
    Lock lock(t.mu);
    Window* desktop = Desktop();
    for (const auto& [h, w] : t.windows)
        if (!w->dead && w->parent == desktop && !w->owner) return h;
    return nullptr;
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

HWND WINAPI GetDesktopWindow(void) {
    return Desktop()->handle;
}

HWND WINAPI GetParent(HWND hWnd) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w || w == Desktop()) return nullptr;
    if (IsChildWindow(*w)) return w->parent->handle;
    return (w->style & WS_POPUP) ? HandleOf(w->owner) : nullptr;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    Table& t = TheTable();
    Lock lock(t.mu);
    Window* w = Live(hWndChild);
    Window* parent = hWndNewParent ? Live(hWndNewParent) : Desktop();
    if (!w || !parent || w == Desktop()) return nullptr;
    if (parent == w || IsAncestor(w, parent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND before = HandleOf(w->parent);
    std::erase(w->parent->children, w);
    w->parent = parent;
    w->owner = nullptr;
    parent->children.insert(parent->children.begin(), w);
    if (parent == Desktop()) NormalizeTopLevelOrder(t);
    return before;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w) return nullptr;
    if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
    if (uCmd == GW_OWNER) return HandleOf(w->owner);
    if (!w->parent) return nullptr;
    const std::vector<Window*>& siblings = w->parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), w);
    switch (uCmd) {
        case GW_HWNDFIRST:
            return siblings.front()->handle;
        case GW_HWNDLAST:
            return siblings.back()->handle;
        case GW_HWNDNEXT:
            return at + 1 == siblings.end() ? nullptr : at[1]->handle;
        case GW_HWNDPREV:
            return at == siblings.begin() ? nullptr : at[-1]->handle;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND WINAPI GetTopWindow(HWND hWnd) {
    return GetWindow(hWnd ? hWnd : GetDesktopWindow(), GW_CHILD);
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
    Lock lock(TheTable().mu);
    Window* parent = FindWindowRecord(TheTable(), hWndParent);
    for (Window* w = FindWindowRecord(TheTable(), hWnd); w && IsChildWindow(*w); w = w->parent)
        if (w->parent == parent) return TRUE;
    return FALSE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> list;
    {
        Lock lock(TheTable().mu);
        for (const Window* w : Desktop()->children) list.push_back(w->handle);
    }
    return EnumList(list, lpEnumFunc, lParam);
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> list;
    {
        Lock lock(TheTable().mu);
        Window* w = hWndParent ? Live(hWndParent) : Desktop();
        if (!w) return FALSE;
        Descendants(w, list);
    }
    return EnumList(list, lpEnumFunc, lParam);
}

HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass,
                          LPCSTR lpszWindow) {
    // At the desktop's level the other processes' windows follow this one's.
    const bool desktopLevel = !hWndParent || hWndParent == GetDesktopWindow();
    if (desktopLevel && IsRemoteHandle(hWndChildAfter))
        return FindRemoteWindow(hWndChildAfter, lpszClass, lpszWindow);
    if (desktopLevel) {
        if (HWND own = FindLocalWindow(nullptr, hWndChildAfter, lpszClass, lpszWindow)) return own;
        return FindRemoteWindow(nullptr, lpszClass, lpszWindow);
    }
    return FindLocalWindow(hWndParent, hWndChildAfter, lpszClass, lpszWindow);
}

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

}  // extern "C"
