// Menus of named objects: the stored order, names taken literally, the
// marked item.
#include "app/records/object_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "menu_test_support.h"
#include "slot_test_support.h"
#include "win/menus.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a document over a new file slot and a titled menu, both remade for each test. The tests
// put named relationship objects into the file, let FillObjectMenu append them to the menu, and
// read the result back from the Windows menu behind it.
class ObjectMenuTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("A.QZ3");
        const slots::Slot slot = slottest::New();
        ASSERT_TRUE(CreateFileSlot(slot, &doc_.spec, &doc_.openInfo));
        // One slot plays all four roles, so TearDown closes it once.
        doc_.workingFile = doc_.databaseFile = doc_.perUserFile = doc_.writableFile = slot;
        ASSERT_EQ(ML_InitMenus(nullptr, &list_, &store_, 0, nullptr), noErr);
        const unsigned char title[] = {1, 'R'};
        menu_ = ML_NewMenu(30, title, store_, list_);
        // Listed (no frame, no bar): its Windows menu follows its items.
        ASSERT_EQ(M_InsertMenu(menu_, 0, 0), noErr);
    }
    // The menu goes before the store and list it was made in, then the file closes.
    void TearDown() override {
        M_DisposeMenu(menu_);
        ML_MenuShutdown(&store_, &list_);
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    // Relationship key {2,1,id} named `name`, at position n of the order.
    void Relationship(uint8_t id, const std::string& name, uint8_t n) {
        apptest::PutOrderedObject(doc_.workingFile, objects::kRelationship, id, name, n);
    }
    // Reads by position; a text over 63 characters would be cut to fit the buffer.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        const HMENU win = ML_GetWinMenuHandle(menu_);
        for (int p = 0; p < GetMenuItemCount(win); ++p) {
            char text[64] = {};
            GetMenuStringA(win, UINT(p), text, sizeof text, MF_BYPOSITION);
            texts.push_back(text);
        }
        return texts;
    }

    DocumentRecord doc_{};
    Handle list_ = nullptr;
    Handle store_ = nullptr;
    MenuHandle menu_ = nullptr;
};

TEST_F(ObjectMenuTest, NamesInStoredOrderWithTheMarkedItem) {
    const unsigned char first[] = {5, 'F', 'i', 'r', 's', 't'};
    M_AppendMenu(menu_, first);
    // Ids 7, 3, 5 take positions 1, 0, 2, so the expected order is neither the id order nor the
    // order of adding. The ; and ( are special to a Mac-style append and must stay plain text.
    Relationship(7, "Lines;(old)", 1);
    Relationship(3, "Customers", 0);
    Relationship(5, "Orders", 2);
    int16_t item = -1;
    const Bytes mark = {2, 1, 7};
    FillObjectMenu(&doc_, objects::kRelationship, menu_, mark.data(), &item);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"First", "Customers", "Lines;(old)", "Orders"}));
    EXPECT_EQ(item, 3);

    while (CountMItems(menu_) > 0) DelMenuItem(menu_, CountMItems(menu_));
    const Bytes nowhere = {2, 1, 9};
    // item still holds 3 here, so the 0 below must come from this call.
    FillObjectMenu(&doc_, objects::kRelationship, menu_, nowhere.data(), &item);
    EXPECT_EQ(item, 0) << "no object has the mark key";
    EXPECT_EQ(CountMItems(menu_), 3);
}

}  // namespace
