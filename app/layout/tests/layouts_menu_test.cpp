// The layouts pop-up built from the file's layouts in order, and a window
// switched between layouts.
#include "app/layout/layouts_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/document_preferences.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_setup.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/menu_calls.h"
#include "loopback_support.h"

namespace {

using namespace catalog;

// Three layouts in order: named, named and hidden, unnamed. Their ids (the
// layout level's segment) and their keys (the order's one-segment paths).
const uint8_t kFrontId[] = {1, 1}, kHiddenId[] = {1, 2}, kPlainId[] = {1, 3};
const uint8_t kFront[] = {2, 1, 1}, kHiddenOne[] = {2, 1, 2}, kPlain[] = {2, 1, 3};

class LayoutsMenuTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        d_ = loopbacktest::OpenNewDatabase(Spec("MENU.QZ3"));
        ASSERT_NE(d_, nullptr);
        const slots::Slot file = d_->workingFile;
        for (const uint8_t* id : {kFrontId, kHiddenId, kPlainId})
            CreateLayoutRecords(file, id, nullptr);
        Name(kFrontId, "Front");
        Name(kHiddenId, "Back office");
        WorkSlot entry;
        KeyPath directory{top::kLayouts, kind::kNameIndex};
        SlotOpenLevel(file, AddCountedKey(directory, kHiddenId).data(), entry.slot);
        SlotPutKey(entry.slot, KeyPath{layout_summary::kHidden}.data());
    }
    void TearDown() override {
        if (d_) {
            DisposeLayoutsMenu(d_);
            DisposePartList(d_);
        }
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        DisposeShellMenus();
        LoopbackTest::TearDown();
    }
    void Name(const uint8_t* key, const std::string& name) {
        KeyPath path{top::kLayouts, kind::kItems};
        AddCountedKey(path, key).Add(layout::kName);
        uint8_t text[256] = {uint8_t(name.size())};
        std::memcpy(text + 1, name.data(), name.size());
        SlotPut(d_->workingFile, path.data(), text);
    }
    struct Item {
        std::string text;
        bool checked;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> Items() {
        std::vector<Item> items;
        for (int16_t i = 1; i <= CountMItems(d_->layoutsMenu); ++i) {
            uint8_t text[256] = {};
            GetItem(d_->layoutsMenu, i, text);
            items.push_back({std::string(reinterpret_cast<char*>(text + 1), text[0]),
                             bool(ItemChecked(d_->layoutsMenu, i))});
        }
        return items;
    }
    int16_t ObjectCount() {
        int16_t count = 0;
        GetLayoutObjectList(d_->currentLayout, &count);
        return count;
    }

    DocumentRecord* d_ = nullptr;
};

TEST_F(LayoutsMenuTest, TheMenuListsTheLayoutsInOrderAndFollowsTheirRemoval) {
    SetCurrentLayoutByName(d_, kHiddenOne);
    d_->pendingFlags2 |= kPending2LayoutsMenu;
    BuildLayoutsMenu(d_);
    ASSERT_NE(d_->layoutsMenu, nullptr);
    const std::vector<Item> all{{"Front", false}, {"Back office", true}, {"Layout #", false}};
    EXPECT_EQ(Items(), all);
    EXPECT_EQ(d_->currentLayoutPosition, 2);
    EXPECT_EQ(d_->pendingFlags2 & kPending2LayoutsMenu, 0);

    // The same menu rebuilt: the gone layout's item dropped, the current
    // layout's place moved up.
    MenuHandle menu = d_->layoutsMenu;
    DeleteLayoutRecords(d_->workingFile, kFrontId);
    BuildLayoutsMenu(d_);
    EXPECT_EQ(d_->layoutsMenu, menu);
    const std::vector<Item> two{{"Back office", true}, {"Layout #", false}};
    EXPECT_EQ(Items(), two);
    EXPECT_EQ(d_->currentLayoutPosition, 1);
}

