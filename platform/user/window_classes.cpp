// Window classes: registration per module instance.
#include <algorithm>
#include <cstring>

#include "text/case_fold.h"
#include "user/window_table.h"
#include "win/errors.h"

namespace plat::user {

Table& TheTable() {
    static Table* t = new Table;
    return *t;
}

WindowClass* FindClass(Table& t, LPCSTR name, HINSTANCE instance, bool global) {
    auto named = [&](const WindowClass& c) {
        return IS_INTRESOURCE(name) ? c.atom == LOWORD(name) : EqualNoCase(c.name, name);
    };
    for (auto& c : t.classes)
        if (c->instance == instance && named(*c)) return c.get();
    if (global)
        for (auto& c : t.classes)
            if ((c->style & CS_GLOBALCLASS) && named(*c)) return c.get();
    return nullptr;
}

namespace {

constexpr size_t kMaxName = 255;

// The lowest class atom no class holds; 0 when all are taken.
ATOM FreeAtom(const Table& t) {
    for (unsigned a = 0xC000; a <= 0xFFFF; ++a) {
        bool taken = std::any_of(t.classes.begin(), t.classes.end(),
                                 [&](const auto& c) { return c->atom == a; });
        if (!taken) return static_cast<ATOM>(a);
    }
    return 0;
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
        !*wc->lpszClassName || std::strlen(wc->lpszClassName) > kMaxName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    if (FindClass(t, wc->lpszClassName, wc->hInstance, false)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ATOM atom = FreeAtom(t);
    if (!atom) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    t.classes.push_back(std::make_unique<WindowClass>(
        WindowClass{wc->lpszClassName, wc->hInstance, wc->style, wc->lpfnWndProc, atom}));
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    WindowClass* c = lpClassName ? FindClass(t, lpClassName, hInstance, false) : nullptr;
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::erase_if(t.classes, [&](const auto& p) { return p.get() == c; });
    return TRUE;
}

}  // extern "C"
