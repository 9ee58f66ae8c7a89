// Windows of other processes: finding another process's frame and acting on
// it, the messages that cross and those that cannot, a hung or ended
// process; and the end of the session.
#include "win/other_processes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "machine_peer.h"
#include "plat/control.h"
#include "plat/session.h"
#include "tests/machine/peer_messages.h"
#include "tests/window_log.h"
#include "win/errors.h"
#include "win/synch.h"
#include "win/systime.h"
#include "win/user.h"

namespace qxtest {
namespace {

class OtherProcesses : public Sandbox {};

TEST_F(OtherProcesses, AnotherProcessesFrameIsFoundAndActedOn) {
    MachinePeer a(root(), {"frame"});
    // Waiting for the ready line keeps FindWindowA from racing the start of the other process.
    ASSERT_EQ(a.Line().rfind("ready ", 0), 0u);

    HWND frame = FindWindowA("QXTESTFRAME", nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(FindWindowA("qxtestframe", "Peer frame"), frame) << "one handle per window";
    // The search resumes behind the frame, so null means that no second top-level window has this
    // class.
    EXPECT_EQ(FindWindowExA(nullptr, frame, "QXTESTFRAME", nullptr), nullptr) << "only one";
    EXPECT_EQ(FindWindowA("QXTESTFRAME", "Another title"), nullptr);
    char text[64];
    // The count leaves out the terminator: QXTESTFRAME has 11 characters.
    EXPECT_EQ(GetClassNameA(frame, text, sizeof text), 11);
    EXPECT_STREQ(text, "QXTESTFRAME");
    // A buffer of 5 holds four characters and the terminator, so "Peer frame" becomes "Peer".
    EXPECT_EQ(GetWindowTextA(frame, text, 5), 4) << "cut to the buffer";
    EXPECT_STREQ(text, "Peer");

    EXPECT_TRUE(IsIconic(frame)) << "it started minimised";
    // ShowWindow returns whether the window was visible before, not whether it succeeded; a
    // minimised window still counts as visible.
    EXPECT_TRUE(ShowWindow(frame, SW_RESTORE)) << "it was visible";
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_FALSE(IsZoomed(frame));
    EXPECT_TRUE(BringWindowToTop(frame));
    EXPECT_TRUE(SetForegroundWindow(frame));
    EXPECT_EQ(SendMessageA(frame, kIsActive, 0, 0), 1) << "the active window of its process";

    // A post reaches the procedure once; posts keep their order.
    EXPECT_TRUE(PostMessageA(frame, kLogged, 7, 9));
    // The report request is itself posted, so it is handled after the logged message, and its
    // count of 1 shows that message arrived exactly once.
    EXPECT_TRUE(PostMessageA(frame, kReportPosts, 0, 0));
    EXPECT_EQ(a.Line(), "posted 7 9");
    EXPECT_EQ(a.Line(), "posts 1");
    // The answer is wParam times 1000 plus lParam: 3 and 4 give 3004, and below 1 and 2 give 1002.
    EXPECT_EQ(SendMessageA(frame, kAnswer, 3, 4), 3004);
    DWORD_PTR result = 0;
    // The return value only tells that the send completed; the procedure's answer comes back
    // through result.
    EXPECT_NE(SendMessageTimeoutA(frame, kAnswer, 1, 2, SMTO_NORMAL, 1000, &result), 0);
    EXPECT_EQ(result, 1002u);

    // Pointers cannot cross: refused here, never reaching the frame.
    SetLastError(0);
    EXPECT_EQ(SendMessageA(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("lost")), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    COPYDATASTRUCT data{1, 4, const_cast<char*>("data")};
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The count is still the 1 reported before the two refused calls.
    EXPECT_EQ(SendMessageA(frame, kPostCount, 0, 0), 1);

    EXPECT_EQ(a.Stop(), 0);
    EXPECT_EQ(a.Line(1000), "") << "nothing more reached it";
    EXPECT_FALSE(IsWindow(frame)) << "its process ended";
    EXPECT_EQ(FindWindowA("QXTESTFRAME", nullptr), nullptr);
}

TEST_F(OtherProcesses, AHungOrEndedProcessCannotHangTheSender) {
    MachinePeer a(root(), {"frame"});
    ASSERT_EQ(a.Line().rfind("ready ", 0), 0u);
    HWND frame = FindWindowA("QXTESTFRAME", nullptr);
    ASSERT_NE(frame, nullptr);
    // This must be a post: a send would itself wait on the procedure that hangs. The "hanging"
    // line then shows the peer has stopped answering before the timing starts.
    ASSERT_TRUE(PostMessageA(frame, kHang, 0, 0));
    ASSERT_EQ(a.Line(), "hanging");

    // The test clock stands still: a helper moves it while the send waits.
    std::atomic<bool> done{false};
    // Each 20 ms of real time moves the test clock by 500 ms, so a five second timeout takes about
    // ten steps, or 200 ms.
    std::thread clock([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            plat::AdvanceClock(500);
        }
    });
    const DWORD start = GetTickCount();
    SetLastError(0);
    EXPECT_EQ(SendMessageA(frame, kAnswer, 1, 1), 0);
    const DWORD waited = GetTickCount() - start;
    // The flag must be set before the join, or the helper would loop for ever.
    done = true;
    clock.join();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // The plain send gives up after 5000 ms of test time; the upper bound leaves room for the
    // clock's 500 ms steps.
    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 6000u);
    EXPECT_TRUE(IsWindow(frame)) << "its process still answers for its windows";

    // A process ending while a send waits ends the send.
    std::thread killer([&] {
        // The delay lets the main thread enter its send first, so that the kill meets a send
        // already waiting. With an INFINITE timeout, only the end of the process can release it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        a.Kill();
    });
    // Starting at 7 shows that the failed call itself writes the 0 expected below.
    DWORD_PTR result = 7;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutA(frame, kAnswer, 1, 1, SMTO_NORMAL, INFINITE, &result), 0);
    killer.join();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(result, 0u);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(FindWindowA("QXTESTFRAME", nullptr), nullptr) << "its entry went with it";
}

class EndSession : public WindowLog {};

TEST_F(EndSession, EveryWindowIsAskedFrontToBackThenTold) {
    // The window made last lies in front, so this one is made first.
    HWND back = Make("back", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 100, 100});
    HWND front = Make("front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 110, 110});
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    struct Case {
        const char* name;
        HWND refusing;
        bool agreed;
        std::vector<std::string> log;
    };
    // A refusal stops the questions, and only windows already asked are told the outcome. When the
    // front one refuses, the back one hears nothing at all; wParam is 1 if the session ends and 0
    // if not.
    const Case cases[] = {
        {"all agree", nullptr, true, {"front query", "back query", "front end 1", "back end 1"}},
        {"the front one refuses", front, false, {"front query", "front end 0"}},
        {"the back one refuses",
         back,
         false,
         {"front query", "back query", "front end 0", "back end 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        intercept = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
            const std::string who = h == front ? "front" : "back";
            if (msg == WM_QUERYENDSESSION) {
                EXPECT_EQ(static_cast<DWORD>(lp), static_cast<DWORD>(ENDSESSION_LOGOFF));
                seen.push_back(who + " query");
                return h == c.refusing ? 0 : 1;
            }
            if (msg == WM_ENDSESSION) seen.push_back(who + " end " + std::to_string(wp));
            return std::nullopt;
        };
        EXPECT_EQ(plat::EndSession(), c.agreed);
        EXPECT_EQ(seen, c.log);
        // The handler holds references to seen and c, so it is dropped before they go out of
        // scope.
        intercept = nullptr;
    }
}

}  // namespace
}  // namespace qxtest
