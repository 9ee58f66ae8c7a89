// The document state stored with a file: statistics, window state, record count.
#include "app/docwindow/document_state.h"

#include <gtest/gtest.h>

#include "app/slots/slots.h"
#include "app_fixture.h"
#include "engine/key_path.h"
#include "toolbox/datetime.h"

namespace {

class DocumentStateTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("S.QZ3");
        NewSlot(&slot_);
        ASSERT_TRUE(CreateFileSlot(slot_, &spec_, &file_));
    }
    void TearDown() override {
        CloseFileSlot(slot_);
        SlotFreeId(slot_);
        AppTest::TearDown();
    }
    FileSpec spec_{};
    FileRecord file_{};
    slots::Slot slot_ = slots::kNoSlot;
};

TEST_F(DocumentStateTest, MissingStatisticsGiveTheDefaultsAndStoredOnesReadBackBigEndian) {
    DocumentState state;
    ReadDocumentState(slot_, &state);
    uint32_t now = 0;
    GetDateTime(&now);
    EXPECT_EQ(state.numbers[kStateLimitA], 0x7FFFFFFF);
    EXPECT_EQ(state.numbers[kStateLowestSystem], 0x7FFFFFFF);
    EXPECT_EQ(uint32_t(state.numbers[kStateCreated]), now);
    EXPECT_EQ(state.numbers[kStateRecoveries], 0);

    state.numbers[kStateRecoveries] = 0x01020304;
    WriteDocumentState(slot_, state);
    uint8_t bytes[kDocumentStateBytes];
    uint16_t length = 0;
    ASSERT_TRUE(SlotGetSized(slot_, KeyPath{2, 252}.data(), bytes, &length));
    EXPECT_EQ(length, kDocumentStateBytes);
    EXPECT_EQ(bytes[36], 1);
    EXPECT_EQ(bytes[39], 4);
    DocumentState again;
    ReadDocumentState(slot_, &again);
    EXPECT_EQ(again.numbers, state.numbers);
}

TEST_F(DocumentStateTest, TheRecordCountAndTheWindowStateAreStoredInTheirForms) {
    StoreWindowStateItem(slot_, 258);
    uint8_t count[256] = {};
    ASSERT_TRUE(SlotGet(slot_, KeyPath{2, 4}.data(), count));
    EXPECT_EQ(count[0], 5);
    EXPECT_EQ(count[4], 1);
    EXPECT_EQ(count[5], 2);

    // A stored state and a new one that says the formats differ: the check
    // is pending exactly when "use the system's formats" changed.
    using namespace window_state;
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        WindowState w;
        InitWindowState(&w);
        SetWindowStateFlags(&w, kUseSystemFormats);
        LoadWindowPlacement(slot_, &w);
        SetWindowStateFlags(&w, kFormatsDiffer | (changed ? 0 : kUseSystemFormats));
        w[3] = 9;
        LoadWindowPlacement(slot_, &w);
        WindowState read;
        ASSERT_TRUE(ReadWindowState(slot_, &read));
        EXPECT_EQ((WindowStateFlags(read) & kFormatsCheckPending) != 0, changed);
        EXPECT_EQ(read[3], 0);
        EXPECT_EQ(WindowStateWord(read, 26), 6) << "grid spacing";
    }
}

}  // namespace
