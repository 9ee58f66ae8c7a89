// List boxes: sorting, the selection kinds under the mouse, searching and
// type-ahead, owner drawing, notifications and LB_DIR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ui_input.h"
#include "tests/control_host.h"
#include "win/files.h"
#include "win/input.h"
#include "win/list_boxes.h"
#include "win/paint.h"
#include "win/scroll_bars.h"

namespace {

// Drives list boxes inside a host window with messages, mouse clicks and keys, and checks the
// state the list reports and what it tells its owner. MakeList opens the host, fills a list and
// then empties the host's log, so the notifications read later come from the test's own actions.
// Tests that play the owner set the answer callback before adding items, since the list asks for
// heights and comparisons while items are being added. Time passes by calls to Advance, which keep
// two clicks from pairing into a double click and end a type-ahead prefix. A test that needs a
// second list destroys the host and clears its handle before calling MakeList again.
class ListBoxes : public qxtest::ControlHost {
  protected:
    HWND MakeList(DWORD style, const std::vector<std::string>& items = {}) {
        OpenHost();
        // The rectangle holds corners, so the list is 200 wide and 160 high. The height and
        // scrolling tests calculate with that 160.
        HWND list = Control("ListBox", style, RECT{10, 10, 210, 170}, 7);
        for (const std::string& s : items)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        // Pumped before the log is cleared, so that messages still queued from creation are
        // dropped with the rest.
        PumpUntilIdle();
        got.clear();
        return list;
    }
    static std::vector<std::string> Texts(HWND list) {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // The length leaves out the terminator, which LB_GETTEXT writes over the string's own.
            // This suits lists that hold strings; one without them would copy the item's data
            // instead.
            std::string s(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
            out.push_back(s);
        }
        return out;
    }
    static std::vector<int> Selected(HWND list) {
        // Room for 64 indices, more than the selection tests need. A single-selection list answers
        // LB_ERR, which becomes an empty result here, so those tests read LB_GETCURSEL instead.
        std::vector<int> out(64);
        const auto n =
            SendMessageA(list, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
        out.resize(static_cast<size_t>(n < 0 ? 0 : n));
        return out;
    }
    // The notification codes the host got from the list, taken.
    std::vector<int> Notifications() {
        std::vector<int> out;
        // The code is the high word of wParam, read as signed because a list box can also send
        // negative codes, such as LBN_ERRSPACE.
        for (const Entry& e : Take(WM_COMMAND)) out.push_back(static_cast<SHORT>(HIWORD(e.wp)));
        return out;
    }
    // Clicks halfway down the item with the optional key held only for that click. It does not
    // scroll, so the item must already be in view.
    void ClickItem(HWND list, int i, int key = 0) {
        RECT r;
        SendMessageA(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        if (key) plat::KeyDown(key);
        ClickAt(list, POINT{r.left + 5, (r.top + r.bottom) / 2});
        if (key) plat::KeyUp(key);
        PumpUntilIdle();
    }
};

TEST_F(ListBoxes, IntegralHeightFollowsTheFontSetAfterCreation) {
    // Made in the system font, then given a dialog's font as a dialog does:
    // whole items of that font, as near the asked height as they fit.
    HWND list = MakeList(WS_BORDER, {"one", "two", "three", "four", "five", "six", "seven", "eight",
                                     "nine", "ten", "eleven", "twelve", "thirteen"});
    // A negative height asks for the height of the characters, not of the whole cell.
    HFONT font =
        CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Read after the font change, since the item height follows the font.
    const auto item = static_cast<LONG>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client, window;
    GetClientRect(list, &client);
    GetWindowRect(list, &window);
    EXPECT_EQ(client.bottom % item, 0) << item;
    EXPECT_LE(window.bottom - window.top, 160);
    // Less than one item may be lost to rounding. If items were 13 high, the border would leave
    // 158 for them, twelve would take 156, and the window would be 158 high: above 160 - 13 = 147
    // and not over 160.
    EXPECT_GT(window.bottom - window.top, 160 - item);
    // A size from outside is the height asked for from then on.
    SetWindowPos(list, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(list, &client);
    EXPECT_EQ(client.bottom % item, 0);
    SendMessageA(list, WM_SETFONT, 0, TRUE);  // the system font again
    const auto systemItem = static_cast<LONG>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    GetClientRect(list, &client);
    GetWindowRect(list, &window);
    EXPECT_EQ(client.bottom % systemItem, 0);
    // Measured against the 100 asked for, not against the height already rounded for the other
    // font; otherwise each font change could shrink the list further.
    EXPECT_GT(window.bottom - window.top, 100 - systemItem);
    // The window goes before the font, because WM_SETFONT does not pass ownership to the control
    // and a font in use must not be deleted.
    DestroyWindow(list);
    DeleteObject(font);
}

TEST_F(ListBoxes, SortedListOrdersNamesWithoutRegardToCase) {
    HWND list = MakeList(LBS_SORT, {"delta", "Alpha", "charlie", "Bravo", "alpha2", "ECHO", "b"});
    // A name that is the start of another comes first: "b" before "Bravo" and "Alpha" before
    // "alpha2".
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Alpha", "alpha2", "b", "Bravo", "charlie",
                                                     "delta", "ECHO"}));
    // LB_INSERTSTRING places where told, sorted or not; -1 appends.
    SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zulu"));
    SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("aaa"));
    EXPECT_EQ(Texts(list).front(), "zulu");
    EXPECT_EQ(Texts(list).back(), "aaa");
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("x")), LB_ERR);
    // Returns how many items are left. Seven were added and two inserted, and the refused index 99
    // added nothing, so deleting one leaves eight.
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 8);
    // With eight items the last index is 7, so 8 is already out of range.
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 8, 0), LB_ERR);
    SendMessageA(list, LB_SETITEMDATA, 2, 0x1234);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 2, 0), 0x1234);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
}

