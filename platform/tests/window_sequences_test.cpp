// The message sequences of creation, destruction, focus and click
// activation. Each row names the documented step it stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ui_input.h"
#include "win/errors.h"
#include "window_log.h"

namespace {

using Strings = std::vector<std::string>;
using Sequences = qxtest::WindowLog;

// Frameless: the client area is the whole window, so client and window
// coordinates differ only by the origin.
constexpr DWORD kFrame = WS_POPUP | WS_VISIBLE;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

TEST_F(Sequences, CreatingATopLevelAndAChildWindow) {
    HWND t = Make("T", kFrame, {10, 20, 300, 200});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Take(),
              (Strings{
                  "T WM_GETMINMAXINFO",      // CreateWindowEx: size limits of a top-level window
                  "T WM_NCCREATE",           // WM_NCCREATE: before WM_CREATE
                  "T WM_NCCALCSIZE",         // the client area is computed
                  "T WM_CREATE",             // CreateWindowEx: before it returns
                  "T WM_SIZE(290,180)",      // the new window's client size
                  "T WM_MOVE(10,20)",        // and position
                  "T WM_SHOWWINDOW(1)",      // WS_VISIBLE: shown as ShowWindow does
                  "T WM_WINDOWPOSCHANGING",  // SetWindowPos: before the change
                  "T WM_ACTIVATEAPP(1)",     // the application becomes active
                  "T WM_NCACTIVATE(1)",      // the caption is drawn active
                  "T WM_ACTIVATE(1,0)",      // WA_ACTIVE, no window deactivated
                  "T WM_SETFOCUS(0)",        // DefWindowProc(WM_ACTIVATE) sets the focus
                  "T WM_WINDOWPOSCHANGED",   // SetWindowPos: after the change
              }));
    HWND c = Make("C", kChild, {5, 5, 55, 25}, t, 0, false, 7);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(
        Take(),
        (Strings{
            "C WM_NCCREATE",  // no WM_GETMINMAXINFO for a child
            "C WM_NCCALCSIZE",
            "C WM_CREATE",
            "C WM_SIZE(50,20)",
            "C WM_MOVE(5,5)",                  // in the parent's client coordinates
            "T WM_PARENTNOTIFY(WM_CREATE,C)",  // WM_PARENTNOTIFY: before CreateWindowEx returns
            "C WM_SHOWWINDOW(1)",
            "C WM_WINDOWPOSCHANGING",  // a child is not activated
            "C WM_WINDOWPOSCHANGED",
        }));
    EXPECT_EQ(GetDlgCtrlID(c), 7);
    EXPECT_EQ(GetFocus(), t);
    EXPECT_EQ(GetActiveWindow(), t);

    // WS_EX_NOPARENTNOTIFY keeps the parent out of it.
    ASSERT_NE(Make("D", WS_CHILD, {0, 0, 5, 5}, t, WS_EX_NOPARENTNOTIFY), nullptr);
    for (const std::string& row : Take()) EXPECT_NE(row.rfind("T ", 0), 0u) << row;
}

TEST_F(Sequences, CreationRefusedByTheProcedure) {
    struct Case {
        UINT message;
        LRESULT answer;
        Strings sequence;
    } const cases[] = {
        {WM_NCCREATE, FALSE, {"R WM_GETMINMAXINFO", "R WM_NCCREATE", "R WM_NCDESTROY"}},
        {WM_CREATE,
         -1,
         {"R WM_GETMINMAXINFO", "R WM_NCCREATE", "R WM_NCCALCSIZE", "R WM_CREATE", "R WM_DESTROY",
          "R WM_NCDESTROY"}},
    };
    for (const Case& c : cases) {
        intercept = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == c.message) return c.answer;
            return std::nullopt;
        };
        EXPECT_EQ(Make("R", WS_POPUP, {0, 0, 50, 50}), nullptr);
        EXPECT_EQ(Take(), c.sequence);
    }
    intercept = nullptr;
    char name[16];
    EXPECT_EQ(GetClassNameA(nullptr, name, sizeof name), 0);
}

