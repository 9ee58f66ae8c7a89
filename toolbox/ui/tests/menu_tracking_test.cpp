// Menus of the menu manager as the user meets them in the frame's menu
// bar: the command a choice sends, owner-drawn items measured and drawn by
// the frame, and how a long menu, a bitmap item and an owner-drawn item
// look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/images.h"
#include "toolbox/memory.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "ui/tests/menu_frame_fixture.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/metrics.h"
#include "win/modules.h"
#include "win/system_colours.h"

namespace {

// Opens a one-menu bar with simulated clicks and records what the frame is sent: the chosen
// command and the requests to measure and draw owner-drawn items. A test first appends and marks
// its items, then calls OpenThen, which puts the menu in the bar, clicks it and runs the given
// action while the pop-up is open. The action has to close the menu, by choosing an item or with
// Escape, so that tracking ends and the test can go on. The frame draws custom items itself in a
// simple pattern that the pictures can show.
class MenuBarTest : public qxtest::MenuFrameTest {
  protected:
    std::vector<UINT> commands, measured, drawn;

    MenuBarTest() : MenuFrameTest(SIZE{400, 300}) {}

    void SetUp() override {
        MenuFrameTest::SetUp();
        if (HasFatalFailure()) return;
        menu_ = ML_NewMenu(5,
                           reinterpret_cast<const unsigned char*>("\x05"
                                                                  "Items"),
                           store_, list_);
        ASSERT_NE(menu_, nullptr);
        // Listed here so that the base TearDown disposes the menu.
        menus_.push_back(menu_);
    }
    void Append(const std::string& items) {
        // The first byte holds the length, so one call can append at most 255 characters.
        std::vector<unsigned char> text(1, uint8_t(items.size()));
        text.insert(text.end(), items.begin(), items.end());
        ASSERT_EQ(M_AppendMenu(menu_, text.data()), noErr);
    }
    // Opens the menu from the bar and, once it is open, does the action.
    void OpenThen(const std::function<void()>& action) {
        ASSERT_EQ(M_InsertMenu(menu_, 0, 0), noErr);
        ML_DrawMenuBar(frame_);
        PumpUntilIdle();
        RECT r{};
        ASSERT_TRUE(GetMenuItemRect(frame_, GetMenu(frame_), 0, &r));
        plat::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        Expect("Frame", [&](HWND) { action(); });
        PumpUntilIdle();
    }
    void ClickItem(UINT position) {
        RECT r{};
        // Positions count from 0 while item numbers count from 1, so position 2 is item 3.
        ASSERT_TRUE(GetMenuItemRect(frame_, ML_GetWinMenuHandle(menu_), position, &r));
        plat::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    bool OnFrameMessage(HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& result) override {
        switch (m) {
            case WM_COMMAND:
                commands.push_back(LOWORD(wp));
                return true;
            case WM_MEASUREITEM: {
                auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
                measured.push_back(measure->itemID);
                measure->itemWidth = 80;
                measure->itemHeight = 24;
                result = TRUE;
                return true;
            }
            case WM_DRAWITEM: {
                auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
                drawn.push_back(draw->itemID);
                FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
                const RECT& r = draw->rcItem;
                // Leaves a 4-pixel border of the highlight colour around the window colour, which
                // makes the item's exact bounds visible in the picture.
                const RECT inner{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
                FillRect(draw->hDC, &inner, GetSysColorBrush(COLOR_WINDOW));
                result = TRUE;
                return true;
            }
            default:
                return false;
        }
    }

    MenuHandle menu_ = nullptr;
};

TEST_F(MenuBarTest, ChoosingAnItemSendsItsCommand) {
    Append("One;Two;Three;Four");
    SetCustomPopup(menu_, 2, false);
    OpenThen([&] { ClickItem(2); });
    // The menu id is in the high byte and the item number in the low one: 5 << 8 | 3 is 0x503.
    EXPECT_EQ(commands, std::vector<UINT>{5 << 8 | 3});
    // The owner-drawn item reached the frame.
    EXPECT_FALSE(measured.empty());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), UINT(5 << 8 | 2));
}

TEST_F(MenuBarTest, HowALongMenuLooks) {
    const int line = GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER);
    // Six more items than fit on the screen. With lines of 20 pixels on a screen 600 high that is
    // 30 + 6 = 36.
    const int items = GetSystemMetrics(SM_CYSCREEN) / line + 6;
    // Added one at a time, since the joined text of so many items could outgrow the 255 characters
    // of a single call.
    for (int i = 1; i <= items; ++i) Append("Item " + std::to_string(i) + (i == 2 ? "/N" : ""));
    CheckItem(menu_, 3, true);
    DisableItem(menu_, 4);
    ML_CalcMenuSize(menu_, 0);
    OpenThen([&] {
        qxtest::ExpectImage(*plat::CaptureWindow(FindWindowA("#32768", nullptr)),
                            "toolbox/ui/tests/golden/menu_long.png");
        Press(VK_ESCAPE);
        Press(VK_ESCAPE);
    });
}

TEST_F(MenuBarTest, HowABitmapAndAnOwnerDrawnItemLook) {
    Append("Text;Picture;Custom;(-;After");
    // A 32 x 12 bitmap of stripes.
    HDC screen = GetDC(nullptr);
    // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 12);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < 12; ++y) {
        RECT row{0, y, 32, y + 1};
        // Rows 0 and 1 are highlighted, 2 and 3 are not, and so on: three pairs of stripes in 12
        // rows.
        FillRect(dc, &row, GetSysColorBrush(y % 4 < 2 ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    }
    // A bitmap can be selected into only one DC at a time, so it is released here before the menu
    // has to draw it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    SetItemBitmap(menu_, 2, bitmap);
    ToggleItemBitmap(menu_, 2, true);
    SetCustomPopup(menu_, 3, false);
    OpenThen([&] {
        qxtest::ExpectImage(*plat::CaptureWindow(FindWindowA("#32768", nullptr)),
                            "toolbox/ui/tests/golden/menu_bitmap_owner_drawn.png");
        Press(VK_ESCAPE);
        Press(VK_ESCAPE);
    });
    // Showing the menu must leave the item with the same bitmap handle it was given.
    EXPECT_EQ(GetItemBitmap(menu_, 2), bitmap);
}

}  // namespace