// Extended selection: a click selects one item and sets the anchor, a
// Shift+click selects anchor ... item alone, a Ctrl+click toggles one item
// and keeps the rest.
TEST_F(ListBoxes, ExtendedSelectionFollowsClicksWithShiftAndCtrl) {
    HWND list = MakeList(LBS_EXTENDEDSEL | LBS_NOTIFY, {"a", "b", "c", "d", "e", "f"});
    // Each row starts from the selection the row before left, so the order matters. Key 0 stands
    // for a plain click.
    struct ClickCase {
        int item, key;
        std::vector<int> selected;
    } steps[] = {
        {1, 0, {1}},
        {4, VK_SHIFT, {1, 2, 3, 4}},
        {2, VK_SHIFT, {1, 2}},  // the anchor stays at the first click
        {5, VK_CONTROL, {1, 2, 5}},
        {1, VK_CONTROL, {2, 5}},
        {3, 0, {3}},
    };
    for (const ClickCase& s : steps) {
        ClickItem(list, s.item, s.key);
        EXPECT_EQ(Selected(list), s.selected) << "click on " << s.item << " key " << s.key;
        // The caret goes to the clicked item even when Ctrl has just deselected it, as on item 1
        // in the fifth row.
        EXPECT_EQ(SendMessageA(list, LB_GETCARETINDEX, 0, 0), s.item);
    }
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 1);
    // Selection by message.
    SendMessageA(list, LB_SELITEMRANGE, TRUE, MAKELONG(0, 2));
    // The range adds to the selection: 0 to 2 join item 3, still selected from the last click.
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2, 3}));
    // Index -1 applies the change to the whole list.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    EXPECT_TRUE(Selected(list).empty());
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), LB_ERR);  // single selection only
}

