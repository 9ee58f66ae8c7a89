// The item calls on real dialog items: texts and buttons, numbers, radio
// groups, hiding and showing, pop-ups and the colour palette, password,
// picture and port items, and a dialog whose item record cannot be made.
#include "app/support/dialog_items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../dialog_records.h"
#include "app/support/dialog_item_records.h"
#include "app/support/errors.h"
#include "app/support/list_control.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "toolbox/menus.h"
#include "win/combo_boxes.h"
#include "win/controls.h"
#include "win/windows.h"

namespace {

using apptest::AppTest;

// Dialog 1500: radio buttons 4-6, edits 7 and 8, static 9, check box 10,
// push button 11, pop-up 13; 1 and 2 its default and cancel buttons.
constexpr int16_t kReplaceDialog = 1500;
constexpr int16_t kStopAlert = 9999;

std::vector<uint8_t> P(const std::string& s) {
    std::vector<uint8_t> p(1, uint8_t(s.size()));
    p.insert(p.end(), s.begin(), s.end());
    return p;
}

std::string Text(int16_t item) {
    uint8_t t[256] = {};
    GetItemText(item, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
}

std::string ClassOf(int16_t item) {
    char cls[32] = "";
    GetClassNameA(GetItemWindow(item), cls, sizeof cls);
    return cls;
}

std::vector<int16_t> g_reported;
void Reported(int16_t code) {
    g_reported.push_back(code);
}

class DialogItemsTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        dialog_ = OpenDialog(kReplaceDialog, 0);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        if (dialog_) DisposeDialog(&dialog_);
        DisposeMenus();
        DisposeShellMenus();
        SetErrorReportHookForTest(nullptr);
        g_reported.clear();
        AppTest::TearDown();
    }
    MenuHandle Menu(int16_t id, const char* items) {
        const uint8_t title[] = {1, 'x'};
        MenuHandle menu = NewMenu(id, title);
        const std::vector<uint8_t> list = P(items);
        M_AppendMenu(menu, list.data());
        menus_.push_back(menu);
        return menu;
    }
    void DisposeMenus() {
        for (MenuHandle m : menus_) M_DisposeMenu(m);
        menus_.clear();
    }
    DialogPtr dialog_ = nullptr;
    std::vector<MenuHandle> menus_;
};

TEST_F(DialogItemsTest, RadioGroupsAbsoluteAndRelative) {
    const struct {
        int16_t checked;  // 0: none
        bool relative;
        int16_t answer;
    } cases[] = {
        {5, false, 5}, {0, false, 0}, {4, true, 0}, {6, true, 2}, {0, true, -1},
    };
    for (const auto& c : cases) {
        for (int16_t n = 4; n <= 6; ++n) SetCheckBox(n, n == c.checked);
        EXPECT_EQ(GetRadioGroup(4, 6, c.relative), c.answer) << c.checked << c.relative;
    }
    SetRadioGroup(4, 6, 1, true);
    EXPECT_EQ(GetRadioGroup(4, 6), 5);
    DefineRadioGroup(4, 6, 6, false);
    EXPECT_TRUE(GetCheckBox(6));
    EXPECT_FALSE(GetCheckBox(5));
    EXPECT_TRUE(ToggleCheckBox(10));
    EXPECT_FALSE(ToggleCheckBox(10));
}

TEST_F(DialogItemsTest, IntegersCharactersAndButtonTexts) {
    const struct {
        const char* text;
        int32_t minimum, maximum;
        int32_t value;
    } numbers[] = {
        {"12a3", 0, 0, 123},
        {"12a3", 1, 100, 100},
        {"-7", 0, 0, -7},
        {"", 1, 100, 1},
    };
    for (const auto& c : numbers) {
        SetItemIntegerRange(7, c.minimum, c.maximum);
        SetItemText(7, P(c.text).data());
        EXPECT_EQ(GetItemInteger(7), c.value) << c.text << " " << c.maximum;
    }
    SetItemIntegerRange(8, 42, 0, 99);
    EXPECT_EQ(ClassOf(8), "QX3DlogEdit");
    EXPECT_EQ(Text(8), "42");

    SetItemChar(7, 'x');
    EXPECT_EQ(Text(7), "x");
    EXPECT_EQ(GetItemChar(7), 'x');
    SetItemChar(7, 0);
    EXPECT_EQ(Text(7), "");
    EXPECT_EQ(GetItemChar(7), 0);

    // A button's first "&" is no part of its text.
    EXPECT_EQ(Text(5), "Replace with serial numbers:");
    SetItemText(11, P("&Save").data());
    EXPECT_EQ(Text(11), "Save");
    // A check box is as wide as its text needs.
    Rect before{}, after{};
    SetItemText(10, P("On").data());
    GetItemRect(dialog_, 10, &before);
    SetItemText(10, P("A much longer text for the check box than before").data());
    GetItemRect(dialog_, 10, &after);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);

    // Window texts of any window, mapped: Macintosh "é" (0x8E) is cp1252's.
    SetWindowTextMapped(GetItemWindow(9), P("caf\x8E").data());
    char raw[16] = "";
    GetWindowTextA(GetItemWindow(9), raw, sizeof raw);
    EXPECT_STREQ(raw, "caf\xE9");
    uint8_t back[256] = {};
    GetWindowTextMapped(GetItemWindow(9), back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "caf\x8E");
}

