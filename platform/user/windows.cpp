// Windows: creation, destruction and the list of top-level windows.
#include <algorithm>
#include <cstring>

#include "user/window_table.h"
#include "win/errors.h"

namespace plat::user {

Window* FindWindowRecord(Table& t, HWND hWnd) {
    auto handle = reinterpret_cast<uintptr_t>(hWnd);
    for (Window& w : t.windows)
        if (w.handle == handle) return &w;
    return nullptr;
}

namespace {

bool IsTopLevel(const Window& w) {
    return !(w.style & WS_CHILD) || !w.parent;
}

// Removes the window and, first, its descendants. Caller holds the lock.
void Destroy(Table& t, uintptr_t handle) {
    std::vector<uintptr_t> children;
    for (const Window& w : t.windows)
        if (w.parent == handle) children.push_back(w.handle);
    for (uintptr_t c : children) Destroy(t, c);
    auto it = std::find_if(t.windows.begin(), t.windows.end(),
                           [&](const Window& w) { return w.handle == handle; });
    if (it == t.windows.end()) return;
    --it->cls->windows;
    t.windows.erase(it);
}

HWND Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

HWND WINAPI CreateWindowExA(DWORD, LPCSTR lpClassName, LPCSTR, DWORD dwStyle, int, int, int, int,
                            HWND hWndParent, HMENU, HINSTANCE hInstance, LPVOID) {
    if (!lpClassName) return Fail(ERROR_INVALID_PARAMETER);
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    WindowClass* cls = FindClass(t, lpClassName, hInstance, true);
    if (!cls) return Fail(ERROR_CANNOT_FIND_WND_CLASS);
    if (hWndParent && !FindWindowRecord(t, hWndParent)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    t.windows.push_back(
        Window{t.nextHandle, cls, reinterpret_cast<uintptr_t>(hWndParent), dwStyle});
    t.nextHandle += 4;
    ++cls->windows;
    return reinterpret_cast<HWND>(t.windows.back().handle);
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    if (!FindWindowRecord(t, hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Destroy(t, reinterpret_cast<uintptr_t>(hWnd));
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    return FindWindowRecord(t, hWnd) ? TRUE : FALSE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> list;
    {
        Table& t = TheTable();
        std::lock_guard lock(t.mu);
        for (auto it = t.windows.rbegin(); it != t.windows.rend(); ++it)
            if (IsTopLevel(*it)) list.push_back(reinterpret_cast<HWND>(it->handle));
    }
    for (HWND w : list)
        if (IsWindow(w) && !lpEnumFunc(w, lParam)) return FALSE;
    return TRUE;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    if (!lpClassName || nMaxCount < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    Window* w = FindWindowRecord(t, hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpClassName, w->cls->name.data(), n);
    lpClassName[n] = '\0';
    return static_cast<int>(n);
}

}  // extern "C"
