// Value-list fields: choices turned into the field's text and stored, the
// check-box and radio-button grid, arrows and type-ahead, the pop-up menu's
// marks and keys, and long lists and items.
#include "app/docwindow/value_list_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/docwindow/document_events.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_clicks.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_keys.h"
#include "app/docwindow/popup_list_measure.h"
#include "app/docwindow/popup_list_window.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/value_list_menu.h"
#include "app/docwindow/value_list_routes.h"
#include "app/layout/layout_objects.h"
#include "app/support/dialog_manager.h"
#include "app/support/menu_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/progress.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "plat/control.h"
#include "reference_script.h"
#include "toolbox/text_editor.h"
#include "value_list_support.h"
#include "window_support.h"

namespace {

using namespace windowtest;

constexpr uint8_t kCr = 13;
constexpr uint16_t kShift = 0x0200;
constexpr int16_t kNotModifiableAlert = 9999;  // the reporter's alert

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) {
        if (!text.empty()) text += char(kCr);
        text += l;
    }
    return text;
}

ValueListItem Item(const std::string& text, bool other = false, bool edit = false) {
    ValueListItem i;
    i.text = i.shown = text;
    i.other = other;
    i.edit = edit;
    return i;
}

TEST(ValueListChoiceText, ReplaceAddAndRemoveLines) {
    struct Case {
        const char* what;
        std::string text, item;
        ChoiceEdit edit;
        std::string after;
    };
    const Case cases[] = {
        {"replace", Lines({"Red", "Blue"}), "Green", ChoiceEdit::kReplace, "Green"},
        {"add to empty", "", "Green", ChoiceEdit::kAdd, "Green"},
        {"add a line", "Red", "Green", ChoiceEdit::kAdd, Lines({"Red", "Green"})},
        {"remove a middle line with the Return before it", Lines({"Red", "Green", "Blue"}), "Green",
         ChoiceEdit::kRemove, Lines({"Red", "Blue"})},
        {"remove the first line with the Return after it", Lines({"Green", "Blue"}), "green",
         ChoiceEdit::kRemove, "Blue"},
        {"remove the last line", Lines({"Red", "Green"}), "GREEN", ChoiceEdit::kRemove, "Red"},
        {"remove the only line", "Green", "Green", ChoiceEdit::kRemove, ""},
        {"only the whole line matches", Lines({"Greenish", "Red"}), "Green", ChoiceEdit::kRemove,
         Lines({"Greenish", "Red"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextAfterChoice(c.text, c.item, c.edit), c.after) << c.what;
    // Radio buttons and pop-up menus replace unless Shift adds.
    EXPECT_EQ(ChoiceEditOf(true, false, true), ChoiceEdit::kReplace);
    EXPECT_EQ(ChoiceEditOf(true, true, true), ChoiceEdit::kAdd);
    EXPECT_EQ(ChoiceEditOf(false, false, false), ChoiceEdit::kRemove);
    EXPECT_TRUE(TextHasLine(Lines({"a", "Blue"}), "blue"));
    EXPECT_FALSE(TextHasLine(Lines({"a", "Blue"}), "Blu"));
}

TEST(ValueListTypeAhead, PrefixesIgnoreCaseAndDiacriticsAndRestartAfterAPause) {
    // "\x83" is E acute and "\x8E" e acute in the Macintosh set.
    const std::vector<std::string> items = {"apple",
                                            "Banana",
                                            "-",
                                            "\x83"
                                            "clair",
                                            "berry",
                                            "bandit",
                                            "Eel"};
    struct Key {
        char c;
        uint32_t gap;     // ticks since the key before
        int16_t focused;  // after the key
    };
    const uint32_t dbl = 30;
    const Key keys[] = {
        {'b', 100, 2},     // from item 1: Banana
        {'e', 1, 5},       // "be": the first after Banana is berry
        {'r', 1, 5},       // "ber" keeps berry
        {'b', 100, 6},     // a pause: "b" from after berry
        {'e', 100, 7},     // "e" alone: Eel, the next after bandit
        {'\x8E', 100, 4},  // accented e wraps round to Eclair
        {'x', 1, 4},       // no match: the focus stays
    };
    ValueTypeAhead t;
    int16_t focused = 1;
    uint32_t now = 1000;
    for (const Key& k : keys) {
        now += k.gap;
        AddTypeAheadKey(&t, uint8_t(k.c), now, dbl);
        if (const int16_t found = FindTypeAheadItem(items, focused, t.typed)) focused = found;
        EXPECT_EQ(focused, k.focused) << t.typed;
    }
    // The buffer holds 19 characters; the 20th starts it anew.
    ValueTypeAhead full;
    for (int i = 0; i < 19; ++i) AddTypeAheadKey(&full, 'a', uint32_t(i), dbl);
    EXPECT_EQ(full.typed.size(), 19u);
    AddTypeAheadKey(&full, 'b', 20, dbl);
    EXPECT_EQ(full.typed, "b");
    EXPECT_TRUE(
        ItemStartsWith("\x83"
                       "clair",
                       "ec"));
    EXPECT_FALSE(ItemStartsWith("E", "Ee"));
}

TEST(ValueListGrid, ColumnsFillTopToBottomAndArrowsWrap) {
    // A rectangle two rows high: five items make three columns.
    const Rect text{0, 0, 300, 40};
    const ControlGrid grid = LayoutControlGrid(text, 10, 20, {30, 60, 20, 20, 20});
    ASSERT_EQ(grid.cells.size(), 5u);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 2);
    // The second column starts the widest item of the first plus a box
    // further right.
    EXPECT_EQ(grid.cells[2].box.left, grid.cells[0].box.left + (10 + 2 + 60) + 10);
    EXPECT_EQ(grid.cells[1].box.top, grid.cells[0].box.top + 20);
    // A narrow rectangle stops at the first column that does not meet it.
    EXPECT_EQ(LayoutControlGrid({0, 0, 40, 40}, 10, 20, {30, 30, 30, 30}).cells.size(), 2u);

    const std::vector<std::string> items = {"a", "b", "c", "-", "e"};
    struct Move {
        int16_t from;
        uint8_t arrow;
        int16_t to;
    };
    const Move moves[] = {
        {5, kArrowRight, 1},  // the last column wraps to the first, same row
        {1, kArrowRight, 3}, {3, kArrowLeft, 1},
        {1, kArrowLeft, 5},  {2, kArrowRight, 2},  // row 2: column 2 is a separator, column 3 empty
        {1, kArrowDown, 2},  {2, kArrowDown, 1},   // wraps to the top of the column
        {3, kArrowDown, 3},                        // its only other place is a separator
        {1, kArrowUp, 2},
    };
    for (const Move& m : moves)
        EXPECT_EQ(MoveControlFocus(grid, items, m.from, m.arrow), m.to)
            << m.from << " " << int(m.arrow);
}

TEST(ValueListMenuMarks, CheckedItemsAndOther) {
    const std::vector<ValueListItem> items = {
        Item("Red"), Item("Green"),          Item("-"),
        Item(""),    Item("Other...", true), Item("Edit...", false, true)};
    struct Case {
        std::string text;
        std::vector<bool> marks;
        int16_t first;
    };
    const Case cases[] = {
        {"green", {false, true, false, false, false, false}, 2},
        {Lines({"Red", "Green"}), {true, true, false, false, false, false}, 1},
        {Lines({"Purple"}), {false, false, false, false, true, false}, 5},
        {Lines({"Green", "Purple"}), {false, true, false, false, true, false}, 2},
        {"", {false, false, false, false, false, false}, 0},
    };
    for (const Case& c : cases) {
        int16_t first = -1;
        EXPECT_EQ(ValueListMenuMarks(items, c.text, &first), c.marks) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
    }
}

TEST(ValueListRows, LongItemsAreCutWhenShownAndLongListsSummedUp) {
    const std::string longText(300, 'x');
    EXPECT_EQ(ShownItemText("short"), "short");
    const std::string shown = ShownItemText(longText);
    EXPECT_EQ(shown.size(), kItemShownMost);
    EXPECT_EQ(uint8_t(shown.back()), 0xC9);

    std::vector<ValueListItem> items(size_t(kItemRowsMost) + 5, Item("v"));
    items[1] = Item("-");
    items[2] = Item(longText);
    const std::vector<PopupRow> rows = PopupRowsOf(items, int32_t(items.size()));
    ASSERT_EQ(rows.size(), size_t(kItemRowsMost) + 1);
    EXPECT_TRUE(rows[1].separator);
    EXPECT_FALSE(rows[0].separator);
    EXPECT_LE(rows[2].text.size(), 254u);  // what a list row holds
    EXPECT_EQ(uint8_t(rows[2].text.back()), 0xC9);
    EXPECT_EQ(rows.back().text, MoreRowsText(5));
    EXPECT_TRUE(rows.back().separator);
    // A field's values counted beyond the items read.
    EXPECT_EQ(PopupRowsOf({Item("a")}, 40000).back().text, MoreRowsText(39999));
}

TEST(PopupListPlacement, RowBudgetAndPlaceBelowOrAbove) {
    EXPECT_EQ(PopupRowBudget(480), 8);
    EXPECT_EQ(PopupRowBudget(250), 4);
    EXPECT_EQ(PopupRowCount(PopupRowBudget(250), 100), 5);
    EXPECT_EQ(PopupRowCount(8, 2), 5);  // two items still get five rows
    EXPECT_EQ(PopupRowCount(8, 100), 8);
    const Rect usable{0, 0, 640, 480};
    struct Case {
        const char* what;
        Rect anchor;
        int16_t widest;
        Rect placed;
    };
    const Case cases[] = {
        // 5 rows of 16 below, as wide as the field plus the bar.
        {"below", {100, 100, 200, 120}, 20, {100, 123, 217, 208}},
        {"wider text", {100, 100, 200, 120}, 150, {100, 123, 267, 208}},
        // Near the bottom: above the field, ending 3 pixels over its top.
        {"above", {100, 440, 200, 460}, 20, {100, 352, 217, 437}},
        // Past the right edge: moved back left.
        {"right edge", {600, 100, 630, 120}, 100, {521, 123, 640 - 2, 208}},
    };
    for (const Case& c : cases) {
        const Rect r = PlacePopupList(c.anchor, usable, 5, 16, c.widest, 16);
        EXPECT_EQ(r.left, c.placed.left) << c.what;
        EXPECT_EQ(r.top, c.placed.top) << c.what;
        EXPECT_EQ(r.right, c.placed.right) << c.what;
        EXPECT_EQ(r.bottom, c.placed.bottom) << c.what;
    }
}

// A field of the window test's file with a custom value list bound to its
// reader once entered.
class ValueListFieldTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, FrameWindow), noErr);
        list_ = valuelisttest::SaveCustomValueList(
            d_, Lines({"Red", "Green", "Blue", "-", std::string(300, 'L').c_str()}) + "\r");
    }
    void TearDown() override {
        ResetValueListControlsForTest();
        SetMenuPopUpForTest(nullptr);
        ResetActiveFieldForTest();
        DisposeShellMenus();
        WindowTest::TearDown();
    }
    // Enters a name field of the style holding the text, its options given.
    void EnterWith(uint8_t style, const std::string& text, uint16_t options = 0) {
        ResetActiveFieldForTest();
        AddRecord(d_, 1, {{kName, text}});
        SetRecordCounter(d_, 1);
        const int16_t i = PlaceField(kName);
        int16_t count = 0;
        LayoutObjectEntry& e = LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), 0)[i];
        e.bounds = Rect{10, 10, 200, 120};
        e.kindBytes[1] = style;
        e.kindWord2 = options;
        if (!d_->mainInstance) OpenWindow();
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, i, 1, 1, &extra), 0);
        FieldEditState& s = EditState();
        if (s.valueList) CloseValueList(s.valueList);
        s.valueList = nullptr;
        ASSERT_EQ(OpenValueList(d_, d_, list_.data(), &s.valueList, &s.field,
                                uint8_t((options & kOptionOther) != 0), 0),
                  0);
        // A pop-up menu built on entry from the object's (missing) list.
        DisposeValueListMenu();
    }
    std::string Text() {
        QTEHandle e = EditState().editor;
        Handle h = QTEGetTextHandle(e);
        return std::string(*h, *h + QTEGetTextLen(e));
    }
    std::array<uint8_t, objects::kNameRoom> list_{};
};