// Edit options and a limit make the item again as the program's edit class
// with the styles they ask for, empty; an editable pop-up keeps a limit on
// its own record; a selection's end can stand for the text's end.
TEST_F(DialogItemsTest, EditOptionsLimitsAndSelections) {
    const struct {
        uint16_t options;
        LONG present, absent;  // styles
    } cases[] = {
        {0, ES_AUTOHSCROLL, ES_MULTILINE | ES_READONLY | WS_VSCROLL},
        {kEditMultiLine, ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, ES_READONLY | WS_VSCROLL},
        {kEditMultiLine | kEditScrollBar | kEditNoSideScroll, ES_MULTILINE | WS_VSCROLL,
         ES_AUTOHSCROLL},
        {kEditReadOnly, ES_READONLY | ES_AUTOHSCROLL, ES_MULTILINE},
    };
    for (const auto& c : cases) {
        // The template's own styles stay: each case on the dialog anew.
        DisposeDialog(&dialog_);
        dialog_ = OpenDialog(kReplaceDialog, 0);
        SetItemText(7, P("before").data());
        SetEditItemOptions(7, c.options);
        const LONG style = GetWindowLongA(GetItemWindow(7), GWL_STYLE);
        EXPECT_EQ(ClassOf(7), "QX3DlogEdit");
        EXPECT_EQ(style & c.present, c.present) << c.options;
        EXPECT_EQ(style & c.absent, 0) << c.options;
        EXPECT_EQ(Text(7), "") << c.options;
    }

    SetItemText(8, P("before").data());
    SetEditItemLimit(8, 5);
    EXPECT_EQ(ClassOf(8), "QX3DlogEdit");
    EXPECT_EQ(Text(8), "");
    SetItemText(8, P("abcdefgh").data());
    EXPECT_EQ(Text(8), "abcde");
    for (const int32_t end : {-1, 0x7FFFFFFF}) {
        SetEditSelection(dialog_, 8, 2, end);
        int16_t from = 0, to = 0;
        GetEditSelection(8, &from, &to);
        EXPECT_EQ(from, 2);
        EXPECT_EQ(to, 8) << end;
    }

    // The pop-up made editable, as a template's drop-down combo is.
    HWND combo = GetItemWindow(13);
    SetWindowLongA(combo, GWL_STYLE, (GetWindowLongA(combo, GWL_STYLE) & ~0x3) | CBS_DROPDOWN);
    SetItemPopupMenu(13, 0, 1, Menu(13000, "one;two"), 1, 0, 1);
    SetEditItemLimit(13, 4);
    EXPECT_EQ(ClassOf(13), "QX3DlogCombo");
    EXPECT_EQ(dialogs::ItemRecord(dialog_, 13, dialogs::kEditRecord, false), nullptr);
    SetItemText(13, P("abcdefgh").data());
    EXPECT_EQ(Text(13), "abcd");
}

// Under Win32s an enabled button 1 is the default button again.
TEST_F(DialogItemsTest, EnablingButtonOneUnderWin32sMakesItTheDefault) {
    DisposeDialog(&dialog_);
    dialog_ = OpenDialog(kStopAlert, 0);  // OK is push button 1
    ASSERT_NE(dialog_, nullptr);
    for (const auto kind : {plat::WindowsKind::NT4, plat::WindowsKind::Win32s}) {
        plat::SetWindowsKind(kind);
        SetDefaultButton(2);
        SetItemEnabled(1, false);
        SetItemEnabled(1, true);
        EXPECT_EQ(LOWORD(SendMessageA(dialog_, DM_GETDEFID, 0, 0)),
                  kind == plat::WindowsKind::Win32s ? 1 : 2);
    }
    plat::SetWindowsKind(plat::WindowsKind::NT4);
}

