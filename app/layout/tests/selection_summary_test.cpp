// The selection summary: the kinds, field types and flags of the selected
// objects of a window's current layout.
#include "app/layout/selection_summary.h"

#include <gtest/gtest.h>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app_fixture.h"

namespace {

// Checks that the selection summary gathers kinds, field types and flags from objects that are
// selected and not deleted. The fixture keeps a file slot open around the test; the test builds an
// object list in it, runs the collection and reads the outcome through CurrentSelectionSummary,
// not from a return value.
constexpr uint8_t kObjects[] = {2, 1, 4};
constexpr uint8_t kLevel[] = {2, 1, 'A'};
constexpr uint8_t kSelected = 0x40, kDeleted = 0x80;

LayoutObjectEntry Object(uint8_t kind, uint8_t state, uint16_t flags, uint8_t type = 0,
                         uint16_t shape = 0) {
    LayoutObjectEntry e{};
    e.bounds = Rect{0, 0, 10, 10};
    e.kind = kind;
    e.state = state;
    e.flags = flags;
    // The summary is expected to take a field's type from this byte and a text object's flags from
    // kindWord1.
    e.kindBytes[3] = type;
    e.kindWord1 = shape;
    return e;
}

class SelectionSummaryTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("S.QZ3");
        NewSlot(&file_);
        ASSERT_TRUE(CreateFileSlot(file_, &spec_, &info_));
    }
    void TearDown() override {
        CloseFileSlot(file_);
        AppTest::TearDown();
    }
    FileSpec spec_{};
    FileRecord info_{};
    slots::Slot file_ = slots::kNoSlot;
};

TEST_F(SelectionSummaryTest, OnlySelectedObjectsThatAreNotDeletedCount) {
    DocumentRecord d{};
    CollectSelectionAttributes(&d, -1);  // no layout: empty
    EXPECT_EQ(CurrentSelectionSummary().kinds, 0);
    const int16_t list = CreateLayoutLevel(file_, kLevel, kObjects, false);
    ASSERT_GE(list, 0);
    d.currentLayout = list;
    constexpr uint8_t kField = 0, kText = 1, kPortal = 11, kDateType = 3, kNumberType = 2;
    for (const LayoutObjectEntry& e : {
             Object(kField, kSelected, 0x0002, kDateType),
             Object(kField, 0, 0x0400, kNumberType),            // not selected
             Object(kText, kSelected, 0x0010, 0, 0x0008),       // merge fields
             Object(kPortal, kSelected | kDeleted, 0x0200, 0),  // kept for undo only
         })
        ASSERT_TRUE(AddLayoutObject(list, e));
    CollectSelectionAttributes(&d, -1);
    const SelectionSummary& s = CurrentSelectionSummary();
    // Kinds and types are bit sets: kinds 0 and 1 give 1 | 2 = 3, and type 3 gives 8.
    EXPECT_EQ(s.kinds, (1u << kField) | (1u << kText));
    EXPECT_EQ(s.fieldTypes, 1u << kDateType);
    // 0x0002 of the field and 0x0010 of the text; 0x0400 and 0x0200 belong to the objects left
    // out.
    EXPECT_EQ(s.objectFlags, 0x0012);
    EXPECT_EQ(s.textFlags, 0x0008);
    DisposeLayoutObjectList(list);
}

}  // namespace