TEST_F(ValueListFieldTest, ChoicesBecomeTheTextAndAreStoredAtOnce) {
    struct Case {
        const char* what;
        uint8_t style;
        std::string before;
        int16_t item;
        uint16_t modifiers;
        std::string after;
    };
    const Case cases[] = {
        {"a radio click replaces", kStyleRadioButtons, "Red", 2, 0, "Green"},
        {"with Shift it adds a line", kStyleRadioButtons, "Red", 2, kShift,
         Lines({"Red", "Green"})},
        {"a checked box removes its line", kStyleCheckBoxes, Lines({"Red", "Green", "Blue"}), 2, 0,
         Lines({"Red", "Blue"})},
        {"an unchecked box adds", kStyleCheckBoxes, "Red", 3, 0, Lines({"Red", "Blue"})},
        {"a pop-up menu replaces", kStylePopUpMenu, "Blue", 1, 0, "Red"},
        {"a separator is no choice", kStyleRadioButtons, "Red", 0, 0, "Red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterWith(c.style, c.before);
        bool rebuild = false;
        ChooseValueListItem(c.item, &rebuild, c.modifiers);
        EXPECT_EQ(Text(), c.after);
        EXPECT_FALSE(rebuild);
        // Stored into the record without leaving the field.
        EXPECT_FALSE(ActiveField().typed);
        ASSERT_TRUE(ExitCurrentField(1));
        EXPECT_EQ(NameOf(1), c.after);
    }
    EXPECT_TRUE(Reported().empty());
}

TEST_F(ValueListFieldTest, ALongItemIsStoredWholeAndAFieldThatMayNotChangeReports201) {
    EnterWith(kStyleRadioButtons, "Red");
    const std::vector<ValueListItem> items = ReadValueListItems(EditState().valueList);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[4].text.size(), 300u);
    EXPECT_EQ(items[4].shown.size(), kItemShownMost);
    bool rebuild = false;
    ChooseValueListItem(5, &rebuild, 0);
    EXPECT_EQ(Text(), std::string(300, 'L'));
    EXPECT_FALSE(ActiveField().typed);
    ASSERT_TRUE(ExitCurrentField(1));

    EnterWith(kStyleCheckBoxes, "Red");
    EditState().flags |= kEditReadOnly;
    ActiveField().editorState = 1;
    Reported().clear();
    for (int i = 0; i < 3; ++i) responder.ExpectAlert(kNotModifiableAlert, 1);
    ChooseValueListItem(2, &rebuild, 0);
    EXPECT_EQ(ApplyValueListChoice("Blue", false, true, false), 201);
    ClearValueListField(4);
    EXPECT_EQ(Reported(), (std::vector<int16_t>{201, 201, 201}));
    EXPECT_EQ(Text(), "Red");
    EXPECT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "Red");
}

