// The threads' message queues: posted messages, input, WM_QUIT and timers,
// taken out in that order; GetMessageA's wait.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "display/display_host.h"
#include "kernel/clock.h"
#include "net/network_events.h"
#include "plat/control.h"
#include "text/case_fold.h"
#include "user/input_state.h"
#include "user/painting.h"
#include "user/queue.h"
#include "user/remote_windows.h"
#include "user/window_table.h"
#include "win/errors.h"
#include "win/synch.h"
#include "win/systime.h"
#include "winmm/wave_devices.h"

namespace plat::user {
namespace {

struct ThreadQueue {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    std::deque<std::function<void()>> sent;  // from other processes, run before posts
    // Set with a task in `sent` (under mu), cleared once a look under mu finds
    // none: the queue is looked at without the lock for them first.
    std::atomic<bool> maySend{false};
    bool quit = false;
    int quitCode = 0;
    UINT arrived = 0;  // QS_ kinds added since the last look
    // Set (under mu) when keys typed ahead lost the window they were read
    // for: they go to the focus of the moment they are taken.
    std::atomic<bool> mayHoldOrphanKeys{false};
    LONG lastTime = 0;
    DWORD lastPos = 0;
};

std::mutex registryMu;
std::map<unsigned, std::shared_ptr<ThreadQueue>>& Registry() {
    static auto* queues = new std::map<unsigned, std::shared_ptr<ThreadQueue>>;
    return *queues;
}

std::shared_ptr<ThreadQueue> QueueOf(unsigned thread, bool create) {
    std::lock_guard lock(registryMu);
    auto& queues = Registry();
    auto it = queues.find(thread);
    if (it != queues.end()) return it->second;
    if (!create) return nullptr;
    return queues[thread] = std::make_shared<ThreadQueue>();
}

// The calling thread's queue, found once (a queue, once made, stays).
const std::shared_ptr<ThreadQueue>& MineShared() {
    thread_local std::shared_ptr<ThreadQueue> q = QueueOf(ThisThread(), true);
    return q;
}

ThreadQueue& Mine() {
    return *MineShared();
}

UINT KindOf(UINT message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
    if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
    if ((message > WM_MOUSEMOVE && message <= WM_MOUSELAST) ||
        (message > WM_NCMOUSEMOVE && message <= WM_NCMOUSEMOVE + 9))
        return QS_MOUSEBUTTON;
    return QS_POSTMESSAGE;
}

bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// hWnd filter: NULL any message, (HWND)-1 only thread messages, else that
// window's.
bool Passes(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (filter && m.hwnd != filter) {
        return false;
    }
    return InRange(m.message, first, last);
}

// A key read for a window destroyed before the key was taken (typed ahead
// of a dialog's end, say) waits under this mark for the focus of the moment
// it is taken, as keys typed ahead do; a window's own posts die with it.
const HWND kOrphanKey = reinterpret_cast<HWND>(~uintptr_t(1));

// The window taken keys go to now: the focus, else the active window (which
// gets them as system keys).
struct KeyTarget {
    HWND window = nullptr;
    bool system = false;
};

KeyTarget CurrentKeyTarget() {
    Lock lock(TheTable().mu);
    const Activation& a = Current();
    if (a.focus && !a.focus->dead) return {a.focus->handle, false};
    if (a.active && !a.active->dead) return {a.active->handle, true};
    return {};
}

UINT AsSystemKey(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
            return WM_SYSKEYDOWN;
        case WM_KEYUP:
            return WM_SYSKEYUP;
        case WM_CHAR:
            return WM_SYSCHAR;
        default:
            return message;
    }
}

// Gives orphaned keys their window; with none to take them they go.
void AdoptOrphanKeys(ThreadQueue& q) {
    if (!q.mayHoldOrphanKeys.load(std::memory_order_acquire)) return;
    const KeyTarget target = CurrentKeyTarget();
    std::lock_guard lock(q.mu);
    q.mayHoldOrphanKeys.store(false, std::memory_order_release);
    std::erase_if(q.input, [&](MSG& m) {
        if (m.hwnd != kOrphanKey) return false;
        if (!target.window) return true;
        m.hwnd = target.window;
        if (target.system) m.message = AsSystemKey(m.message);
        return false;
    });
}

void Push(unsigned thread, const MSG& m, bool input) {
    // A post to the thread's own windows (the common case) needs no look in
    // the registry.
    const std::shared_ptr<ThreadQueue> q =
        thread == ThisThread() ? MineShared() : QueueOf(thread, true);
    {
        std::lock_guard lock(q->mu);
        (input ? q->input : q->posted).push_back(m);
        q->arrived |= KindOf(m.message);
    }
    q->cv.notify_all();
    display::WakeFor(thread);
}

bool TakeFrom(std::deque<MSG>& list, LPMSG out, HWND filter, UINT first, UINT last, bool remove) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!Passes(*it, filter, first, last)) continue;
        *out = *it;
        if (remove) {
            if (it == list.begin())
                list.pop_front();  // the common case, and the cheapest
            else
                list.erase(it);
        }
        return true;
    }
    return false;
}

