// The thread's queue: order, filters, posts across threads, timers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plat/control.h"
#include "plat/ui_input.h"
#include "qxtest/desktop.h"
#include "win/errors.h"
#include "win/input.h"
#include "win/process.h"
#include "win/synch.h"
#include "win/systime.h"
#include "window_log.h"

namespace {

using Strings = std::vector<std::string>;
using Queue = qxtest::WindowLog;

std::vector<UINT> Taken() {
    return qxtest::TakeWaitingMessages();
}

TEST_F(Queue, SentThenPostedThenInputThenQuitThenTimers) {
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    ASSERT_EQ(SetTimer(w, 1, 100, nullptr), 1u);
    plat::AdvanceClock(100);
    plat::QueueInputMessage(w, WM_KEYDOWN, 'A');
    PostQuitMessage(3);
    PostMessageA(w, WM_USER, 0, 0);
    Take();
    SendMessageA(w, WM_USER + 1, 0, 0);  // handled at once
    EXPECT_EQ(Take(), Strings{"W 0x" + std::to_string(WM_USER + 1)});

    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));  // left where it was
    EXPECT_EQ(Taken(), (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_QUIT, WM_TIMER}));
}

TEST_F(Queue, FiltersByWindowAndRange) {
    HWND a = Make("A", WS_POPUP, {0, 0, 10, 10});
    HWND b = Make("B", WS_POPUP, {0, 0, 10, 10});
    PostMessageA(a, WM_USER, 0, 0);
    PostMessageA(b, WM_USER + 1, 0, 0);
    PostMessageA(nullptr, WM_USER + 2, 0, 0);  // a thread message
    plat::QueueInputMessage(a, WM_LBUTTONDOWN);
    MSG m;
    struct Case {
        HWND window;
        UINT first, last;
        UINT found;  // 0: nothing
    } const cases[] = {
        {b, 0, 0, WM_USER + 1},
        {a, WM_MOUSEFIRST, WM_MOUSELAST, WM_LBUTTONDOWN},
        {reinterpret_cast<HWND>(-1), 0, 0, WM_USER + 2},
        {nullptr, WM_USER + 1, WM_USER + 2, WM_USER + 1},
        {a, WM_KEYFIRST, WM_KEYLAST, 0},
    };
    for (const Case& c : cases) {
        const BOOL got = PeekMessageA(&m, c.window, c.first, c.last, PM_NOREMOVE);
        EXPECT_EQ(got ? m.message : 0u, c.found) << c.first;
    }
    SetLastError(0);
    EXPECT_EQ(GetMessageA(&m, reinterpret_cast<HWND>(0x4), 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x4), WM_USER, 0, 0));
}

TEST_F(Queue, MessageTimePositionAndStatus) {
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    plat::AdvanceClock(1234);
    SetCursorPos(7, 9);
    plat::QueueInputMessage(w, WM_KEYDOWN, 'A');
    PostMessageA(w, WM_USER, 0, 0);
    EXPECT_EQ(GetQueueStatus(QS_KEY | QS_POSTMESSAGE),
              static_cast<DWORD>(MAKELONG(QS_KEY | QS_POSTMESSAGE, QS_KEY | QS_POSTMESSAGE)));
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT),
              static_cast<DWORD>(MAKELONG(0, QS_KEY | QS_POSTMESSAGE)));
    MSG m;
    GetMessageA(&m, nullptr, 0, 0);
    EXPECT_EQ(GetMessageTime(), 1234);
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(7, 9)));
}

TEST_F(Queue, WaitingUnderTheTestClockAsksTheIdleHook) {
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    int rounds = 0;
    plat::SetIdleHook([&](const plat::IdleState&) {
        ++rounds;
        PostMessageA(w, WM_USER, 0, 0);
        return true;
    });
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(rounds, 1);
    EXPECT_TRUE(WaitMessage());  // something waits: no round
    EXPECT_EQ(rounds, 1);
    MSG m;
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));

    // Without a hook the rounds are reported and the loop is ended.
    plat::SetIdleHook({});
    plat::TakeDebugOutput();
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_NE(plat::TakeDebugOutput().find("no active window"), std::string::npos);
}

TEST_F(Queue, RegisteredMessagesAreSharedByName) {
    const UINT a = RegisterWindowMessageA("QxtPing");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("QXTPING"), a);
    EXPECT_NE(RegisterWindowMessageA("MSWHEEL_ROLLMSG"), a);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(Queue, APostFromAnotherThreadWakesAWaitingGetMessage) {
    plat::UseMachineClock();
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    Take();
    const DWORD me = GetCurrentThreadId();
    std::atomic<bool> sendRefused{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SetLastError(0);
        sendRefused = SendMessageA(w, WM_USER, 0, 0) == 0 && GetLastError() == ERROR_ACCESS_DENIED;
        PostMessageA(w, WM_USER + 1, 4, 5);
        PostThreadMessageA(me, WM_USER + 2, 0, 0);
    });
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
    poster.join();
    EXPECT_TRUE(sendRefused);
    EXPECT_NE(plat::TakeDebugOutput().find("another thread"), std::string::npos);
    EXPECT_EQ(Take(), Strings{});  // the refused send never reached the window
    EXPECT_FALSE(PostThreadMessageA(0xFFFFFFF0u, WM_USER, 0, 0));
}