TEST_F(ValueListFieldTest, OtherTakesATypedTextAndCancelChangesNothing) {
    SetOtherTextAskerForTest([](const std::string& current, bool, std::string* typed) {
        if (current == "Cancel me") return false;
        *typed = "Mauve";
        return true;
    });
    EnterWith(kStyleRadioButtons, "Red", kOptionOther);
    const std::vector<ValueListItem> items = ReadValueListItems(EditState().valueList);
    ASSERT_TRUE(items.back().other);
    bool rebuild = false;
    ChooseValueListItem(int16_t(items.size()), &rebuild, 0);
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "Mauve");
    EnterWith(kStyleRadioButtons, "Cancel me", kOptionOther);
    ChooseValueListItem(int16_t(items.size()), &rebuild, 0);
    EXPECT_EQ(Text(), "Cancel me");
}

TEST_F(ValueListFieldTest, PopUpMenuKeysAndCheckBoxKeys) {
    // Escape pops the menu up (its choice: item 2); Delete empties.
    SetMenuPopUpForTest([](MenuHandle menu) {
        uint8_t mark = 0;
        GetItemMark(menu, 3, &mark);
        return int16_t(mark ? 2 : 0);  // Blue was checked before the choice
    });
    EnterWith(kStylePopUpMenu, "Blue");
    PopupMenuKey(0x1B, 53);
    EXPECT_EQ(Text(), "Green");
    PopupMenuKey('a', 0);
    EXPECT_EQ(Text(), "Green");
    PopupMenuKey(127, 0);
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(ActiveField().typed);
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "<none>");  // an empty value is no value

    // Check boxes: type-ahead focuses, Space chooses, Escape unfocuses.
    EnterWith(kStyleCheckBoxes, "Red");
    EditState().focusedItem = 1;
    ControlKey('b', 0, 0, 5000);
    EXPECT_EQ(EditState().focusedItem, 3);
    ControlKey(' ', 0, 0, 5001);
    EXPECT_EQ(Text(), Lines({"Red", "Blue"}));
    ControlKey(0x1B, 53, 0, 5002);
    EXPECT_EQ(EditState().focusedItem, 0);
    // Without a focused item a key first focuses the first item.
    ControlKey(8, 0, 0, 5003);
    EXPECT_EQ(Text(), Lines({"Red", "Blue"}));
    ControlKey(8, 0, 0, 5004);
    EXPECT_EQ(Text(), "");
    ASSERT_TRUE(ExitCurrentField(1));
    EXPECT_EQ(NameOf(1), "<none>");  // an empty value is no value
}

