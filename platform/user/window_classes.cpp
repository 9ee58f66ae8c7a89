// Window classes: registration per module instance, descriptions, class
// values and extra bytes.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "plat/assert.h"
#include "plat/window_services.h"
#include "text/case_fold.h"
#include "user/extra_bytes.h"
#include "user/remote_windows.h"
#include "user/window_table.h"
#include "win/errors.h"
#include "win/icons.h"

namespace plat::user {

// Registers, finds, describes and removes window classes in one shared table, which is made on
// first use and kept for the rest of the process. Both registering calls meet in Register, the
// class long calls in ClassValue, and lookups by name or atom in FindClass. They work under the
// table's lock, whose nested holds are counted, so that the outermost release can raise a change
// count which other threads may read without the lock.
Table& TheTable() {
    static Table* t = new Table;
    return *t;
}

// The owner is stored on the outermost hold only, once the mutex is taken. A thread finds its own
// id there only while it holds the lock itself, so relaxed order is enough for HeldByThisThread.
void TableMutex::lock() {
    mu_.lock();
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void TableMutex::unlock() {
    QX_ASSERT(HeldByThisThread() && depth_ > 0);
    if (--depth_ == 0) {
        // Only holders write the count (no read-modify-write needed); it
        // is released after the hold's changes, so a reader that sees the
        // new count sees them.
        if (!unchanged_)
            changes_.store(changes_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        // The mark covers one outermost hold; left set, it would hide the next holder's changes
        // from Changes().
        unchanged_ = false;
        // Cleared while the mutex is still held; done later, it could wipe out the id of the next
        // holder.
        owner_.store(std::thread::id{}, std::memory_order_relaxed);
    }
    mu_.unlock();
}

uint64_t TableMutex::Changes() const {
    return changes_.load(std::memory_order_acquire);
}

// Marks the current hold as one that leaves the table as it was, so that its release does not
// raise the count. Refused in a nested hold, because the outer holder may already have changed
// something.
bool TableMutex::HoldWithoutChanges() {
    QX_ASSERT(HeldByThisThread());
    if (depth_ != 1) return false;
    unchanged_ = true;
    return true;
}

bool TableMutex::HeldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

bool HoldsTableLock() {
    return TheTable().mu.HeldByThisThread();
}

void RegisterSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const SystemClass& c : SystemClasses()) {
            WNDCLASSA wc{};
            // These classes are registered with a null instance, so other modules reach them only
            // through FindClass's second pass, which asks for this flag.
            wc.style = c.style | CS_GLOBALCLASS;
            wc.lpfnWndProc = c.proc;
            wc.cbWndExtra = c.windowExtra;
            wc.hCursor = c.cursor ? LoadCursorA(nullptr, c.cursor) : nullptr;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(c.background));
            wc.lpszClassName = c.name;
            RegisterClassA(&wc);
        }
    });
}

