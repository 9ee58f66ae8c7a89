// The relationship pop-up: its items with and without the current file,
// the value shown for a key, the choice read back, and the last item's
// state.
#include "app/commands/relationship_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/documents.h"
#include "menu_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Texts = std::vector<std::string>;

class RelationshipMenuTest : public apptest::PopupMenuTest {
  protected:
    RelationshipMenuTest() : PopupMenuTest("Sales.QZ3") {}
    void TearDown() override {
        // The menu goes before the base fixture is torn down. Some tests have disposed of it
        // already, so this call can meet a null menu_.
        DisposeRelationshipMenu(&menu_);
        PopupMenuTest::TearDown();
    }
    // n is the place in the stored order and is separate from id: id 5 at place 1 follows id 3 at
    // place 0.
    void Relate(uint8_t id, const std::string& name, uint8_t n) {
        apptest::PutOrderedObject(doc_.workingFile, objects::kRelationship, id, name, n);
    }
    Texts Shown() const { return apptest::MenuItemTexts(menu_); }
    // Chooses the item and reads the choice into key_.
    bool Choose(int16_t item, bool currentFile) {
        // currentFile must match the menu as it was built: item 1 is the current file in one form
        // and the first relationship in the other.
        SetPopupValue(kItem, item);
        return ReadRelationshipPopup(&doc_, kItem, dialog_, menu_, currentFile, key_.data());
    }
    // The first byte counts the bytes after it, so {2, 1, 5} gives three bytes and {0} gives one.
    // The slice stays inside key_ only for counts up to 5.
    Bytes Key() const { return Bytes(key_.begin(), key_.begin() + 1 + key_[0]); }

    MenuHandle menu_ = nullptr;
    std::array<uint8_t, 6> key_{};
};

TEST_F(RelationshipMenuTest, WithoutRelationshipsOnlyTheFileAndTheCommand) {
    const uint8_t none[] = {0};
    BuildRelationshipMenu(&doc_, kItem, dialog_, &menu_, true, none);
    ASSERT_NE(menu_, nullptr);
    EXPECT_EQ(GetMenuID(menu_), 12000 + kItem);
    EXPECT_EQ(GetItemPopupMenu(kItem), menu_);
    EXPECT_EQ(Shown(), (Texts{"Current File (\"Sales.QZ3\")", "-", "Define Relationships..."}));
    EXPECT_EQ(GetPopupValue(kItem), 1);
    DisposeRelationshipMenu(&menu_);
    EXPECT_EQ(menu_, nullptr);

    BuildRelationshipMenu(&doc_, kItem, dialog_, &menu_, false, none);
    EXPECT_EQ(Shown(), (Texts{"Define Relationships..."}));
    // The zero-length key stands for the current file, which has no item in this form, so the
    // value is 0 and nothing is chosen.
    EXPECT_EQ(GetPopupValue(kItem), 0);
}

TEST_F(RelationshipMenuTest, ValuesFollowTheStoredOrder) {
    Relate(5, "Orders", 1);
    Relate(3, "Customers", 0);
    const Bytes orders = {2, 1, 5}, gone = {2, 1, 9};
    // With the current file the items are 1 the file, 2 a line, 3 Customers and 4 Orders; without
    // it Orders is item 2.
    const struct {
        bool currentFile;
        const Bytes& key;
        int16_t value;
    } cases[] = {
        {true, orders, 4},
        {false, orders, 2},
        {true, gone, 0},  // a deleted relationship shows nothing
        {false, gone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.currentFile << " " << int(c.key[2]));
        BuildRelationshipMenu(&doc_, kItem, dialog_, &menu_, c.currentFile, c.key.data());
        EXPECT_EQ(GetPopupValue(kItem), c.value);
        // Building the menu records the key it was given, even the key of a relationship that does
        // not exist.
        EXPECT_EQ(Bytes(doc_.lastRelationshipKey.begin(), doc_.lastRelationshipKey.begin() + 3),
                  c.key);
        DisposeRelationshipMenu(&menu_);
    }
    BuildRelationshipMenu(&doc_, kItem, dialog_, &menu_, true, orders.data());
    EXPECT_EQ(Shown(), (Texts{"Current File (\"Sales.QZ3\")", "-", "Customers", "Orders", "-",
                              "Define Relationships..."}));
}

TEST_F(RelationshipMenuTest, ChoicesAreReadBackAsKeys) {
    Relate(3, "Customers", 0);
    Relate(5, "Orders", 1);
    const uint8_t none[] = {0};
    BuildRelationshipMenu(&doc_, kItem, dialog_, &menu_, true, none);
    EXPECT_TRUE(Choose(4, true));
    EXPECT_EQ(Key(), (Bytes{2, 1, 5}));
    EXPECT_EQ(doc_.lastRelationshipKey[2], 5);
    // The result tells whether the choice changed: key_ and lastRelationshipKey both still hold id
    // 5 from the call before.
    EXPECT_FALSE(Choose(4, true)) << "the same choice again";
    EXPECT_TRUE(Choose(1, true));
    EXPECT_EQ(Key(), (Bytes{0}));
    EXPECT_EQ(doc_.lastRelationshipKey[0], 0);
    DisposeRelationshipMenu(&menu_);

    BuildRelationshipMenu(&doc_, kItem, dialog_, &menu_, false, none);
    EXPECT_TRUE(Choose(1, false));
    EXPECT_EQ(Key(), (Bytes{2, 1, 3}));
    // Item 2 differs from the last choice, yet without a key buffer the result is false.
    SetPopupValue(kItem, 2);
    EXPECT_FALSE(ReadRelationshipPopup(&doc_, kItem, dialog_, menu_, false, nullptr));
}

TEST_F(RelationshipMenuTest, DefiningNeedsTheDesignPrivilegeAndAWritableFile) {
    const uint8_t none[] = {0};
    const struct {
        uint8_t readOnly;
        uint16_t privileges;
        bool enabled;
    } cases[] = {{0, 0xFFFF, true}, {1, 0xFFFF, false}, {0, 0xFFFF & ~kPrivilegeFullAccess, false}};
    for (const auto& c : cases) {
        doc_.readOnly = c.readOnly;
        doc_.privileges = c.privileges;
        BuildRelationshipMenu(&doc_, kItem, dialog_, &menu_, true, none);
        // The command is the last item in both forms of the menu, so the item count finds it.
        EXPECT_EQ(bool(ItemEnabled(menu_, CountMItems(menu_))), c.enabled) << int(c.readOnly);
        DisposeRelationshipMenu(&menu_);
    }
}

}  // namespace
