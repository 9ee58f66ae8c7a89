// Setting a layout's tab order: the stored numbers read as untrusted, the
// default order, typed and clicked numbers, the dialog's count and
// buttons, and a store that a killed copy leaves old or new, never none.
#include "app/docwindow/tab_order_set.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "../tab_order_mode_state.h"
#include "app/docwindow/document_window_calls.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/close_files.h"
#include "app/files/file_flushes.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "killed_copy.h"
#include "plat/control.h"
#include "window_support.h"

namespace {

using namespace windowtest;

using Order = std::vector<std::array<int16_t, 2>>;

class TabOrderSetTest : public WindowTest {
  protected:
    // The dialog goes first, then the mode, both without storing, and then the mode's state is
    // cleared for the next test. Two tests close the file themselves and leave d_ null, so these
    // calls also run without a document.
    void TearDown() override {
        CloseSetTabOrderDialog(false);
        ApplyTabOrder(d_, false);
        ResetTabOrderModeForTest();
        WindowTest::TearDown();
    }
    // A field object at (left, top), 60 x 20 per repetition, stacked down.
    int16_t Place(uint8_t field, int16_t left, int16_t top, int16_t repetitions = 1) {
        const int16_t i = PlaceField(field, 0, -1, repetitions);
        int16_t count = 0;
        // The bounds are changed in the object list in memory only; a test that reads the file
        // from outside must save the layout objects first. Three repetitions at top 10 give a
        // bottom of 70.
        LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), i)->bounds =
            Rect{left, top, int16_t(left + 60), int16_t(top + 20 * repetitions)};
        return i;
    }
    // Reads the order back from the layout, not from the mode's working numbers. The entries are
    // copied out before the order is disposed of, since they belong to it.
    Order Stored() {
        TabOrder order;
        LoadTabOrder(d_->currentLayout, &order);
        Order out(order.entries, order.entries + order.count);
        DisposeTabOrder(&order);
        return out;
    }
    // Gives the mode's unsaved numbers in the sequence of the boxes passed in, so the same
    // expected list reads differently for another box order.
    std::vector<int16_t> Working(const std::vector<TabBox>& boxes) {
        std::vector<int16_t> out;
        for (const TabBox& b : boxes) out.push_back(WorkingTabNumber(b.object, b.repetition));
        return out;
    }
    void Enter() {
        int16_t numbered = 0, total = 0;
        ASSERT_TRUE(EnterTabOrderMode(d_, &numbered, &total));
    }
    // A point on the box's label, in window coordinates.
    Point BoxPoint(int16_t object, int16_t repetition) {
        for (const auto& [box, point] : TabBoxWindowPoints(d_))
            if (box == TabBox{object, repetition}) return point;
        // The failure does not stop the test: the caller goes on with point 0, and its later
        // checks may fail as a result.
        ADD_FAILURE() << "no box " << object << "/" << repetition;
        return 0;
    }
    std::string CountText() {
        char text[256] = {};
        GetDlgItemTextA(SetTabOrderDialogWindow(), 8, text, sizeof text);
        return text;
    }
    // SendMessageA returns only after the dialog has handled the button, so a test can check at
    // once. Items used here: 1 stores and closes, 2 closes without storing, 3 numbers by position,
    // 4 edits numbers, 5 starts numbering by clicks.
    void Press(int item) { SendMessageA(SetTabOrderDialogWindow(), WM_COMMAND, WPARAM(item), 0); }
};

