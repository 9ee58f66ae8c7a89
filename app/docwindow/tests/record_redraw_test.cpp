// The record area following changes: one invalidation until the paint, the
// list's marker columns taken in, the record shown redrawn at once and
// another left alone, a sort key's change making the set semi-sorted, the
// edited repetition's own mark, and a change told while a pass draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>

#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_redraw.h"
#include "app/docwindow/redraw_calls.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/records/relation_table.h"
#include "app/records/sort_orders.h"
#include "app/slots/key_paths.h"
#include "engine/field_defs.h"
#include "test_port.h"
#include "window_support.h"

namespace {

using namespace windowtest;

constexpr uint8_t kRepeating = 12;
constexpr uint16_t kRepeatingFlag = 0x0200;

class RecordRedrawTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        window_ = CreateWindowExA(0, "STATIC", "Redraw", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ClearRedrawLog();
    }
    void TearDown() override {
        ResetActiveFieldForTest();
        ResetLayoutPassForTest();
        if (d_) {
            d_->window = nullptr;
            d_->drawing.port = nullptr;
            DisposePartList(d_);
        }
        DestroyWindow(window_);
        WindowTest::TearDown();
    }
    // The window shown on the port, its content painted (nothing waits).
    void Show(GrafPtr port, bool list) {
        DisposePartList(d_);
        AddPartOfKind(d_, kPartBody, 100);
        ComputeBodyMetrics(d_);
        d_->window = window_;
        d_->drawing.port = port;
        d_->drawing.inUse = 0;
        d_->drawing.zoom = 100;
        d_->contentRect = Rect{20, 0, 300, 200};
        if (list)
            d_->viewOptions |= kViewOptionListView;
        else
            d_->viewOptions &= uint16_t(~kViewOptionListView);
        d_->wholeContentInvalid = 0;
        ValidateRect(window_, nullptr);
    }
    RECT Invalid() {
        RECT r{};
        GetUpdateRect(window_, &r, FALSE);
        return r;
    }
    bool Drew() {
        const std::vector<RedrawCall> log = RedrawLog(d_);
        return std::count(log.begin(), log.end(), RedrawCall::kDrawRelationRecord) > 0;
    }
    LayoutObjectEntry* Entry(int16_t i) {
        int16_t count = 0;
        return LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), i);
    }
    std::array<uint8_t, 16> CurrentKey() {
        std::array<uint8_t, 16> key{};
        CopyCurrentRecordKey(d_->currentInstance, key.data());
        return key;
    }
    HWND window_ = nullptr;
};

TEST_F(RecordRedrawTest, InvalidationsAndRedraws) {
    AddNamed({"a", "b"});
    OpenWindow();
    TestPort port(Rect{0, 0, 400, 300});

    // Two invalidations invalidate once; the second still drops the
    // pending record redraw.
    Show(port.port(), false);
    d_->pendingFlags2 = kPending2RedrawRecord;
    InvalidateContent(d_);
    EXPECT_EQ(Invalid().left, 20);
    EXPECT_EQ(d_->wholeContentInvalid, 1);
    EXPECT_EQ(d_->pendingFlags2 & kPending2RedrawRecord, 0);
    ValidateRect(window_, nullptr);
    d_->pendingFlags2 = kPending2RedrawRecord;
    InvalidateContent(d_);
    EXPECT_EQ(Invalid().right, 0) << "nothing invalidated again";
    EXPECT_EQ(d_->pendingFlags2 & kPending2RedrawRecord, 0);

    // In a list the invalidation starts 4 pixels left of the content.
    Show(port.port(), true);
    InvalidateRecordArea(d_, 0);
    EXPECT_EQ(Invalid().left, 20 - kListInvalidationMargin);

    // Form view: a change of the record shown is drawn at once, of
    // another record not at all.
    Show(port.port(), false);
    const std::array<uint8_t, 16> first = CurrentKey();
    ASSERT_TRUE(GotoRelatedRecord(d_->currentInstance, 2));
    ClearRedrawLog();
    InvalidateFieldInWindow(d_, first.data(), 0, 0, 0);
    EXPECT_FALSE(Drew());
    const std::array<uint8_t, 16> second = CurrentKey();
    InvalidateFieldInWindow(d_, second.data(), 0, 0, 0);
    EXPECT_TRUE(Drew());
    // Not in Find mode, and not while the whole content waits.
    ClearRedrawLog();
    InvalidateFieldInWindow(d_, second.data(), 1, 0, 0);
    d_->wholeContentInvalid = 1;
    InvalidateFieldInWindow(d_, second.data(), 0, 0, 0);
    EXPECT_FALSE(Drew());

    // Record 2 is in the window's set; a key never made is not.
    EXPECT_TRUE(RelatedKeyExists(d_->currentInstance, second.data()));
    EXPECT_FALSE(RelatedKeyExists(d_->currentInstance, RecordKey(99).data()));

    // A change told while a pass of this window draws does not enter it:
    // the whole content waits for the next update instead.
    Show(port.port(), false);
    PassState().document = d_;
    ASSERT_TRUE(BeginLayoutPass());
    ClearRedrawLog();
    InvalidateFieldInWindow(d_, second.data(), 0, 0, 0);
    DrawRelationRecord(d_->currentInstance, kDrawChangedValues, kRedrawChanged);
    EXPECT_TRUE(PassState().open) << "the open pass is kept";
    EndLayoutPass();
    EXPECT_EQ(d_->wholeContentInvalid, 1);
    EXPECT_EQ(Invalid().left, 20);
}

