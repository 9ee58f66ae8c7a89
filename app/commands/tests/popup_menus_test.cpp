// The value-list and language pop-ups: their items by the file's value
// lists and the password, the value shown for a key, the choice read back
// (through Define Value Lists too), and the language table's items.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/calc/language_popup.h"
#include "app/commands/value_list_menu.h"
#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "menu_test_support.h"

namespace {

using Texts = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

using apptest::MenuItemTexts;

class PopupMenusTest : public apptest::PopupMenuTest {
  protected:
    PopupMenusTest() : PopupMenuTest("V.QZ3") {}
    // The menu is disposed of before the base fixture is torn down. Some tests have already
    // disposed of it, so this call may get a null menu.
    void TearDown() override {
        SetDefineValueListsCommand(nullptr);
        DisposeValueListMenu(&menu_);
        PopupMenuTest::TearDown();
    }
    // `id` becomes the last byte of the key, so 7 gives {2, 1, 7}; `n` is the zero-based place in
    // the list order.
    void List(uint8_t id, const std::string& name, uint8_t n) {
        apptest::PutOrderedObject(file_, objects::kValueList, id, name, n);
    }
    // Returns the key with its length byte, so {0} means that no list is chosen. Reading is not
    // passive: with the Define item selected it opens the dialog.
    Bytes Chosen() {
        uint8_t key[256];
        GetChosenValueList(&doc_, kItem, menu_, key);
        return Bytes(key, key + 1 + key[0]);
    }

    MenuHandle menu_ = nullptr;
};

TEST_F(PopupMenusTest, WithoutListsTheDefineItemFollowsThePassword) {
    const struct {
        const char* what;
        uint8_t readOnly;
        uint16_t privileges;
        Texts shown;
    } cases[] = {
        {"may define", 0, 0xFFFF, {"[<No Lists Defined>]", "-", "Define Value Lists..."}},
        {"read-only", 1, 0xFFFF, {"[<No Lists Defined>]"}},
        {"no design", 0, 0xFFFF & ~kPrivilegeDesign, {"[<No Lists Defined>]"}},
    };
    // Every case disposes of its menu at the end, so the next one builds from a null handle under
    // its own access rights.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc_.readOnly = c.readOnly;
        doc_.privileges = c.privileges;
        BuildValueListMenu(&doc_, kItem, 10, &menu_, nullptr, true, 0);
        ASSERT_NE(menu_, nullptr);
        EXPECT_EQ(GetMenuID(menu_), kValueListMenuId);
        EXPECT_EQ(MenuItemTexts(menu_), c.shown);
        // The placeholder is shown as item 1, yet it stands for no list, so the key read back is
        // empty.
        EXPECT_EQ(GetPopupValue(kItem), 1);
        EXPECT_EQ(Chosen(), Bytes{0});
        DisposeValueListMenu(&menu_);
        EXPECT_EQ(menu_, nullptr);
    }
}

TEST_F(PopupMenusTest, DefineValueListsOffersTheListMadeThere) {
    BuildValueListMenu(&doc_, kItem, 10, &menu_, nullptr, true, 0);
    // Define Value Lists makes "Colors" and closes with it selected.
    responder.ExpectDialog(8200, {{10, "Colors"}}, 2);
    responder.ExpectDialog(8200, {}, 1);
    // With no lists the menu is placeholder, separator, Define, so item 3 is the Define command.
    // The dialog opens in Chosen() below, not here.
    SetPopupValue(kItem, 3);
    const Bytes made = Chosen();
    std::array<uint8_t, 16> first{};
    ASSERT_TRUE(GetNthObjectKey(&doc_, objects::kValueList, 1, first.data()));
    EXPECT_EQ(made, Bytes(first.begin(), first.begin() + 1 + first[0]));
    EXPECT_EQ(MenuItemTexts(menu_), (Texts{"Colors", "-", "Define Value Lists..."}));
    // The value has moved from the Define item to the new list, so the second Chosen() reads the
    // key without opening the dialog again.
    EXPECT_EQ(GetPopupValue(kItem), 1);
    EXPECT_EQ(Chosen(), made);
}

