// Activation, focus and capture, and the reset of the whole window manager.
#include <utility>

#include "kernel/resets.h"
#include "plat/assert.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "user/clipboard.h"
#include "user/display_view.h"
#include "user/message_filter.h"
#include "user/queue.h"
#include "user/remote_windows.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/errors.h"
#include "win/menus.h"

namespace plat::user {

UiState& Ui() {
    static auto* s = new UiState;
    return *s;
}

Activation& Current() {
    return Ui().activation;
}

namespace {

HWND HandleOf(const Window* w) {
    return w ? w->handle : nullptr;
}

// WM_ACTIVATEAPP to every top-level window of the application.
void TellApplication(bool active) {
    for (Window* w : TopLevels(ThisThread())) Send(w, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace

void Activate(Window* w, WPARAM how) {
    QX_ASSERT(!w || !IsChildWindow(*w));  // only top-level windows are active
    Activation& a = Current();
    Window* old = a.active;
    if (old == w) return;
    Hold holdNew(w), holdOld(old);
    if (w && Desktop()->children.front() != w)
        PlaceWindow(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    {
        Lock lock(TheTable().mu);
        a.active = w;
    }
    const HWND oldHandle = old && !old->dead ? old->handle : nullptr;
    if (oldHandle) {
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(HandleOf(w)));
    }
    if (!w) {
        TellApplication(false);
        if (a.focus) ChangeFocus(nullptr);
        return;
    }
    if (!oldHandle) TellApplication(true);
    if (w->dead || a.active != w) return;
    // On a palette display the window may realise its palette first.
    if (GetScreenSettings().colours == ColourMode::Palette256) Send(w, WM_QUERYNEWPALETTE, 0, 0);
    if (w->dead || a.active != w) return;
    Send(w, WM_NCACTIVATE, TRUE, 0);
    const WPARAM minimized = (w->style & WS_MINIMIZE) ? 1 : 0;
    Send(w, WM_ACTIVATE, MAKELONG(how, minimized), reinterpret_cast<LPARAM>(oldHandle));
}

void LeaveForDesktop() {
    QX_ASSERT(!HoldsTableLock());
    Activation& a = Current();
    if (!a.active) return;
    // What a press elsewhere ends: the open menu, a capture loop.
    EndMenu();
    if (Window* c = a.capture) {
        Hold hold(c);
        Send(c, WM_CANCELMODE);
        if (Current().capture == c) ReleaseCapture();
    }
    {
        Lock lock(TheTable().mu);
        Ui().activeBeforeLeaving = a.active ? a.active->handle : nullptr;
        Ui().focusBeforeLeaving = a.focus ? a.focus->handle : nullptr;
    }
    Activate(nullptr, WA_INACTIVE);
}

void ReturnFromDesktop() {
    QX_ASSERT(!HoldsTableLock());
    Window *back, *focus;
    {
        Lock lock(TheTable().mu);
        UiState& u = Ui();
        back = FindWindowRecord(TheTable(), std::exchange(u.activeBeforeLeaving, nullptr));
        focus = FindWindowRecord(TheTable(), std::exchange(u.focusBeforeLeaving, nullptr));
        if (back && (!Visible(*back) || (back->style & WS_DISABLED))) back = nullptr;
        if (focus && (!back || TopLevelOf(focus) != back || !Visible(*focus))) focus = nullptr;
    }
    if (!back || Current().active) return;
    Hold hold(focus);
    Activate(back, WA_ACTIVE);
    // The desktop's focus coming back is no switch between windows: the
    // focus returns where the user left it.
    if (focus && !focus->dead && Current().active == back) ChangeFocus(focus);
}

void ChangeFocus(Window* w) {
    Activation& a = Current();
    if (a.focus == w) return;
    Hold hold(w);
    if (w) {
        Window* top = TopLevelOf(w);
        if (a.active != top) Activate(top, WA_ACTIVE);
        if (a.focus == w || w->dead) return;
    }
    Window* old = a.focus;
    Hold holdOld(old);
    if (old && !old->dead) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(HandleOf(w)), 0);
    if (w && w->dead) return;
    {
        Lock lock(TheTable().mu);
        a.focus = w;
    }
    if (w)
        Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old && !old->dead ? old->handle : nullptr),
             0);
}

void ForgetWindow(HWND hwnd) {
    DropTimersOf(hwnd);
    DropQueuedFor(hwnd);
    ForgetClipboardWindow(hwnd);
    Lock lock(TheTable().mu);
    UiState& s = Ui();
    if (s.caret.window == hwnd) s.caret = CaretRecord{};
    if (s.lastPress.window == hwnd) s.lastPress = MouseHistory{};
    Activation& a = s.activation;
    if (a.active && a.active->handle == hwnd) a.active = nullptr;
    if (a.focus && a.focus->handle == hwnd) a.focus = nullptr;
    if (a.capture && a.capture->handle == hwnd) a.capture = nullptr;
}

}  // namespace plat::user

