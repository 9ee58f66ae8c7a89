// The thread's message queue: input messages the host feeds in, taken out by
// PeekMessageA in the order they came.
#include <deque>
#include <mutex>

#include "plat/control.h"
#include "user/input_state.h"
#include "win/messages.h"
#include "win/systime.h"

namespace plat {
namespace {

std::mutex mu;
std::deque<MSG> queue;

bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

}  // namespace

void QueueInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{hwnd, message, wParam, lParam, GetTickCount(), CursorPosition()};
    std::lock_guard lock(mu);
    queue.push_back(m);
}

void ClearInputQueue() {
    std::lock_guard lock(mu);
    queue.clear();
}

}  // namespace plat

extern "C" BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg) {
    std::lock_guard lock(plat::mu);
    for (auto it = plat::queue.begin(); it != plat::queue.end(); ++it) {
        if (!plat::Matches(*it, hWnd, wMsgFilterMin, wMsgFilterMax)) continue;
        if (lpMsg) *lpMsg = *it;
        if (wRemoveMsg & PM_REMOVE) plat::queue.erase(it);
        return TRUE;
    }
    return FALSE;
}