TEST_F(ListBoxes, SingleSelectionNotifiesOnChangeAndDoubleClick) {
    HWND list = MakeList(LBS_NOTIFY, {"one", "two", "three"});
    ClickItem(list, 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    // The click first gives the list the focus and then changes the selection, and the owner hears
    // of both in that order.
    EXPECT_EQ(Notifications(), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    Advance(1000);       // apart from a double click
    ClickItem(list, 1);  // no change
    EXPECT_TRUE(Notifications().empty());
    Advance(1000);
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    DoubleClickAt(list, POINT{5, r.top + 2});
    PumpUntilIdle();
    // The first press of the pair moves the selection from item 1 to item 2, and the second
    // reports the double click. The focus was already here, so it is not announced again.
    EXPECT_EQ(Notifications(), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
    // Without LBS_NOTIFY only the focus is told.
    DestroyWindow(host);
    // The destroyed window's handle must not be used again, so it is cleared before MakeList opens
    // another host.
    host = nullptr;
    HWND quiet = MakeList(0, {"one", "two"});
    ClickItem(quiet, 1);
    EXPECT_EQ(Notifications(), (std::vector<int>{LBN_SETFOCUS}));
    EXPECT_EQ(SendMessageA(quiet, LB_SETCURSEL, 5, 0), LB_ERR);
    // Index -1 clears the selection. The answer equals LB_ERR although the request was carried
    // out.
    EXPECT_EQ(SendMessageA(quiet, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), -1);
    EXPECT_EQ(SendMessageA(quiet, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxes, FindingMatchesPrefixesWithoutCaseAndWraps) {
    // Not sorted, so "arabic" stays last at index 4, and the searches for "ar" have matches at
    // both ends of the list.
    HWND list = MakeList(0, {"Arial", "Courier", "Courier New", "Times", "arabic"});
    struct Case {
        UINT msg;
        // The search begins with the item after this one, and -1 begins at the top. From 1, "COUR"
        // therefore finds Courier New at 2 and not Courier itself.
        int start;
        const char* text;
        LRESULT found;
    } cases[] = {
        {LB_FINDSTRING, -1, "cour", 1},
        {LB_FINDSTRING, 1, "COUR", 2},
        {LB_FINDSTRING, 2, "cour", 1},  // wraps past the end
        {LB_FINDSTRING, 0, "ar", 4},
        {LB_FINDSTRING, 4, "ar", 0},
        {LB_FINDSTRING, -1, "x", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, "courier", 1},
        {LB_FINDSTRINGEXACT, 1, "Courier", 1},  // only itself after a full round
        {LB_FINDSTRINGEXACT, -1, "Cour", LB_ERR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(list, c.msg, static_cast<WPARAM>(c.start),
                               reinterpret_cast<LPARAM>(c.text)),
                  c.found)
            << c.text << " from " << c.start;
    // Finds by prefix as LB_FINDSTRING does, but also selects the match and returns its index.
    EXPECT_EQ(
        SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("t")),
        3);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(ListBoxes, TypeAheadSpellsAPrefixOnTheClock) {
    // Sorted, the indices are Arabic 0, Arial 1, Courier 2, Tahoma 3 and Times 4.
    HWND list = MakeList(LBS_SORT | LBS_NOTIFY, {"Courier", "Arial", "Times", "Arabic", "Tahoma"});
    SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>("Courier"));
    // Typed keys go to the window with the focus, so the list needs it before the first letter.
    SetFocus(list);
    TypeText("ar");
    PumpUntilIdle();
    // "a" finds Arabic (the first after Courier, wrapping), "ar" keeps
    // Arabic: Arabic < Arial; "ari" moves on.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    // No time has passed on the test's clock, so the letter extends "ar" to "ari", which rules out
    // Arabic.
    TypeText("i");
    PumpUntilIdle();
    EXPECT_EQ(Texts(list)[static_cast<size_t>(SendMessageA(list, LB_GETCURSEL, 0, 0))], "Arial");
    Advance(2000);  // a pause starts a new prefix
    TypeText("t");
    PumpUntilIdle();
    // From Arial, the next name starting with "t" is Tahoma at 3, ahead of Times at 4.
    EXPECT_EQ(Texts(list)[static_cast<size_t>(SendMessageA(list, LB_GETCURSEL, 0, 0))], "Tahoma");
    Press(VK_END);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 4);
    // HOME goes to item 0 and DOWN from there to 1. The two keys are handled in the order they
    // were pressed, so one pump after both is enough.
    Press(VK_HOME);
    Press(VK_DOWN);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
}

// The brief's own case: "ar" typed while Courier is selected selects Arial
// in a list holding no other name starting with "ar".
TEST_F(ListBoxes, TypingArAfterCourierSelectsArial) {
    HWND list = MakeList(LBS_SORT, {"Arial", "Courier", "Times New Roman", "Wingdings"});
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    SetFocus(list);
    // The first letter has to wrap from Courier round to Arial, and the second must leave it
    // there.
    TypeText("ar");
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(ListBoxes, OwnerDrawnVariableItemsAreMeasuredAndDrawn) {
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<DELETEITEMSTRUCT> deleted;
    const UINT heights[] = {20, 0, 1000, 30};  // 0 and 1000 are kept within 1 ... 255
    answer = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // Without LBS_HASSTRINGS, the value given to LB_ADDSTRING becomes the item's data. It
            // runs from 1 to 4 here, hence the minus one.
            mis->itemHeight = heights[mis->itemData - 1];
            measured.push_back(*mis);
            return TRUE;
        }
        if (m == WM_DELETEITEM) {
            deleted.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lp));
            return TRUE;
        }
        if (m == WM_DRAWITEM) {
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        return std::nullopt;
    };
    // The list is made without MakeList because its items are plain numbers. The owner's answers
    // are already in place, since a variable-height list asks for each height as the item is
    // added.
    OpenHost();
    // The list is 390 high and its items add up to 20 + 1 + 255 + 30 = 306, so the last one is in
    // view and gets drawn.
    HWND list =
        Control("ListBox", LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 210, 400}, 9);
    for (ULONG_PTR d = 1; d <= 4; ++d) SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
    // A fatal check, because the loop below indexes four entries.
    ASSERT_EQ(measured.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(measured[i].CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(measured[i].CtlID, 9u);
        EXPECT_EQ(measured[i].itemID, i);
    }
    const int expected[] = {20, 1, 255, 30};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, i, 0), expected[i]);
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 20 + 1 + 255);
    // Items without strings read back their data.
    ULONG_PTR data = 0;
    // The message copies the data value itself into the buffer, so the buffer must be large enough
    // for a ULONG_PTR.
    SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(data, 3u);
    SendMessageA(list, LB_SETCURSEL, 3, 0);
    // Drops earlier drawing so that only the repaint made by UpdateWindow is examined, with item 3
    // already selected.
    drawn.clear();
    UpdateWindow(list);
    bool sawSelected = false;
    for (const DRAWITEMSTRUCT& d : drawn) {
        EXPECT_EQ(d.hwndItem, list);
        EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        if (d.itemID == 3) {
            EXPECT_TRUE(d.itemState & ODS_SELECTED);
            EXPECT_EQ(d.rcItem.top, 276);
            EXPECT_EQ(d.itemData, 4u);
            sawSelected = true;
        } else {
            EXPECT_FALSE(d.itemState & ODS_SELECTED) << d.itemID;
        }
    }
    // Without this the loop would also pass if item 3 had not been drawn.
    EXPECT_TRUE(sawSelected);
    // Deleting an owner-drawn item tells the owner.
    SendMessageA(list, LB_DELETESTRING, 1, 0);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].itemID, 1u);
    EXPECT_EQ(deleted[0].itemData, 2u);
}