// Looks first among the instance's own classes, then, if `global`, among the CS_GLOBALCLASS ones
// of any instance, so a module's own "Edit" hides the system's. The caller must hold the lock; the
// pointer is good until the class is unregistered.
WindowClass* FindClass(Table& t, LPCSTR name, HINSTANCE instance, bool global) {
    QX_ASSERT(HoldsTableLock());
    auto named = [&](const WindowClass& c) {
        // A "name" that fits in 16 bits is an atom and must not be read as a string.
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
    // Atoms of unregistered classes are given out again: with 0xC000 and 0xC002 held, the next
    // class gets 0xC001. The counter is wider than an ATOM, which would wrap from 0xFFFF to 0 and
    // never end the loop.
    for (unsigned a = 0xC000; a <= 0xFFFF; ++a) {
        bool taken = std::any_of(t.classes.begin(), t.classes.end(),
                                 [&](const auto& c) { return c->atom == a; });
        if (!taken) return static_cast<ATOM>(a);
    }
    return 0;
}

ATOM Register(const WNDCLASSEXA& wc) {
    // The order matters: null and atom-sized names are turned away before the name's characters
    // are read.
    if (!wc.lpfnWndProc || !wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) ||
        !*wc.lpszClassName || std::strlen(wc.lpszClassName) > kMaxName || wc.cbClsExtra < 0 ||
        wc.cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Table& t = TheTable();
    Lock lock(t.mu);
    // Only a class of the same instance clashes; a global class of that name may exist beside it.
    if (FindClass(t, wc.lpszClassName, wc.hInstance, false)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ATOM atom = FreeAtom(t);
    if (!atom) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    t.classes.push_back(std::make_unique<WindowClass>(
        WindowClass{wc.lpszClassName, wc.hInstance, wc.style, wc.lpfnWndProc, atom, wc.cbWndExtra,
                    std::vector<BYTE>(static_cast<size_t>(wc.cbClsExtra)), wc.hIcon, wc.hIconSm,
                    wc.hCursor, wc.hbrBackground, wc.lpszMenuName}));
    return atom;
}

WindowClass* ClassOf(HWND hWnd) {
    Window* w = Live(hWnd);
    return w ? w->cls : nullptr;
}

// A class value by index, or its extra bytes (`size` of them at a byte
// offset); the value before when `set`.
ULONG_PTR ClassValue(HWND hWnd, int index, size_t size, const LONG_PTR* set) {
    Lock lock(TheTable().mu);
    WindowClass* c = ClassOf(hWnd);
    if (!c) return 0;
    if (index >= 0) return static_cast<ULONG_PTR>(AccessExtra(c->extra, index, size, set));
    // Two helpers because pointer-like slots need reinterpret_cast and numeric ones static_cast.
    // Both read the old value before they write.
    auto field = [&]<typename T>(T& slot) {
        auto before = reinterpret_cast<ULONG_PTR>(slot);
        if (set) slot = reinterpret_cast<T>(*set);
        return before;
    };
    auto number = [&]<typename T>(T& slot) {
        auto before = static_cast<ULONG_PTR>(slot);
        if (set) slot = static_cast<T>(*set);
        return before;
    };
    switch (index) {
        case GCL_MENUNAME:
            return field(c->menuName);
        case GCL_HBRBACKGROUND:
            return field(c->background);
        case GCL_HCURSOR:
            return field(c->cursor);
        case GCL_HICON:
            return field(c->icon);
        case GCL_HICONSM:
            return field(c->iconSmall);
        case GCL_WNDPROC:
            return field(c->proc);
        case GCL_STYLE:
            return number(c->style);
        case GCL_CBWNDEXTRA:
            return number(c->windowExtra);
        case GCL_CBCLSEXTRA:
            return c->extra.size();  // fixed at registration
        // As with GCL_CBCLSEXTRA, a value to set is ignored and the current one returned.
        case GCW_ATOM:
            return c->atom;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*wc);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // WNDCLASSA has no small icon, hence the null at the end.
    return Register(WNDCLASSEXA{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra,
                                wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor,
                                wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr});
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
    Table& t = TheTable();
    Lock lock(t.mu);
    WindowClass* c = lpClassName ? FindClass(t, lpClassName, hInstance, false) : nullptr;
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows point to their class record (w->cls), so erasing it now would leave them with a
    // dangling pointer.
    if (c->windows) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::erase_if(t.classes, [&](const auto& p) { return p.get() == c; });
    return TRUE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx) {
    if (!lpszClass || !lpwcx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Called before the lock is taken: a thread waiting here with the lock held would block the
    // one that is registering, which needs it.
    RegisterSystemClasses();  // a program may ask for "Edit" to make a class of its own from it
    Table& t = TheTable();
    Lock lock(t.mu);
    const WindowClass* c = FindClass(t, lpszClass, hInstance, true);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *lpwcx =
        WNDCLASSEXA{sizeof(WNDCLASSEXA), c->style,    c->proc,   static_cast<int>(c->extra.size()),
                    c->windowExtra,      c->instance, c->icon,   c->cursor,
                    c->background,       c->menuName, lpszClass, c->iconSmall};
    return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass) {
    WNDCLASSEXA ex{};
    if (!lpWndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null class name is caught in there; the size and small icon it fills in are dropped below.
    if (!GetClassInfoExA(hInstance, lpClassName, &ex)) return FALSE;
    *lpWndClass =
        WNDCLASSA{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                  ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

DWORD WINAPI GetClassLongA(HWND hWnd, int nIndex) {
    return static_cast<DWORD>(ClassValue(hWnd, nIndex, 4, nullptr));
}

DWORD WINAPI SetClassLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    // Widening keeps the sign, so -1 arrives as a LONG_PTR of -1.
    const LONG_PTR value = dwNewLong;
    return static_cast<DWORD>(ClassValue(hWnd, nIndex, 4, &value));
}

ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex) {
    return ClassValue(hWnd, nIndex, sizeof(LONG_PTR), nullptr);
}

ULONG_PTR WINAPI SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return ClassValue(hWnd, nIndex, sizeof(LONG_PTR), &dwNewLong);
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    if (!lpClassName || nMaxCount < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (IsRemoteHandle(hWnd)) return RemoteGetClassName(hWnd, lpClassName, nMaxCount);
    Lock lock(TheTable().mu);
    WindowClass* c = ClassOf(hWnd);
    if (!c) return 0;
    // One place is kept for the terminator: "Button" with nMaxCount 4 gives "But" and returns 3.
    size_t n = std::min(c->name.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpClassName, c->name.data(), n);
    lpClassName[n] = '\0';
    return static_cast<int>(n);
}

}  // extern "C"