// Runs what other processes sent to the thread's windows, as Win32 runs
// sent messages whenever the thread looks at its queue.
void RunSent(ThreadQueue& q) {
    if (!q.maySend.load(std::memory_order_acquire)) return;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(q.mu);
            if (q.sent.empty()) {
                q.maySend.store(false, std::memory_order_release);
                return;
            }
            task = std::move(q.sent.front());
            q.sent.pop_front();
        }
        task();
    }
}

bool PeekOnce(LPMSG out, HWND filter, UINT first, UINT last, UINT flags) {
    QueueDueRepeats();
    winmm::DeliverDueWaveEvents();
    ThreadQueue& q = Mine();
    RunSent(q);
    AdoptOrphanKeys(q);
    const bool remove = (flags & PM_REMOVE) != 0;
    MSG m{};
    bool found;
    bool noted = false;  // the message's time and place kept as the last taken
    {
        std::lock_guard lock(q.mu);
        q.arrived = 0;
        found = TakeFrom(q.posted, &m, filter, first, last, remove) ||
                TakeFrom(q.input, &m, filter, first, last, remove);
        if (!found && q.quit && InRange(WM_QUIT, first, last)) {
            m = MSG{nullptr, WM_QUIT,        static_cast<WPARAM>(q.quitCode),
                    0,       GetTickCount(), CursorPosition()};
            if (remove) q.quit = false;
            found = true;
        }
        if (found && remove) {
            q.lastTime = static_cast<LONG>(m.time);
            q.lastPos = static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
            noted = true;
        }
    }
    if (!found && InRange(WM_PAINT, first, last) && filter != reinterpret_cast<HWND>(-1)) {
        // Stays due until the window's update region is validated.
        if (HWND paint = WindowToPaint(ThisThread(), filter)) {
            m = MSG{paint, WM_PAINT, 0, 0, GetTickCount(), CursorPosition()};
            found = true;
        }
    }
    if (!found) {
        auto timer = TakeTimer(filter, first, last, remove);
        if (!timer) return false;
        m = *timer;
    }
    if (remove) {
        NoteRetrieved(m);
        if (!noted) {
            std::lock_guard lock(q.mu);
            q.lastTime = static_cast<LONG>(m.time);
            q.lastPos = static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
        }
    }
    if (out) *out = m;
    return true;
}

// Nothing waiting: the desktop's events are taken, and what they made is
// looked at before the answer is no (a loop that then asks for the button's
// state must not miss the release that came with them).
bool Peek(LPMSG out, HWND filter, UINT first, UINT last, UINT flags) {
    if (PeekOnce(out, filter, first, last, flags)) return true;
    return display::Poll() && PeekOnce(out, filter, first, last, flags);
}

bool Waiting(ThreadQueue& q) {
    std::lock_guard lock(q.mu);
    return !q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quit;
}