TEST_F(Queue, AWorkerThreadWaitsForItsPostsUnderTheTestClock) {
    Make("W", WS_POPUP, {0, 0, 10, 10});  // the main thread owns the windows
    int rounds = 0;
    plat::SetIdleHook([&](const plat::IdleState&) {
        ++rounds;
        return true;
    });
    std::atomic<DWORD> worker{0};
    std::atomic<UINT> got{0};
    std::thread t([&] {
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes its queue
        worker = GetCurrentThreadId();
        if (GetMessageA(&m, nullptr, 0, 0)) got = m.message;
    });
    while (!worker) std::this_thread::yield();
    PostThreadMessageA(worker, WM_USER + 5, 0, 0);
    t.join();
    EXPECT_EQ(got, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(rounds, 0);  // the hook is not the worker's
}

// The message wait with a time-out ends for what is new since the thread
// last looked (a post from another thread, input of the kinds asked, a due
// timer), else at its time; a message left in the queue is no longer new.
TEST_F(Queue, AMessageWaitEndsForWhatIsNewOrAtItsTime) {
    plat::UseMachineClock();
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    Take();
    using Clock = std::chrono::steady_clock;
    const auto waited = [](DWORD ms, DWORD mask, DWORD expected) {
        const auto start = Clock::now();
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, mask), expected);
        return Clock::now() - start;
    };
    EXPECT_GE(waited(30, QS_ALLINPUT, WAIT_TIMEOUT), std::chrono::milliseconds(30));
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageA(w, WM_USER, 0, 0);
    });
    EXPECT_LT(waited(60000, QS_ALLINPUT, WAIT_OBJECT_0), std::chrono::seconds(30));
    poster.join();
    waited(0, QS_ALLINPUT, WAIT_TIMEOUT);  // still queued, but seen
    plat::QueueInputMessage(w, WM_KEYDOWN, 'A');
    waited(0, QS_POSTMESSAGE | QS_MOUSE, WAIT_TIMEOUT);  // not a kind asked for
    waited(0, QS_KEY, WAIT_OBJECT_0);
    SetTimer(w, 9, 20, nullptr);
    EXPECT_LT(waited(60000, QS_TIMER, WAIT_OBJECT_0), std::chrono::seconds(30));
    KillTimer(w, 9);
    EXPECT_EQ(Taken(), (std::vector<UINT>{WM_USER, WM_KEYDOWN}));
    HANDLE handle = nullptr;
    SetLastError(0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &handle, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Under the test clock the machine's time passes and the clock stands.
    plat::UseTestClock(0);
    const DWORD ticks = GetTickCount();
    waited(10, QS_ALLINPUT, WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount(), ticks);
}

TEST_F(Queue, AWaitingGetMessageWakesForATimerUnderTheMachineClock) {
    plat::UseMachineClock();
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    SetTimer(w, 9, 20, nullptr);
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.wParam, 9u);
}

TEST_F(Queue, ATimerIsPendingOnceWhateverTheDelay) {
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    SetTimer(w, 4, 500, nullptr);
    struct Step {
        uint32_t advance;
        size_t timers;  // WM_TIMER messages waiting then
    } const steps[] = {{499, 0}, {1, 1}, {1100, 1},
                       {399, 0}, {1, 1}, {100, 0}};  // periods keep their phase
    for (const Step& s : steps) {
        plat::AdvanceClock(s.advance);
        const auto taken = Taken();
        EXPECT_EQ(static_cast<size_t>(std::count(taken.begin(), taken.end(), WM_TIMER)), s.timers)
            << s.advance;
    }
    // The same id restarts; KillTimer takes a pending one along.
    plat::AdvanceClock(450);
    SetTimer(w, 4, 500, nullptr);
    plat::AdvanceClock(450);
    EXPECT_TRUE(Taken().empty());
    plat::AdvanceClock(50);
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(KillTimer(w, 4));
    EXPECT_TRUE(Taken().empty());
    EXPECT_FALSE(KillTimer(w, 4));
}

TEST_F(Queue, TimerProceduresAndThreadTimers) {
    static std::vector<UINT_PTR> fired;
    fired.clear();
    auto proc = [](HWND, UINT, UINT_PTR id, DWORD) { fired.push_back(id); };
    const UINT_PTR a = SetTimer(nullptr, 0, 100, proc);
    const UINT_PTR b = SetTimer(nullptr, 0, 100, proc);
    EXPECT_NE(a, b);
    plat::AdvanceClock(100);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_EQ(fired, (std::vector<UINT_PTR>{a, b}));
    // Destroying a window ends its timers.
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    SetTimer(w, 1, 100, nullptr);
    DestroyWindow(w);
    KillTimer(nullptr, a);
    KillTimer(nullptr, b);
    plat::AdvanceClock(100);
    EXPECT_TRUE(Taken().empty());
}

}  // namespace