TEST_F(TabOrderSetTest, StoredNumbersAreReadAsUntrusted) {
    const int16_t field = Place(kName, 100, 40, 3);
    ASSERT_TRUE(StoreTabNumbers(d_, field, {1, 2, 3}));
    int16_t count = 0;
    // A copy of the entry, read only after the numbers were stored, because the path below is
    // built from its own key.
    const LayoutObjectEntry entry =
        *LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), field);
    ASSERT_TRUE(HasOwnKey(entry));
    // The own key is counted: byte 0 is its length and the key's bytes start at 1.
    const KeyPath key = KeyPath{catalog::layout::kTabNumbers}.Add(
        std::span<const uint8_t>(entry.ownKey + 1, entry.ownKey[0]));
    // Numbers are two bytes, high byte first. 0x27 0x10 is 10000 and 0xFF 0xFE is -2, both outside
    // -1 to 9999, so they read as -1, while 0x27 0x0F is 9999 and stays. A byte without its
    // partner is ignored, and the result has one number per repetition whatever the stored length.
    struct Case {
        const char* name;
        std::vector<uint8_t> stored;
        std::vector<int16_t> read;
    } cases[] = {
        {"one number of three repetitions", {0, 5}, {5, -1, -1}},
        {"above 9999 and below -1", {0x27, 0x10, 0xFF, 0xFE, 0, 3}, {-1, -1, 3}},
        {"0 and -1 stay apart", {0, 0, 0xFF, 0xFF, 0x27, 0x0F}, {0, -1, 9999}},
        {"longer than the repetitions", {0, 1, 0, 2, 0, 3, 0, 4, 0, 5}, {1, 2, 3}},
        {"an odd byte", {0, 7, 0}, {7, -1, -1}},
        {"empty", {}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkSlot level;
        ASSERT_TRUE(OpenLayoutListLevel(d_->currentLayout, level.slot));
        // The bytes are put straight into the layout's level, past StoreTabNumbers, so that
        // lengths and values it was not asked to write can be read back.
        ASSERT_TRUE(SlotPutSized(level.slot, key.data(), c.stored));
        EXPECT_EQ(LoadTabNumbers(d_, field), c.read);
    }
}

TEST_F(TabOrderSetTest, NumbersPastOneRecordAreKeptAndItsFirstRecordReadsAlone) {
    const int16_t field = Place(kName, 100, 40, 1000);
    std::vector<int16_t> all(1000);
    // Counting down from 1000 makes each number differ from its repetition, so a shifted or
    // repeated part would show.
    for (size_t i = 0; i < all.size(); ++i) all[i] = int16_t(1000 - i);
    ASSERT_TRUE(StoreTabNumbers(d_, field, all));
    EXPECT_EQ(LoadTabNumbers(d_, field), all);
    // A reader of the object's own record alone gets the first numbers.
    int16_t count = 0;
    const LayoutObjectEntry entry =
        *LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), field);
    const KeyPath key = KeyPath{catalog::layout::kTabNumbers}.Add(
        std::span<const uint8_t>(entry.ownKey + 1, entry.ownKey[0]));
    WorkSlot level;
    ASSERT_TRUE(OpenLayoutListLevel(d_->currentLayout, level.slot));
    // The buffer has room for all 1000 numbers, so the length of 988 is the record's own and not a
    // cut made by the buffer.
    std::vector<uint8_t> first(2000);
    uint16_t length = 0;
    ASSERT_TRUE(SlotGetSized(level.slot, key.data(), first, &length));
    EXPECT_EQ(length, 988);
    // 988 bytes hold 494 numbers. The first is 1000, or 0x03E8; the 494th is 1000 - 493 = 507, or
    // 0x01FB.
    EXPECT_EQ((std::array{first[0], first[1], first[986], first[987]}),
              (std::array<uint8_t, 4>{0x03, 0xE8, 0x01, 0xFB}));
    // Fewer numbers stored later (also one record's worth exactly): the
    // repetitions past them read as none, not as the numbers stored before.
    for (const size_t kept : {size_t(600), size_t(494)}) {
        SCOPED_TRACE(kept);
        // The full set is stored again before each shorter one, so there are old numbers past the
        // first record to be got rid of. 600 numbers take 1200 bytes and still need more than one
        // record; 494 fill the first exactly.
        ASSERT_TRUE(StoreTabNumbers(d_, field, all));
        std::vector<int16_t> fewer(all.begin(), all.begin() + ptrdiff_t(kept));
        ASSERT_TRUE(StoreTabNumbers(d_, field, fewer));
        fewer.resize(1000, kNoTabNumber);
        EXPECT_EQ(LoadTabNumbers(d_, field), fewer);
    }
}

