// A window's values: window longs and extra bytes, text, properties, ids.
#include <algorithm>
#include <string>

#include "plat/assert.h"
#include "user/extra_bytes.h"
#include "user/remote_windows.h"
#include "user/window_table.h"
#include "win/atoms.h"
#include "win/errors.h"

namespace plat::user {
namespace {

// A window value by index, or its extra bytes (`size` of them at a byte
// offset); the value before when `set`.
LONG_PTR WindowValue(HWND hWnd, int index, size_t size, const LONG_PTR* set) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    // The desktop's values can be neither read nor changed through here.
    if (!w || w == Desktop()) return 0;
    if (index >= 0) return AccessExtra(w->extra, index, size, set);
    auto field = [&]<typename T>(T& slot) {
        auto before = reinterpret_cast<LONG_PTR>(slot);
        if (set) slot = reinterpret_cast<T>(*set);
        return before;
    };
    auto number = [&]<typename T>(T& slot) {
        auto before = static_cast<LONG_PTR>(slot);
        if (set) slot = static_cast<T>(*set);
        return before;
    };
    switch (index) {
        case GWL_WNDPROC:
            return field(w->proc);
        case GWL_HINSTANCE:
            return field(w->instance);
        case GWL_STYLE:
            // The cast makes the result a signed 32-bit value, so a style with the top bit set,
            // such as WS_POPUP (0x80000000), comes back negative from the pointer-sized call as
            // well.
            return static_cast<LONG>(number(w->style));
        case GWL_EXSTYLE:
            return static_cast<LONG>(number(w->exStyle));
        case GWL_USERDATA:
            return number(w->userData);
        case GWL_ID:
            return number(w->id);
        case GWL_HWNDPARENT: {
            // One index serves two links: a child reports its parent, a top-level window its
            // owner. Only the owner can be set here; for a child the new value is ignored and the
            // parent returned.
            Window* up = IsChildWindow(*w) ? w->parent : w->owner;
            auto before = reinterpret_cast<LONG_PTR>(up ? up->handle : nullptr);
            if (set && !IsChildWindow(*w)) {
                Window* owner = FindWindowRecord(TheTable(), reinterpret_cast<HWND>(*set));
                // An owner is itself a top-level window, so a handle inside one is raised to it.
                // Null, an unknown handle or the desktop leaves the window without an owner.
                w->owner = owner && owner != Desktop() ? TopLevelOf(owner) : nullptr;
                NormalizeTopLevelOrder(TheTable());
            }
            return before;
        }
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

// Window words lie only in the extra bytes.
WORD WordValue(HWND hWnd, int index, const LONG_PTR* set) {
    // Refused here because WindowValue would take a negative index for one of the GWL_ values.
    if (index < 0) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<WORD>(WindowValue(hWnd, index, 2, set));
}

// The atom a property name stands for (0: none, when not `add`).
ATOM PropertyAtom(LPCSTR name, bool add) {
    // An atom passed in place of a name is used as it is, with no reference added to the global
    // atom table.
    if (IS_INTRESOURCE(name)) return LOWORD(name);
    return add ? GlobalAddAtomA(name) : GlobalFindAtomA(name);
}

// The window's property of that name or atom, or nullptr. Caller holds the
// lock.
Property* FindProperty(Window* w, LPCSTR name) {
    QX_ASSERT(HoldsTableLock());
    // Searches without adding, so a lookup leaves the atom's reference count alone. A null window
    // or name ends up as atom 0 and finds nothing.
    const ATOM atom = w && name ? PropertyAtom(name, false) : 0;
    if (!atom) return nullptr;
    for (Property& p : w->props)
        if (p.atom == atom) return &p;
    return nullptr;
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
    return static_cast<LONG>(WindowValue(hWnd, nIndex, 4, nullptr));
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    const LONG_PTR value = dwNewLong;
    return static_cast<LONG>(WindowValue(hWnd, nIndex, 4, &value));
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
    return WindowValue(hWnd, nIndex, sizeof(LONG_PTR), nullptr);
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return WindowValue(hWnd, nIndex, sizeof(LONG_PTR), &dwNewLong);
}

WORD WINAPI GetWindowWord(HWND hWnd, int nIndex) {
    return WordValue(hWnd, nIndex, nullptr);
}

WORD WINAPI SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord) {
    const LONG_PTR value = wNewWord;
    return WordValue(hWnd, nIndex, &value);
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount < 1) return 0;
    // Emptied first, so that the caller has a valid string even when the window is gone.
    lpString[0] = '\0';
    if (IsRemoteHandle(hWnd)) return RemoteGetWindowText(hWnd, lpString, nMaxCount);
    if (!Live(hWnd)) return 0;
    // Sent as a message so that the window procedure can supply its own text; no table lock is
    // taken around it.
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString)));
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    if (!Live(hWnd)) return FALSE;
    return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
    if (!Live(hWnd)) return 0;
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData) {
    if (!lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w) return FALSE;
    // Remembered so that RemovePropA gives back only an atom reference that was added here.
    const bool byName = !IS_INTRESOURCE(lpString);
    if (Property* known = FindProperty(w, lpString)) {
        // Replacing the data adds no second atom reference, which keeps one SetPropA name matched
        // by one removal.
        known->data = hData;
        return TRUE;
    }
    const ATOM atom = PropertyAtom(lpString, true);
    if (!atom) return FALSE;
    w->props.push_back(Property{atom, byName, hData});
    return TRUE;
}

HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString) {
    Lock lock(TheTable().mu);
    const Property* p = FindProperty(Live(hWnd), lpString);
    return p ? p->data : nullptr;
}

HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    const Property* p = FindProperty(w, lpString);
    if (!p) return nullptr;
    // Copied out before the erase, since p points into the vector that is about to change.
    HANDLE data = p->data;
    if (p->byName) GlobalDeleteAtom(p->atom);
    // The pointer difference is the index: the third property gives begin() + 2.
    w->props.erase(w->props.begin() + (p - w->props.data()));
    return data;
}

int WINAPI EnumPropsA(HWND hWnd, PROPENUMPROCA lpEnumFunc) {
    std::vector<Property> props;
    {
        // The list is copied and the lock released before the callback runs, so the callback may
        // set or remove properties without upsetting the walk.
        Lock lock(TheTable().mu);
        Window* w = Live(hWnd);
        if (!w || !lpEnumFunc) return -1;
        props = w->props;
    }
    int last = -1;
    // Newest first. A callback result of 0 stops the walk; the last result is returned, or -1 if
    // there was no property to report.
    for (auto it = props.rbegin(); it != props.rend(); ++it) {
        char name[256] = "";
        LPCSTR key = MAKEINTATOM(it->atom);
        // The callback gets a string only for a property set by name; otherwise, or if the atom's
        // name can't be read, it gets the atom itself.
        if (it->byName && GlobalGetAtomNameA(it->atom, name, sizeof name)) key = name;
        last = lpEnumFunc(hWnd, key, it->data);
        if (!last) break;
    }
    return last;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w || !IsChildWindow(*w)) return 0;
    return static_cast<int>(w->id);
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    Lock lock(TheTable().mu);
    Window* w = Live(hDlg);
    if (!w) return nullptr;
    // Direct children only, in z-order, so the frontmost wins when two share an id.
    for (Window* c : w->children)
        if (static_cast<int>(c->id) == nIDDlgItem) return c->handle;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

}  // extern "C"
