// Key and button state, the cursor, the button swap and the input timings.
#include "user/input_state.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "plat/control.h"
#include "win/errors.h"
#include "win/input.h"
#include "win/messages.h"

namespace plat {
namespace {

constexpr UINT kDefaultDoubleClickMs = 500;
constexpr UINT kDefaultCaretBlinkMs = 530;

struct InputState {
    std::array<bool, 256> down{};      // the device (GetAsyncKeyState)
    std::array<bool, 256> seenDown{};  // as the messages retrieved left it (GetKeyState)
    bool altAlone = false;             // the last key pressed among them was Alt
    std::array<bool, 256> toggled{};
    bool swapped = false;
    UINT doubleClickMs = kDefaultDoubleClickMs;
    UINT caretBlinkMs = kDefaultCaretBlinkMs;
};

std::mutex mu;
InputState state;
// The cursor's position, x in the high half and y in the low: every message
// posted reads it, so it is kept beside the lock.
std::atomic<uint64_t> cursor{0};

uint64_t Packed(POINT p) {
    return uint64_t{static_cast<uint32_t>(p.x)} << 32 | static_cast<uint32_t>(p.y);
}

bool ValidKey(int vk) {
    return vk >= 1 && vk <= 254;
}

}  // namespace

bool MouseButtonsSwapped() {
    std::lock_guard lock(mu);
    return state.swapped;
}

POINT CursorPosition() {
    const uint64_t p = cursor.load(std::memory_order_acquire);
    return POINT{static_cast<LONG>(static_cast<int32_t>(p >> 32)),
                 static_cast<LONG>(static_cast<int32_t>(p & 0xFFFFFFFFu))};
}

void SetKeyDown(int virtualKey, bool down) {
    std::lock_guard lock(mu);
    if (ValidKey(virtualKey)) state.down[virtualKey] = state.seenDown[virtualKey] = down;
}

bool SetDeviceKey(int virtualKey, bool down) {
    std::lock_guard lock(mu);
    if (!ValidKey(virtualKey)) return false;
    const bool before = state.down[virtualKey];
    state.down[virtualKey] = down;
    return before;
}

bool DeviceKeyDown(int virtualKey) {
    std::lock_guard lock(mu);
    return ValidKey(virtualKey) && state.down[virtualKey];
}

void MoveCursor(POINT to) {
    cursor.store(Packed(to), std::memory_order_release);
}

namespace user {

void NoteRetrieved(const MSG& m) {
    int vk = 0;
    bool down = false;
    switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            down = true;
            [[fallthrough]];
        case WM_KEYUP:
        case WM_SYSKEYUP:
            vk = static_cast<int>(m.wParam);
            break;
        default: {
            // Button messages carry the logical button; the state is kept
            // for the physical one.
            static constexpr struct {
                UINT down, dbl, up;
                int vk;
            } kButtons[] = {{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, VK_LBUTTON},
                            {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONUP, VK_RBUTTON},
                            {WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_MBUTTONUP, VK_MBUTTON}};
            for (const auto& b : kButtons) {
                if (m.message != b.down && m.message != b.dbl && m.message != b.up) continue;
                vk = b.vk;
                down = m.message != b.up;
            }
            if (vk != VK_MBUTTON && vk && MouseButtonsSwapped())
                vk = vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
        }
    }
    if (!ValidKey(vk)) return;  // no key or button: nothing to follow
    std::lock_guard lock(mu);
    if (down && !state.seenDown[vk]) {
        state.toggled[vk] = !state.toggled[vk];
        state.altAlone = vk == VK_MENU;
    }
    state.seenDown[vk] = down;
}

}  // namespace user

bool AltAloneInMessages() {
    std::lock_guard lock(mu);
    return state.altAlone;
}

void SetKeyToggled(int virtualKey, bool on) {
    std::lock_guard lock(mu);
    if (ValidKey(virtualKey)) state.toggled[virtualKey] = on;
}

void ResetInput() {
    {
        std::lock_guard lock(mu);
        state = InputState{};
        cursor.store(0, std::memory_order_release);
    }
    ClearInputQueue();
}

ModifierKeys MessageModifiers() {
    std::lock_guard lock(mu);
    return {state.seenDown[VK_SHIFT], state.seenDown[VK_CONTROL], state.seenDown[VK_MENU],
            state.toggled[VK_CAPITAL]};
}

}  // namespace plat

extern "C" {

SHORT WINAPI GetAsyncKeyState(int vKey) {
    std::lock_guard lock(plat::mu);
    if (!plat::ValidKey(vKey)) return 0;
    return plat::state.down[vKey] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT WINAPI GetKeyState(int nVirtKey) {
    std::lock_guard lock(plat::mu);
    if (!plat::ValidKey(nVirtKey)) return 0;
    int bits =
        (plat::state.seenDown[nVirtKey] ? 0x8000 : 0) | (plat::state.toggled[nVirtKey] ? 1 : 0);
    return static_cast<SHORT>(bits);
}

BOOL WINAPI GetKeyboardState(LPBYTE lpKeyState) {
    if (!lpKeyState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(plat::mu);
    for (int vk = 0; vk < 256; ++vk)
        lpKeyState[vk] = static_cast<BYTE>((plat::state.seenDown[vk] ? 0x80 : 0) |
                                           (plat::state.toggled[vk] ? 1 : 0));
    return TRUE;
}

BOOL WINAPI SetKeyboardState(LPBYTE lpKeyState) {
    if (!lpKeyState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(plat::mu);
    for (int vk = 1; vk < 255; ++vk) {
        plat::state.seenDown[vk] = (lpKeyState[vk] & 0x80) != 0;
        plat::state.toggled[vk] = (lpKeyState[vk] & 1) != 0;
    }
    return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpPoint = plat::CursorPosition();
    return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y) {
    plat::MoveCursor(plat::ClippedCursor(POINT{X, Y}));
    return TRUE;
}

BOOL WINAPI SwapMouseButton(BOOL fSwap) {
    std::lock_guard lock(plat::mu);
    const bool before = plat::state.swapped;
    plat::state.swapped = fSwap != FALSE;
    return before ? TRUE : FALSE;
}

UINT WINAPI GetDoubleClickTime(void) {
    std::lock_guard lock(plat::mu);
    return plat::state.doubleClickMs;
}

BOOL WINAPI SetDoubleClickTime(UINT uInterval) {
    std::lock_guard lock(plat::mu);
    plat::state.doubleClickMs = uInterval ? uInterval : plat::kDefaultDoubleClickMs;
    return TRUE;
}

UINT WINAPI GetCaretBlinkTime(void) {
    std::lock_guard lock(plat::mu);
    return plat::state.caretBlinkMs;
}

BOOL WINAPI SetCaretBlinkTime(UINT uMSeconds) {
    std::lock_guard lock(plat::mu);
    plat::state.caretBlinkMs = uMSeconds ? uMSeconds : plat::kDefaultCaretBlinkMs;
    return TRUE;
}

}  // extern "C"
