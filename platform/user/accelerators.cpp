// Accelerator tables and TranslateAcceleratorA.
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "user/handle_table.h"
#include "user/input_state.h"
#include "user/menu_store.h"
#include "user/remote_windows.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/input.h"
#include "win/resources.h"

namespace plat::user {
namespace {

constexpr BYTE kLastEntry = 0x80;  // a resource entry's flag: the table ends with it
constexpr size_t kEntrySize = 5;

using AccelTables = HandleTable<HACCEL, std::vector<ACCEL>>;

AccelTables& Tables() {
    // Never destroyed: modules free tables while the process ends.
    static AccelTables* t = new AccelTables{{}, 0x600004};
    return *t;
}

HACCEL Add(std::vector<ACCEL> entries) {
    Lock lock(TheTable().mu);
    return Tables().Add(std::move(entries));
}

std::optional<std::vector<ACCEL>> EntriesOf(HACCEL h) {
    Lock lock(TheTable().mu);
    std::vector<ACCEL>* entries = Tables().Find(h);
    if (!entries) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return std::nullopt;
    }
    return *entries;
}

// The command a key message makes by the table for the window, if any
// (none when the window is gone). The window and the table are looked at in
// place under one hold of the lock (a loop asks for every message); the
// keys' states are read before.
std::optional<WORD> CommandOf(HWND window, HACCEL h, const MSG& m) {
    const bool virtualKey = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    const bool character = m.message == WM_CHAR || m.message == WM_SYSCHAR;
    const bool key = virtualKey || character;
    const ModifierKeys held = key ? MessageModifiers() : ModifierKeys{};
    const bool shift = held.shift, ctrl = held.ctrl, alt = held.alt;
    Lock lock(TheTable().mu);
    if (!IsRemoteHandle(window) && !FindWindowRecord(TheTable(), window)) return std::nullopt;
    const std::vector<ACCEL>* entries = Tables().Find(h);
    if (!entries) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return std::nullopt;
    }
    if (!key) return std::nullopt;
    for (const ACCEL& a : *entries) {
        if (((a.fVirt & FVIRTKEY) != 0) != virtualKey || a.key != (m.wParam & 0xFFFF)) continue;
        if (((a.fVirt & FALT) != 0) != alt) continue;
        // A character already says Shift and Ctrl; a virtual key needs them as given.
        if (virtualKey &&
            (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl))
            continue;
        return a.cmd;
    }
    return std::nullopt;
}

// Where an item with that command lies: the menu holding it, and that
// menu's parent menu and position there (none for the top menu itself).
struct Place {
    HMENU holder;
    HMENU parent = nullptr;
    int index = 0;
};

std::optional<Place> PlaceOf(HMENU top, UINT cmd) {
    Lock lock(TheTable().mu);
    Menu* m = FindMenu(top);
    if (!m) return std::nullopt;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!it.sub && it.id == cmd) return Place{top};
        if (it.sub) {
            if (auto inner = PlaceOf(it.sub, cmd)) {
                if (!inner->parent) {
                    inner->parent = top;
                    inner->index = static_cast<int>(i);
                }
                return inner;
            }
        }
    }
    return std::nullopt;
}

bool Disabled(HMENU menu, UINT cmd) {
    const UINT state = GetMenuState(menu, cmd, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName) {
    HRSRC info = FindResourceA(hInstance, lpTableName, RT_ACCELERATOR);
    if (!info) return nullptr;
    const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, info)));
    const size_t size = SizeofResource(hInstance, info);
    if (!p) return nullptr;
    std::vector<ACCEL> entries;
    for (size_t at = 0; at + kEntrySize <= size; at += kEntrySize) {
        const BYTE flags = p[at];
        entries.push_back(ACCEL{static_cast<BYTE>(flags & ~kLastEntry),
                                static_cast<WORD>(p[at + 1] | (p[at + 2] << 8)),
                                static_cast<WORD>(p[at + 3] | (p[at + 4] << 8))});
        if (flags & kLastEntry) break;
    }
    if (entries.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return Add(std::move(entries));
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel) {
    if (!paccel || cAccel <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Add(std::vector<ACCEL>(paccel, paccel + cAccel));
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel) {
    Lock lock(TheTable().mu);
    if (!Tables().records.erase(hAccel)) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int WINAPI CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
    auto entries = EntriesOf(hAccelSrc);
    if (!entries) return 0;
    if (!lpAccelDst) return static_cast<int>(entries->size());
    const int n = std::clamp(cAccelEntries, 0, static_cast<int>(entries->size()));
    std::copy_n(entries->begin(), n, lpAccelDst);
    return n;
}

int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    // Another process's window is asked whether it is there; this one's is
    // looked at with the table.
    if (!lpMsg || (IsRemoteHandle(hWnd) && !IsWindow(hWnd))) return 0;
    const auto cmd = CommandOf(hWnd, hAccTable, *lpMsg);
    if (!cmd) return 0;
    // The system menu's commands come as WM_SYSCOMMAND; the menu holding
    // the command is prepared as opening it would, and a disabled item or
    // a minimised window sends nothing.
    HMENU system =
        (GetWindowLongA(hWnd, GWL_STYLE) & WS_SYSMENU) ? GetSystemMenu(hWnd, FALSE) : nullptr;
    auto place = system ? PlaceOf(system, *cmd) : std::nullopt;
    const bool isSystem = place.has_value();
    HMENU top = isSystem ? system : GetMenu(hWnd);
    if (!place && top) place = PlaceOf(top, *cmd);
    if (place) {
        if (IsIconic(hWnd)) return TRUE;
        SendMessageA(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(top), 0);
        if (place->parent)
            SendMessageA(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(place->holder),
                         MAKELONG(place->index, isSystem ? 1 : 0));
        else if (isSystem)
            SendMessageA(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(top), MAKELONG(0, 1));
        if (!IsWindow(hWnd) || (IsMenu(place->holder) && Disabled(place->holder, *cmd)))
            return TRUE;
    }
    if (isSystem)
        SendMessageA(hWnd, WM_SYSCOMMAND, *cmd, 0);
    else
        SendMessageA(hWnd, WM_COMMAND, MAKELONG(*cmd, 1), 0);
    return TRUE;
}

}  // extern "C"
