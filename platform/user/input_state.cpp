// Key and button state, the cursor, the button swap and the input timings.
#include "user/input_state.h"

#include <array>
#include <mutex>

#include "plat/control.h"
#include "win/errors.h"
#include "win/input.h"

namespace plat {
namespace {

constexpr UINT kDefaultDoubleClickMs = 500;
constexpr UINT kDefaultCaretBlinkMs = 530;

struct InputState {
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};
    POINT cursor{0, 0};
    bool swapped = false;
    UINT doubleClickMs = kDefaultDoubleClickMs;
    UINT caretBlinkMs = kDefaultCaretBlinkMs;
};

std::mutex mu;
InputState state;

bool ValidKey(int vk) {
    return vk >= 1 && vk <= 254;
}

}  // namespace

bool MouseButtonsSwapped() {
    std::lock_guard lock(mu);
    return state.swapped;
}

POINT CursorPosition() {
    std::lock_guard lock(mu);
    return state.cursor;
}

void SetKeyDown(int virtualKey, bool down) {
    std::lock_guard lock(mu);
    if (ValidKey(virtualKey)) state.down[virtualKey] = down;
}

void SetKeyToggled(int virtualKey, bool on) {
    std::lock_guard lock(mu);
    if (ValidKey(virtualKey)) state.toggled[virtualKey] = on;
}

void ResetInput() {
    {
        std::lock_guard lock(mu);
        state = InputState{};
    }
    ClearInputQueue();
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
    int bits = (plat::state.down[nVirtKey] ? 0x8000 : 0) | (plat::state.toggled[nVirtKey] ? 1 : 0);
    return static_cast<SHORT>(bits);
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
    std::lock_guard lock(plat::mu);
    plat::state.cursor = {X, Y};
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
