// A document window's record state at open and close: the list of all
// records made from the records, a restored found set kept and counted,
// a guest's close leaving the file's levels alone.
#include "app/docwindow/record_state.h"

#include <gtest/gtest.h>

#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "window_support.h"

namespace {

using namespace windowtest;
using namespace catalog;

// Counts by stepping a scratch slot through the level, so the slot passed in is not moved. A level
// that is missing and one that is empty both give 0.
int32_t KeysUnder(slots::Slot slot, uint8_t level) {
    WorkSlot walk;
    int32_t n = 0;
    if (SlotFindLevel(slot, KeyPath{level}.data(), walk.slot)) {
        // The zeroed buffer is an empty key, so the first step lands on the level's first key;
        // each step then reads the key found before it.
        uint8_t key[256] = {};
        while (SlotNextKey(walk.slot, key)) ++n;
    }
    return n;
}

// The first record of the list of all records becomes the found set.
void FoundSetOfTheFirstRecord(slots::Slot file) {
    WorkSlot walk;
    ASSERT_TRUE(SlotFindLevel(file, KeyPath{top::kAllRecords}.data(), walk.slot));
    uint8_t key[256] = {};
    ASSERT_TRUE(SlotNextKey(walk.slot, key));
    KeyPath found{top::kFoundSet};
    // The record's key goes in below the found set level, which makes a found set of exactly one
    // record.
    ASSERT_TRUE(SlotPutKey(file, AddCountedKey(found, key).data()));
}

class RecordStateTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        AddNamed({"A", "B", "C"});
    }
    void TearDown() override {
        // Runs after a test has already released the window too, and after one that set up only a
        // guest's state, so a release must bear being repeated.
        ReleaseWindowRecordState(d_);
        WindowTest::TearDown();
    }
};

TEST_F(RecordStateTest, AFirstOpenListsEveryRecordAsTheFoundSet) {
    // With the list gone, the three keys counted after the open can only have been made from the
    // records.
    SlotDelete(d_->workingFile, KeyPath{top::kAllRecords}.data());
    ASSERT_EQ(KeysUnder(d_->workingFile, top::kAllRecords), 0);
    ASSERT_TRUE(InitWindowRecordState(d_, false));
    EXPECT_EQ(KeysUnder(d_->workingFile, top::kAllRecords), 3);
    EXPECT_EQ(d_->recordCount, 3);
    EXPECT_EQ(d_->foundSubset, 0);
    EXPECT_EQ(d_->windowMode, kModeBrowse);
    EXPECT_EQ(d_->portalInstanceCount, 1);
}

TEST_F(RecordStateTest, ARestoredFoundSetIsKeptAndCountedAndOtherwiseDropped) {
    FoundSetOfTheFirstRecord(d_->workingFile);
    ASSERT_TRUE(InitWindowRecordState(d_, true));
    EXPECT_EQ(d_->foundSubset, 1);
    EXPECT_EQ(d_->foundCount, 1);
    ReleaseWindowRecordState(d_);
    EXPECT_EQ(KeysUnder(d_->workingFile, top::kFoundSet), 1) << "kept by the window";

    // The set kept by the release above is still in the file here; opening with false drops it,
    // and the window is back to all three records.
    ASSERT_TRUE(InitWindowRecordState(d_, false));
    EXPECT_EQ(d_->foundSubset, 0);
    EXPECT_EQ(KeysUnder(d_->workingFile, top::kFoundSet), 0);
    EXPECT_EQ(d_->recordCount, 3);
}

TEST_F(RecordStateTest, AGuestsCloseLeavesTheFilesLevels) {
    FoundSetOfTheFirstRecord(d_->workingFile);
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("E.QZ3", &guest), 0);
    ASSERT_NE(guest, nullptr);
    ASSERT_TRUE(InitWindowRecordState(guest, false));
    ReleaseWindowRecordState(guest);
    // The guest was opened without a restored set, which drops the set in the test above; here the
    // file's one-record set has to survive that open as well as the close.
    EXPECT_EQ(KeysUnder(d_->workingFile, top::kFoundSet), 1);
    EXPECT_EQ(KeysUnder(d_->workingFile, top::kAllRecords), 3);
}

}  // namespace
