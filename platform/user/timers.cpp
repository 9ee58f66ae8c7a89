// Timers: WM_TIMER made when a timer is due by the clock, at most one
// pending per timer.
#include <algorithm>
#include <mutex>
#include <vector>

#include "kernel/clock.h"
#include "plat/control.h"
#include "user/input_state.h"
#include "user/queue.h"
#include "user/window_table.h"
#include "win/errors.h"
#include "win/systime.h"

namespace plat::user {
namespace {

// Timers shorter than this run at this period.
constexpr UINT kMinimumElapse = 10;

struct Timer {
    unsigned thread;
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    DWORD due;  // tick count
    bool pending = false;
};

std::mutex mu;
std::vector<Timer> timers;  // in the order they were set
UINT_PTR nextThreadTimerId = 1;

// Whether tick `a` is at or after tick `b` (the count wraps).
bool AtOrAfter(DWORD a, DWORD b) {
    return static_cast<int32_t>(a - b) >= 0;
}

// Marks due timers pending; the next due time is the first period end after
// now, so a late loop sees one WM_TIMER, not the missed ones. Caller holds mu.
void MarkDue(DWORD now) {
    for (Timer& t : timers) {
        if (!AtOrAfter(now, t.due)) continue;
        t.pending = true;
        const DWORD late = now - t.due;
        t.due += (late / t.elapse + 1) * t.elapse;
    }
}

}  // namespace

std::optional<MSG> TakeTimer(HWND filter, UINT first, UINT last, bool remove) {
    if (!((first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last))) return {};
    const DWORD now = GetTickCount();
    const unsigned thread = ThisThread();
    std::lock_guard lock(mu);
    MarkDue(now);
    for (Timer& t : timers) {
        if (!t.pending || t.thread != thread) continue;
        if (filter == reinterpret_cast<HWND>(-1) ? t.hwnd != nullptr : filter && t.hwnd != filter)
            continue;
        if (remove) t.pending = false;
        return MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, CursorPosition()};
    }
    return {};
}

std::optional<DWORD> TicksToNextTimer() {
    const DWORD now = GetTickCount();
    const unsigned thread = ThisThread();
    std::lock_guard lock(mu);
    MarkDue(now);
    std::optional<DWORD> next;
    for (const Timer& t : timers) {
        if (t.thread != thread) continue;
        const DWORD wait = t.pending ? 0 : t.due - now;
        if (!next || wait < *next) next = wait;
    }
    return next;
}

bool AnyTimerPending() {
    auto next = TicksToNextTimer();
    return next && *next == 0;
}

void DropTimersOf(HWND hwnd) {
    std::lock_guard lock(mu);
    std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

void ClearTimers() {
    std::lock_guard lock(mu);
    timers.clear();
    nextThreadTimerId = 1;
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    const unsigned thread = ThisThread();
    if (hWnd) {
        Window* w = Live(hWnd);
        if (!w) return 0;
        if (w->thread != thread) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    const UINT elapse = std::max(uElapse, kMinimumElapse);
    const DWORD due = GetTickCount() + elapse;
    std::lock_guard lock(mu);
    for (Timer& t : timers) {
        if (t.thread == thread && t.hwnd == hWnd && t.id == nIDEvent) {
            t = Timer{thread, hWnd, nIDEvent, elapse, lpTimerFunc, due};
            return hWnd ? 1 : nIDEvent;
        }
    }
    const UINT_PTR id = hWnd ? nIDEvent : nextThreadTimerId++;
    timers.push_back(Timer{thread, hWnd, id, elapse, lpTimerFunc, due});
    return hWnd ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    const unsigned thread = ThisThread();
    std::lock_guard lock(mu);
    const auto removed = std::erase_if(timers, [&](const Timer& t) {
        return t.thread == thread && t.hwnd == hWnd && t.id == uIDEvent;
    });
    if (!removed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"

namespace plat {

bool AdvanceClockToNextTimer() {
    if (!UsingTestClock()) return false;
    const std::optional<DWORD> ticks = user::TicksToNextTimer();
    if (!ticks) return false;
    if (*ticks) AdvanceClock(*ticks);
    return true;
}

}  // namespace plat