// The record area's keys reach the controls through the routes the
// program installs at start-up.
TEST_F(ValueListFieldTest, TheFieldKeysReachTheControlsThroughTheirRoutes) {
    InstallValueListRoutes();
    auto key = [](uint8_t character, uint32_t when) {
        WindowEvent event;
        event.what = kKeyDownEvent;
        event.message = character;
        event.when = when;
        FieldKeyDispatch(character, &event);
    };
    EnterWith(kStyleCheckBoxes, "Red");
    EditState().focusedItem = 1;
    key('b', 5000);
    EXPECT_EQ(EditState().focusedItem, 3);
    key(' ', 5001);
    EXPECT_EQ(Text(), Lines({"Red", "Blue"}));
    ASSERT_TRUE(ExitCurrentField(1));
    EnterWith(kStylePopUpMenu, "Blue");
    key(127, 5002);
    EXPECT_EQ(Text(), "");
    ASSERT_TRUE(ExitCurrentField(1));
    for (FieldKeyRoute route :
         {FieldKeyRoute::kControls, FieldKeyRoute::kPopUpMenu, FieldKeyRoute::kPopUpList})
        (void)InstallFieldKeyHandler(route, nullptr);
    SetFieldControlClicker(nullptr);
}

TEST_F(ValueListFieldTest, APopUpListThatCannotBeMadeLeavesNoneOpen) {
    EnterWith(kStylePopUpList, "Green");
    // No document area to hold the list window in a run without one.
    ShowPopupList(false);
    EXPECT_EQ(InFieldPopupList(), nullptr);
    EXPECT_EQ(OpenPopupListControl(), nullptr);
    EXPECT_EQ(Text(), "Green");
    EXPECT_EQ(EditState().displayKind, kDisplayText);
}

}  // namespace