TEST_F(LayoutsMenuTest, SwitchingLayoutsKeepsChangesAndFallsBackToANeighbour) {
    SetCurrentLayoutByName(d_, kFront);
    ASSERT_GE(d_->currentLayout, 0);
    EXPECT_TRUE(SameKey(d_->currentLayoutKey.data(), kFront));
    EXPECT_TRUE(SameKey(d_->layoutName.data(), kFrontId));
    EXPECT_EQ(d_->currentLayoutPosition, 1);
    ASSERT_EQ(d_->layoutPartCount, 3) << "a layout without parts gets the default ones";

    // A change to the layout left is saved, and read back on return.
    LayoutObjectEntry rect{};
    rect.kind = 4;
    rect.bounds = {10, 10, 40, 80};
    ASSERT_TRUE(AddLayoutObject(d_->currentLayout, rect));
    d_->layoutUnsaved = 1;
    SetCurrentLayoutByName(d_, kPlain);
    EXPECT_EQ(d_->currentLayoutPosition, 3);
    EXPECT_EQ(ObjectCount(), 0);
    SetCurrentLayoutByName(d_, kFront);
    EXPECT_EQ(ObjectCount(), 1);

    // A key the file lost becomes the next layout in order; with none left
    // after it, the one before.
    DeleteLayoutRecords(d_->workingFile, kHiddenId);
    SetCurrentLayoutByName(d_, kHiddenOne);
    EXPECT_TRUE(SameKey(d_->currentLayoutKey.data(), kPlain));
    EXPECT_EQ(d_->currentLayoutPosition, 2);
    DeleteLayoutRecords(d_->workingFile, kPlainId);
    SetCurrentLayoutByName(d_, kPlain);
    EXPECT_TRUE(SameKey(d_->currentLayoutKey.data(), kFront));
    EXPECT_EQ(d_->currentLayoutPosition, 1);
}

// An opening window shows the layout its file switches to at opening, else
// the one it showed last, else the first of the order (a layout gone gives
// its neighbour). Closing keeps the one shown and frees its lists.
TEST_F(LayoutsMenuTest, AnOpeningWindowShowsTheLayoutShownLastElseTheFirst) {
    FileSpec spec = d_->spec;
    const auto reopen = [&](const uint8_t* shown) {
        CloseDocumentFile(d_);
        d_ = nullptr;
        ASSERT_EQ(OpenDocument(&d_, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                               nullptr),
                  0);
        ASSERT_GE(d_->currentLayout, 0);
        EXPECT_TRUE(SameKey(d_->currentLayoutKey.data(), shown));
        EXPECT_EQ(d_->layoutPartCount, 3);
        ASSERT_NE(d_->layoutsMenu, nullptr);
    };
    reopen(kFront);
    EXPECT_EQ(CountMItems(d_->layoutsMenu), 3);

    SetCurrentLayoutByName(d_, kPlain);
    const int16_t list = d_->currentLayout;
    CloseWindowLayouts(d_);
    EXPECT_EQ(d_->currentLayout, -1);
    EXPECT_EQ(d_->layoutParts, nullptr);
    int16_t count = 0;
    EXPECT_EQ(GetLayoutObjectList(list, &count), nullptr) << "the object list is freed";
    uint8_t stored[256] = {};
    ASSERT_TRUE(SlotGet(d_->workingFile,
                        KeyPath{top::kDocument, document::kCurrentLayout}.data(), stored));
    EXPECT_TRUE(SameKey(stored, kPlain));
    reopen(kPlain);

    DeleteLayoutRecords(d_->workingFile, kPlainId);
    reopen(kHiddenOne);

    DocumentPreferences prefs;
    (void)ReadDocumentPreferences(d_, &prefs);
    std::memcpy(prefs.openingLayout.data(), kFront, sizeof kFront);
    ASSERT_TRUE(WriteDocumentPreferences(d_, prefs));
    reopen(kFront);
}

}  // namespace
