// The state the system's classes keep behind their windows (see
// plat/window_services.h). The record holds it; it is always let go outside
// the table's lock, as dropping it may call out (to free a dialog's font).
#include <utility>

#include "plat/assert.h"
#include "plat/window_services.h"
#include "user/window_table.h"

namespace plat {

BOOL SetWindowState(HWND hwnd, std::shared_ptr<WindowState> state) {
    QX_ASSERT(!state || !state->hwnd || state->hwnd == hwnd);  // one window's state
    std::shared_ptr<WindowState> before;
    {
        user::Table& t = user::TheTable();
        user::Lock lock(t.mu);
        user::Window* w = user::FindWindowRecord(t, hwnd);
        if (!w || w == &t.desktop) return FALSE;
        before = std::exchange(w->state, std::move(state));
    }
    return TRUE;
}

std::shared_ptr<WindowState> GetWindowState(HWND hwnd) {
    user::Table& t = user::TheTable();
    user::Lock lock(t.mu);
    const user::Window* w = user::FindWindowRecord(t, hwnd);
    return w ? w->state : nullptr;
}

void DropWindowState(HWND hwnd) {
    SetWindowState(hwnd, nullptr);
}

}  // namespace plat
