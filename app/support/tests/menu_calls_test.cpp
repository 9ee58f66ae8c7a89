// The program's menus: built from the resource library, made empty, and
// listed in and taken out of the frame window's menu bar; read back through
// the Windows menu calls.
#include "app/support/menu_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "win/user.h"

namespace {

using Strings = std::vector<std::string>;

class ShellMenuTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QxtShellFrame";
        RegisterClassA(&wc);
        frame_ = CreateWindowExA(0, "QxtShellFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                 nullptr, CreateMenu(), nullptr, nullptr);
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(InitShellMenus(nullptr, frame_), noErr);
    }
    void TearDown() override {
        for (MenuHandle m : made_) M_DisposeMenu(m);
        DisposeShellMenus();
        DestroyWindow(frame_);
        AppTest::TearDown();
    }
    MenuHandle Keep(MenuHandle m) {
        if (m) made_.push_back(m);
        return m;
    }
    // Each item of a Windows menu: its text, low byte of its id and state.
    static Strings Items(HMENU win) {
        Strings items;
        for (int p = 0; p < GetMenuItemCount(win); ++p) {
            char text[64] = {};
            GetMenuStringA(win, UINT(p), text, sizeof text, MF_BYPOSITION);
            const UINT state = GetMenuState(win, UINT(p), MF_BYPOSITION);
            std::string line = std::string(text);
            if (!(state & MF_POPUP)) line += " " + std::to_string(GetMenuItemID(win, p) & 0xFF);
            if (state & MF_SEPARATOR) line += " sep";
            if (state & MF_GRAYED) line += " grey";
            items.push_back(line);
        }
        return items;
    }
    Strings Bar() const { return Items(GetMenu(frame_)); }

    HWND frame_ = nullptr;
    std::vector<MenuHandle> made_;
};

TEST_F(ShellMenuTest, ResourceMenusCarryTheirItemsAndStates) {
    MenuHandle mode = Keep(GetMenuResource(5));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(CountMItems(mode), 5);
    // Built into the Windows menu when it enters the bar; the alternative
    // shortcut texts are not shown.
    ASSERT_EQ(M_InsertMenu(mode, 0, 0), noErr);
    EXPECT_EQ(Items(ML_GetWinMenuHandle(mode)),
              (Strings{"&Browse 1", "&Find 2", "&Layout 3", " 4 sep grey", "&Preview 5"}));
    EXPECT_EQ(GetMenuItemID(ML_GetWinMenuHandle(mode), 0), UINT(5 << 8 | 1));
    EXPECT_TRUE(ItemEnabled(mode, 5));
    EXPECT_FALSE(ItemEnabled(mode, 4)) << "its enable bit is clear";
    DeleteMenu(int16_t(5));
    // A menu of no items has its title all the same.
    MenuHandle font = Keep(GetMenuResource(11));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(CountMItems(font), 0);
    EXPECT_EQ(GetMenuResource(9999), nullptr) << "no such resource";
}

TEST_F(ShellMenuTest, MenusEnterAndLeaveTheBar) {
    const uint8_t records[] = {7, 'R', 'e', 'c', 'o', 'r', 'd', 's'};
    MenuHandle mode = Keep(GetMenuResource(5));
    MenuHandle made = Keep(NewMenu(40, records));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CountMItems(made), 0);
    ASSERT_EQ(M_InsertMenu(made, 0, 0), noErr);
    ASSERT_EQ(M_InsertMenu(mode, 40, 0), noErr) << "before the menu of ID 40";
    EXPECT_EQ(Bar(), (Strings{"Mode", "Records"}));
    EXPECT_EQ(GetSubMenu(GetMenu(frame_), 0), ML_GetWinMenuHandle(mode));
    DisableItem(made, 0);  // greyed in the bar
    MenuHandle font = Keep(GetMenuResource(11));
    ASSERT_EQ(M_InsertMenu(font, 77, 0), noErr) << "an ID not listed: at the end";
    ASSERT_EQ(M_InsertMenu(Keep(NewMenu(41, records)), -1, 0), noErr) << "a submenu";
    EXPECT_EQ(Bar(), (Strings{"Mode", "Records grey", "Font"}));

    DeleteMenu(int16_t(5));
    EXPECT_EQ(Bar(), (Strings{"Records grey", "Font"}));
    EXPECT_EQ(CountMItems(mode), 5) << "the menu stays its owner's";
    DeleteMenu(int16_t(41));  // a submenu: the bar stays
    DeleteMenu(int16_t(5));   // no longer listed
    EXPECT_EQ(Bar(), (Strings{"Records grey", "Font"}));
    DeleteMenu(int16_t(11));
    DeleteMenu(int16_t(40));
    EXPECT_EQ(Bar(), Strings{});
}

}  // namespace