// Characters such as ; and ( have a special meaning in Menu Manager item strings, and a lone "-"
// makes a separator. List names must escape this. The list named "-" also keeps its place in the
// count, so "Sizes" is item 3.
TEST_F(PopupMenusTest, NamesShowLiterallyAndKeysChooseTheirPosition) {
    List(3, "-x;y(z", 0);
    List(5, "-", 1);
    List(7, "Sizes", 2);
    const Bytes sizes = {2, 1, 7}, gone = {2, 1, 9};
    BuildValueListMenu(&doc_, kItem, 10, &menu_, sizes.data(), true, 0);
    EXPECT_EQ(MenuItemTexts(menu_), (Texts{"-x;y(z", "-", "Sizes", "-", "Define Value Lists..."}));
    EXPECT_EQ(GetPopupValue(kItem), 3);
    EXPECT_EQ(Chosen(), sizes);
    // A key that is gone: nothing chosen while lists may be defined, else
    // the first item.
    SetChosenValueList(&doc_, kItem, menu_, gone.data());
    EXPECT_EQ(GetPopupValue(kItem), 0);
    EXPECT_EQ(Chosen(), Bytes{0});
    // The menu is not rebuilt; the change in access alone moves the fallback from no item to item
    // 1, whose key ends in id 3.
    doc_.readOnly = 1;
    SetChosenValueList(&doc_, kItem, menu_, gone.data());
    EXPECT_EQ(GetPopupValue(kItem), 1);
    EXPECT_EQ(Chosen(), (Bytes{2, 1, 3}));
}

TEST_F(PopupMenusTest, LanguageItemsFollowTheTable) {
    MenuHandle menu = nullptr;
    ASSERT_TRUE(BuildLanguagePopup(kItem, 16, &menu, 3));
    EXPECT_EQ(GetMenuID(menu), kLanguageMenuId);
    const Texts shown = MenuItemTexts(menu);
    ASSERT_EQ(shown.size(), 29u);
    EXPECT_EQ(shown[0], "Catalan");
    EXPECT_EQ(shown[7], "German (\x8a = a)");  // Macintosh set
    EXPECT_EQ(shown[28], "ASCII");
    // Items count from 1 and the vector from 0, hence the -1: separator item 16 is shown[15].
    for (size_t separator : {16u, 23u, 26u, 28u}) EXPECT_EQ(shown[separator - 1], "-");
    EXPECT_EQ(GetPopupValue(kItem), 7);  // German

    // The way back need not give the language put in: 25 shows as item 4, and item 4 reads back as
    // 0. Likewise 18 becomes 1 through item 6.
    const struct {
        uint8_t language;
        int16_t item;
        uint8_t back;  // the item's language
    } cases[] = {
        {73, 1, 73},   {0, 4, 0},      {25, 4, 0}, {1, 6, 1},  {18, 6, 1},
        {100, 8, 100}, {102, 29, 102}, {13, 4, 0}, {51, 4, 0}, {200, 4, 0},  // not offered: English
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguagePopupItem(c.language), c.item) << int(c.language);
        // Starts at a value that no case expects, so a call that leaves it unwritten shows up.
        uint8_t language = 99;
        EXPECT_TRUE(PopupItemLanguage(c.item, &language));
        EXPECT_EQ(language, c.back) << c.item;
    }
    uint8_t language = 99;
    // A separator has no language: the call fails and also resets the output to 0.
    EXPECT_FALSE(PopupItemLanguage(16, &language));  // a separator
    EXPECT_EQ(language, 0);
    DisposeLanguagePopup(&menu);
    EXPECT_EQ(menu, nullptr);
}

}  // namespace