TEST_F(RecordRedrawTest, ASortKeyChangeMakesTheSetSemiSortedInAnyMode) {
    AddNamed({"a", "b"});
    OpenWindow();
    SortEntry e;
    const Key name = FieldKey(kName);
    std::copy(name.begin(), name.end(), e.fieldKey.begin());
    std::array<uint8_t, kSortEntryBytes> bytes{};
    const size_t length = WriteSortEntry(e, bytes);
    const KeyPath number = NumberedKey(1);
    const uint8_t* at = number.data();
    const Key path = Join({Key{2, 1, catalog::top::kSortOrder}, Key(at, at + 1 + at[0])});
    ASSERT_TRUE(SlotPutSized(d_->writableFile, path.data(),
                             std::span<const uint8_t>(bytes.data(), length)));
    struct Case {
        const char* what;
        uint8_t mode, field, sortedBefore, sortedAfter;
    };
    const Case cases[] = {
        {"a sort key in Layout mode", kModeLayout, kName, kSorted, kSemiSorted},
        {"a sort key in Browse mode", kModeBrowse, kName, kSorted, kSemiSorted},
        {"another field", kModeBrowse, kNumber, kSorted, kSorted},
        {"an unsorted set stays unsorted", kModeBrowse, kName, kUnsorted, kUnsorted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d_->windowMode = c.mode;
        d_->sorted = c.sortedBefore;
        RefreshRelatedDisplay(d_->currentInstance, nullptr, FieldKey(c.field).data(), 1, 1, 0, 0);
        EXPECT_EQ(d_->sorted, c.sortedAfter);
    }
    d_->windowMode = kModeBrowse;
}

TEST_F(RecordRedrawTest, TheEditedRepetitionIsMarkedApartAndItsObjectLeftAlone) {
    // A text field of three repetitions, shown twice.
    FieldDefSummary repeating{};
    repeating.fieldClass = kFieldData;
    repeating.type = kFieldText;
    repeating.access = 1;
    repeating.options1 = kRepeatingFlag;
    repeating.repetitions = 3;
    FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kRepeating).data(),
                          &repeating);
    AddNamed({"a", "b"});
    OpenWindow();
    TestPort port(Rect{0, 0, 400, 300});
    Show(port.port(), false);
    const int16_t edited = PlaceField(kRepeating, 0, -1, 3);
    const int16_t other = PlaceField(kRepeating, 0, -1, 3);
    Entry(other)->bounds = Rect{10, 50, 100, 80};
    const int16_t unrelated = PlaceField(kNumber);
    int16_t extra = 1;
    ASSERT_EQ(EnterFieldAt(d_, 1, edited, 2, 0, &extra), 0);
    ASSERT_TRUE(DocumentHoldsActiveField(d_));
    struct Case {
        const char* what;
        int16_t repetition;
        uint8_t editedBits, otherBits;
    };
    const Case cases[] = {
        {"the repetition being edited", 2, 0, kMarkEditedRepetition},
        {"another repetition", 3, kMarkValue, kMarkValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearObjectMarks(d_);
        d_->pendingFlags2 = 0;
        RefreshRelatedDisplay(d_->currentInstance, nullptr, FieldKey(kRepeating).data(),
                              c.repetition, 1, 0, 0);
        EXPECT_EQ(Entry(edited)->state & kObjectRedrawBits, c.editedBits);
        EXPECT_EQ(Entry(other)->state & kObjectRedrawBits, c.otherBits);
        EXPECT_EQ(Entry(unrelated)->state & kObjectRedrawBits, 0);
        EXPECT_EQ(d_->pendingFlags2 & kPending2RedrawRecord, kPending2RedrawRecord);
    }
    // Another record's change in form view marks nothing.
    ClearObjectMarks(d_);
    RelationInstance* copy = nullptr;
    ASSERT_TRUE(CopyRelationInstance(d_->currentInstance, &copy));
    ASSERT_TRUE(GotoRelatedRecord(copy, 2));
    RefreshRelatedDisplay(copy, nullptr, FieldKey(kRepeating).data(), 3, 1, 0, 0);
    EXPECT_EQ(Entry(other)->state & kObjectRedrawBits, 0);
    CloseRelationInstance(&copy);
    ASSERT_TRUE(ExitCurrentField(1));
}

// An embedded object that changed: the container fields of the record
// being edited whose value names it are marked for the redraw; a text
// field holding the same bytes is not, nor is anything for another name.
TEST_F(RecordRedrawTest, AChangedEmbeddedObjectRedrawsTheContainersNamingIt) {
    AddRecord(d_, 1, {{kName, "K1"}, {kPicture, "K1"}});
    AddRecord(d_, 2, {{kName, "K2"}, {kPicture, "K2"}});
    SetRecordCounter(d_, 2);
    OpenWindow();
    TestPort port(Rect{0, 0, 400, 300});
    Show(port.port(), false);
    const int16_t picture = PlaceField(kPicture);
    const int16_t name = PlaceField(kName);
    Entry(name)->bounds = Rect{10, 50, 100, 80};
    struct Case {
        const char* what;
        std::array<uint8_t, 3> objectName;
        uint8_t pictureBits;
    };
    const Case cases[] = {
        {"the object the record's container holds", {2, 'K', '1'}, kMarkValue},
        {"another record's object", {2, 'K', '2'}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearObjectMarks(d_);
        d_->pendingFlags2 = 0;
        RefreshContainerFields(d_, c.objectName.data());
        EXPECT_EQ(Entry(picture)->state & kObjectRedrawBits, c.pictureBits);
        EXPECT_EQ(Entry(name)->state & kObjectRedrawBits, 0);
        EXPECT_EQ(d_->pendingFlags2 & kPending2RedrawRecord,
                  c.pictureBits ? kPending2RedrawRecord : 0);
    }
}

}  // namespace
