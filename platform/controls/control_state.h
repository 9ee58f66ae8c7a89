// A control's state behind its window (internal to the platform layer).
#pragma once

#include <cstddef>
#include <memory>

#include "plat/window_services.h"
#include "win/messages.h"

namespace plat::controls {

// What each control's state starts with.
struct ControlState : WindowState {
    HWND hwnd = nullptr;
};

// The state a procedure holds for one message: made when WM_NCCREATE
// arrives and given to the window, then the window's until WM_NCDESTROY
// lets go of it (ReleaseState). nullptr before and after: the procedure
// then leaves the message to DefWindowProcA. Holding it keeps it alive
// while the handler runs, even when a notification destroys the window.
template <class T>
std::shared_ptr<T> StateFor(HWND hwnd, UINT msg) {
    if (msg != WM_NCCREATE) return StateOf<T>(hwnd);
    auto state = std::make_shared<T>();
    state->hwnd = hwnd;
    SetWindowState(hwnd, state);
    return state;
}

// A control's handler of one message: its state and the message's
// parameters in, the message's result out.
template <class T>
struct Route {
    UINT msg;
    LRESULT (*handler)(T&, WPARAM, LPARAM);
};

// A control's window procedure: the handler the table names for the
// message, with the window's state held meanwhile; DefWindowProcA for a
// message the control leaves to it, and for a window without state.
template <class T, size_t N>
LRESULT Dispatch(const Route<T> (&routes)[N], HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (const std::shared_ptr<T> held = StateFor<T>(hwnd, msg))
        for (const Route<T>& r : routes)
            if (r.msg == msg) return r.handler(*held, wp, lp);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// WM_NCDESTROY: the window lets go of its state (freed when the last
// handler holding it returns), then the default handling.
template <class T>
LRESULT OnNcDestroy(T& c, WPARAM wp, LPARAM lp) {
    DropWindowState(c.hwnd);
    return DefWindowProcA(c.hwnd, WM_NCDESTROY, wp, lp);
}

}  // namespace plat::controls
