// For the tests of the menus over named objects (relationships, value
// lists): objects written straight into a file, and a menu's items read
// back.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "app/slots/slots.h"
#include "app/support/dialog_items.h"
#include "app/support/menu_calls.h"
#include "app_fixture.h"
#include "toolbox/menus.h"

namespace apptest {

// The object key {2, 1, id} at position n of the kind's stored order, with
// its display name.
inline void PutOrderedObject(slots::Slot file, uint8_t kind, uint8_t id, const std::string& name,
                             uint8_t n) {
    const uint8_t p = GetNameIndexPrefix(kind).data()[2];
    const std::vector<uint8_t> orderLevel = {4, 1, p, 1, 3}, namesLevel = {4, 1, p, 1, 31};
    const std::vector<uint8_t> order = {9, 1, p, 1, 3, 4, 0, 0, 0, n}, key = {2, 1, id};
    const std::vector<uint8_t> named = {6, 1, p, 1, 31, 1, id};
    std::vector<uint8_t> text(name.size() + 1);
    text[0] = uint8_t(name.size());
    std::memcpy(text.data() + 1, name.data(), name.size());
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotOpenLevel(file, orderLevel.data(), level);
    SlotPut(file, order.data(), key.data());
    SlotOpenLevel(file, namesLevel.data(), level);
    SlotPut(file, named.data(), text.data());
    SlotFreeId(level);
}

// The items' texts, a disabled one in brackets.
inline std::vector<std::string> MenuItemTexts(MenuHandle menu) {
    std::vector<std::string> texts;
    for (int16_t i = 1; i <= CountMItems(menu); ++i) {
        uint8_t text[256];
        GetItem(menu, i, text);
        const std::string t(text + 1, text + 1 + text[0]);
        texts.push_back(ItemEnabled(menu, i) ? t : "[" + t + "]");
    }
    return texts;
}

// A document of one new file, the shell's menus, and dialog 1500, whose
// item 13 is a pop-up.
class PopupMenuTest : public AppTest {
  protected:
    static constexpr int16_t kItem = 13;
    explicit PopupMenuTest(const char* fileName) : fileName_(fileName) {}
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec(fileName_);
        NewSlot(&file_);
        ASSERT_TRUE(CreateFileSlot(file_, &doc_.spec, &doc_.openInfo));
        GiveEmptyPasswords(file_);
        doc_.privileges = kNoPasswordsPrivileges;  // a file without passwords
        doc_.workingFile = doc_.databaseFile = doc_.perUserFile = doc_.writableFile = file_;
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        dialog_ = OpenDialog(1500, 0);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        DisposeDialog(&dialog_);
        DisposeShellMenus();
        CloseFileSlot(file_);
        AppTest::TearDown();
    }

    const char* fileName_;
    slots::Slot file_ = slots::kNoSlot;
    DocumentRecord doc_{};
    DialogPtr dialog_ = nullptr;
};

}  // namespace apptest
