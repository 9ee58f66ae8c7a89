// The list control: its record at creation, the row storage and flags,
// the column layouts and cells, the geometry on a real item window, and
// the drawn rows against goldens.
#include "app/support/list_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/support/big_ctl.h"
#include "app/support/drawing_calls.h"
#include "app/support/support_state.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "list_window_fixture.h"
#include "qxtest/images.h"
#include "reference_script.h"
#include "toolbox/font_table.h"
#include "toolbox/ports.h"
#include "win/gdi_text.h"
#include "win/metrics.h"
#include "win/scroll_bars.h"
#include "win/user.h"

namespace {

using listtest::P;

std::string Cell(ListHandle list, int32_t row) {
    uint8_t text[256];
    if (!GetListCell(list, row, text)) return "<none>";
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

// A list with stored rows and no window.
struct StoredList {
    // No parent, item 0, font 0 at size 9, no bars and no pop-up: enough for the calls that only
    // touch rows and flags.
    ListHandle list = NewListControl(nullptr, nullptr, 0, 0, 9, 0, 0, false);
    // A new list has style 0 and would only count its rows, so the style must be set before the
    // first AddListRows.
    StoredList() { list->style = shell::kListStoredRows; }
    // Disposing takes the handle's address and sets it to null; a handle that is already null is
    // ignored.
    ~StoredList() { DisposeListControl(&list); }
    // Rows are appended but the texts are written from row 0, so the list has to be empty when
    // this is called. A failed ASSERT leaves only this helper; the calling test goes on.
    void Fill(std::initializer_list<const char*> texts) {
        ASSERT_TRUE(AddListRows(list, -1, int32_t(texts.size())));
        int32_t row = 0;
        for (const char* t : texts) SetListCell(list, row++, P(t).data());
    }
    // Reads as many rows as the list counts, so comparing the result checks the row count as well
    // as the texts.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < CountListRows(list); ++r) rows.push_back(Cell(list, r));
        return rows;
    }
};

using ListRowsTest = apptest::AppTest;

TEST_F(ListRowsTest, AddedRowsAreEmptyWithNoFlags) {
    StoredList l;
    EXPECT_TRUE(AddListRows(l.list, -1, 3));
    EXPECT_TRUE(AddListRows(l.list, 0, 0)) << "nothing to add is done";
    EXPECT_EQ(l.Rows(), (std::vector<std::string>{"", "", ""}));
    for (int32_t r = 0; r < 3; ++r)
        for (int kind : {2, 3, 4, 5, 12, 15, 17})
            EXPECT_EQ(GetListRowFlag(l.list, r, uint8_t(kind)), 0);
    // An entry is a length byte, a flags byte and the text. The length counts the flags byte, so
    // an empty row is 1, 0 and three of them take six bytes.
    EXPECT_EQ(ListEntriesForTest(l.list), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0}));
    // Rows go in before the row named, at the end for -1 and past the end.
    SetListCell(l.list, 0, P("a").data());
    // The list is now "a", "", "c". Adding one row at 2 pushes "c" to row 3 and leaves row 2 free
    // for "b"; adding at 99, past the four rows, appends row 4 for "e".
    SetListCell(l.list, 2, P("c").data());
    ASSERT_TRUE(AddListRows(l.list, 2, 1));
    SetListCell(l.list, 2, P("b").data());
    ASSERT_TRUE(AddListRows(l.list, 99, 1));
    SetListCell(l.list, 4, P("e").data());
    EXPECT_EQ(l.Rows(), (std::vector<std::string>{"a", "", "b", "c", "e"}));
}