TEST_F(Sequences, DestroyingAParentWithTwoChildrenAndAnOwnedWindow) {
    HWND q = Make("Q", kFrame, {400, 0, 600, 200});
    HWND p = Make("P", kFrame, {0, 0, 300, 300});
    HWND c1 = Make("C1", WS_CHILD, {0, 0, 10, 10}, p);
    HWND c2 = Make("C2", WS_CHILD, {20, 0, 30, 10}, p);
    HWND o = Make("O", WS_POPUP, {50, 50, 80, 80}, c1);  // owned by P, the top-level ancestor
    ASSERT_TRUE(q && p && c1 && c2 && o);
    EXPECT_EQ(GetWindow(o, GW_OWNER), p);
    Take();
    EXPECT_TRUE(DestroyWindow(p));
    EXPECT_EQ(Take(), (Strings{
                          "O WM_DESTROY",  // DestroyWindow: owned windows first
                          "O WM_NCDESTROY",
                          // DestroyWindow: hides the window, which deactivates it and
                          // takes the focus from it
                          "P WM_WINDOWPOSCHANGING",
                          "Q WM_WINDOWPOSCHANGING",  // the next window comes to the top
                          "Q WM_WINDOWPOSCHANGED",
                          "P WM_NCACTIVATE(0)",
                          "P WM_ACTIVATE(0,Q)",
                          "Q WM_NCACTIVATE(1)",
                          "Q WM_ACTIVATE(1,P)",
                          "P WM_KILLFOCUS(Q)",
                          "Q WM_SETFOCUS(P)",
                          "P WM_WINDOWPOSCHANGED",
                          "P WM_DESTROY",  // WM_DESTROY: the window first, then its children
                          "C1 WM_DESTROY",
                          "C2 WM_DESTROY",
                          "C1 WM_NCDESTROY",  // WM_NCDESTROY: after the children are destroyed
                          "C2 WM_NCDESTROY",
                          "P WM_NCDESTROY",
                      }));
    for (HWND w : {p, c1, c2, o}) EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetActiveWindow(), q);
    EXPECT_EQ(GetFocus(), q);
    EXPECT_EQ(GetTopWindow(nullptr), q);
}

TEST_F(Sequences, AChildDestroyingItsSiblingWhileTheParentGoes) {
    HWND p = Make("P", WS_POPUP, {0, 0, 300, 300});
    HWND c1 = Make("C1", WS_CHILD, {0, 0, 10, 10}, p);
    HWND c2 = Make("C2", WS_CHILD, {20, 0, 30, 10}, p);
    intercept = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (w == c1 && m == WM_DESTROY) DestroyWindow(c2);
        return std::nullopt;
    };
    Take();
    EXPECT_TRUE(DestroyWindow(p));
    EXPECT_EQ(Take(),
              (Strings{"P WM_DESTROY", "C1 WM_DESTROY", "P WM_PARENTNOTIFY(WM_DESTROY,C2)",
                       "C2 WM_DESTROY", "C2 WM_NCDESTROY", "C1 WM_NCDESTROY", "P WM_NCDESTROY"}));
}

