// List boxes, combo boxes and scroll bars in a dialog made from a template:
// the dialog's keyboard gives them arrows and characters, an open combo
// list takes Enter before the dialog's default button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxtest/desktop.h"
#include "win/combo_boxes.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/scroll_bars.h"

namespace {

// A DIALOG template in memory, as the resource compiler lays it out
// (win/resources_formats.h: packed, cp1252 texts).
class TemplateBuilder {
  public:
    TemplateBuilder(DWORD style, short cx, short cy, const char* title, WORD items) {
        Dword(style);
        Dword(0);
        Word(items);
        for (short v : {short{10}, short{10}, cx, cy}) Word(static_cast<WORD>(v));
        bytes_.push_back(0);  // no menu
        bytes_.push_back(0);  // the dialog class
        Text(title);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classOrdinal,
              const char* text = "") {
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
        Word(id);
        bytes_.push_back(0xFF);
        Word(classOrdinal);
        Text(text);
        Word(0);  // no creation data
    }
    const void* Data() const { return bytes_.data(); }

  private:
    void Word(WORD w) {
        bytes_.push_back(static_cast<BYTE>(w));
        bytes_.push_back(static_cast<BYTE>(w >> 8));
    }
    void Dword(DWORD d) {
        Word(static_cast<WORD>(d));
        Word(static_cast<WORD>(d >> 16));
    }
    void Text(const char* s) {
        for (; *s; ++s) bytes_.push_back(static_cast<BYTE>(*s));
        bytes_.push_back(0);
    }
    std::vector<BYTE> bytes_;
};

constexpr int kList = 10, kCombo = 11, kBar = 12;

struct Seen {
    std::vector<std::pair<int, int>> notices;  // (id, code)
    LRESULT listChoice = -2, comboChoice = -2;
};
Seen seen;

INT_PTR CALLBACK ListsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            for (const char* s : {"red", "green", "blue", "black"}) {
                SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
                SendDlgItemMessageA(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            }
            SendDlgItemMessageA(dlg, kList, LB_SETCURSEL, 0, 0);
            SendDlgItemMessageA(dlg, kCombo, CB_SETCURSEL, 0, 0);
            SetScrollRange(GetDlgItem(dlg, kBar), SB_CTL, 0, 10, FALSE);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK) {
                seen.listChoice = SendDlgItemMessageA(dlg, kList, LB_GETCURSEL, 0, 0);
                seen.comboChoice = SendDlgItemMessageA(dlg, kCombo, CB_GETCURSEL, 0, 0);
                EndDialog(dlg, IDOK);
            } else {
                seen.notices.emplace_back(LOWORD(wp), static_cast<SHORT>(HIWORD(wp)));
            }
            return TRUE;
        default:
            return FALSE;
    }
}

using DialogLists = qxtest::Desktop;

TEST_F(DialogLists, KeysReachTheListsAndAnOpenComboTakesEnter) {
    seen = {};
    TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 200, 120, "Lists", 4);
    t.Item(LBS_STANDARD | WS_TABSTOP, 5, 5, 80, 60, kList, 0x83);
    t.Item(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 95, 5, 80, 60, kCombo, 0x85);
    t.Item(SBS_HORZ, 5, 75, 80, 10, kBar, 0x84);
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 95, 95, 50, 14, IDOK, 0x80, "OK");
    Expect("Lists", [&](HWND dlg) {
        char cls[32] = {};
        GetClassNameA(GetDlgItem(dlg, kBar), cls, sizeof cls);
        EXPECT_STREQ(cls, "ScrollBar");
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kList));
        Press(VK_DOWN);
        Press(VK_DOWN);  // the list sorted: black, blue, green, red
        Press(VK_TAB);
    });
    // Keys go to the window with the focus when they are pressed: the rest
    // waits for the Tab to be served.
    Expect("Lists", [&](HWND) {
        Press(VK_F4);
        Press(VK_DOWN);
        Press(VK_RETURN);  // closes the open list, not the dialog
    });
    Expect("Lists", [&](HWND dlg) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kCombo));
        EXPECT_FALSE(SendDlgItemMessageA(dlg, kCombo, CB_GETDROPPEDSTATE, 0, 0));
        Press(VK_RETURN);  // the default button
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.Data(), nullptr, ListsProc, 0), IDOK);
    EXPECT_EQ(seen.listChoice, 2);
    EXPECT_EQ(seen.comboChoice, 1);
    const std::vector<std::pair<int, int>> want = {
        {kList, LBN_SELCHANGE}, {kList, LBN_SELCHANGE}, {kList, LBN_KILLFOCUS},
        {kCombo, CBN_SETFOCUS}, {kCombo, CBN_DROPDOWN}, {kCombo, CBN_SELCHANGE},
        {kCombo, CBN_SELENDOK}, {kCombo, CBN_CLOSEUP},  {kCombo, CBN_KILLFOCUS}};
    // LBN_SETFOCUS comes first, from the dialog's initial focus.
    ASSERT_FALSE(seen.notices.empty());
    EXPECT_EQ(seen.notices.front(), std::make_pair(kList, LBN_SETFOCUS));
    const std::vector<std::pair<int, int>> after(seen.notices.begin() + 1, seen.notices.end());
    EXPECT_EQ(after, want);
}

}  // namespace
