// Menu records over Windows pop-up menus: the item syntax, inserting and
// deleting items with their enable bits and command ids, texts set as
// given, disabling, read back through the Windows menu calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/utilities_fixture.h"
#include "toolbox/menus.h"
#include "win/menus.h"

namespace {

class MenuRecordTest : public qxtest::UtilitiesTest {
  protected:
    void SetUp() override {
        UtilitiesTest::SetUp();
        ASSERT_EQ(ML_InitMenus(nullptr, &list_, &store_, 0, nullptr), noErr);
        menu_ = ML_NewMenu(40, P("Relations").data(), store_, list_);
        ASSERT_NE(menu_, nullptr);
        // Listed (no frame, no bar): its Windows menu follows its items.
        ASSERT_EQ(M_InsertMenu(menu_, 0, 0), noErr);
    }
    void TearDown() override {
        M_DisposeMenu(menu_);
        ML_MenuShutdown(&store_, &list_);
        UtilitiesTest::TearDown();
    }
    // The Windows items: text, command id and state, one line each.
    std::vector<std::string> WinItems() const {
        const HMENU win = ML_GetWinMenuHandle(menu_);
        std::vector<std::string> items;
        for (int p = 0; p < GetMenuItemCount(win); ++p) {
            char text[64] = {};
            GetMenuStringA(win, UINT(p), text, sizeof text, MF_BYPOSITION);
            const UINT state = GetMenuState(win, UINT(p), MF_BYPOSITION);
            std::string line =
                std::string(text) + " " + std::to_string(GetMenuItemID(win, p) & 0xFF);
            if (state & MF_SEPARATOR) line += " sep";
            if (state & MF_GRAYED) line += " grey";
            items.push_back(line);
        }
        return items;
    }

    Handle list_ = nullptr;
    Handle store_ = nullptr;
    MenuHandle menu_ = nullptr;
};

TEST_F(MenuRecordTest, AppendedItemSyntax) {
    ASSERT_EQ(M_AppendMenu(menu_, P("Orders!x;(-;(Archive^1;;Never").data()), noErr);
    EXPECT_EQ(CountMItems(menu_), 3) << "an empty item ends the text";
    EXPECT_EQ(WinItems(), (std::vector<std::string>{"Orders 1", " 2 sep", "Archive 3 grey"}));
    EXPECT_EQ(GetMenuItemID(ML_GetWinMenuHandle(menu_), 0), UINT(40 << 8 | 1));
    unsigned char text[256];
    GetItem(menu_, 2, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "-") << "a separator's text";
    GetItem(menu_, 3, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Archive");
    GetItem(menu_, 4, text);
    EXPECT_EQ(text[0], 0) << "a bad item";
    EXPECT_EQ(CountMItems(nullptr), 0);
}

TEST_F(MenuRecordTest, InsertDeleteAndEnableBitsKeepIdsInOrder) {
    M_AppendMenu(menu_, P("A;B;C;D;E").data());
    DisableItem(menu_, 4);  // D
    DelMenuItem(menu_, 3);  // C
    EXPECT_EQ(WinItems(), (std::vector<std::string>{"A 1", "B 2", "D 3 grey", "E 4"}));
    EXPECT_FALSE(ItemEnabled(menu_, 3)) << "D's bit moved down";
    EXPECT_TRUE(ItemEnabled(menu_, 4));
    // Two items of one text at one place end up in reverse order.
    ASSERT_EQ(InsMenuItem(menu_, P("X;Y").data(), 1), noErr);
    EXPECT_EQ(WinItems(),
              (std::vector<std::string>{"A 1", "Y 2", "X 3", "B 4", "D 5 grey", "E 6"}));
    EXPECT_TRUE(ItemEnabled(menu_, 2));
    EXPECT_FALSE(ItemEnabled(menu_, 5)) << "D's bit moved up twice";
    InsMenuItem(menu_, P("Z").data(), 99);
    EXPECT_EQ(WinItems().back(), "Z 7");
    EnableItem(menu_, 5);
    EXPECT_EQ(WinItems()[4], "D 5");
    DisableItem(menu_, 0);
    EXPECT_FALSE(ItemEnabled(menu_, 1)) << "the menu itself";
}

TEST_F(MenuRecordTest, SetItemTakesTheTextAsGiven) {
    M_AppendMenu(menu_, P("x;x").data());
    SetItem(menu_, 1, P("Line;Items (old)/Q").data());
    SetItem(menu_, 2, P("-").data());
    EXPECT_EQ(WinItems(), (std::vector<std::string>{"Line;Items (old)/Q 1", " 2 sep"}));
    SetItem(menu_, 2, P("Back").data());
    EXPECT_EQ(WinItems()[1], "Back 2");
}

}  // namespace