TEST_F(DialogItemsTest, HidingAndShowingKeepPlaceAndEnabling) {
    for (const bool enabled : {true, false}) {
        SetItemEnabled(10, enabled);
        Rect place{}, hidden{}, shown{};
        GetItemRect(dialog_, 10, &place);
        HideDialogItem(dialog_, 10);
        HideDialogItem(dialog_, 10);
        GetItemRect(dialog_, 10, &hidden);
        EXPECT_EQ(hidden.left, place.left + 8000) << enabled;
        EXPECT_FALSE(IsItemEnabled(10));
        ShowDialogItem(dialog_, 10);
        GetItemRect(dialog_, 10, &shown);
        EXPECT_EQ(shown.left, place.left) << enabled;
        EXPECT_EQ(shown.top, place.top);
        EXPECT_TRUE(GetWindowLongA(GetItemWindow(10), GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(IsItemEnabled(10), enabled);
    }
    // A picture's window stays hidden; it is drawn in the item's place.
    SetItemIcon(9, 2);
    HideDialogItem(dialog_, 9);
    ShowDialogItem(dialog_, 9);
    EXPECT_FALSE(GetWindowLongA(GetItemWindow(9), GWL_STYLE) & WS_VISIBLE);

    int16_t type = 0;
    HWND window = nullptr;
    Rect r{};
    GetDialogItem(dialog_, 10, &type, &window, &r);
    EXPECT_EQ(type, kCheckBoxItemType);
    EXPECT_EQ(window, GetItemWindow(10));
    GetDialogItem(dialog_, 99, &type, &window, &r);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(window, nullptr);
    SelectDialogItem(11);
    EXPECT_EQ(GetFocusItem(), 11);
    EXPECT_EQ(DialogDefaultItem(dialog_), 11);
    EXPECT_TRUE(IsButtonEnabled(11));
    EXPECT_FALSE(IsButtonEnabled(10));
}

// A pop-up bound to a list's rows: one entry per row, the row's text, its
// value counted from 1; a row that cannot be selected is a disabled entry.
TEST_F(DialogItemsTest, PopupOfAListsRows) {
    ListHandle list = NewListControl(nullptr, nullptr, 0, 0, 9, 0, shell::kListVerticalBar, false);
    list->style = shell::kListStoredRows | shell::kListDisabledRows;
    AddListRows(list, -1, 3);
    const char* rows[] = {"red", "green", "blue"};
    for (int32_t r = 0; r < 3; ++r) {
        uint8_t text[256];
        text[0] = uint8_t(std::strlen(rows[r]));
        std::memcpy(text + 1, rows[r], text[0]);
        SetListCell(list, r, text);
    }
    SetListRowFlag(list, 1, shell::kRowNotSelectable, 1);
    SetItemPopupRows(13, 0, 3, list, 0);
    HWND combo = GetItemWindow(13);
    EXPECT_EQ(ClassOf(13), "QX3DlogCombo");
    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    char shown[32] = {};
    SendMessageA(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "blue");
    EXPECT_EQ(GetPopupValue(13), 3);
    const dialogs::DialogItemRecord* r =
        dialogs::ItemRecord(dialog_, 13, dialogs::kPopupRecord, false);
    ASSERT_NE(r, nullptr);
    uint8_t text[256];
    EXPECT_FALSE(dialogs::PopupEntryText(*r, 2, text)) << "the row that cannot be selected";
    EXPECT_TRUE(dialogs::PopupEntryText(*r, 1, text));
    // Rows deleted after the choice: the value lies beyond them.
    DeleteListRows(list, 1, 2);
    EXPECT_EQ(GetPopupValue(13), 0);
    DisposeListControl(&list);
}

TEST_F(DialogItemsTest, PopupMenusAndTheColourPalette) {
    MenuHandle menu = Menu(13000, "one;two;three");
    SetItemPopupMenu(13, 0, 2, menu, 1, 0, 1);
    HWND combo = GetItemWindow(13);
    EXPECT_EQ(ClassOf(13), "QX3DlogCombo");
    EXPECT_TRUE(GetWindowLongA(combo, GWL_STYLE) & CBS_OWNERDRAWFIXED);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    // The drawing reads each entry's menu item number from its data.
    for (int entry = 0; entry < 3; ++entry)
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, WPARAM(entry), 0), entry + 1);
    // A choice made in the list of the dialog up.
    ShowDialog(dialog_);
    SetFocus(combo);
    SendMessageA(combo, CB_SETCURSEL, 2, 0);
    // The owner-drawn pop-up takes the choice it draws (its entry's data).
    InvalidateRect(combo, nullptr, TRUE);
    UpdateWindow(combo);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(13, CBN_SELCHANGE), LPARAM(combo));
    EXPECT_EQ(GetPopupValue(13), 3);
    // A second call refills the same pop-up.
    SetItemPopupMenu(13, 0, 1, Menu(13001, "a;b"), 1, 0, 1);
    EXPECT_EQ(GetItemWindow(13), combo);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(GetPopupValue(13), 1);

    // The colour menu becomes a pop-up palette: only the current colour is
    // checked.
    MenuHandle colours = GetMenuHandle(18);
    if (!colours) colours = Menu(18, "Black;Yellow;Magenta;Red");
    ASSERT_GE(CountMItems(colours), 4);
    CheckItem(colours, 1, true);
    SetItemPopupMenu(11, 0, 3, colours, 1, 0, 1);
    EXPECT_EQ(ClassOf(11), "QX3DlogPort");
    EXPECT_EQ(GetPopupValue(11), 3);
    for (int16_t n = 1; n <= CountMItems(colours); ++n)
        EXPECT_EQ(ItemChecked(colours, n) != 0, n == 3) << n;
    DisposeDialog(&dialog_);
    DisposeMenus();
}

