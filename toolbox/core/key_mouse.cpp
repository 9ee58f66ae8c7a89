// The mouse buttons, the cursor and the modifier keys, from the system's
// input state and message queue.
#include "toolbox/mouse_keys.h"
#include "win/input.h"
#include "win/messages.h"

namespace {

// GetAsyncKeyState reports physical buttons, so the user's swapped setting has to be applied here
// by hand.
bool Swapped() {
    return GetSystemMetrics(SM_SWAPBUTTON) != 0;
}

// The button-up and double-click messages (the right and middle
// button-downs lie between them).
constexpr UINT kFirstButtonEnd = WM_LBUTTONUP;
constexpr UINT kLastButtonEnd = WM_MBUTTONDBLCLK;

// PM_REMOVE takes out one message per pass, so the loop ends once the range is empty.
void DropWaiting(HWND window, UINT first, UINT last) {
    MSG m;
    while (PeekMessageA(&m, window, first, last, PM_REMOVE)) {
    }
}

}  // namespace

// The result is negative while the button is down, because the top bit carries that state; callers
// test its sign.
QXTOOLS_API int16_t ML_GetLeftMouseState(void) {
    return GetAsyncKeyState(Swapped() ? VK_RBUTTON : VK_LBUTTON);
}

QXTOOLS_API int16_t ML_GetRightMouseState(void) {
    return GetAsyncKeyState(Swapped() ? VK_LBUTTON : VK_RBUTTON);
}

QXTOOLS_API Boolean ML_StillDown(int32_t) {
    if (ML_GetLeftMouseState() >= 0) return false;
    MSG m;
    // A release still waiting in the queue counts even if the button is down again by now. Another
    // button message in the range is removed too, but leaves the answer true.
    const bool released = PeekMessageA(&m, nullptr, kFirstButtonEnd, kLastButtonEnd, PM_REMOVE) &&
                          m.message == WM_LBUTTONUP;
    DropWaiting(nullptr, WM_KEYFIRST, WM_KEYLAST);
    DropWaiting(nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE);
    return !released;
}

// Here a message of any button in the range ends the wait, and mouse moves stay queued.
QXTOOLS_API Boolean ML_WaitMouseUp(HWND window) {
    if (ML_GetLeftMouseState() >= 0) return false;
    MSG m;
    const bool ended = PeekMessageA(&m, window, kFirstButtonEnd, kLastButtonEnd, PM_REMOVE);
    DropWaiting(window, WM_KEYFIRST, WM_KEYLAST);
    return !ended;
}

QXTOOLS_API void ML_GetMouse(Point* point, GrafPtr port) {
    POINT screen{0, 0};
    GetCursorPos(&screen);
    *point = MakePoint(static_cast<int16_t>(screen.x), static_cast<int16_t>(screen.y));
    ML_GlobalToLocal(port, point);
}

QXTOOLS_API void GetKeys(KeyMap keys) {
    keys[kKeyMapControl] = GetKeyState(VK_CONTROL) < 0;
    keys[kKeyMapShift] = GetKeyState(VK_SHIFT) < 0;
    // Caps Lock is read from the low bit, its toggle state, not from whether the key is held.
    keys[kKeyMapCapsLock] = (GetKeyState(VK_CAPITAL) & 1) != 0;
    keys[kKeyMapAlt] = GetKeyState(VK_MENU) < 0;
    keys[kKeyMapUnused] = 0;
}