namespace plat {

void ResetUi() {
    using namespace user;
    Table& t = TheTable();
    std::vector<std::shared_ptr<WindowState>> states;  // let go after the lock
    {
        Lock lock(t.mu);
        for (auto& [h, w] : t.windows) {
            if (!w->dead) --w->cls->windows;
            if (w->state) states.push_back(std::move(w->state));
        }
        // Records still in use by a call under way are left to it.
        std::erase_if(t.windows, [](const auto& e) { return e.second->calls == 0; });
        for (auto& [h, w] : t.windows) {
            w->dead = true;
            w->parent = nullptr;
            w->owner = nullptr;
            w->children.clear();
        }
        t.desktop.children.clear();
        // Classes stay registered, but the drawing objects of the machine
        // before are gone: a class's shared DC is made again when needed.
        for (auto& c : t.classes) c->classDc = nullptr;
        Ui() = UiState{};
        ForgetBeeps();
    }
    ClearTimers();
    ClearQueues();
    ClearHooks();
    ResetClipboard();
}

namespace {
// A fresh machine's windows, then its input.
const ResetRegistration kWindowsReset{ResetStage::Windows, [] {
                                          ResetUi();
                                          ResetInput();
                                      }};
}  // namespace

}  // namespace plat

using namespace plat::user;

extern "C" {

HWND WINAPI SetFocus(HWND hWnd) {
    Window* w = nullptr;
    if (hWnd) {
        w = Live(hWnd);
        if (!w) return nullptr;
        if (w->thread != ThisThread()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    const HWND before = GetFocus();
    ChangeFocus(w);
    return before;
}

HWND WINAPI GetFocus(void) {
    Lock lock(TheTable().mu);
    return HandleOf(Current().focus);
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
    const HWND before = GetActiveWindow();
    Window* w = nullptr;
    if (hWnd) {
        w = Live(hWnd);
        if (!w) return nullptr;
        w = TopLevelOf(w);
        if (w->thread != ThisThread() || (w->style & WS_DISABLED)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    Activate(w, WA_ACTIVE);
    return before;
}

HWND WINAPI GetActiveWindow(void) {
    Lock lock(TheTable().mu);
    return HandleOf(Current().active);
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    if (IsRemoteHandle(hWnd)) return RemoteSetForegroundWindow(hWnd);
    if (!hWnd || !Live(hWnd)) return FALSE;
    return SetActiveWindow(hWnd) || GetActiveWindow() == hWnd ? TRUE : FALSE;
}

HWND WINAPI GetForegroundWindow(void) {
    return GetActiveWindow();
}

HWND WINAPI SetCapture(HWND hWnd) {
    Window* w = Live(hWnd);
    if (!w) return nullptr;
    Activation& a = Current();
    Window* old = a.capture;
    const HWND before = HandleOf(old);
    {
        Lock lock(TheTable().mu);
        a.capture = w;
    }
    if (old && old != w) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return before;
}

BOOL WINAPI ReleaseCapture(void) {
    Activation& a = Current();
    Window* old;
    {
        Lock lock(TheTable().mu);
        old = a.capture;
        a.capture = nullptr;
    }
    if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) {
    Lock lock(TheTable().mu);
    return HandleOf(Current().capture);
}

}  // extern "C"