TEST_F(Sequences, DestroyingAChildNotifiesItsParentAndPassesTheFocusUp) {
    HWND t = Make("T", kFrame, {0, 0, 300, 300});
    HWND c = Make("C", kChild, {0, 0, 10, 10}, t, 0, false, 3);
    SetFocus(c);
    SetCapture(c);
    Take();
    EXPECT_TRUE(DestroyWindow(c));
    EXPECT_EQ(Take(), (Strings{
                          "T WM_PARENTNOTIFY(WM_DESTROY,C)",  // before destruction begins
                          "C WM_SHOWWINDOW(0)",  // DestroyWindow: hides the window first
                          "C WM_WINDOWPOSCHANGING",
                          "C WM_WINDOWPOSCHANGED",
                          "C WM_CAPTURECHANGED(0)",
                          "C WM_KILLFOCUS(T)",
                          "T WM_SETFOCUS(C)",
                          "C WM_DESTROY",
                          "C WM_NCDESTROY",
                      }));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Sequences, SetFocusTellsTheOldWindowFirst) {
    HWND t = Make("T", kFrame, {0, 0, 300, 300});
    HWND a = Make("A", kChild, {0, 0, 10, 10}, t);
    HWND b = Make("B", kChild, {20, 0, 30, 10}, t);
    EXPECT_EQ(SetFocus(a), t);
    Take();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(Take(), (Strings{
                          "A WM_KILLFOCUS(B)",  // SetFocus: WM_KILLFOCUS to the window losing it
                          "B WM_SETFOCUS(A)",   // then WM_SETFOCUS to the one receiving it
                      }));
    // The window losing the focus still has it while it is told.
    intercept = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KILLFOCUS) {
            EXPECT_EQ(GetFocus(), w);
        }
        return std::nullopt;
    };
    SetFocus(a);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(Sequences, AClickOnAChildOfAnInactiveWindowActivatesIt) {
    HWND y = Make("Y", kFrame, {300, 100, 600, 400});
    HWND k = Make("K", kChild, {10, 10, 110, 60}, y);
    HWND x = Make("X", kFrame, {0, 0, 200, 200});
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(GetActiveWindow(), x);
    Take();
    plat::MouseDown(plat::MouseButton::Left, POINT{330, 115});
    Pump();
    EXPECT_EQ(Take(),
              (Strings{
                  "K WM_NCHITTEST",          // where the cursor is
                  "K WM_MOUSEACTIVATE(Y)",   // the cursor is in an inactive window
                  "Y WM_MOUSEACTIVATE(Y)",   // DefWindowProc asks the parent first
                  "Y WM_WINDOWPOSCHANGING",  // the activated window comes to the top
                  "Y WM_WINDOWPOSCHANGED", "X WM_NCACTIVATE(0)", "X WM_ACTIVATE(0,Y)",
                  "Y WM_NCACTIVATE(1)",
                  "Y WM_ACTIVATE(2,X)",  // WA_CLICKACTIVE
                  "X WM_KILLFOCUS(Y)", "Y WM_SETFOCUS(X)",
                  "K WM_SETCURSOR(1,WM_LBUTTONDOWN)",  // HTCLIENT, the mouse message
                  "Y WM_SETCURSOR(1,WM_LBUTTONDOWN)",  // DefWindowProc asks the parent first
                  "K WM_LBUTTONDOWN(20,5)",            // at the client point
              }));
    EXPECT_EQ(GetActiveWindow(), y);
}

TEST_F(Sequences, MouseActivationAnswers) {
    struct Case {
        LRESULT answer;
        bool activated, delivered;
    } const cases[] = {
        {MA_ACTIVATE, true, true},
        {MA_ACTIVATEANDEAT, true, false},
        {MA_NOACTIVATE, false, true},
        {MA_NOACTIVATEANDEAT, false, false},
    };
    for (const Case& c : cases) {
        plat::ResetUi();
        HWND y = Make("Y", kFrame, {300, 100, 600, 400});
        HWND x = Make("X", kFrame, {0, 0, 200, 200});
        intercept = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_MOUSEACTIVATE) return c.answer;
            return std::nullopt;
        };
        plat::MouseDown(plat::MouseButton::Left, POINT{310, 110});
        Take();
        Pump();
        EXPECT_EQ(GetActiveWindow(), c.activated ? y : x) << c.answer;
        EXPECT_EQ(Take(), c.delivered ? Strings{"Y WM_LBUTTONDOWN(10,10)"} : Strings{}) << c.answer;
        intercept = nullptr;
    }
}

TEST_F(Sequences, AWindowDestroyedInItsOwnProcedureLivesUntilTheCallReturns) {
    HWND t = Make("T", kFrame, {0, 0, 100, 100});
    LRESULT nested = -1;
    intercept = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER) return std::nullopt;
        EXPECT_TRUE(DestroyWindow(w));
        EXPECT_FALSE(IsWindow(w));
        nested = SendMessageA(w, WM_USER + 1, 0, 0);  // dropped
        char text[8];
        EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 0);
        return 5;
    };
    PostMessageA(t, WM_USER + 2, 0, 0);
    EXPECT_EQ(SendMessageA(t, WM_USER, 0, 0), 5);
    EXPECT_EQ(nested, 0);
    Pump();  // the posted message went with the window
    const Strings taken = Take();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "T 0x" + std::to_string(WM_USER + 1)), 0);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "T 0x" + std::to_string(WM_USER + 2)), 0);
    EXPECT_EQ(taken.back(), "T WM_NCDESTROY");
    EXPECT_FALSE(SendMessageA(t, WM_USER, 0, 0));
}

}  // namespace
