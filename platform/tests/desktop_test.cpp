// The scripted user of qxtest::Desktop and the idle hook behind it.
#include "qxtest/desktop.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7200);

// What the windows of the test class do with a message (nothing: default).
std::function<bool(HWND, UINT, WPARAM)> handler;
std::vector<std::pair<HWND, WPARAM>> keysSeen;

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_KEYDOWN) keysSeen.emplace_back(w, wp);
    if (handler && handler(w, m, wp)) return 0;
    return DefWindowProcA(w, m, wp, lp);
}

class Scripted : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        handler = nullptr;
        keysSeen.clear();
        WNDCLASSA wc{};
        if (!GetClassInfoA(kInstance, "QxtScripted", &wc)) {
            wc.lpfnWndProc = Proc;
            wc.hInstance = kInstance;
            wc.lpszClassName = "QxtScripted";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }

    HWND Open(const char* title, RECT r) {
        return CreateWindowExA(0, "QxtScripted", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, r.left,
                               r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                               kInstance, nullptr);
    }

    // The application's loop; the exit code.
    static int Loop() {
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        return static_cast<int>(m.wParam);
    }
};

TEST_F(Scripted, TheResponderAnswersTheWindowsInTurn) {
    HWND main = Open("Main", {0, 0, 400, 300});
    handler = [&](HWND w, UINT m, WPARAM wp) {
        if (w == main && m == WM_LBUTTONDOWN) {
            HWND dialog = Open("Confirm", {50, 50, 250, 150});
            plat::SetIdleDetail(dialog, "template 130");
            return true;
        }
        if (w != main && m == WM_KEYDOWN && wp == VK_RETURN) {
            DestroyWindow(w);
            PostQuitMessage(7);
            return true;
        }
        return false;
    };
    Expect("Main", [&](HWND w) { ClickAt(w, POINT{10, 10}); });
    ExpectTemplate(130, [&](HWND) { Press(VK_RETURN); });
    EXPECT_EQ(Loop(), 7);
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(Scripted, ALoopWithNothingScriptedFailsNamingTheWindowAndEnds) {
    HWND main = Open("Ledger", {0, 0, 400, 300});
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Loop(), 0), "\"Ledger\" of class QxtScripted");
    // Escape was pressed on it before the loop was ended.
    ASSERT_FALSE(keysSeen.empty());
    EXPECT_EQ(keysSeen.front(), (std::pair<HWND, WPARAM>{main, VK_ESCAPE}));
}

TEST_F(Scripted, HelpersActAtClientPointsAndPump) {
    HWND main = Open("Main", {100, 100, 400, 300});
    std::vector<LPARAM> clicks;
    handler = [&](HWND, UINT m, WPARAM) {
        if (m == WM_LBUTTONDBLCLK) clicks.push_back(0);
        return false;
    };
    DoubleClickAt(main, POINT{5, 5});  // no CS_DBLCLKS: two presses
    EXPECT_GT(PumpUntilIdle(), 0);
    EXPECT_TRUE(clicks.empty());
    TypeText("x");
    Advance(10);
    EXPECT_EQ(PumpUntilIdle(), 3);  // key down, character, key up
}

}  // namespace