namespace {

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ValueListFieldTest, ThePopUpListShowsTheItemsAndTakesTheChosenRow) {
    WNDCLASSA c{};
    c.lpfnWndProc = PlainWindowProc;
    c.lpszClassName = "QXPRO3POPUPLIST";
    RegisterClassA(&c);  // already there when another test made it
    ASSERT_TRUE(InitDialogClasses());
    MdiClientWindow = CreateWindowExA(0, "STATIC", "Area", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(MdiClientWindow, nullptr);
    SetPopupUsableAreaForTest(Rect{0, 0, 640, 480});
    EnterWith(kStylePopUpList, "Green", kOptionSelectAll);
    ShowPopupList(true);
    ASSERT_NE(InFieldPopupList(), nullptr);
    EXPECT_EQ(InFieldPopupList()->windowKind, 9);
    ListHandle list = OpenPopupListControl();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(CountListRows(list), 5);
    EXPECT_EQ(GetListRowFlag(list, 3, shell::kRowNotSelectable), 1);  // "-"
    EXPECT_EQ(GetListRowFlag(list, 2, shell::kRowNotSelectable), 0);
    int32_t row = -1;
    ASSERT_TRUE(GetListSelection(list, &row));
    EXPECT_EQ(row, 1);  // the field's text
    // Opening again while it is open does nothing.
    ShowPopupList(true);
    EXPECT_EQ(OpenPopupListControl(), list);
    // A click on Blue takes it into the field.
    SelectListRow(list, 2, 1);
    WindowEvent click;
    click.what = kMouseDownEvent;
    (void)DismissPopupList(&click, false);
    EXPECT_EQ(InFieldPopupList(), nullptr);
    EXPECT_EQ(Text(), "Blue");
    // Escape closes without a choice.
    ShowPopupList(true);
    ASSERT_NE(InFieldPopupList(), nullptr);
    WindowEvent escape;
    escape.what = kKeyDownEvent;
    escape.message = 0x35;
    (void)DismissPopupList(&escape, false);
    EXPECT_EQ(InFieldPopupList(), nullptr);
    EXPECT_EQ(Text(), "Blue");
    // Escape held while the items are read cancels: nothing opens.
    plat::SetKeyDown(VK_ESCAPE, true);
    plat::AdvanceClock(1000);
    ResetProgressForTest();
    ShowPopupList(false);
    plat::SetKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(InFieldPopupList(), nullptr);
    EXPECT_EQ(OpenPopupListControl(), nullptr);
    EXPECT_EQ(Text(), "Blue");
    SetPopupUsableAreaForTest(Rect{});
    DestroyWindow(MdiClientWindow);
    MdiClientWindow = nullptr;
}

}  // namespace

