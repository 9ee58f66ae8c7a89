// The caret: one per thread's windows, a hide count, blinking by the clock.
#include "plat/ui_input.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/errors.h"
#include "win/input.h"
#include "win/systime.h"

namespace plat {

CaretView CurrentCaret() {
    user::Lock lock(user::TheTable().mu);
    const user::CaretRecord& c = user::Ui().caret;
    CaretView view{c.window, c.pos, c.width, c.height, false};
    if (c.window && c.hideCount == 0) {
        const DWORD blink = GetCaretBlinkTime();
        view.visible = ((GetTickCount() - c.phaseStart) / blink) % 2 == 0;
    }
    return view;
}

}  // namespace plat

using namespace plat::user;

namespace {

// The caret when hWnd owns it (NULL: whatever window does); else nullptr.
CaretRecord* Owned(HWND hWnd) {
    CaretRecord& c = Ui().caret;
    if (!c.window || (hWnd && c.window != hWnd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return &c;
}

}  // namespace

extern "C" {

BOOL WINAPI CreateCaret(HWND hWnd, HANDLE, int nWidth, int nHeight) {
    Lock lock(TheTable().mu);
    Window* w = Live(hWnd);
    if (!w) return FALSE;
    Ui().caret =
        CaretRecord{hWnd, {0, 0}, nWidth ? nWidth : 1, nHeight ? nHeight : 1, 1, GetTickCount()};
    return TRUE;
}

BOOL WINAPI DestroyCaret(void) {
    Lock lock(TheTable().mu);
    if (!Owned(nullptr)) return FALSE;
    Ui().caret = CaretRecord{};
    return TRUE;
}

BOOL WINAPI ShowCaret(HWND hWnd) {
    Lock lock(TheTable().mu);
    CaretRecord* c = Owned(hWnd);
    if (!c || c->hideCount == 0) return c ? TRUE : FALSE;
    if (--c->hideCount == 0) c->phaseStart = GetTickCount();
    return TRUE;
}

BOOL WINAPI HideCaret(HWND hWnd) {
    Lock lock(TheTable().mu);
    CaretRecord* c = Owned(hWnd);
    if (!c) return FALSE;
    ++c->hideCount;
    return TRUE;
}

BOOL WINAPI SetCaretPos(int X, int Y) {
    Lock lock(TheTable().mu);
    CaretRecord* c = Owned(nullptr);
    if (!c) return FALSE;
    c->pos = POINT{X, Y};
    c->phaseStart = GetTickCount();  // a moved caret shows at once
    return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT lpPoint) {
    Lock lock(TheTable().mu);
    CaretRecord* c = Owned(nullptr);
    if (!c || !lpPoint) return FALSE;
    *lpPoint = c->pos;
    return TRUE;
}

}  // extern "C"
