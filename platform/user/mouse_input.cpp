// Mouse input as a user makes it: routed to the capturing window or the
// window under the cursor (WM_NCHITTEST), asking any window but the active
// one on a press (WM_MOUSEACTIVATE) and activating an inactive top level, setting the cursor
// (WM_SETCURSOR), with double clicks for CS_DBLCLKS classes; the wheel goes to the focus window.
#include <cstdlib>

#include "plat/ui_input.h"
#include "user/input_state.h"
#include "user/queue.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/input.h"
#include "win/metrics.h"
#include "win/systime.h"

namespace plat::user {
namespace {

struct ButtonMessages {
    UINT down, up, dbl;
    int physical;  // without swap
};
constexpr ButtonMessages kButtons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, VK_LBUTTON},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, VK_RBUTTON},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, VK_MBUTTON},
};

const ButtonMessages& Messages(MouseButton b) {
    return kButtons[static_cast<int>(b)];
}

int DeviceKey(MouseButton b) {
    const int vk = Messages(b).physical;
    if (b == MouseButton::Middle || !MouseButtonsSwapped()) return vk;
    return vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
}

// The MK_ flags of the device's state now.
WPARAM MouseKeys() {
    const bool swap = MouseButtonsSwapped();
    WPARAM keys = 0;
    if (DeviceKeyDown(swap ? VK_RBUTTON : VK_LBUTTON)) keys |= MK_LBUTTON;
    if (DeviceKeyDown(swap ? VK_LBUTTON : VK_RBUTTON)) keys |= MK_RBUTTON;
    if (DeviceKeyDown(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (DeviceKeyDown(VK_SHIFT)) keys |= MK_SHIFT;
    if (DeviceKeyDown(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

LPARAM PointParam(POINT p) {
    return MAKELONG(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y));
}

bool IsPress(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// A press that completes a double click on the window: the same button on
// the same window, within the double-click time and the double-click box
// around the first press. Outside the client area every class gets them.
UINT PressKind(Window* w, const ButtonMessages& b, POINT at, DWORD now, bool client) {
    UiState& s = Ui();
    const MouseHistory last = s.lastPress;
    const bool dbl = (!client || (w->cls->style & CS_DBLCLKS)) && last.window == w->handle &&
                     last.message == b.down && now - last.time <= GetDoubleClickTime() &&
                     std::abs(at.x - last.at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(at.y - last.at.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    s.lastPress = dbl ? MouseHistory{} : MouseHistory{w->handle, b.down, now, at};
    return dbl ? b.dbl : b.down;
}

// Routes one mouse message (a client message number) made at a screen point.
void Route(UINT message, POINT at, const ButtonMessages* button) {
    at = ClippedCursor(at);
    MoveCursor(at);
    const DWORD now = GetTickCount();
    Window* target = Current().capture;
    LRESULT hit = HTCLIENT;
    if (!target) {
        // A window answering HTTRANSPARENT passes the point to the windows
        // beneath it.
        std::vector<Window*> transparent;
        for (;;) {
            target = HitWindow(at, transparent);
            if (!target) return;
            if (target->style & WS_DISABLED) {  // a disabled top-level window takes nothing
                Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->handle),
                     MAKELONG(static_cast<WORD>(HTERROR), message));
                return;
            }
            hit = Send(target, WM_NCHITTEST, 0, PointParam(at));
            if (hit != HTTRANSPARENT) break;
            transparent.push_back(target);
        }
        Hold hold(target);
        if (hit == HTNOWHERE || target->dead) return;
        bool eat = false;
        Window* top = TopLevelOf(target);
        // Any window but the active one hears of a press, so that a window
        // within an active one (an MDI child) may activate itself; the
        // top-level window is activated only when it is not already.
        if (IsPress(message) && Current().active != target) {
            const LRESULT how =
                Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                     MAKELONG(static_cast<WORD>(hit), message));
            if ((how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) && !target->dead &&
                Current().active != top)
                Activate(top, WA_CLICKACTIVE);
            eat = how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT;
        }
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->handle),
             MAKELONG(static_cast<WORD>(hit), message));
        if (eat || target->dead) return;
    }
    if (button && IsPress(message)) {
        Lock lock(TheTable().mu);
        message = PressKind(target, *button, at, now, hit == HTCLIENT);
    }
    MSG m{target->handle, message, MouseKeys(), 0, now, at};
    if (hit == HTCLIENT) {
        const POINT origin = ClientOrigin(*target);
        m.lParam = PointParam(POINT{at.x - origin.x, at.y - origin.y});
    } else {
        m.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = PointParam(at);
    }
    PostInput(target->thread, m);
}

}  // namespace
}  // namespace plat::user

namespace plat {

using namespace user;

void MouseMove(POINT to) {
    Route(WM_MOUSEMOVE, to, nullptr);
}

void MouseDown(MouseButton button, POINT at) {
    SetDeviceKey(DeviceKey(button), true);
    Route(Messages(button).down, at, &Messages(button));
}

void MouseUp(MouseButton button, POINT at) {
    SetDeviceKey(DeviceKey(button), false);
    Route(Messages(button).up, at, &Messages(button));
}

void Click(POINT at, MouseButton button) {
    MouseDown(button, at);
    MouseUp(button, at);
}

void DoubleClick(POINT at) {
    Click(at);
    Click(at);
}

void Drag(POINT from, POINT to, int steps) {
    MouseDown(MouseButton::Left, from);
    for (int i = 1; i <= steps; ++i)
        MouseMove(
            POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    MouseUp(MouseButton::Left, to);
}

void Wheel(POINT at, int notches) {
    MoveCursor(at);
    Window* target;
    {
        Lock lock(TheTable().mu);
        target = Current().focus ? Current().focus : Current().active;
    }
    if (!target) return;
    const auto delta = static_cast<SHORT>(notches * WHEEL_DELTA);
    PostInput(
        target->thread,
        MSG{target->handle, WM_MOUSEWHEEL,
            static_cast<WPARAM>(MAKELONG(static_cast<WORD>(MouseKeys()), static_cast<WORD>(delta))),
            MAKELONG(static_cast<SHORT>(at.x), static_cast<SHORT>(at.y)), GetTickCount(), at});
}

}  // namespace plat
