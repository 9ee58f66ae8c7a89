// Combo boxes: the drop-down list as a window of its own, the order of the
// notifications, the keys, the edit part and owner drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "plat/ui_input.h"
#include "qxtest/images.h"
#include "tests/control_host.h"
#include "win/combo_boxes.h"
#include "win/input.h"
#include "win/paint.h"

namespace {

class ComboBoxes : public qxtest::ControlHost {
  protected:
    HWND MakeCombo(DWORD style, const std::vector<std::string>& items = {"Arial", "Courier",
                                                                         "Times", "Verdana"}) {
        OpenHost();
        HWND combo = Control("ComboBox", style | WS_TABSTOP, RECT{20, 20, 180, 160}, 5);
        for (const std::string& s : items)
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        PumpUntilIdle();
        got.clear();
        return combo;
    }
    std::vector<int> Notifications() {
        std::vector<int> out;
        for (const Entry& e : Take(WM_COMMAND))
            if (LOWORD(e.wp) == 5) out.push_back(static_cast<SHORT>(HIWORD(e.wp)));
        return out;
    }
    // The open list: the top-level "ComboLBox" window on the screen.
    static HWND OpenList(HWND combo) {
        RECT r;
        SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
        RECT w;
        GetWindowRect(combo, &w);
        HWND list = WindowFromPoint(POINT{w.left + 10, w.bottom + 5});
        char cls[32] = {};
        GetClassNameA(list, cls, sizeof cls);
        return std::string(cls) == "ComboLBox" ? list : nullptr;
    }
};

TEST_F(ComboBoxes, DropDownListOpensWithF4AndAClickedItemEndsIt) {
    HWND combo = MakeCombo(CBS_DROPDOWNLIST);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    PumpUntilIdle();
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SETFOCUS}));
    Press(VK_F4);
    PumpUntilIdle();
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_DROPDOWN}));
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = OpenList(combo);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetParent(list), host);  // a top-level window owned by the host
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    ClickAt(list, POINT{10, (item.top + item.bottom) / 2});
    PumpUntilIdle();
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    char text[32] = {};
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "Times");
    EXPECT_EQ(GetFocus(), combo);
}

// What a combo box hears from its own list, by subclassing it.
WNDPROC comboProc = nullptr;
std::vector<int> fromList;
LRESULT CALLBACK ListSpy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    char cls[32] = {};
    if (m == WM_COMMAND && lp) GetClassNameA(reinterpret_cast<HWND>(lp), cls, sizeof cls);
    if (std::string(cls) == "ComboLBox") fromList.push_back(static_cast<SHORT>(HIWORD(wp)));
    return CallWindowProcA(comboProc, w, m, wp, lp);
}

TEST_F(ComboBoxes, EscapeCancelsAndKeepsTheOldSelection) {
    HWND combo = MakeCombo(CBS_DROPDOWNLIST);
    fromList.clear();
    comboProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListSpy)));
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SetFocus(combo);
    plat::KeyDown(VK_MENU);
    Press(VK_DOWN);  // Alt+Down opens too
    plat::KeyUp(VK_MENU);
    PumpUntilIdle();
    Press(VK_DOWN);  // moves in the open list
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    Press(VK_ESCAPE);
    PumpUntilIdle();
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE,
                                                 CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The list itself told the combo box that its selection was cancelled;
    // a list closed with Enter does not.
    EXPECT_EQ(std::count(fromList.begin(), fromList.end(), LBN_SELCANCEL), 1);
    Press(VK_F4);
    Press(VK_RETURN);
    PumpUntilIdle();
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(std::count(fromList.begin(), fromList.end(), LBN_SELCANCEL), 1);
}