TEST_F(ListBoxes, SortedOwnerDrawnItemsWithoutStringsAskTheOwnerToCompare) {
    // Set before the first item goes in, because each insertion into the sorted list may need the
    // owner's verdict. A negative answer puts the first item ahead, a positive one behind.
    answer = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m != WM_COMPAREITEM) return std::nullopt;
        auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lp);
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    };
    HWND list = MakeList(LBS_OWNERDRAWFIXED | LBS_SORT);
    for (LPARAM d : {50, 10, 40, 20}) SendMessageA(list, LB_ADDSTRING, 0, d);
    std::vector<LRESULT> order;
    for (int i = 0; i < 4; ++i) order.push_back(SendMessageA(list, LB_GETITEMDATA, i, 0));
    EXPECT_EQ(order, (std::vector<LRESULT>{10, 20, 40, 50}));
    // Shows that the order came from the owner's answers and not from the list comparing the
    // values by itself.
    EXPECT_FALSE(Take(WM_COMPAREITEM).empty());
}

TEST_F(ListBoxes, DirListsMatchingFilesAndBracketedFolders) {
    for (const char* name : {"C:\\README.TXT", "C:\\notes.txt", "C:\\data.dat"}) {
        // CREATE_NEW fails if the name exists, so the test needs a drive that does not yet hold
        // these files.
        HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        CloseHandle(h);
    }
    // The folder's name fits the *.TXT pattern on purpose for the first listing, which must leave
    // it out because folders were not asked for.
    ASSERT_TRUE(CreateDirectoryA("C:\\LETTERS.TXT", nullptr));
    ASSERT_TRUE(CreateDirectoryA("C:\\Work", nullptr));
    HWND list = MakeList(LBS_SORT);
    // The answer is the index of the last name added, so zero or more means success and LB_ERR is
    // negative.
    EXPECT_GE(SendMessageA(list, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("C:\\*.TXT")), 0);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"notes.txt", "README.TXT"}));
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>("C:\\*.*"));
    const auto all = Texts(list);
    // Looks only for the names made here, so other entries in the root folder do no harm.
    for (const char* want : {"[LETTERS.TXT]", "[Work]", "data.dat", "notes.txt", "README.TXT"})
        EXPECT_NE(std::find(all.begin(), all.end(), want), all.end()) << want;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // DDL_EXCLUSIVE drops the ordinary files that DDL_DIRECTORY alone would still list.
    SendMessageA(list, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("C:\\*.*"));
    for (const std::string& s : Texts(list)) EXPECT_EQ(s.front(), '[') << s;
}

