// Scroll-bar controls with Macintosh values: the page rule of Windows 4,
// the plain range of Win32s, and a control that cannot scroll.
#include <gtest/gtest.h>

#include "toolbox/controls.h"
#include "ui/tests/window_fixture.h"
#include "win/scroll_bars.h"

namespace {

using qxtest::WindowTest;

class ScrollControlTest : public WindowTest {
  protected:
    HWND Bar() {
        WindowPtr w = NewDocument("Doc", {10, 10, 400, 300});
        return CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 300, 0, 16,
                               200, w->port.window, nullptr, nullptr, nullptr);
    }
    static SCROLLINFO Info(HWND bar) {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(bar, SB_CTL, &info);
        return info;
    }
    // Whether both arrows are disabled now (asking again changes nothing
    // then, and the call says so).
    static bool ArrowsDisabled(HWND bar) { return !EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH); }
};

TEST_F(ScrollControlTest, ThePageRuleOfWindows4) {
    HWND bar = Bar();
    SetScrollPage(bar, 50);
    SetCtlMin(bar, 0);
    SetCtlMax(bar, 2000);
    SetCtlValue(bar, 1990);
    EXPECT_EQ(GetCtlMax(bar), 2000);
    EXPECT_EQ(GetCtlMin(bar), 0);
    EXPECT_EQ(Info(bar).nMax, 2049);
    EXPECT_EQ(Info(bar).nPage, 50u);
    EXPECT_EQ(GetCtlValue(bar), 1990);
    // The largest reachable value is the maximum.
    SetCtlValue(bar, 2010);
    EXPECT_EQ(GetCtlValue(bar), 2000);
    // A new page keeps the maximum.
    SetScrollPage(bar, 100);
    EXPECT_EQ(GetCtlMax(bar), 2000);
    EXPECT_EQ(Info(bar).nMax, 2099);
    SetCtlMin(bar, 10);
    EXPECT_EQ(GetCtlMin(bar), 10);
    EXPECT_EQ(GetCtlMax(bar), 2000);
}

// A bar that was never given a page reaches its maximum too: the thumb at
// its end (the system's largest position) is the maximum.
TEST_F(ScrollControlTest, WithoutAPageTheLastPositionIsTheMaximum) {
    HWND bar = Bar();
    SetCtlMin(bar, 0);
    SetCtlMax(bar, 774);
    EXPECT_EQ(GetCtlMax(bar), 774);
    const SCROLLINFO info = Info(bar);
    SetScrollPos(bar, SB_CTL, info.nMax, FALSE);
    EXPECT_EQ(GetCtlValue(bar), 774);
    SetCtlValue(bar, 800);
    EXPECT_EQ(GetCtlValue(bar), 774);
}

TEST_F(ScrollControlTest, AMaximumEqualToTheMinimumDisablesTheArrowsAndKeepsTheBar) {
    HWND bar = Bar();
    SetScrollPage(bar, 20);
    SetCtlMin(bar, 0);
    SetCtlMax(bar, 0);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_TRUE(ArrowsDisabled(bar));
    SetCtlMax(bar, 300);
    EXPECT_FALSE(ArrowsDisabled(bar));
}

TEST_F(ScrollControlTest, Win32sHasNoPage) {
    qxtools::Library().version4OrLater = false;
    qxtools::Library().win32s = true;
    HWND bar = Bar();
    SetCtlMin(bar, 0);
    SetCtlMax(bar, 500);
    const SCROLLINFO before = Info(bar);
    EXPECT_EQ(SetScrollPage(bar, 50), 0);
    const SCROLLINFO after = Info(bar);
    EXPECT_EQ(after.nPage, before.nPage);
    EXPECT_EQ(after.nMax, 500);
    EXPECT_EQ(GetCtlMax(bar), 500);
    SetCtlValue(bar, 250);
    EXPECT_EQ(GetCtlValue(bar), 250);
    EXPECT_TRUE(IsWindowEnabled(bar));
    SetCtlMax(bar, 0);
    EXPECT_FALSE(IsWindowEnabled(bar));
    EXPECT_TRUE(IsWindowVisible(bar));
}

TEST_F(ScrollControlTest, PlacingHidingAndShowing) {
    HWND bar = Bar();
    MoveControl(bar, 100, 20);
    SizeControl(bar, 16, 120);
    RECT r{};
    GetWindowRect(bar, &r);
    MapWindowPoints(nullptr, GetParent(bar), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 16);
    EXPECT_EQ(r.bottom - r.top, 120);
    HideControl(bar);
    EXPECT_FALSE(IsWindowVisible(bar));
    ShowControl(bar);
    EXPECT_TRUE(IsWindowVisible(bar));
}

}  // namespace
