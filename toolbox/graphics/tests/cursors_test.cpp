// Cursors: the hide counter kept balanced, the mouse outside the window, a
// machine without a mouse, and which cursor M_SetCursor gives where.
#include <gtest/gtest.h>

#include "graphics/tests/port_fixture.h"
#include "plat/ui_input.h"
#include "win/icons.h"

namespace qxtest {
namespace {

// The cursor's display count (shown while >= 0), left as it was.
int DisplayCount() {
    // ShowCursor returns the count after its change, so raising and then lowering gives the
    // starting value: from 0 it goes to 1 and back to 0.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

class Cursors : public PortTest {
  protected:
    void TearDown() override {
        // ML_FixCursor returns 1 when it undoes a hide and 0 when none is left, so this loop takes
        // back a hide that a failed test left pending.
        while (ML_FixCursor()) {
        }
        PortTest::TearDown();
    }
};

TEST_F(Cursors, ObscuringIsBalancedAndNeedsTheMouseInside) {
    HWND w = Window(100, 100, 200, 150);
    const int shown = DisplayCount();
    SetCursorPos(150, 150);
    // The window covers (100, 100) to (300, 250), so (150, 150) is inside it.
    EXPECT_EQ(ML_ObscureCursor(w), 1);
    EXPECT_EQ(ML_ObscureCursor(w), 0) << "already hidden";
    EXPECT_EQ(DisplayCount(), shown - 1);
    EXPECT_EQ(ML_FixCursor(), 1);
    EXPECT_EQ(DisplayCount(), shown) << "two hides and one show show it";
    EXPECT_EQ(ML_FixCursor(), 0);
    EXPECT_EQ(DisplayCount(), shown);

    SetCursorPos(20, 20);
    EXPECT_EQ(ML_ObscureCursor(w), 0) << "the mouse is outside the window";
    EXPECT_EQ(DisplayCount(), shown);

    // The mouse goes back inside the window, so only the missing-mouse metric sets these results
    // apart from the first block's.
    plat::SetSystemMetric(SM_MOUSEPRESENT, 0);
    SetCursorPos(150, 150);
    EXPECT_EQ(ML_ObscureCursor(w), 1) << "the counter moves without a mouse";
    EXPECT_EQ(DisplayCount(), shown) << "but the cursor is not touched";
    EXPECT_EQ(ML_FixCursor(), 1);
    EXPECT_EQ(DisplayCount(), shown);
}

TEST_F(Cursors, SetCursorGivesTheCursorTheArrowOrNothing) {
    HCURSOR given = LoadCursorA(nullptr, IDC_CROSS), arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR other = LoadCursorA(nullptr, IDC_IBEAM);
    SetCursor(other);
    // This must run before the first window is made: afterwards a window could be active.
    EXPECT_EQ(M_SetCursor(given, nullptr, nullptr), 0) << "no window is active";
    EXPECT_EQ(GetCursor(), other);
    HWND main = Window(100, 100, 300, 200);  // (100, 100) to (400, 300)
    HWND content = CreateWindowExA(0, "QxPortTest", "", WS_CHILD | WS_VISIBLE, 50, 50, 100, 80,
                                   main, nullptr, nullptr, nullptr);  // (150, 150) to (250, 230)
    HWND palette = Window(500, 100, 120, 100);                        // (500, 100) to (620, 200)
    struct Case {
        const char* name;
        HWND active, window;
        bool minimised;
        POINT mouse;
        HCURSOR expected;  // `other`: left as it was
    };
    const Case cases[] = {
        {"the active window, the mouse in its content", main, main, false, {200, 200}, given},
        {"the active window, the mouse outside the content", main, main, false, {120, 120}, arrow},
        {"the active window, the mouse outside it", main, main, false, {50, 50}, other},
        {"another window active, the mouse over that one", palette, main, false, {550, 150}, other},
        {"another window active, the mouse over the given one",
         palette,
         main,
         false,
         {120, 120},
         arrow},
        {"another window active, the mouse nowhere", palette, main, false, {50, 50}, other},
        {"minimised, the mouse in the active window", main, main, true, {200, 200}, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetActiveWindow(c.active);
        ShowWindow(main, c.minimised ? SW_MINIMIZE : SW_RESTORE);
        // Minimising a window can pass activation to another one. Setting it again keeps this case
        // about a minimised active window.
        if (c.active && c.minimised) SetActiveWindow(c.active);
        SetCursorPos(c.mouse.x, c.mouse.y);
        // The reset makes "left as it was" visible. Without it, the cross or arrow of the case
        // before would still be set.
        SetCursor(other);
        M_SetCursor(given, c.window, content);
        EXPECT_EQ(GetCursor(), c.expected);
    }
    // The given window a child of the active one: the top-level window is
    // the active one, so a child is "another window".
    ShowWindow(main, SW_RESTORE);
    // The last case of the table left main minimised, so it is restored before it is made active.
    SetActiveWindow(main);
    SetCursorPos(200, 200);
    SetCursor(other);
    // The point (200, 200) is in the content, as in the first case, which gave the cross. Only the
    // window argument differs, so that argument alone decides.
    M_SetCursor(given, content, content);
    EXPECT_EQ(GetCursor(), other) << "the active window keeps its cursor";
}

}  // namespace
}  // namespace qxtest