TEST_F(ListBoxes, TheVerticalBarFollowsTheItemsAndScrollsThem) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("item " + std::to_string(100 + i));
    HWND list = MakeList(WS_VSCROLL, many);
    // Whole items in the 160 pixel height. With items 16 high that would be 10, and the last full
    // page would start at 40 - 10 = 30.
    const int perPage = static_cast<int>(160 / SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    // The range ends at the last index, not at the count: 40 items give 39.
    EXPECT_EQ(si.nMax, 39);
    EXPECT_EQ(static_cast<int>(si.nPage), perPage);
    SendMessageA(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), perPage);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), perPage);
    SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 40 - perPage);
    // The caret kept in view.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
    // Few items: the bar goes away.
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // The style bit itself is removed, so the bar is gone and not merely greyed.
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    // An item from a point: the index, and whether the point lies past the items.
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
    EXPECT_EQ(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELONG(5, 2)), MAKELONG(0, 0));
    // The point lies inside the list but below its only item. The low word still names the nearest
    // item, 0, and the high word 1 says that the point missed it.
    EXPECT_EQ(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELONG(5, 150)), MAKELONG(0, 1));
}

// LBS_WANTKEYBOARDINPUT: the owner sees each key first with the caret; -2
// means handled, an index moves the caret there, -1 leaves it to the list.
TEST_F(ListBoxes, WantKeyboardInputAsksTheOwnerFirst) {
    std::vector<std::pair<int, int>> asked;  // (key, caret)
    LRESULT reply = -1;
    // The low word of wParam is the key and the high word the caret before the key acts. The reply
    // is captured by reference, so the loop below changes what the owner answers.
    answer = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_VKEYTOITEM) return std::nullopt;
        asked.emplace_back(LOWORD(wp), HIWORD(wp));
        return reply;
    };
    HWND list = MakeList(LBS_WANTKEYBOARDINPUT, {"a", "b", "c", "d"});
    SetFocus(list);
    struct Reply {
        LRESULT reply;
        int selected;
    } steps[] = {{-1, 1}, {-2, 1}, {3, 3}};
    for (const Reply& step : steps) {
        reply = step.reply;
        Press(VK_DOWN);
        PumpUntilIdle();
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), step.selected) << step.reply;
    }
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], std::make_pair(VK_DOWN, 0));
    // The caret is still 1 at the third key, which shows that the -2 before it moved nothing.
    EXPECT_EQ(asked[2], std::make_pair(VK_DOWN, 1));
}

// LBS_MULTIPLESEL toggles clicked items; LBS_NOSEL selects nothing.
TEST_F(ListBoxes, MultipleSelectionTogglesAndNoSelectionStaysEmpty) {
    HWND multi = MakeList(LBS_MULTIPLESEL, {"a", "b", "c"});
    ClickItem(multi, 0);
    // Moves the clock on so that this click and the next cannot count as a double click.
    Advance(1000);
    ClickItem(multi, 2);
    EXPECT_EQ(Selected(multi), (std::vector<int>{0, 2}));
    Advance(1000);
    ClickItem(multi, 0);
    // The second click on item 0 takes it out again and leaves item 2 selected.
    EXPECT_EQ(Selected(multi), (std::vector<int>{2}));
    DestroyWindow(host);
    host = nullptr;
    HWND none = MakeList(LBS_NOSEL, {"a", "b"});
    ClickItem(none, 1);
    EXPECT_EQ(SendMessageA(none, LB_GETCURSEL, 0, 0), LB_ERR);
}

}  // namespace