// Each case starts from the same five rows and checks four things after the deletion: the texts
// left, the selected number, the framed row and the size of the storage.
TEST_F(ListRowsTest, DeletingRows) {
    struct Case {
        const char* name;
        int32_t at, count, selected;
        std::vector<std::string> left;
        int32_t selectedAfter;
    };
    // The selected number is not shifted or cleared when rows go, except that an emptied list gets
    // -1. In the third case rows 1 and 2 go while row 3 is selected: three rows stay, and the
    // number is still 3, one past the last row.
    const Case cases[] = {
        {"every row (-1)", 0, -1, 2, {}, -1},
        {"more than the rows", 0, 9, 2, {}, -1},
        {"two of five keep the selected row's number", 1, 2, 3, {"a", "d", "e"}, 3},
        {"the last rows", 3, 2, 1, {"a", "b", "c"}, 1},
        {"a range past the last row ends there", 3, 4, 1, {"a", "b", "c"}, 1},
        {"-1 from a later row", 3, -1, 1, {"a", "b", "c"}, 1},
        {"a row outside the list", 5, 1, 1, {"a", "b", "c", "d", "e"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredList l;
        l.Fill({"a", "b", "c", "d", "e"});
        l.list->selectedRow = c.selected;
        // The framed row starts on the last row, so any deletion here that removes rows leaves it
        // past the end. It is then pulled back to the new last row, or to 0 in an empty list: with
        // "a", "d", "e" left it goes from 4 to 2.
        l.list->framedRow = 4;
        DeleteListRows(l.list, c.at, c.count);
        EXPECT_EQ(l.Rows(), c.left);
        EXPECT_EQ(l.list->selectedRow, c.selectedAfter);
        EXPECT_EQ(l.list->framedRow, std::max(0, int32_t(c.left.size()) - 1));
        size_t bytes = 0;
        // Two bytes of length and flags go with each text, so three one-letter rows must take 9
        // bytes. A larger size would mean that a deleted entry still lay in the storage.
        for (const std::string& s : c.left) bytes += s.size() + 2;
        EXPECT_EQ(ListEntriesForTest(l.list).size(), bytes);
    }
}

// Each flag is checked twice, through GetListRowFlag and in the stored byte itself. In a stored
// entry byte 0 is the length and byte 1 holds the flags.
TEST_F(ListRowsTest, RowFlagsByKind) {
    StoredList l;
    l.Fill({"row"});
    // The check state lies in the two low bits. Going from 3 to 2 must replace both of them;
    // adding the new bits to the old would leave 0x03.
    SetListRowFlag(l.list, 0, shell::kRowCheckState, 3);
    EXPECT_EQ(GetListRowFlag(l.list, 0, shell::kRowCheckState), 3);
    EXPECT_EQ(ListEntriesForTest(l.list)[1], 0x03);
    SetListRowFlag(l.list, 0, shell::kRowCheckState, 2);
    EXPECT_EQ(ListEntriesForTest(l.list)[1], 0x02);
    // A fixed check state stays as it is.
    SetListRowFlag(l.list, 0, shell::kRowCheckFixed, 1);
    // The row's check state is 2 and fixed at this point, so this write of 1 has no effect and the
    // next line still reads 2.
    SetListRowFlag(l.list, 0, shell::kRowCheckState, 1);
    EXPECT_EQ(GetListRowFlag(l.list, 0, shell::kRowCheckState), 2);
    // The one-bit kinds and their bits.
    const std::pair<uint8_t, uint8_t> bits[] = {
        {3, 0x40}, {4, 0x20}, {5, 0x10}, {15, 0x80}, {17, 0x04}};
    // Setting and clearing each kind in turn shows that it has its own bit. With the two check
    // state bits and 0x08, which marks a row value, these five fill the flags byte: no bit is left
    // for a new kind.
    for (const auto& [kind, bit] : bits) {
        SCOPED_TRACE(int(kind));
        SetListRowFlag(l.list, 0, kind, 1);
        EXPECT_EQ(GetListRowFlag(l.list, 0, kind), 1);
        EXPECT_TRUE(ListEntriesForTest(l.list)[1] & bit);
        SetListRowFlag(l.list, 0, kind, 0);
        EXPECT_EQ(GetListRowFlag(l.list, 0, kind), 0);
        EXPECT_FALSE(ListEntriesForTest(l.list)[1] & bit);
    }
    // Rows outside the list and lists without stored rows answer 0.
    EXPECT_EQ(GetListRowFlag(l.list, 1, shell::kRowCheckState), 0);
    // A null list is accepted too and answers 0, like a row outside the list.
    EXPECT_EQ(GetListRowFlag(nullptr, 0, shell::kRowCheckState), 0);
}

// A row value is four bytes put between the flags and the text. The test follows one row while
// these bytes are added, kept through a change of text and taken out again, with a second row
// behind it to show that the later entry moves along unharmed.
TEST_F(ListRowsTest, RowValuesComeAndGoWithTheTextKept) {
    StoredList l;
    l.list->style |= shell::kListKeepsValue;
    l.Fill({"first", "second"});
    // The top bit of the value is set, so the number is negative as an int32_t; it must come back
    // with its sign and all four bytes.
    SetListRowFlag(l.list, 0, shell::kRowValue, int32_t(0x81020304));
    EXPECT_EQ(GetListRowFlag(l.list, 0, shell::kRowValue), int32_t(0x81020304));
    // The first length is 10: one flags byte, four value bytes and five letters. Flag 0x08 says
    // that a value is there, and the value is stored high byte first. The second row has no value,
    // so its length is 7: one flags byte and six letters.
    EXPECT_EQ(ListEntriesForTest(l.list),
              (std::vector<uint8_t>{10, 0x08, 0x81, 2, 3, 4, 'f', 'i', 'r', 's', 't', 7, 0, 's',
                                    'e', 'c', 'o', 'n', 'd'}));
    EXPECT_EQ(Cell(l.list, 0), "first");
    EXPECT_EQ(Cell(l.list, 1), "second");
    // Style 0x1000 keeps the value in front of a new text.
    SetListCell(l.list, 0, P("1st").data());
    EXPECT_EQ(GetListRowFlag(l.list, 0, shell::kRowValue), int32_t(0x81020304));
    EXPECT_EQ(Cell(l.list, 0), "1st");
    // A value of 0 is the same as no value: the flag bit is cleared and the text reads back from
    // its first letter.
    SetListRowFlag(l.list, 0, shell::kRowValue, 0);
    EXPECT_EQ(GetListRowFlag(l.list, 0, shell::kRowValue), 0);
    EXPECT_EQ(ListEntriesForTest(l.list)[1], 0);
    EXPECT_EQ(Cell(l.list, 0), "1st");
    EXPECT_EQ(Cell(l.list, 1), "second");
}

// An entry's length byte can say at most 255. Less the flags byte that leaves 254 bytes for text,
// and less the four bytes of a value it leaves 250.
TEST_F(ListRowsTest, LongTextsAreCutToWhatAnEntryHolds) {
    const std::string longText(255, 'x');
    struct Case {
        const char* name;
        uint16_t style;
        bool value;
        size_t kept;
    };
    const Case cases[] = {
        {"plain rows keep 254", shell::kListStoredRows, false, 254},
        {"rows keeping a value keep 250", shell::kListStoredRows | shell::kListKeepsValue, true,
         250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredList l;
        l.list->style = c.style;
        l.Fill({"a", "b"});
        // The value is set before the long text, so SetListCell has to make the cut with the four
        // value bytes already in the entry.
        if (c.value) SetListRowFlag(l.list, 0, shell::kRowValue, 7);
        SetListCell(l.list, 0, P(longText).data());
        EXPECT_EQ(Cell(l.list, 0), longText.substr(0, c.kept));
        // The neighbour is read back because an entry that grew past its length byte would spoil
        // the start of the next one.
        EXPECT_EQ(Cell(l.list, 1), "b");
        EXPECT_EQ(GetListRowFlag(l.list, 0, shell::kRowValue), c.value ? 7 : 0);
    }
    // A value given to a row of 254 bytes takes the text's end.
    StoredList l;
    l.Fill({"a", "b"});
    SetListCell(l.list, 0, P(longText).data());
    // The entry is full: a flags byte and 254 letters. Four more bytes would make 259, so the last
    // four letters give way and the length stays at 255. The list's style has no kListKeepsValue
    // here, and the value is stored all the same.
    SetListRowFlag(l.list, 0, shell::kRowValue, 9);
    EXPECT_EQ(GetListRowFlag(l.list, 0, shell::kRowValue), 9);
    EXPECT_EQ(Cell(l.list, 0), longText.substr(0, 250));
    EXPECT_EQ(ListEntriesForTest(l.list)[0], 255);
    EXPECT_EQ(Cell(l.list, 1), "b");
}

// Entries past 32,767 bytes: each row reads back whole.
TEST_F(ListRowsTest, ThousandsOfLongRowsReadBackIntact) {
    StoredList l;
    ASSERT_TRUE(AddListRows(l.list, -1, 2000));
    // The row number in front makes each text different, and the filler letter depends on both the
    // row and the position, so bytes read from a wrong offset show up. Row 0 begins "0:c", as the
    // first filler stands at position 2.
    auto text = [](int32_t r) {
        std::string s = std::to_string(r) + ":";
        while (s.size() < 200) s += char('a' + (r + int32_t(s.size())) % 26);
        return s;
    };
    for (int32_t r = 0; r < 2000; ++r) SetListCell(l.list, r, P(text(r)).data());
    // Each entry is 200 letters with a length and a flags byte, 202 in all, which gives 404,000
    // bytes for the list.
    EXPECT_EQ(ListEntriesForTest(l.list).size(), 2000u * 202u);
    for (int32_t r = 0; r < 2000; ++r) ASSERT_EQ(Cell(l.list, r), text(r)) << r;
}

TEST_F(ListRowsTest, AddingRowsWithoutMemoryChangesNothing) {
    // Adding rows grows two things in turn, first the row offsets and then the entry storage. The
    // second round is the harder one, because the offsets have already grown when the storage
    // fails and must be taken back.
    for (int32_t nth : {1, 2}) {
        SCOPED_TRACE(nth == 1 ? "the offsets fail" : "the storage fails after the offsets grew");
        StoredList l;
        l.Fill({"a", "b"});
        const std::vector<uint8_t> storage = ListEntriesForTest(l.list);
        // Makes the nth growth from here on fail. It is set back to 0 straight after the call
        // under test, so that later growth works again.
        FailListGrowthForTest(nth);
        EXPECT_FALSE(AddListRows(l.list, 1, 100000));
        FailListGrowthForTest(0);
        EXPECT_EQ(CountListRows(l.list), 2);
        // One offset per row is the rule, so the offsets must agree with the row count again after
        // the failure.
        EXPECT_EQ(l.list->rowOffsets.size(), 2u);
        EXPECT_EQ(ListEntriesForTest(l.list), storage);
        EXPECT_EQ(l.Rows(), (std::vector<std::string>{"a", "b"}));
    }
}

TEST_F(ListRowsTest, ListsWithoutStoredRowsOnlyCount) {
    // The style stays 0, so no entries are kept: adding and deleting only change the count, and a
    // cell cannot be read even for a row that is counted.
    ListHandle list = NewListControl(nullptr, nullptr, 0, 0, 9, 0, 0, false);
    EXPECT_TRUE(AddListRows(list, -1, 5));
    EXPECT_EQ(CountListRows(list), 5);
    uint8_t text[256];
    EXPECT_FALSE(GetListCell(list, 0, text));
    // Two of the five counted rows go, which leaves 3 although there is no entry to remove.
    DeleteListRows(list, 1, 2);
    EXPECT_EQ(CountListRows(list), 3);
    EXPECT_TRUE(ListEntriesForTest(list).empty());
    DisposeListControl(&list);
    EXPECT_EQ(list, nullptr);
    DisposeListControl(&list);  // a null list is ignored
    EXPECT_FALSE(AddListRows(nullptr, -1, 1));
}

// Layouts and rows are both length-prefixed strings built up by appending. Byte 0 is the total so
// far and must be 0 before the first append, hence the zeroed buffers.
TEST_F(ListRowsTest, ColumnLayoutsAndCells) {
    uint8_t layout[256] = {};
    AppendTextColumn(120, 4, false, layout);
    AppendTextColumn(60, 130, true, layout);
    AppendBitmapColumn(200, 1, 560, layout);
    // A text column is a 5, a zero byte, then x and the width as two bytes each, high byte first.
    // Right alignment sets the top bit of x, which is the 0x80 before 130. A bitmap column is a 6,
    // the mark 255, the bitmap (560 is 0x0230), the cell and x. The descriptors take 6 + 6 + 7 =
    // 19 bytes.
    EXPECT_EQ(std::vector<uint8_t>(layout, layout + layout[0] + 1),
              (std::vector<uint8_t>{19,  5, 0,  0, 4,   0, 120,  5, 0, 0x80,
                                    130, 0, 60, 6, 255, 2, 0x30, 1, 0, 200}));
    uint8_t row[256] = {};
    // A text cell is its length and its letters. A bitmap cell has 255 where the length would be,
    // then the bitmap (540 is 0x021C) and the cell number. An empty text still adds its length
    // byte, so the total is 3 + 4 + 1 = 8.
    AppendTextCell(P("ab").data(), row);
    AppendBitmapCell(2, 540, row);
    AppendTextCell(P("").data(), row);
    EXPECT_EQ(std::vector<uint8_t>(row, row + row[0] + 1),
              (std::vector<uint8_t>{8, 2, 'a', 'b', 255, 2, 0x1C, 2, 0}));
    // A cell is cut to keep the row within 250 bytes; a cell with no room
    // for its length byte is left out whole.
    uint8_t full[256] = {};
    // The first cell takes 201 bytes with its length byte, which leaves 49 of the 250. The second
    // gets a length byte and 48 of its 60 letters; its length stands at index 202, just after the
    // first cell. Nothing is left for "z", not even its length byte.
    AppendTextCell(P(std::string(200, 'x')).data(), full);
    AppendTextCell(P(std::string(60, 'y')).data(), full);
    EXPECT_EQ(full[0], 250);
    EXPECT_EQ(full[202], 48);
    AppendTextCell(P("z").data(), full);
    EXPECT_EQ(full[0], 250);
    // A layout stops at 255 bytes: a descriptor that does not fit is left out.
    uint8_t many[256] = {};
    // A text descriptor takes 6 bytes, so 42 of them make 252 and the next would reach 258. The
    // last eight calls leave the layout as it is.
    for (int i = 0; i < 50; ++i) AppendTextColumn(10, int16_t(i), false, many);
    EXPECT_EQ(many[0], 252);
}

// ---- On a window ------------------------------------------------------------------------

constexpr int16_t kListItem = 5;

// Tests on a real item window. Make creates the window and then the list on it, FillRows gives the
// list stored rows, and Show paints the parent and compares the capture with a golden.
class ListWindowTest : public listtest::ListWindowFixture {
  protected:
    // A list item of the size given at (8, 8) of the parent.
    ListHandle Make(int width, int height, uint8_t bars, bool popup = false, int16_t fontId = -2,
                    int16_t fontSize = 9) {
        // The window has to exist before the list is made, because NewListControl is given only
        // the parent and the item number and finds the window through them.
        CreateWindowExA(0, "QX3List", "", WS_CHILD | WS_VISIBLE, 8, 8, width, height, parent_,
                        reinterpret_cast<HMENU>(intptr_t(kListItem)), nullptr, nullptr);
        // -2 stands for the fixture's font. -1 cannot serve for that, since it is itself a font
        // argument with a meaning of its own, the default list font.
        list_ = NewListControl(parent_, nullptr, kListItem, fontId == -2 ? font_ : fontId, fontSize,
                               0, bars, popup);
        return list_;
    }
    // Adds the stored-rows bit and leaves the other style bits alone. Texts are written from row
    // 0, so the list must still be empty; row 0 reads "Row 1".
    void FillRows(int32_t count) {
        list_->style |= shell::kListStoredRows;
        ASSERT_TRUE(AddListRows(list_, -1, count));
        for (int32_t r = 0; r < count; ++r)
            SetListCell(list_, r, P("Row " + std::to_string(r + 1)).data());
    }
    void Show(const std::string& golden) {
        // UpdateWindow makes the pending paint happen at once. The focus is drawn only after it,
        // so that the paint cannot cover the frame, and the capture comes last.
        InvalidateRect(parent_, nullptr, TRUE);
        UpdateWindow(parent_);
        DrawListFocus(list_);
        const std::optional<plat::Image> image = plat::CaptureWindow(parent_, true);
        ASSERT_TRUE(image.has_value());
        qxtest::ExpectImage(*image, "app/support/tests/golden/" + golden);
    }
};

// Pins the values a list has before its owner sets anything. Other tests here build on them, above
// all on style 0 and on the two check states.
TEST_F(ListWindowTest, ANewListHasItsDefaults) {
    ASSERT_NE(Make(200, 120, shell::kListVerticalBar), nullptr);
    EXPECT_EQ(list_->rowCount, 0);
    EXPECT_EQ(list_->selectedRow, -1);
    EXPECT_EQ(list_->checkBitmap, 540);
    EXPECT_EQ(list_->checkStates, 2);
    EXPECT_EQ(list_->clickOptions, 1);
    EXPECT_EQ(list_->checkOptions, 5);
    EXPECT_EQ(list_->dragOptions, 3);
    EXPECT_EQ(list_->shown, 1);
    EXPECT_EQ(list_->style, 0);
    EXPECT_EQ(list_->defaultButton, -1);
    EXPECT_EQ(list_->parent, parent_);
    EXPECT_EQ(list_->port.window, GetDlgItem(parent_, kListItem));
    EXPECT_NE(GetPropA(list_->verticalBar, "BigCtl"), nullptr);
    EXPECT_EQ(list_->horizontalBar, nullptr);
    // The first visible row is visible even in an empty list.
    EXPECT_TRUE(IsListRowVisible(list_, 0));
    // Rows count from 0, so with nothing scrolled the row numbered visibleRows is the first one
    // below the view.
    EXPECT_FALSE(IsListRowVisible(list_, list_->visibleRows));
    // The count of check states is held to 4, because a row's two bits can only tell states 0 to 3
    // apart.
    SetListCheckStates(list_, 600, 9);
    EXPECT_EQ(list_->checkStates, 4);
}

// The expected numbers are worked out from the system's bar sizes and the list's own row height,
// so the test does not depend on one font or one theme. The height of 121 is not meant to come out
// in whole rows.
TEST_F(ListWindowTest, GeometryOfRowsBarsAndZones) {
    ASSERT_NE(Make(200, 121, shell::kListVerticalBar | shell::kListHorizontalBar), nullptr);
    const int16_t bar = int16_t(GetSystemMetrics(SM_CXVSCROLL));
    const int16_t barHeight = int16_t(GetSystemMetrics(SM_CYHSCROLL));
    const int16_t h = list_->rowHeight;
    ASSERT_GT(h, 0);
    EXPECT_EQ(h % 2, 0);
    // Inset by 2, widened by 1 under both bars, whole rows, then the bar.
    const int16_t rows = int16_t((121 - 4 + 1 - barHeight) / h);
    // The 121 pixels lose 2 at the top and 2 at the bottom, gain 1 because both bars are there,
    // and lose the horizontal bar; the division then drops the part of a row that is left over.
    EXPECT_EQ(list_->visibleRows, rows);
    EXPECT_EQ(list_->bounds.left, 2);
    EXPECT_EQ(list_->bounds.top, 2);
    // 200 less the inset of 2 is 198, and the 1 added under both bars makes 199.
    EXPECT_EQ(list_->bounds.right, 199);
    EXPECT_EQ(list_->bounds.bottom, 2 + rows * h + barHeight);
    // The item shows whole rows: its height follows.
    RECT item{};
    GetClientRect(list_->port.window, &item);
    // Going back from the bounds to the window takes the extra 1 off and puts the bottom inset of
    // 2 on.
    EXPECT_EQ(item.bottom, list_->bounds.bottom - 1 + 2);
    const Rect row = ListRowRect(list_, 1);
    EXPECT_EQ(row.left, 2);
    // A row ends where the vertical bar begins.
    EXPECT_EQ(row.right, 199 - bar);
    EXPECT_EQ(row.top, 2 + h);
    EXPECT_EQ(row.bottom, 2 + 2 * h);
    RECT v{};
    GetWindowRect(list_->verticalBar, &v);
    // A null source window means screen coordinates. The RECT is passed as two points, its top
    // left and bottom right corners.
    MapWindowPoints(nullptr, list_->port.window, reinterpret_cast<POINT*>(&v), 2);
    EXPECT_EQ(v.left, 199 - bar);
    // The bar starts one pixel above the first row and ends one pixel below the last, which gives
    // the extra 2 in its height.
    EXPECT_EQ(v.top, 1);
    EXPECT_EQ(v.bottom - v.top, rows * h + 2);

    Rect zone{};
    // The style is still 0, so there is no column to give a zone for.
    EXPECT_FALSE(GetListZone(list_, 1, &zone));
    // With both columns on, zone 2 comes first and is 14 wide, from 2 to 16. Zone 1 follows it and
    // is 12 wide, from 16 to 28. Both end above the horizontal bar.
    list_->style = shell::kListCheckColumn | shell::kListLeftColumn;
    ASSERT_TRUE(GetListZone(list_, 2, &zone));
    EXPECT_EQ(zone.left, 2);
    EXPECT_EQ(zone.right, 16);
    ASSERT_TRUE(GetListZone(list_, 1, &zone));
    EXPECT_EQ(zone.left, 16);
    EXPECT_EQ(zone.right, 28);
    EXPECT_EQ(zone.bottom, list_->bounds.bottom - barHeight);
    // With the two whole-row click options set, both zones reach to the vertical bar and so
    // overlap.
    list_->clickOptions = shell::kClickRowDrags | shell::kClickRowChecks;
    ASSERT_TRUE(GetListZone(list_, 1, &zone));
    EXPECT_EQ(zone.right, 199 - bar);
    ASSERT_TRUE(GetListZone(list_, 2, &zone));
    EXPECT_EQ(zone.left, 2);
    EXPECT_EQ(zone.right, 199 - bar);

    // The bar's range follows the row count.
    list_->style = shell::kListStoredRows;
    // The bar's maximum is the rows that do not fit: rows + 7 less the visible rows is 7. Deleting
    // four lowers it to 3, and the value of 5 set in between has to come down with it.
    AddListRows(list_, -1, rows + 7);
    EXPECT_EQ(GetBigCtlMax(list_->verticalBar), 7);
    SetBigCtlValue(list_->verticalBar, 5);
    DeleteListRows(list_, 0, 4);
    EXPECT_EQ(GetBigCtlMax(list_->verticalBar), 3);
    EXPECT_EQ(GetBigCtlValue(list_->verticalBar), 3);
    // The bar's value is the top row, so row 3 now lies at the top inset.
    EXPECT_EQ(ListRowRect(list_, 3).top, 2);
    SCROLLINFO info{sizeof info, SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(list_->verticalBar, SB_CTL, &info);
    EXPECT_EQ(info.nPage, UINT(rows));
}

TEST_F(ListWindowTest, TheDefaultListFontTakesRowsByTheScreen) {
    for (const auto& [dpi, height] : {std::pair{96, 64}, std::pair{120, 80}}) {
        SCOPED_TRACE(dpi);
        // Set before Make, because the list takes its row height when it is created. With 300 - 4
        // = 296 pixels, rows of 64 give 4 visible rows and rows of 80 give 3.
        SupportState().screenPixelsPerInch = int16_t(dpi);
        ASSERT_NE(Make(200, 300, shell::kListVerticalBar, false, -1, -1), nullptr);
        EXPECT_EQ(list_->rowHeight, height);
        EXPECT_EQ(list_->visibleRows, (300 - 4) / height);
        // The list goes first and then its window. The window must go as well, or the next round
        // would have two children with the same item number.
        DisposeListControl(&list_);
        DestroyWindow(GetDlgItem(parent_, kListItem));
    }
}

TEST_F(ListWindowTest, APlainListWithASelectionAndTheFocusFrame) {
    ASSERT_NE(Make(200, 120, shell::kListVerticalBar), nullptr);
    FillRows(12);
    // The selection and the frame are on different rows, so the golden shows each of them by
    // itself.
    list_->selectedRow = 2;
    list_->framedRow = 4;
    SetFocus(list_->port.window);
    // Without the focus the capture would not show what the golden is for, so the test stops here
    // instead of reporting a picture that differs.
    ASSERT_EQ(GetFocus(), list_->port.window);
    Show("list_plain.png");
}

TEST_F(ListWindowTest, CheckStatesLeftColumnAndDivider) {
    ASSERT_NE(Make(200, 120, shell::kListVerticalBar), nullptr);
    FillRows(6);
    list_->style |= shell::kListCheckColumn | shell::kListLeftColumn | shell::kListShowsNoMove;
    list_->listFlags |= shell::kListDivider;
    // A new list has two states. Raising the count to four lets rows 0 to 3 show states 0 to 3
    // side by side; rows 4 and 5 stay at 0.
    SetListCheckStates(list_, 540, 4);
    for (int32_t r = 0; r < 4; ++r) SetListRowFlag(list_, r, shell::kRowCheckState, r);
    SetListRowFlag(list_, 1, shell::kRowNotMovable, 1);
    Show("list_checks.png");
}

TEST_F(ListWindowTest, AColumnsListWithABitmapColumn) {
    ASSERT_NE(Make(240, 120, shell::kListVerticalBar | shell::kListHorizontalBar), nullptr);
    // The style is replaced as a whole. The columns bit makes the list read each row text as a
    // string of cells, laid out by the layout set below.
    list_->style = shell::kListStoredRows | shell::kListColumns;
    uint8_t layout[256] = {};
    AppendTextColumn(90, 0, false, layout);
    AppendTextColumn(50, 90, true, layout);
    AppendBitmapColumn(150, 0, 540, layout);
    SetListColumnLayout(list_, layout);
    const char* names[] = {"Name", "A much longer name than fits", "Total"};
    ASSERT_TRUE(AddListRows(list_, -1, 3));
    for (int32_t r = 0; r < 3; ++r) {
        uint8_t row[256] = {};
        AppendTextCell(P(names[r]).data(), row);
        AppendTextCell(P(std::to_string((r + 1) * 1234)).data(), row);
        // Row 1 gets no third cell, so the golden also covers a row with fewer cells than the
        // layout has columns.
        if (r != 1) AppendBitmapCell(uint8_t(r == 0 ? 1 : 3), 540, row);
        // The cells form a length-prefixed string themselves, so a whole row is stored through the
        // same call as a plain text.
        SetListCell(list_, r, row);
    }
    SetListRowFlag(list_, 2, shell::kRowHeader, 1);
    list_->boldProc = BoldRowFace;
    Show("list_columns.png");
}

TEST_F(ListWindowTest, ADisabledList) {
    ASSERT_NE(Make(200, 120, shell::kListVerticalBar), nullptr);
    FillRows(4);
    // A row is selected on purpose: the golden holds how a selection looks while the window is
    // disabled.
    list_->selectedRow = 1;
    EnableWindow(list_->port.window, FALSE);
    Show("list_disabled.png");
}

TEST_F(ListWindowTest, APopupListWithASeparator) {
    ASSERT_NE(Make(160, 100, 0, true), nullptr);
    list_->style = shell::kListStoredRows | shell::kListDisabledRows | shell::kListSeparators;
    ASSERT_TRUE(AddListRows(list_, -1, 4));
    const char* rows[] = {"One", "Two", "-", "Edit..."};
    for (int32_t r = 0; r < 4; ++r) SetListCell(list_, r, P(rows[r]).data());
    // The "-" row is a separator and is also marked as one that cannot be selected; the style bits
    // that give both their effect are set above.
    SetListRowFlag(list_, 2, shell::kRowNotSelectable, 1);
    Show("list_popup.png");
}

// Thirty rows in Arial 9 (drawn from the Liberation Sans files), as a
// columns list with a right-aligned column and as a plain list, each with
// a bold row and an indented row: every text's ink in the capture against
// PIL's rendering of it at the place the list's rules give
// (list_ink_reference.py).
class ListInkCheck : public ListWindowTest {};

TEST_F(ListInkCheck, DrawnTextsLieWhereAReferenceRendererPutsThem) {
    constexpr int32_t kRows = 30, kBold = 4, kIndented = 9;
    // The screen's faces in the font table, so that Arial is a TrueType face,
    // and the drawing cache, through which a port realises its font; closed
    // again at the end (the lists' ports first), as later tests expect.
    struct DrawingCache {
        // A reference to the fixture's handle, so the destructor sees whichever list is current.
        // If an ASSERT leaves the test early, that list is disposed of before the cache closes;
        // after a full run the handle is null and disposing does nothing.
        ListHandle& list;
        explicit DrawingCache(ListHandle& l) : list(l) { QDrawCacheInit(); }
        ~DrawingCache() {
            DisposeListControl(&list);
            QDrawCacheClose();
        }
    } cache(list_);
    InitFonts();
    GetFNum(P("Arial").data(), &font_);
    // The name is read back from the number, so a lookup that ended on another face stops the test
    // before any text is compared.
    uint8_t name[33] = {};
    GetFontName(font_, name);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Arial");
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns ? "columns" : "plain");
        MoveWindow(parent_, 10, 10, 320, 520, TRUE);
        ASSERT_NE(Make(300, 500, shell::kListVerticalBar), nullptr);
        // Each row must be in view, since the reference looks for the ink of all thirty in one
        // capture.
        ASSERT_GE(list_->visibleRows, kRows);
        list_->style = shell::kListStoredRows | (columns ? shell::kListColumns : 0);
        list_->boldProc = BoldRowFace;
        // The list takes a plain function here, so the lambda captures nothing; kIndented can be
        // used in it because it is constexpr.
        list_->indentProc = [](ListHandle, int32_t row) {
            return int16_t(row == kIndented ? 2 : 0);
        };
        struct Column {
            int16_t x, width;
            bool right;
        };
        const Column layoutColumns[] = {{0, 150, false}, {150, 80, true}};
        uint8_t layout[256] = {};
        // Column holds x before the width, while AppendTextColumn takes the width first.
        for (const Column& c : layoutColumns) AppendTextColumn(c.width, c.x, c.right, layout);
        SetListColumnLayout(list_, layout);
        ASSERT_TRUE(AddListRows(list_, -1, kRows));
        std::vector<std::pair<std::string, std::string>> texts;
        for (int32_t r = 0; r < kRows; ++r) {
            // The texts vary in length, letter and ending: row 0 is "Field a W" and row 1 "Field
            // bb Qy". The endings alternate between letters with and without strokes below the
            // baseline.
            texts.emplace_back("Field " + std::string(size_t(r % 7 + 1), char('a' + r % 26)) +
                                   (r % 3 ? " Qy" : " W"),
                               std::to_string((r + 1) * 1379 % 100000));
            uint8_t row[256] = {};
            AppendTextCell(P(texts.back().first).data(), row);
            AppendTextCell(P(texts.back().second).data(), row);
            // The plain list stores only the first text. The temporary made by P lives until the
            // call has returned, so passing its data is fine.
            SetListCell(list_, r, columns ? row : P(texts.back().first).data());
        }
        SetListRowFlag(list_, kBold, shell::kRowHeader, 1);
        InvalidateRect(parent_, nullptr, TRUE);
        UpdateWindow(parent_);
        DrawListFocus(list_);
        const std::optional<plat::Image> image = plat::CaptureWindow(parent_, true);
        ASSERT_TRUE(image.has_value());
        // The process number and the letter for the pass keep the files of parallel runs and of
        // the two passes apart.
        const std::string png = ::testing::TempDir() + "list_ink_" + std::to_string(::getpid()) +
                                (columns ? "c" : "p") + ".png";
        ASSERT_TRUE(image->WritePng(png));
        POINT origin{0, 0};
        // Row rectangles are in the list window's coordinates while the capture is of the parent,
        // so the script needs the offset between them.
        MapWindowPoints(list_->port.window, parent_, &origin, 1);
        // The em in pixels the platform made of the list's size.
        TEXTMETRICA metrics{};
        ASSERT_TRUE(GetTextMetricsA(list_->port.dc, &metrics));
        std::ostringstream rows;
        // The F line opens the script's input: the em (height less internal leading), the list's
        // origin in the capture and the baseline offset. C lines with the columns follow, for the
        // columns list only, then one R line for each row.
        rows << "F\t" << metrics.tmHeight - metrics.tmInternalLeading << '\t' << origin.x << '\t'
             << origin.y << '\t' << shell::ListBaselineOffset << '\n';
        if (columns)
            for (const Column& c : layoutColumns)
                rows << "C\t" << c.x << '\t' << c.width << '\t' << int(c.right) << '\n';
        // Texts go out as hex bytes, so that no character in them can be taken for a tab or a line
        // end.
        for (int32_t r = 0; r < kRows; ++r) {
            const Rect rect = ListRowRect(list_, r);
            rows << "R\t" << rect.top << '\t' << rect.bottom << '\t' << rect.left << '\t'
                 << rect.right << '\t' << int(r == kBold) << '\t' << (r == kIndented ? 2 : 0)
                 << '\t' << HexBytes(texts[size_t(r)].first.data(), texts[size_t(r)].first.size())
                 << '\t' << HexBytes(texts[size_t(r)].second.data(), texts[size_t(r)].second.size())
                 << '\n';
        }
        const std::string in = png + ".rows";
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the script reads it.
        std::ofstream(in) << rows.str();
        std::string output;
        // Debian's interpreter, which has PIL.
        const bool agreed = RunCommand(
            "/usr/bin/python3 " QX_TEST_SCRIPTS "/list_ink_reference.py " + png + " < " + in,
            &output);
        EXPECT_TRUE(agreed) << output;
        // The count must match too: 60 texts for the columns list, two in each row, and 30 for the
        // plain one. A script that read only part of the rows cannot pass.
        EXPECT_NE(
            output.find("checked " + std::to_string(columns ? 2 * kRows : kRows) + ", 0 differ"),
            std::string::npos)
            << output;
        std::remove(in.c_str());
        std::remove(png.c_str());
        DisposeListControl(&list_);
        DestroyWindow(GetDlgItem(parent_, kListItem));
    }
}

// Random lists on item windows (sizes, fonts, bars, styles, click
// options, row counts) and random layouts and row texts, against rules
// written from the list's description (list_reference.py).
class ListReferenceCheck : public ListWindowTest {};

TEST_F(ListReferenceCheck, GeometryAndBytesAgreeWithTheReference) {
    // The seed is fixed, so each run makes the same cases and a failure can be repeated. Adding or
    // moving a pick changes all the cases after it.
    std::mt19937 rng(90);
    // Both ends are included: pick(0, 3) gives 0, 1, 2 or 3.
    auto pick = [&](int from, int to) { return int(rng() % uint32_t(to - from + 1)) + from; };
    const int16_t sizes[] = {8, 9, 10, 12, 14, 18, 24};
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
    std::ostringstream out;
    for (int n = 0; n < 2000; ++n) {
        const int w = pick(60, 400), h = pick(60, 300);
        // Gives 0, 2, 4 or 6, that is each combination of two flag bits.
        const auto bars = uint8_t(pick(0, 3) * 2);
        const bool popup = pick(0, 3) == 0;
        const int16_t size = sizes[pick(0, 6)];
        CreateWindowExA(0, "QX3List", "", WS_CHILD | WS_VISIBLE, 8, 8, w, h, parent_,
                        reinterpret_cast<HMENU>(intptr_t(kListItem)), nullptr, nullptr);
        list_ = NewListControl(parent_, nullptr, kListItem, font_, size, 0, bars, popup);
        ASSERT_NE(list_, nullptr);
        // GetFontInfo measures the font of the current port, so the list's port has to be made
        // current first.
        SetPort(&list_->port);
        FontInfo info{};
        GetFontInfo(&info);
        list_->style = uint16_t(pick(0, 7) * 2);
        list_->clickOptions = uint16_t(pick(0, 7));
        const int count = pick(0, 40);
        // The style has no stored rows here, so only the count is set; the geometry and the bar
        // need no texts.
        SetListRowCount(list_, count);
        // Starts zeroed, so a page of 0 is written out when the call below fills nothing in.
        SCROLLINFO page{sizeof page, SIF_PAGE, 0, 0, 0, 0, 0};
        GetScrollInfo(list_->verticalBar, SB_CTL, &page);
        const Rect& b = list_->bounds;
        const Rect first = ListRowRect(list_, 0);
        // A low window with a large font may have no whole row, and the row number must not fall
        // below 0.
        const Rect last = ListRowRect(list_, std::max(list_->visibleRows - 1, 0));
        // What the list was made from goes first on the L line and what it answered goes after it,
        // so the script can work out the second part from the first and compare.
        out << "L\t" << w << '\t' << h << '\t' << int(bars) << '\t' << int(popup) << '\t'
            << info.ascent << '\t' << info.descent << '\t' << list_->style << '\t'
            << list_->clickOptions << '\t' << count << '\t' << barWidth << '\t' << barHeight;
        for (int v :
             {int(list_->rowHeight), int(list_->visibleRows), int(b.left), int(b.top), int(b.right),
              int(b.bottom), int(first.top), int(first.bottom), int(first.left), int(first.right),
              int(last.top), int(last.bottom), int(last.left), int(last.right)})
            out << '\t' << v;
        for (int zone : {1, 2}) {
            Rect z{};
            const bool ok = GetListZone(list_, int16_t(zone), &z);
            // A refused zone is written as zeros and not as whatever the rectangle holds, which
            // gives the script a fixed form to expect.
            out << '\t' << int(ok) << '\t' << (ok ? z.left : 0) << '\t' << (ok ? z.top : 0) << '\t'
                << (ok ? z.right : 0) << '\t' << (ok ? z.bottom : 0);
        }
        out << '\t' << page.nPage << '\t' << GetBigCtlMax(list_->verticalBar) << '\n';
        DisposeListControl(&list_);
        DestroyWindow(GetDlgItem(parent_, kListItem));
    }
    auto hex = [](const uint8_t* p, size_t n) {
        std::string s;
        char two[3];
        // The comma operator formats the byte first and then hands the buffer to the append. Two
        // digits and the end mark fill the three characters.
        for (size_t i = 0; i < n; ++i) s += (std::snprintf(two, sizeof two, "%02x", p[i]), two);
        return s;
    };
    for (int n = 0; n < 2000; ++n) {
        uint8_t layout[256] = {}, row[256] = {};
        std::string layoutOps, rowOps;
        // Up to 50 descriptors of 6 or 7 bytes go well past the 255 a layout can hold, so the
        // dropping of those that do not fit is tried often.
        for (int op = pick(1, 50); op > 0; --op) {
            if (pick(0, 2)) {
                // x stays at or below 0x7FFF because the top bit of its two bytes carries the
                // alignment.
                const int width = pick(0, 2000), x = pick(0, 0x7FFF), right = pick(0, 1);
                AppendTextColumn(int16_t(width), int16_t(x), right, layout);
                layoutOps += "t " + std::to_string(width) + ' ' + std::to_string(x) + ' ' +
                             std::to_string(right) + ';';
            } else {
                const int x = pick(0, 0x7FFF), cell = pick(0, 255), bitmap = pick(0, 0x7FFF);
                AppendBitmapColumn(int16_t(x), uint8_t(cell), int16_t(bitmap), layout);
                layoutOps += "b " + std::to_string(x) + ' ' + std::to_string(cell) + ' ' +
                             std::to_string(bitmap) + ';';
            }
        }
        for (int op = pick(1, 12); op > 0; --op) {
            if (pick(0, 3)) {
                // Random bytes, not letters, so that values such as 0 and 255 occur inside texts
                // as well. The buffer is brought up to the full 256 bytes before the call.
                std::vector<uint8_t> text(size_t(pick(0, 255)) + 1);
                text[0] = uint8_t(text.size() - 1);
                for (size_t i = 1; i < text.size(); ++i) text[i] = uint8_t(pick(0, 255));
                text.resize(256);
                AppendTextCell(text.data(), row);
                // The operation records the text uncut, while the C line also gives the bytes that
                // resulted, so the script has to repeat the cut by itself.
                rowOps += "c " + hex(text.data() + 1, text[0]) + ';';
            } else {
                const int cell = pick(0, 255), bitmap = pick(0, 0x7FFF);
                AppendBitmapCell(uint8_t(cell), int16_t(bitmap), row);
                rowOps += "b " + std::to_string(cell) + ' ' + std::to_string(bitmap) + ';';
            }
        }
        out << "T\t" << layoutOps << '\t' << hex(layout, layout[0] + 1u) << '\n';
        out << "C\t" << rowOps << '\t' << hex(row, row[0] + 1u) << '\n';
    }
    const ReferenceCheck check = RunReferenceCheck(QX_TEST_SCRIPTS "/list_reference.py", out.str());
    EXPECT_EQ(check.status, 0) << check.output;
    // 2,000 lists, 2,000 layouts and 2,000 rows make 6,000 lines; the full count shows that the
    // script read them all.
    EXPECT_NE(check.output.find("checked 6000, 0 differ"), std::string::npos) << check.output;
}

}  // namespace