// Waits for something new: the idle hook under the test clock, else a post,
// input, or the next due timer or key repeat.
// The idle hook acts for the user of the application's windows: it serves
// the thread that owns windows (any thread while none does), never a worker
// thread waiting for its own posts.
bool IdleHookServes(unsigned thread) {
    Table& t = TheTable();
    Lock lock(t.mu);
    bool anyOwner = false;
    for (const auto& [h, w] : t.windows) {
        if (w->dead) continue;
        if (w->thread == thread) return true;
        anyOwner = true;
    }
    return !anyOwner;
}

// How often a worker waiting under the test clock looks whether the clock
// was moved to its next timer.
constexpr DWORD kTestClockPollMs = 5;

void WaitForMore() {
    const bool testClock = UsingTestClock();
    if (testClock && IdleHookServes(ThisThread())) {
        // The network's events that are there already come before the user;
        // the socket watcher may have posted one since the queue was looked at.
        if (net::DeliverDueEvents() || Waiting(Mine())) return;
        RunIdleRound();
        return;
    }
    ThreadQueue& q = Mine();
    std::optional<DWORD> ticks = TicksToNextTimer();
    if (auto repeat = TicksToNextRepeat(); repeat && (!ticks || *repeat < *ticks)) ticks = repeat;
    if (auto wave = winmm::TicksToNextWaveEvent(); wave && (!ticks || *wave < *ticks)) ticks = wave;
    if (!testClock && display::Serves()) {
        // The desktop's events arrive through the display, posts wake it.
        if (!Waiting(q)) display::Wait(ticks);
        return;
    }
    if (testClock && ticks) ticks = kTestClockPollMs;  // its ticks move only when told
    std::unique_lock lock(q.mu);
    auto ready = [&] { return !q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quit; };
    if (ticks)
        q.cv.wait_for(lock, std::chrono::milliseconds(*ticks), ready);
    else
        q.cv.wait(lock, ready);
}

}  // namespace

void PostInput(unsigned thread, const MSG& m) {
    Push(thread, m, true);
}

void PostToThread(unsigned thread, const MSG& m) {
    Push(thread, m, false);
}

void SendToThread(unsigned thread, std::function<void()> task) {
    auto q = QueueOf(thread, true);
    {
        std::lock_guard lock(q->mu);
        q->sent.push_back(std::move(task));
        q->maySend.store(true, std::memory_order_release);
    }
    q->cv.notify_all();
    display::WakeFor(thread);
}

bool HasQueue(unsigned thread) {
    return QueueOf(thread, false) != nullptr;
}

void DropQueuedFor(HWND hwnd) {
    ThreadQueue& q = Mine();
    std::lock_guard lock(q.mu);
    std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(q.input, [&](MSG& m) {
        if (m.hwnd != hwnd) return false;
        if (KindOf(m.message) != QS_KEY) return true;
        m.hwnd = kOrphanKey;
        q.mayHoldOrphanKeys.store(true, std::memory_order_release);
        return false;
    });
}

void DropPosted(HWND hwnd, UINT message, WPARAM wParam) {
    unsigned thread;
    {
        Lock lock(TheTable().mu);
        Window* w = FindWindowRecord(TheTable(), hwnd);
        if (!w) return;
        thread = w->thread;
    }
    auto q = QueueOf(thread, false);
    if (!q) return;
    std::lock_guard lock(q->mu);
    std::erase_if(q->posted, [&](const MSG& m) {
        return m.hwnd == hwnd && m.message == message && m.wParam == wParam;
    });
}

void ClearQueues() {
    std::lock_guard lock(registryMu);
    for (auto& [thread, q] : Registry()) {
        std::lock_guard qLock(q->mu);
        q->posted.clear();
        q->input.clear();
        q->sent.clear();
        q->quit = false;
        q->arrived = 0;
    }
}

}  // namespace plat::user

namespace plat {

void QueueInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window of another thread gets it in its own queue; anything else
    // (no window, or a handle the host made up) waits in the caller's.
    unsigned thread = user::ThisThread();
    {
        user::Lock lock(user::TheTable().mu);
        if (user::Window* w = user::FindWindowRecord(user::TheTable(), hwnd)) thread = w->thread;
    }
    user::PostInput(thread, MSG{hwnd, message, wParam, lParam, GetTickCount(), CursorPosition()});
}

