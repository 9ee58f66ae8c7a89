// What the window manager lends the system's own window classes beyond the
// Win32 calls. The controls (platform/controls: buttons, statics, edits,
// list and combo boxes, the scroll-bar control, dialogs, message boxes and
// the MDI client) are written against win/ and this header only; the window
// manager in turn knows them only through the table they provide here.
//
// Thread: the thread of the windows concerned, as for their messages.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "plat/assert.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/types.h"
#include "win/user.h"

namespace plat {

// ---- State behind a window -----------------------------------------------------
// What a system class keeps for each of its windows (a control's text and
// selection, a dialog's font and default button): made by the class's
// procedure at WM_NCCREATE or WM_CREATE, kept by the window record, and let
// go when WM_NCDESTROY has been handled (whether or not the procedure passed
// it on) or the window manager is reset.
class WindowState {
  public:
    virtual ~WindowState() = default;
    HWND hwnd = nullptr;  // the window it belongs to
};

// Gives a window its state in place of any before. FALSE for a handle that
// names no live window (the state is dropped).
WINBASEAPI BOOL SetWindowState(HWND hwnd, std::shared_ptr<WindowState> state);
// The window's state, or nullptr (none given, or the window is gone). The
// copy keeps the state alive while the caller uses it: a procedure holds its
// window's state for the message it handles, so that the window may be
// destroyed meanwhile (by a parent answering a notification) without the
// state going away under the procedure.
WINBASEAPI std::shared_ptr<WindowState> GetWindowState(HWND hwnd);
// Lets go of the window's state (at WM_NCDESTROY).
WINBASEAPI void DropWindowState(HWND hwnd);

// The state of a window of the class that keeps T, or nullptr (none, or
// another class's).
template <class T>
std::shared_ptr<T> StateOf(HWND hwnd) {
    return std::dynamic_pointer_cast<T>(GetWindowState(hwnd));
}

// The state a procedure holds for one message: made when WM_NCCREATE
// arrives and given to the window, then the window's until WM_NCDESTROY
// lets go of it. nullptr before and after: the procedure then leaves the
// message to DefWindowProcA. Holding it keeps it alive while the handler
// runs, even when a notification destroys the window.
template <class T>
std::shared_ptr<T> StateFor(HWND hwnd, UINT msg) {
    if (msg != WM_NCCREATE) return StateOf<T>(hwnd);
    auto state = std::make_shared<T>();
    state->hwnd = hwnd;
    SetWindowState(hwnd, state);
    return state;
}

// A class's handler of one message: its window's state and the message's
// parameters in, the message's result out.
template <class T>
struct Route {
    UINT msg;
    LRESULT (*handler)(T&, WPARAM, LPARAM);
};

// A class's window procedure: the handler the table names for the message,
// with the window's state held meanwhile; DefWindowProcA for a message the
// class leaves to it, and for a window without state.
template <class T, size_t N>
LRESULT Dispatch(const Route<T> (&routes)[N], HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (const std::shared_ptr<T> held = StateFor<T>(hwnd, msg)) {
        QX_ASSERT(held->hwnd == hwnd);  // a state serves the window it was made for
        for (const Route<T>& r : routes)
            if (r.msg == msg) return r.handler(*held, wp, lp);
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// WM_NCDESTROY: the window lets go of its state (freed when the last
// handler holding it returns), then the default handling.
template <class T>
LRESULT OnNcDestroy(T& state, WPARAM wp, LPARAM lp) {
    DropWindowState(state.hwnd);
    return DefWindowProcA(state.hwnd, WM_NCDESTROY, wp, lp);
}

// ---- The system classes --------------------------------------------------------
struct SystemClass {
    const char* name;
    WNDPROC proc;
    UINT style;       // CS_ bits; each is also CS_GLOBALCLASS
    int windowExtra;  // the window's extra bytes
    LPCSTR cursor;    // a system cursor (IDC_), or nullptr for none
    int background;   // a system colour as the class brush (COLOR_ + 1), or 0 for none
};

// The classes every program finds, provided by the controls. The window
// manager registers them once, before the first window is made or a class
// is first described.
WINBASEAPI std::span<const SystemClass> SystemClasses();

// ---- The scroll-bar control ----------------------------------------------------
// Its values are the SB_CTL ones of the scroll-bar calls (win/scroll_bars.h),
// drawn and followed as the window manager draws and follows a window's own
// bars.

// Draws the bar of a "ScrollBar" control into its client DC.
WINBASEAPI void DrawScrollBarControl(HWND hwnd, HDC dc);
// The trough's brush: the classic checkerboard of the scroll-bar colour and
// the highlight, its two colours set in `dc` (a WM_CTLCOLORSCROLLBAR answer).
WINBASEAPI HBRUSH ScrollTroughColours(HDC dc);
// The focus of a "ScrollBar" control: the caret over its thumb while it
// has the focus (none without a thumb).
WINBASEAPI void PlaceScrollBarCaret(HWND hwnd);
// Follows the mouse pressed at `screen` on the control's bar until it is
// released: the arrows and the track repeat on the clock, the thumb is
// dragged, each step told to the parent as WM_HSCROLL / WM_VSCROLL.
// Messages taken meanwhile pass the MSGF_SCROLLBAR hooks.
WINBASEAPI void TrackScrollBarControl(HWND hwnd, POINT screen);

}  // namespace plat