TEST_F(TabOrderSetTest, TheDefaultOrderGoesByPositionThenObjectIndex) {
    // Two fields at one place: the lower index first; the repeating field's
    // repetitions stand one under the other.
    const int16_t late = Place(kName, 200, 40);
    const int16_t twinA = Place(kNumber, 100, 80);
    const int16_t twinB = Place(kGlobal, 100, 80);
    const int16_t rows = Place(kMatch, 300, 10, 3);
    Enter();
    const std::vector<TabBox> positional = TabBoxesByPosition();
    // The boxes of rows have their tops at 10, 30 and 50, so late at 40 comes between the second
    // and the third. Position is taken per box, not per object.
    const std::vector<TabBox> expected = {{rows, 1}, {rows, 2},  {late, 1},
                                          {rows, 3}, {twinA, 1}, {twinB, 1}};
    EXPECT_EQ(positional, expected);
    SetTabOrderSubmode(d_, kTabOrderDefault);
    EXPECT_EQ(Working(positional), (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
    // The merged order keeps explicit numbers first, then -1, then 0 boxes.
    SetRepetitionNumber(d_, twinB, 1, 5, 1);
    SetRepetitionNumber(d_, rows, 1, 1, kNoTabNumber);
    SetRepetitionNumber(d_, late, 1, 3, kClearedTabNumber);
    SetRepetitionNumber(d_, rows, 3, 6, kNoTabNumber);
    const std::vector<TabBox> merged = BuildDefaultTabOrder(d_);
    // Although late stands above the third box of rows, it goes last because its number was
    // cleared; the two boxes of rows without a number go before it, by position between
    // themselves.
    const std::vector<TabBox> mergedExpected = {{twinB, 1}, {rows, 2}, {twinA, 1},
                                                {rows, 1},  {rows, 3}, {late, 1}};
    EXPECT_EQ(merged, mergedExpected);
}

TEST_F(TabOrderSetTest, TypedNumbersSwapAreCutToFourDigitsAndRangeChecked) {
    const int16_t rows = Place(kName, 100, 10, 8);
    // In the swap, box 2 takes 7 and box 7 gets the 2 that box 2 had. "00035" is cut to "0003", so
    // box 5 takes 3 and box 3 gets 5; uncut it would be 35 and out of range. Refused input leaves
    // the numbers as they were, while an empty box is accepted and lowers the count to 7.
    struct Case {
        const char* name;
        int16_t box;
        std::string typed;
        std::vector<int16_t> numbers;
        int16_t numbered;
    } cases[] = {
        {"7 where another box holds 7 swaps them", 2, "7", {1, 7, 3, 4, 5, 6, 2, 8}, 8},
        {"12345 counts as 1234, outside the range", 3, "12345", {1, 2, 3, 4, 5, 6, 7, 8}, 8},
        {"above the count of boxes", 1, "9", {1, 2, 3, 4, 5, 6, 7, 8}, 8},
        {"0 is refused", 1, "0", {1, 2, 3, 4, 5, 6, 7, 8}, 8},
        {"empty clears the box", 4, "", {1, 2, 3, 0, 5, 6, 7, 8}, 7},
        {"the first four digits in range", 5, "00035", {1, 2, 5, 4, 3, 6, 7, 8}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the working numbers of the case before without storing them, so each case starts
        // from 1 to 8.
        ApplyTabOrder(d_, false);
        Enter();
        SetTabOrderSubmode(d_, kTabOrderDefault);
        OpenTabNumberBox(d_, rows, c.box);
        const auto key = [&](uint32_t k) {
            WindowEvent e{};
            e.message = k;
            EXPECT_TRUE(TabOrderKey(d_, &e));
        };
        // Four backspaces empty the box, as a number has at most four digits; further ones on an
        // empty box do no harm.
        for (int i = 0; i < 4; ++i) key(8);
        for (const char ch : c.typed) key(uint32_t(ch));
        // The key handler still answers true for a letter, so the key counts as handled though it
        // adds nothing.
        key('x');  // never reaches the box
        CommitTypedNumber(d_, true);
        EXPECT_EQ(Working(TabBoxesByPosition()), c.numbers);
        // A swap keeps the count of numbered boxes; only clearing a box changes it.
        EXPECT_EQ(TabOrderMode().numbered, c.numbered);
    }
}

TEST_F(TabOrderSetTest, UnnumberedBoxesAskOnceThenAreAddedAfterTheLastOrOmitted) {
    const int16_t a = Place(kName, 100, 10), b = Place(kNumber, 100, 40);
    const int16_t c = Place(kGlobal, 100, 70), e = Place(kMatch, 100, 100);
    // The numbers 2 and 5 close up to 1 and 2, so c comes first and a second. Button 1 then gives
    // b and e the numbers 3 and 4 by position; button 2 leaves both at 0.
    struct Case {
        int16_t button;
        std::vector<int16_t> numbers;
    } cases[] = {{1, {2, 3, 1, 4}}, {2, {2, 0, 1, 0}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        ApplyTabOrder(d_, false);
        Enter();
        ClearAllTabNumbers();
        // b gets no number after the clearing and e is set to cleared, so the one question has to
        // cover both kinds of unnumbered box.
        SetRepetitionNumber(d_, a, 1, -1, 5);
        SetRepetitionNumber(d_, c, 1, -1, 2);
        SetRepetitionNumber(d_, e, 1, -1, kClearedTabNumber);
        responder.ExpectAlert(1584, k.button);  // once for both
        CompactTabNumbers(d_);
        EXPECT_EQ(Working(TabBoxesByPosition()), k.numbers);
        (void)b;
    }
}

TEST_F(TabOrderSetTest, ARepeatingFieldIsNumberedAcrossTheFieldsClickedAfterIt) {
    AddNamed({"A"});
    // Three, two and one repetitions make six boxes, and the fields run out at different rounds of
    // the numbering.
    const int16_t left = Place(kName, 100, 10, 3), right = Place(kNumber, 300, 10, 2);
    const int16_t single = Place(kGlobal, 500, 10);
    OpenWindow();
    OpenSetTabOrderDialog(d_);
    Press(5);
    // The first click selects the repeating field (it blinks), the next
    // numbers its first repetition; a click on it again ends the selection.
    struct Step {
        int16_t object;
        int16_t code;
    } steps[] = {{left, 4}, {left, 1}, {right, 1}, {single, 1}, {left, 5}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.object);
        // The class is asked before the click, because the click changes the state it depends on:
        // the same box gives 4, then 1, then 5. Here 4 selects the field, 1 numbers a box and 5
        // ends the selection.
        EXPECT_EQ(ClassifyBoxClick(d_, s.object, 1), s.code);
        TabOrderClick(d_, BoxPoint(s.object, 1));
        // The selected field blinks until its selection ends.
        EXPECT_EQ(TabOrderMode().blinking, s.code == 5 ? int16_t(-1) : left);
    }
    // Second repetitions in click order, then the third.
    EXPECT_EQ(Working({{left, 1}, {right, 1}, {single, 1}, {left, 2}, {right, 2}, {left, 3}}),
              (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(CountText(), "6 of 6 items set");
}

TEST_F(TabOrderSetTest, TheEditorIsRaisedOneUnitAtOneHundredPercentOnly) {
    const Rect field{100, 40, 160, 60};
    // The editor's right edge stays at the field's left, 100, at any of these zooms. Its width of
    // 22 scales to 44 and 11, its height of 13 to 26 and 6, the half dropped. The top lies 2 units
    // below the field's, scaled to 4 and 1; at 100 % it would be 42 and is raised to 41.
    struct Case {
        int16_t zoom;
        Rect editor;
    } cases[] = {{100, {78, 41, 100, 54}}, {200, {56, 44, 100, 70}}, {50, {89, 41, 100, 47}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        const Rect r = TabNumberEditorRect(field, c.zoom);
        EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
                  (std::array{c.editor.left, c.editor.top, c.editor.right, c.editor.bottom}));
    }
}

TEST_F(TabOrderSetTest, AZoomEndsTheEditedBoxAndRemakesTheBlinkingRegion) {
    AddNamed({"A"});
    const int16_t rows = Place(kName, 100, 10, 3), other = Place(kNumber, 300, 10);
    OpenWindow();
    OpenSetTabOrderDialog(d_);
    Press(3);  // every box numbered by position: rows 1, 3, 4; other 2
    OpenTabNumberBox(d_, other, 1);
    // One backspace is enough, since the box holds the single digit 2. The 4 is typed but not
    // committed; the zoom change has to do that.
    for (const uint32_t k : {8u, uint32_t('4')}) {
        WindowEvent e{};
        e.message = k;
        EXPECT_TRUE(TabOrderKey(d_, &e));
    }
    ASSERT_TRUE(SetZoomLevel(d_, 200));
    // The typed number is kept (it swaps with rows' third box); no box is
    // edited any more.
    EXPECT_EQ(TabOrderMode().current.object, -1);
    EXPECT_FALSE(TabOrderMode().editorActive);
    // By position other had 2 and the third box of rows had 4; the commit swaps the two.
    EXPECT_EQ(Working({{rows, 1}, {other, 1}, {rows, 2}, {rows, 3}}),
              (std::vector<int16_t>{1, 4, 3, 2}));
    // The repeating field selected in the create submode blinks at the zoom
    // shown: its region twice as wide at 200 % as at 100 %.
    const auto regionWidth = [] {
        RECT box{};
        // Without a region the box stays zero and the width is 0.
        if (tab_order::Mode().blinkRegion) GetRgnBox(tab_order::Mode().blinkRegion, &box);
        return int(box.right - box.left);
    };
    Press(5);
    TabOrderClick(d_, BoxPoint(rows, 1));
    ASSERT_EQ(TabOrderMode().blinking, rows);
    // Must be measured before the next zoom change, which makes the region anew.
    const int wide = regionWidth();
    ASSERT_TRUE(SetZoomLevel(d_, 100));
    EXPECT_EQ(TabOrderMode().blinking, rows);
    // Needed beside the comparison below, which two widths of 0 would also meet. The 2 allowed
    // there is for rounding.
    EXPECT_GT(regionWidth(), 0);
    EXPECT_NEAR(wide, 2 * regionWidth(), 2);
}

TEST_F(TabOrderSetTest, TheDialogCountsClicksAndOnlyOkStoresTheOrder) {
    AddNamed({"A"});
    const int16_t a = Place(kName, 100, 40), b = Place(kNumber, 200, 40),
                  c = Place(kGlobal, 300, 40);
    OpenWindow();
    TabOrderOf({{a, 1}, {b, 1}, {c, 1}});
    // Compared after each cancelled pass; the clicks on c and then a would give another order if
    // they reached the layout.
    const Order before = Stored();
    // Cancel, the close box, and Edit pressed again change nothing.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        OpenSetTabOrderDialog(d_);
        ASSERT_NE(SetTabOrderDialogWindow(), nullptr);
        EXPECT_TRUE(TabOrderToolOn());
        Press(4);
        EXPECT_EQ(TabOrderMode().submode, kTabOrderEdit);
        // Starting to number by clicks sets the count to 0, though the layout has a stored order
        // for three boxes. In the second pass this also shows that nothing is left over from the
        // first.
        Press(5);
        EXPECT_EQ(CountText(), "0 of 3 items set");
        for (const int16_t o : {c, a}) TabOrderClick(d_, BoxPoint(o, 1));
        EXPECT_EQ(CountText(), "2 of 3 items set");
        if (closeBox)
            SendMessageA(SetTabOrderDialogWindow(), WM_CLOSE, 0, 0);
        else
            Press(2);
        EXPECT_EQ(SetTabOrderDialogWindow(), nullptr);
        EXPECT_FALSE(TabOrderToolOn());
        EXPECT_EQ(Stored(), before);
    }
    OpenSetTabOrderDialog(d_);
    Press(5);
    // The clicks give b 1, c 2 and a 3.
    for (const int16_t o : {b, c, a}) {
        TabOrderClick(d_, BoxPoint(o, 1));
    }
    EXPECT_EQ(CountText(), "3 of 3 items set");
    TabOrderClick(d_, BoxPoint(c, 1));  // numbered, not the last: refused
    // Only the box with the highest number can be taken back, so the numbers stay without a gap;
    // the click after this gives a its 3 again.
    TabOrderClick(d_, BoxPoint(a, 1));  // the last: taken back
    EXPECT_EQ(CountText(), "2 of 3 items set");
    TabOrderClick(d_, BoxPoint(a, 1));
    Press(1);
    EXPECT_EQ(Stored(), (Order{{b, 1}, {c, 1}, {a, 1}}));
    // Revert gives the positional order at once.
    OpenSetTabOrderDialog(d_);
    Press(3);
    EXPECT_EQ(CountText(), "3 of 3 items set");
    Press(1);
    // The three fields share a top of 40, so their left edges decide: 100, 200, 300.
    EXPECT_EQ(Stored(), (Order{{a, 1}, {b, 1}, {c, 1}}));
}

TEST_F(TabOrderSetTest, ARebuildKeepsNumbersAndAddsTheOthersByPosition) {
    const int16_t low = Place(kName, 100, 90), high = Place(kNumber, 100, 10);
    const int16_t rows = Place(kMatch, 300, 10, 2), mid = Place(kGlobal, 50, 50);
    ASSERT_TRUE(StoreTabNumbers(d_, rows, {-1, 1}));
    ASSERT_TRUE(StoreTabNumbers(d_, low, {3}));
    RebuildTabOrder(d_);
    // Only the rank of stored numbers counts: 1 and 3 become first and second place. The rest
    // follow by position: high and the first box of rows share top 10 and go left to right, then
    // mid at 50.
    EXPECT_EQ(Stored(), (Order{{rows, 2}, {low, 1}, {high, 1}, {rows, 1}, {mid, 1}}));
}

// Revert to Default against the default order a reader of the stored
// layout computes apart (tab_default_order.py over qxdump's listing).
TEST_F(TabOrderSetTest, RevertToDefaultMatchesAReaderOfTheStoredLayout) {
    // The repetitions run 1, 2, 3 over 60 objects, so there are 20 x 6 = 120 boxes.
    for (int i = 0; i < 60; ++i) {
        // Objects i and i + 5 share a place: the lower index goes first.
        const int16_t repetitions = int16_t(1 + i % 3);
        Place(kName, int16_t(10 + (i % 5) * 80), int16_t(10 + (i / 10) * 70), repetitions);
    }
    Enter();
    SetTabOrderSubmode(d_, kTabOrderDefault);
    ApplyTabOrder(d_, true);
    // The order alone is not enough for a reader of the file: the bounds Place set are still only
    // in the object list in memory.
    SaveLayoutObjects(d_->currentLayout);
    std::vector<std::string> stored;
    for (const auto& [object, repetition] : Stored())
        stored.push_back(std::to_string(object) + " " + std::to_string(repetition));
    ASSERT_EQ(stored.size(), 120u);
    // The file is closed before the outside program reads it, and the stored order was collected
    // above because it needs the open layout.
    ASSERT_TRUE(CloseDocumentFile(d_));
    d_ = nullptr;
    const std::string scripts = QX_TEST_SCRIPTS;
    const std::string command = std::string(QX_QXDUMP) + " --values 0 --no-verify '" +
                                host("E.QZ3") + "' | /usr/bin/python3 " + scripts +
                                "/tab_default_order.py " + scripts + "/../../layout/tests 4C";
    // The script's error output is joined to its lines, so a failure of the script shows its text
    // in the comparison below.
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::vector<std::string> lines;
    char line[256];
    while (std::fgets(line, sizeof line, out)) lines.emplace_back(line, std::strcspn(line, "\n"));
    // The status is that of the last program in the pipe, the script; the dump before it is
    // checked only through the lines that come out.
    EXPECT_EQ(pclose(out), 0) << command;
    EXPECT_EQ(lines, stored);
}

// The store, stopped by a power cut after each of its writes in a copy that
// is then killed, leaves the old order or the new one, never none.
TEST_F(TabOrderSetTest, AStoreStoppedAtAnyStepLeavesTheOldOrderOrTheNew) {
    const int16_t a = Place(kName, 100, 10), b = Place(kNumber, 100, 40),
                  c = Place(kGlobal, 100, 70);
    const std::vector<std::pair<TabBox, int16_t>> oldNumbers = {
        {{a, 1}, 1}, {{b, 1}, 2}, {{c, 1}, 3}};
    const std::vector<std::pair<TabBox, int16_t>> newNumbers = {
        {{a, 1}, 3}, {{b, 1}, 1}, {{c, 1}, 2}};
    StoreTabOrder(d_, oldNumbers);
    const Order oldOrder{{a, 1}, {b, 1}, {c, 1}}, newOrder{{b, 1}, {c, 1}, {a, 1}};
    ASSERT_EQ(Stored(), oldOrder);
    FileSpec spec = Spec("E.QZ3");
    ASSERT_TRUE(CloseDocumentFile(d_));
    d_ = nullptr;
    // Opens the file without the test window, from a fresh copy of the spec, and opens the
    // layout's level by hand, since the order and the numbers are read and stored through
    // currentLayout. A layout that cannot be opened counts as a failed open.
    const auto open = [&]() -> DocumentRecord* {
        FileSpec copy = spec;
        DocumentRecord* d = OpenFileFromSpec(&copy, nullptr, kOpenHidden, nullptr, nullptr);
        if (!d) return nullptr;
        const uint8_t level[] = {6, 1, 4, 1, 5, 1, 'L'}, objects[] = {2, 1, 4};
        d->currentLayout = CreateLayoutLevel(d->workingFile, level, objects, false);
        return d->currentLayout >= 0 ? d : nullptr;
    };
    responder.AnswerUnexpectedAlerts();
    bool sawNew = false, sawOld = false;
    // The store is not asked how many writes it has; the loop ends with the first round that
    // finishes before the cut. The file is not put back between rounds, so each starts from what
    // the last one left.
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE("stopped after write " + std::to_string(stopAt));
        // Stopped after the write: what the store writes after the cut
        // never reaches the disk; then the copy is killed.
        const bool cut = killedcopy::RunAndKill([&] {
            // The document is opened inside the copy, so the process that checks holds no state
            // from the store and sees only what reached the disk.
            DocumentRecord* d = open();
            if (!d) return false;
            // The watch has to begin before the store, so that the cut falls within what is being
            // watched.
            plat::BeginPowerWatch();
            int step = 0;
            // The store calls back after each of its writes; with stopAt 3 the power goes after
            // the third, and the later ones still run but are lost.
            StoreTabOrder(d, newNumbers, [&] {
                if (++step == stopAt) plat::CutPower();
            });
            // False means the store had fewer writes than stopAt, so it ran without a cut and this
            // is the last round.
            return step >= stopAt;
        });
        DocumentRecord* d = open();
        ASSERT_NE(d, nullptr);
        TabOrder order;
        LoadTabOrder(d->currentLayout, &order);
        const Order stored(order.entries, order.entries + order.count);
        DisposeTabOrder(&order);
        // Each field has one repetition, so its first number is the whole of it.
        const std::vector<int16_t> numbers = {LoadTabNumbers(d, a)[0], LoadTabNumbers(d, b)[0],
                                              LoadTabNumbers(d, c)[0]};
        // Closed before the checks, so the next round's copy can open the file.
        ASSERT_TRUE(CloseDocumentFile(d));
        if (stored == newOrder) {
            sawNew = true;
            // The order and the fields' own numbers are kept apart, and they have to change
            // together: a new order with old numbers fails as well.
            EXPECT_EQ(numbers, (std::vector<int16_t>{3, 1, 2}));
        } else {
            sawOld = true;
            EXPECT_EQ(stored, oldOrder);
            EXPECT_EQ(numbers, (std::vector<int16_t>{1, 2, 3}));
            // Once a round has left the new order, storing it again and stopping early must not
            // bring the old one back.
            EXPECT_FALSE(sawNew) << "the old order came back after the new one held";
        }
        if (!cut) break;
        // Keeps a store that never comes to an end of its writes from looping forever.
        ASSERT_LT(stopAt, 50);
    }
    // Both must have turned up; otherwise the cuts all fell on one side of the change and the loop
    // proved nothing.
    EXPECT_TRUE(sawOld && sawNew);
}

}  // namespace