void ClearInputQueue() {
    user::ClearQueues();
}

}  // namespace plat

using namespace plat::user;

extern "C" {

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    return Peek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !Live(hWnd)) return -1;
    while (!Peek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) WaitForMore();
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI WaitMessage(void) {
    QueueDueRepeats();
    if (!Waiting(Mine()) && !AnyTimerPending()) WaitForMore();
    return TRUE;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE*, BOOL, DWORD dwMilliseconds,
                                       DWORD dwWakeMask) {
    if (nCount != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    const bool testClock = plat::UsingTestClock();
    ThreadQueue& q = Mine();
    // New since the last look, and taken as looked at by this answer.
    const auto arrived = [&] {
        std::lock_guard lock(q.mu);
        if (!(q.arrived & dwWakeMask) && !(q.quit && (dwWakeMask & QS_POSTMESSAGE))) return false;
        q.arrived &= ~dwWakeMask;
        return true;
    };
    for (;;) {
        QueueDueRepeats();
        RunSent(q);
        if (testClock) plat::net::DeliverDueEvents();
        if (arrived() || ((dwWakeMask & QS_TIMER) && AnyTimerPending())) return WAIT_OBJECT_0;
        std::optional<DWORD> ms;
        if (dwMilliseconds != INFINITE) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) return WAIT_TIMEOUT;
            ms = DWORD(left.count());
        }
        if (auto timer = TicksToNextTimer(); timer && !testClock && (!ms || *timer < *ms))
            ms = timer;
        if (testClock) ms = ms ? std::min(*ms, kTestClockPollMs) : kTestClockPollMs;
        if (!testClock && plat::display::Serves()) {
            plat::display::Wait(ms);
            continue;
        }
        std::unique_lock lock(q.mu);
        const auto ready = [&] {
            return (q.arrived & dwWakeMask) != 0 || (q.quit && (dwWakeMask & QS_POSTMESSAGE)) ||
                   !q.sent.empty();
        };
        if (ms)
            q.cv.wait_for(lock, std::chrono::milliseconds(*ms), ready);
        else
            q.cv.wait(lock, ready);
    }
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (IsRemoteHandle(hWnd)) return RemotePostMessage(hWnd, Msg, wParam, lParam);
    unsigned thread = ThisThread();
    if (hWnd) {
        Table& t = TheTable();
        Lock lock(t.mu);
        Window* w = FindWindowRecord(t, hWnd);
        if (!w || w == &t.desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = w->thread;
    }
    PostToThread(thread, MSG{hWnd, Msg, wParam, lParam, GetTickCount(), plat::CursorPosition()});
    return TRUE;
}

BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!HasQueue(idThread)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PostToThread(idThread,
                 MSG{nullptr, Msg, wParam, lParam, GetTickCount(), plat::CursorPosition()});
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
    ThreadQueue& q = Mine();
    {
        std::lock_guard lock(q.mu);
        q.quit = true;
        q.quitCode = nExitCode;
    }
    q.cv.notify_all();
}

LONG WINAPI GetMessageTime(void) {
    ThreadQueue& q = Mine();
    std::lock_guard lock(q.mu);
    return q.lastTime;
}

DWORD WINAPI GetMessagePos(void) {
    ThreadQueue& q = Mine();
    std::lock_guard lock(q.mu);
    return q.lastPos;
}

DWORD WINAPI GetQueueStatus(UINT flags) {
    QueueDueRepeats();
    const bool timer = AnyTimerPending();
    ThreadQueue& q = Mine();
    std::lock_guard lock(q.mu);
    UINT now = timer ? QS_TIMER : 0;
    for (const MSG& m : q.posted) now |= KindOf(m.message);
    for (const MSG& m : q.input) now |= KindOf(m.message);
    if (q.quit) now |= QS_POSTMESSAGE;
    const UINT arrived = q.arrived & now;  // and still waiting
    q.arrived = 0;
    return MAKELONG(arrived & flags, now & flags);
}

BOOL WINAPI InSendMessage(void) {
    return FALSE;
}

DWORD WINAPI GetCurrentThreadId(void) {
    return ThisThread();
}

}  // extern "C"