namespace {

// Checked against an independent model of typing ahead (Unicode folding of
// case and diacritics, a linear search): 2,000 names of mixed case and
// accented letters, and keys typed quickly or after pauses.
TEST(ValueListTypeAhead, AgreesWithTheUnicodeModelOverTwoThousandNames) {
    // Macintosh-set letters: plain, accented lower and upper case.
    const std::string letters =
        "abcdeilnorstuABCDELMNORST"
        "\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B"
        "\x9C\x9D\x9E\x9F\x80\x81\x82\x83\x84\x85\x86\xCB\xCC\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC"
        "\xED\xEE\xEF\xF1\xF2\xF3\xF4";
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<std::string> items;
    for (int i = 0; i < 2000; ++i) {
        std::string name;
        const uint32_t length = 2 + next(6);
        for (uint32_t k = 0; k < length; ++k) name += letters[next(uint32_t(letters.size()))];
        items.push_back(i % 97 == 0 ? std::string("-") : name);
    }
    const uint32_t dbl = 30;
    std::string input = "double " + std::to_string(dbl) + "\n";
    for (const std::string& i : items) input += "item " + HexBytes(i.data(), i.size()) + "\n";
    ValueTypeAhead t;
    int16_t focused = 1;
    uint32_t now = 1000;
    for (int k = 0; k < 600; ++k) {
        // Mostly quick keys making prefixes of a few characters, now and
        // then a pause; a name's own letters half of the time.
        const uint32_t gap = next(5) == 0 ? dbl + 1 + next(50) : next(dbl + 1);
        const std::string& from = items[next(uint32_t(items.size()))];
        const char c = next(2) == 0 && !from.empty() ? from[next(uint32_t(from.size()))]
                                                     : letters[next(uint32_t(letters.size()))];
        now += gap;
        AddTypeAheadKey(&t, uint8_t(c), now, dbl);
        if (const int16_t found = FindTypeAheadItem(items, focused, t.typed)) focused = found;
        input += "key " + HexBytes(&c, 1) + " " + std::to_string(gap) + " " +
                 std::to_string(focused) + "\n";
    }
    const ReferenceCheck check =
        RunReferenceCheck(std::string(QX_TEST_SCRIPTS) + "/type_ahead_check.py", input);
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace

namespace {

std::string MenuItemText(MenuHandle menu, int16_t item) {
    uint8_t text[256] = {0};
    GetItem(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST_F(ValueListFieldTest, AMissingOrEmptyListIsThePopUpMenusOnlyItem) {
    ASSERT_TRUE(ResourceInstance != nullptr || LoadResourceLibrary());
    EnterWith(kStylePopUpMenu, "Red");
    FieldEditState& s = EditState();
    // The object names no list: the placeholder, disabled.
    CloseValueList(s.valueList);
    s.valueList = nullptr;
    BuildValueListMenu();
    ASSERT_NE(s.popUpMenu, nullptr);
    uint8_t missing[256] = {0};
    MissingItemText(kValueListMissing, missing);
    ASSERT_EQ(CountMItems(s.popUpMenu), 1);
    EXPECT_EQ(MenuItemText(s.popUpMenu, 1), PStrText(missing));
    EXPECT_FALSE(ItemEnabled(s.popUpMenu, 1));
    // A list without values.
    const auto empty = valuelisttest::SaveCustomValueList(d_, "");
    ASSERT_EQ(OpenValueList(d_, d_, empty.data(), &s.valueList, &s.field, 0, 0), 0);
    BuildValueListMenu();
    ASSERT_EQ(CountMItems(s.popUpMenu), 1);
    EXPECT_EQ(MenuItemText(s.popUpMenu, 1), "<no values defined>");
    DisposeValueListMenu();
}

// The dark pixels of a 200 x 40 item drawn by the menu's owner drawing.
int DarkPixelsOfMenuItem(uint32_t id, HLOCAL text, bool selected) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bits = CreateCompatibleBitmap(dc, 200, 40);
    HGDIOBJ old = SelectObject(dc, bits);
    RECT all{0, 0, 200, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT draw{1,
                        0,
                        id,
                        ODA_DRAWENTIRE,
                        selected ? UINT(ODS_SELECTED) : 0u,
                        nullptr,
                        dc,
                        RECT{0, 0, 200, 40},
                        reinterpret_cast<ULONG_PTR>(text)};
    DrawPopupListItem(&draw);
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200 ? 1 : 0;
        }
    SelectObject(dc, old);
    DeleteObject(bits);
    DeleteDC(dc);
    return dark;
}

TEST_F(ValueListFieldTest, MenuItemsAreMeasuredAndDrawnInTheFieldsFont) {
    EnterWith(kStylePopUpMenu, "Green");
    FieldEditState& s = EditState();
    HLOCAL text = LocalAlloc(LMEM_FIXED, 6);
    std::memcpy(LocalLock(text), "Green", 6);
    LocalUnlock(text);
    const uint32_t green = (254u << 8) | 2u;
    const auto measure = [&](int16_t size) {
        s.text.size = size;
        BuildValueListMenu();
        MEASUREITEMSTRUCT m{1, 0, green, 0, 0, reinterpret_cast<ULONG_PTR>(text)};
        MeasurePopupListItem(&m);
        return std::pair<UINT, UINT>{m.itemWidth, m.itemHeight};
    };
    const auto small = measure(10), large = measure(30);
    EXPECT_GT(large.first, small.first + 20) << "wider in the larger font";
    EXPECT_GT(large.second, small.second + 10) << "taller in the larger font";
    EXPECT_GE(int(small.second), GetCheckHeight());
    // A checked item shows its mark beside the text; the text is drawn.
    const int plain = DarkPixelsOfMenuItem(green, text, false);
    EXPECT_GT(plain, 20) << "the text in ink";
    SetItemMark(s.popUpMenu, 2, 0xC3);
    EXPECT_GT(DarkPixelsOfMenuItem(green, text, false), plain) << "and the check mark";
    // Without the menu's font (no menu built) nothing is drawn.
    DisposeValueListMenu();
    EXPECT_EQ(DarkPixelsOfMenuItem(green, text, false), 0);
    LocalFree(text);
}

}  // namespace
