// The process's window classes and windows (internal to the platform layer).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win/user.h"

namespace plat::user {

struct WindowClass {
    std::string name;  // as registered
    HINSTANCE instance;
    UINT style;
    WNDPROC proc;  // kept for the message code to come
    ATOM atom;
    unsigned windows = 0;  // live windows of the class
};

struct Window {
    uintptr_t handle;
    WindowClass* cls;  // a class with windows is never unregistered
    uintptr_t parent;  // 0: none
    DWORD style;
};

struct Table {
    std::mutex mu;
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::vector<Window> windows;     // in creation order
    uintptr_t nextHandle = 0x10010;  // handles step by 4 and are never reused
};

// Built on first use and never destroyed: modules may unregister their
// classes while the process ends.
Table& TheTable();

// The class of that name (an atom: MAKEINTATOM) registered by the instance,
// or, when `global` is set, any CS_GLOBALCLASS class of that name. Caller
// holds the lock.
WindowClass* FindClass(Table& t, LPCSTR name, HINSTANCE instance, bool global);

// The window behind a handle, or nullptr. Caller holds the lock.
Window* FindWindowRecord(Table& t, HWND hWnd);

}  // namespace plat::user