TEST_F(DialogItemsTest, PasswordStyledTextPicturesAndPorts) {
    SetPasswordItem(8, 300);
    HWND password = GetItemWindow(8);
    EXPECT_TRUE(GetWindowLongA(password, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(SendMessageA(password, EM_GETLIMITTEXT, 0, 0), 255);
    SetPasswordItem(8, 4);
    SetItemText(8, P("secret").data());
    EXPECT_EQ(Text(8), "secr");

    SetStaticTextStyle(9, 1 | 4, 1);
    EXPECT_EQ(ClassOf(9), "QX3DlogStat");
    EXPECT_EQ(GetWindowLongA(GetItemWindow(9), GWL_STYLE) & 0x3, SS_CENTER);
    // The painted font: the dialog's face and size, bold and underlined.
    const auto* styled = dialogs::ItemRecord(dialog_, 9, dialogs::kStyledStaticRecord, false);
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->textStyle.font, DialogStyle.font);
    EXPECT_EQ(styled->textStyle.size, DialogStyle.size);
    EXPECT_TRUE(styled->textStyle.bold && styled->textStyle.underline);
    EXPECT_FALSE(styled->textStyle.italic);

    // Pictures hide the item's window; the newest is drawn first.
    SetDialogItemBitmap(12, 560);
    SetDialogItemBitmapByValue(12, 560, 3);
    EXPECT_FALSE(GetWindowLongA(GetItemWindow(12), GWL_STYLE) & WS_VISIBLE);
    const auto* newest = dialogs::AnyItemRecord(dialog_, 12);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->kind, dialogs::kValueBitmapRecord);
    EXPECT_EQ(newest->bitmapId + newest->value, 563);
    SetAlertIconItem(6, 0);
    EXPECT_EQ(GetItemWindow(6), nullptr);
    EXPECT_EQ(dialogs::RecordOf(dialog_)->alertIcon, 0);

    ASSERT_TRUE(NewDialogPortItem(11));
    EXPECT_EQ(ClassOf(11), "QX3DlogPort");
    static int drawn;
    drawn = 0;
    SetItemDrawProc(dialog_, 11, [](DialogPtr, int16_t) { ++drawn; });
    DrawDialogPortItem(dialog_, 11);
    EXPECT_EQ(drawn, 1);
    const GrafPtr was = CurrentPort;
    Rect r{};
    GrafPtr port = GetDialogPortItem(dialog_, 11, &r, true);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(CurrentPort, port);
    EXPECT_EQ(port->window, GetItemWindow(11));
    EXPECT_EQ(r.left, 0);
    EXPECT_GT(r.right, 0);
    GetDialogPortItem(dialog_, 11, &r, false);
    EXPECT_EQ(CurrentPort, was);
    EXPECT_EQ(GetDialogPortItem(dialog_, 10, &r, true), nullptr);
}

// An item record that cannot be made: the dialog stays, reports error 2
// once and answers its cancel item; a picture is just not shown.
TEST_F(DialogItemsTest, ARecordThatCannotBeMadeCancelsTheDialog) {
    SetErrorReportHookForTest(Reported);
    FailNextItemRecordForTest();
    SetItemIcon(9, 1);
    EXPECT_TRUE(g_reported.empty());
    EXPECT_FALSE(dialogs::RecordOf(dialog_)->failed);

    FailNextItemRecordForTest();
    responder.ExpectAlert(9999, 1);  // error 2: out of memory, told once
    SetItemPopupMenu(13, 0, 1, Menu(13000, "one;two"), 1, 0, 1);
    EXPECT_EQ(GetCurrentDialog(), dialog_);
    FailNextItemRecordForTest();
    SetPasswordItem(8, 10);
    EXPECT_EQ(g_reported, std::vector<int16_t>{2});
    int16_t hit = 0;
    ModalDialog(dialog_, &hit);
    EXPECT_EQ(hit, 2);
    DisposeDialog(&dialog_);
    DisposeMenus();
}

}  // namespace