TEST_F(ComboBoxes, ClosedDropDownListTakesArrowsAndTypeAhead) {
    HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT);
    SetFocus(combo);
    PumpUntilIdle();
    Notifications();
    Press(VK_DOWN);
    Press(VK_DOWN);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
    TypeText("v");
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SELCHANGE}));
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBoxes, TypingIntoTheEditPartUpdatesThenChanges) {
    HWND combo = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    SetFocus(combo);
    PumpUntilIdle();
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SETFOCUS}));
    TypeText("Ti");
    PumpUntilIdle();
    EXPECT_EQ(Notifications(),
              (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    char text[32] = {};
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "Ti");
    // Choosing an item writes the edit part without edit notifications.
    SendMessageA(combo, CB_SETCURSEL, 3, 0);
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "Verdana");
    EXPECT_TRUE(Notifications().empty());
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELONG(1, 3));
    DWORD start = 0, end = 0;
    SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    // F4 from the edit part opens the list.
    Press(VK_F4);
    PumpUntilIdle();
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_DROPDOWN}));
    Press(VK_RETURN);
    PumpUntilIdle();
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboBoxes, OpenListIsItsOwnWindowOnTheScreen) {
    HWND combo = MakeCombo(CBS_DROPDOWNLIST);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    PumpUntilIdle();
    RECT dropped;
    SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    HWND list = OpenList(combo);
    ASSERT_NE(list, nullptr);
    RECT lr;
    GetWindowRect(list, &lr);
    RECT cr;
    GetWindowRect(combo, &cr);
    EXPECT_EQ(lr.top, cr.bottom);
    EXPECT_EQ(lr.left, cr.left);
    const plat::Image screen = *plat::CaptureScreen();
    // The host and the list below its combo box.
    plat::Image part;
    part.width = 260;
    part.height = 200;
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) part.pixels.push_back(screen.At(50 + x, 50 + y));
    qxtest::ExpectImage(part, "platform/tests/controls/golden/combo_open.png");
    // Another window taking the capture closes the list, cancelled.
    got.clear();
    SetCapture(host);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    ReleaseCapture();
}

TEST_F(ComboBoxes, OwnerDrawnFieldIsDrawnAsTheComboBoxEdit) {
    std::vector<DRAWITEMSTRUCT> drawn;
    answer = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_MEASUREITEM) {
            reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 18;
            return TRUE;
        }
        if (m == WM_DRAWITEM) {
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        return std::nullopt;
    };
    HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    SendMessageA(combo, CB_SETCURSEL, 2, 0);
    drawn.clear();
    UpdateWindow(combo);
    ASSERT_FALSE(drawn.empty());
    const DRAWITEMSTRUCT& d = drawn.back();
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(d.CtlID, 5u);
    EXPECT_EQ(d.hwndItem, combo);
    EXPECT_EQ(d.itemID, 2u);
    EXPECT_TRUE(d.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0), 18);
    // The open list's items are the combo box's, drawn by the same owner.
    drawn.clear();
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    UpdateWindow(OpenList(combo));
    ASSERT_FALSE(drawn.empty());
    for (const DRAWITEMSTRUCT& item : drawn) {
        EXPECT_EQ(item.hwndItem, combo);
        EXPECT_FALSE(item.itemState & ODS_COMBOBOXEDIT);
        EXPECT_EQ((item.itemState & ODS_SELECTED) != 0, item.itemID == 2) << item.itemID;
    }
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboBoxes, ScrollBarStylesBelongToTheListOnly) {
    for (DWORD kind : {DWORD{CBS_DROPDOWNLIST}, DWORD{CBS_DROPDOWN}, DWORD{CBS_SIMPLE}}) {
        SCOPED_TRACE(kind);
        HWND combo = MakeCombo(kind | WS_VSCROLL | WS_HSCROLL);
        EXPECT_EQ(GetWindowLongA(combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
        RECT window, client;
        GetWindowRect(combo, &window);
        GetClientRect(combo, &client);
        EXPECT_EQ(client.right, window.right - window.left);  // no bar beside the field
        EXPECT_EQ(client.bottom, window.bottom - window.top);
        DestroyWindow(GetParent(combo));
    }
}

TEST_F(ComboBoxes, SimpleComboShowsItsListBelowTheField) {
    HWND combo = MakeCombo(CBS_SIMPLE);
    RECT cr;
    GetWindowRect(combo, &cr);
    EXPECT_EQ(cr.bottom - cr.top, 140);  // keeps its height
    HWND list = GetDlgItem(combo, 1000);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowVisible(list));
    ASSERT_NE(GetDlgItem(combo, 1001), nullptr);
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    ClickAt(list, POINT{10, (item.top + item.bottom) / 2});
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    char text[32] = {};
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "Courier");
    EXPECT_EQ(SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
}

}  // namespace
