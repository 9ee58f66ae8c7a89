// The list control driven as a user drives it: clicks, double clicks,
// drags, keys and type-ahead through the platform's input and the list
// window's procedure, and the scrolling and selection calls owners make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/support/list_control.h"
#include "app/support/list_link_services.h"
#include "app_fixture.h"
#include "list_user.h"
#include "list_window_fixture.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "reference_script.h"
#include "toolbox/datetime.h"
#include "toolbox/font_table.h"
#include "toolbox/port_coords.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"

namespace {

using listtest::P;

// Puts a list with an exact number of visible rows on an item window and reads back its texts and
// selection. Later moves the clock past the double-click time, which separates clicks and typed
// texts that would otherwise belong together.
class ListInputTest : public listtest::ListWindowFixture {
  protected:
    static constexpr int16_t kListItem = 7;
    // A list of `visible` rows of the texts (stored rows).
    ListHandle Make(const std::vector<std::string>& rows, int visible = 10, uint16_t style = 0) {
        HWND w = CreateWindowExA(0, "QX3List", "", WS_CHILD | WS_VISIBLE, 8, 8, 200, 300, parent_,
                                 reinterpret_cast<HMENU>(intptr_t(kListItem)), nullptr, nullptr);
        // This first list only serves to learn the row height of the font. It is disposed of, the
        // window is resized and a second list is made, because a list takes its geometry from the
        // window at creation.
        list_ = NewListControl(parent_, nullptr, kListItem, font_, 9, 0, shell::kListVerticalBar,
                               false);
        // Exactly `visible` rows.
        const int height = visible * list_->rowHeight + 4;
        DisposeListControl(&list_);
        MoveWindow(w, 8, 8, 200, height, TRUE);
        list_ = NewListControl(parent_, nullptr, kListItem, font_, 9, 0, shell::kListVerticalBar,
                               false);
        list_->style = uint16_t(shell::kListStoredRows | style);
        AddListRows(list_, -1, int32_t(rows.size()));
        SetListRowCount(list_, int32_t(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) SetListCell(list_, int32_t(r), P(rows[r]).data());
        DrawListFocus(list_);
        return list_;
    }
    // Goes on until GetListCell refuses a row, so it needs no row count.
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        uint8_t text[256];
        for (int32_t r = 0; GetListCell(list_, r, text); ++r)
            out.emplace_back(reinterpret_cast<char*>(text + 1), text[0]);
        return out;
    }
    // Gives -1 when nothing is selected, and also when the selected number lies past the last row.
    int32_t Selected() const {
        int32_t row = -1;
        GetListSelection(list_, &row);
        return row;
    }
    // Keys pressed after more than the double-click time.
    void Later() { plat::AdvanceClock(int(GetDblTime() * 1000 / 60) + 50); }
};

TEST_F(ListInputTest, TypeAheadSearchesFromTheSelection) {
    Make({"apple", "banana", "beet", "cherry"});
    // Nothing is selected yet, so the search begins at the top and stops at "banana".
    apptest::TypeInList(list_, "b");
    EXPECT_EQ(Selected(), 1);
    // "bb" within the double-click time matches nothing: the search ends on
    // the row it started from.
    apptest::TypeInList(list_, "b");
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(shell::ListTypeAhead + 1), shell::ListTypeAhead[0]),
        "bb");
    EXPECT_EQ(Selected(), 1);
    Later();
    // The pause has started a new text, so this is "b" by itself and not "bbb". The search begins
    // after row 1 and finds "beet".
    apptest::TypeInList(list_, "b");
    EXPECT_EQ(Selected(), 2) << "one character searches after the selected row";
    // More than ten characters keep the first ten.
    Later();
    // Twelve letters are typed and "cherryxyzw" is kept. The first "c" already lands on row 3, the
    // letters up to "cherry" still match it, and the ones after that match nothing and leave the
    // selection where it is.
    apptest::TypeInList(list_, "cherryxyzwvu");
    EXPECT_EQ(shell::ListTypeAhead[0], shell::kTypeAheadMost);
    EXPECT_EQ(Selected(), 3) << "found by its first letters, kept when the ten match nothing";
}

TEST_F(ListInputTest, TypeAheadFindsNamesAfterColonsAndCellsOfTheSearchColumn) {
    Make({"::alpha", "::beta", "gamma"});
    // Colons in front of a name are skipped in the comparison, so "b" finds "::beta".
    apptest::TypeInList(list_, "b");
    EXPECT_EQ(Selected(), 1);
    // A search column beyond the row's cells compares as empty text.
    DisposeListControl(&list_);
    DestroyWindow(GetDlgItem(parent_, kListItem));
    Make({"", "", ""}, 10, shell::kListColumns);
    const char* cells[][2] = {{"one", "zeta"}, {"two", "yank"}, {"three", ""}};
    // The rows were made empty and now get their cells. The third row has only one, so the search
    // also meets a row without the column asked for.
    for (int32_t r = 0; r < 3; ++r) {
        uint8_t row[256] = {};
        AppendTextCell(P(cells[r][0]).data(), row);
        if (r < 2) AppendTextCell(P(cells[r][1]).data(), row);
        SetListCell(list_, r, row);
    }
    // Columns count from 1: 2 is the second cell, where "y" matches "yank" in row 1.
    list_->searchColumn = 2;
    Later();
    apptest::TypeInList(list_, "y");
    EXPECT_EQ(Selected(), 1);
    // In a ninth column each row compares as empty. "t" would match the first cells "two" and
    // "three", so a selection that stays on row 1 shows that the search does not fall back to
    // another cell.
    list_->searchColumn = 9;
    Later();
    apptest::TypeInList(list_, "t");
    EXPECT_EQ(Selected(), 1) << "no row has a ninth cell";
}

TEST_F(ListInputTest, SortedListsAreSearchedByHalving) {
    std::vector<std::string> rows;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) rows.push_back(std::string{a, b, 'x'});
    // 676 rows from "aax" to "zzx" in order; with two letters numbered from 0, the row number is
    // 26 times the first plus the second.
    Make(rows);
    list_->sorted = 1;
    // "m" is 12 and "q" is 16, which gives row 328, "mqx". The typed text is shorter than the
    // row's and sorts just before it.
    apptest::TypeInList(list_, "mq");
    EXPECT_EQ(Selected(), 12 * 26 + 16) << "the row the text would go before";
    EXPECT_TRUE(IsListRowVisible(list_, Selected()));
    int32_t n = 3;
    // Here the text is passed in and must match a whole row. The 3 in n is overwritten: "gbx" is
    // row 6 * 26 + 1 = 157, and a text that no row has gives false and -1.
    EXPECT_TRUE(FindListText(list_, P("gbx").data(), &n, false));
    EXPECT_EQ(n, 6 * 26 + 1);
    n = 3;
    EXPECT_FALSE(FindListText(list_, P("gb!").data(), &n, false));
    EXPECT_EQ(n, -1);
}

TEST_F(ListInputTest, NavigationKeys) {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back("Row " + std::to_string(r));
    Make(rows);
    ASSERT_EQ(list_->visibleRows, 10);
    ASSERT_EQ(list_->framedRow, 0);
    // One page of ten on from row 0 is row 10. It becomes the last row in view, so the top row is
    // 10 - 9 = 1.
    apptest::PressInList(list_, VK_NEXT);
    EXPECT_EQ(Selected(), 10);
    EXPECT_EQ(ListTopRow(list_), 1) << "scrolled so that it shows last";
    // The last of 25 rows is 24, and the furthest top row is 25 - 10 = 15.
    apptest::PressInList(list_, VK_END);
    EXPECT_EQ(Selected(), 24);
    EXPECT_EQ(ListTopRow(list_), 15);
    apptest::PressInList(list_, VK_HOME);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(ListTopRow(list_), 0);
    apptest::PressInList(list_, VK_DOWN);
    apptest::PressInList(list_, VK_DOWN);
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(list_->framedRow, 2);
    apptest::PressInList(list_, VK_UP);
    EXPECT_EQ(Selected(), 1);
    // Scroll part 22 from top 3 with 10 visible goes to 0.
    ScrollListBy(list_, 3);
    ASSERT_EQ(ListTopRow(list_), 3);
    // A whole page does not fit above row 3, so the top stops at 0.
    ListScroll(list_, shell::kListPageUp, 0, shell::kListVertical);
    EXPECT_EQ(ListTopRow(list_), 0);
    EXPECT_EQ(shell::ListLastAction, shell::kListScrollBar);
    ListScroll(list_, shell::kListPageDown, 0, shell::kListVertical);
    ListScroll(list_, shell::kListPageDown, 0, shell::kListVertical);
    EXPECT_EQ(ListTopRow(list_), 15) << "no further than the maximum";
}

TEST_F(ListInputTest, ChecksCycleAndFollowADrag) {
    Make({"a", "b", "c", "d", "e"}, 10, shell::kListCheckColumn);
    SetListRowFlag(list_, 2, shell::kRowCheckFixed, 1);
    // Clicks in the check column of row 0: 0 -> 1 -> 0.
    const Rect r0 = ListRowRect(list_, 0);
    // Clicks 4 pixels into the row at half its height, which is inside the check column. The click
    // is made in screen coordinates and only queued; the loop hands it to the list's window
    // procedure.
    auto clickCheck = [&](int32_t row) {
        const Rect r = ListRowRect(list_, row);
        POINT p{r.left + 4, (r.top + r.bottom) / 2};
        ClientToScreen(list_->port.window, &p);
        plat::Click(p);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    };
    (void)r0;
    // A new list has two check states, so one click gives 1 and the next goes round to 0.
    clickCheck(0);
    EXPECT_EQ(GetListRowFlag(list_, 0, shell::kRowCheckState), 1);
    EXPECT_EQ(shell::ListLastAction, shell::kListCheckCycled);
    EXPECT_EQ(list_->changed, 1);
    // Without the pause the second click would arrive as a double click.
    Later();
    clickCheck(0);
    EXPECT_EQ(GetListRowFlag(list_, 0, shell::kRowCheckState), 0);
    // A double click in the check column cycles without counting.
    Later();
    // This calls the list directly with a point in its own coordinates. False says that it does
    // not count as a double click on a row, which the owner would act on.
    EXPECT_FALSE(ListClick(list_, MakePoint(int16_t(r0.left + 4), int16_t(r0.top + 2)), true));
}

TEST_F(ListInputTest, DraggedRowsMoveOrChangePlaces) {
    struct Case {
        uint16_t style;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {shell::kListExchange, {"D", "B", "C", "A"}},
        {0, {"B", "C", "D", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The first round has no list yet; the later one removes the old list and its window, as
        // Make creates a new window with the same item number.
        if (list_) {
            DisposeListControl(&list_);
            DestroyWindow(GetDlgItem(parent_, kListItem));
        }
        Make({"A", "B", "C", "D"}, 10, uint16_t(shell::kListLeftColumn | c.style));
        list_->clickOptions = shell::kClickSelects;
        // Dragging "A" from row 0 to row 3 swaps it with "D" under kListExchange. Otherwise it is
        // taken out and put back at row 3, and "B", "C" and "D" each move up by one. In both cases
        // the selection and the frame go with "A".
        apptest::DragRow(list_, 0, 3);
        EXPECT_EQ(Rows(), c.after);
        EXPECT_EQ(Selected(), 3);
        EXPECT_EQ(list_->framedRow, 3);
        EXPECT_EQ(list_->changed, 1);
        EXPECT_EQ(shell::ListLastAction, shell::kListRowMoved);
    }
    // Control with the arrows moves the selected row; a fixed row stops it.
    SetListRowFlag(list_, 0, shell::kRowNotMovable, 1);
    // The list is still that of the last case, "B", "C", "D", "A", with "B" now fixed in place.
    // "D" is selected and moved up three times: the first move passes "C", and the other two are
    // stopped by the fixed row 0.
    SelectListRow(list_, 2, 1);
    apptest::MoveRowWithKeys(list_, VK_UP, 3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B", "D", "C", "A"}));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(shell::ListLastAction, shell::kListRowMoved);
}

TEST_F(ListInputTest, InsertIsADoubleClickOnTheSelection) {
    Make({"a", "b", "c"});
    // The point (32767, 32767) lies on no row; it stands for the selected row, which is how a key
    // can act as a double click.
    EXPECT_FALSE(ListClick(list_, MakePoint(32767, 32767), true)) << "no selection";
    SelectListRow(list_, 1, 1);
    EXPECT_TRUE(ListClick(list_, MakePoint(32767, 32767), true));
    // A disabled selected row does not count.
    list_->style |= shell::kListDisabledRows;
    SetListRowFlag(list_, 1, shell::kRowNotSelectable, 1);
    EXPECT_FALSE(ListClick(list_, MakePoint(32767, 32767), true));
}

TEST_F(ListInputTest, SelectionPastTheRowsIsNone) {
    Make({"a", "b", "c", "d"});
    SelectListRow(list_, 3, 1);
    // Rows 2 and 3 go and two rows stay. The record still says 3, so owners have to ask
    // GetListSelection, which checks the number against the rows and answers none.
    DeleteListRows(list_, 2, 2);
    EXPECT_EQ(list_->selectedRow, 3) << "the row keeps its number";
    int32_t row = 0;
    EXPECT_FALSE(GetListSelection(list_, &row));
    EXPECT_EQ(row, -1);
    DrawListFocus(list_);  // draws no inverted row past the last
}

// An owner's code that disposes of the list while a search reads its rows.
class DisposingLink final : public ListLinkServices {
  public:
    ListHandle* list = nullptr;
    int calls = 0;
    // The comma operator writes an empty text and then returns true.
    bool RowData(shell::ListRecord&, int32_t, uint8_t* data) override { return data[0] = 0, true; }
    bool RowText(shell::ListRecord&, int32_t row, uint8_t* text) override {
        // The link takes itself off the list first, then disposes of it through the owner's
        // handle, which becomes null. After that the call still fills in its text and returns true
        // like any other, so the search can only notice by checking the list.
        if (++calls == 50) {
            (*list)->dataLink = nullptr;
            DisposeListControl(list);
        }
        const std::string s = "row " + std::to_string(row);
        text[0] = uint8_t(s.size());
        std::memcpy(text + 1, s.data(), s.size());
        return true;
    }
    void Release(shell::ListRecord& l) override { l.dataLink = nullptr; }
};

TEST_F(ListInputTest, ASearchStopsWhenItsListIsGone) {
    std::vector<std::string> rows(400, "x");
    Make(rows);
    // A copy of the handle: list_ is set to null by the disposing, and the searching call has been
    // given this value.
    ListHandle list = list_;
    DisposingLink link;
    link.list = &list_;
    // Install returns the services that were there before; they are put back at the end, because
    // the link is a local object.
    ListLinkServices* before = InstalledServices<ListLinkServices>::Install(&link);
    list->dataLink = reinterpret_cast<shell::ListDataLink*>(&link);
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        if (!list_) {
            DestroyWindow(GetDlgItem(parent_, kListItem));
            Make(rows);
            list = list_;
            list->dataLink = reinterpret_cast<shell::ListDataLink*>(&link);
            // Halving 400 rows takes about nine reads and would not reach fifty. Starting from 45
            // makes the fifth read the one that disposes of the list.
            link.calls = 45;  // halving reads few rows
        }
        list->sorted = sorted;
        // The "\2" is the length byte, so this is the typed text "zz" with its length. The linked
        // texts are "row 0", "row 1" and so on, so the search meets no match that would end it
        // early.
        std::memcpy(shell::ListTypeAhead, "\2zz", 3);
        // Starts from a value that is no answer, so the -1 below must have been written by the
        // search.
        int32_t found = 7;
        EXPECT_FALSE(FindListText(list, nullptr, &found, true));
        EXPECT_EQ(found, -1);
        EXPECT_EQ(list_, nullptr) << "disposed of by the owner's code";
    }
    // A list that is still there must not keep a pointer to the link, which ends with this test.
    if (list_) list_->dataLink = nullptr;
    InstalledServices<ListLinkServices>::Install(before);
}

TEST_F(ListInputTest, AWindowWithoutAShownListIsAPlainWindow) {
    Make({"a", "b"});
    HWND window = list_->port.window;
    // The answer asks the dialog for the arrow keys and for typed characters. A hidden list, or a
    // window that never got a list, must not ask for them, or it would take keys away from other
    // items.
    EXPECT_EQ(ListWindowProc(window, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(ListWindowProc(window, WM_GETDLGCODE, 0, 0), 0);
    HWND bare = CreateWindowExA(0, "QX3List", "", WS_CHILD | WS_VISIBLE, 8, 8, 50, 50, parent_,
                                nullptr, nullptr, nullptr);
    EXPECT_EQ(ListWindowProc(bare, WM_GETDLGCODE, 0, 0), 0);
    DestroyWindow(bare);
}

TEST_F(ListInputTest, KeyTranslation) {
    Make({"a", "b", "c"});
    // Page Down reaches the list as 0x79 in the second byte; every typed
    // character passes unchanged.
    std::vector<std::pair<int32_t, bool>> events = {{VK_NEXT, true}, {'!', false}, {'~', false}};
    // True means a key going down and false a typed character. That matters for '!', whose code
    // 0x21 is also VK_PRIOR: read as a key it would move the selection up again, and the row
    // checked below would not be 2.
    for (const auto& [key, down] : events) EXPECT_TRUE(ListKeyEvent(key, down, list_));
    EXPECT_EQ(Selected(), 2) << "Page Down from row 0 to the last row";
    // Delete and Backspace without a delete button press nothing.
    EXPECT_FALSE(ListKeyEvent(VK_DELETE, true, list_));
    EXPECT_FALSE(ListKeyEvent(0x08, false, list_));
    EXPECT_TRUE(ListKeyEvent(VK_F1, true, list_)) << "other keys are ignored";
}

// The window of an open in-field pop-up list: it records what it is sent
// and answers the key-downs as told.
struct PopupWindow {
    // All members are static, because the window procedure and the query are plain functions with
    // no object to work on. The state therefore lasts between tests and is cleared before use.
    static inline std::vector<UINT> seen;
    static inline LRESULT keyAnswer = 0;
    static inline InFieldPopup open;
    static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        // Only these two messages are recorded. A key-down is answered with keyAnswer, where 1
        // means that the pop-up has taken the key and 0 lets it pass on to the list.
        if (message == WM_KEYDOWN || message == WM_LBUTTONDBLCLK) {
            seen.push_back(message);
            return message == WM_KEYDOWN ? keyAnswer : 0;
        }
        return DefWindowProcA(w, message, wParam, lParam);
    }
    static InFieldPopup Query() { return open; }
};

TEST_F(ListInputTest, AnOpenInFieldPopupListSeesKeysAndDoubleClicksFirst) {
    Make({"a", "b", "c"});
    HWND window = list_->port.window;
    WNDCLASSA wc{};
    wc.lpfnWndProc = PopupWindow::Proc;
    wc.lpszClassName = "QxtInFieldPopup";
    RegisterClassA(&wc);
    HWND popup = CreateWindowExA(0, "QxtInFieldPopup", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    PopupWindow::seen.clear();
    PopupWindow::open = InFieldPopup{popup, list_};
    // From here on the list's window procedure can learn through the query which pop-up is open
    // and for which list.
    SetInFieldPopupQuery(PopupWindow::Query);
    // The pop-up's window takes the key: the list does not move.
    PopupWindow::keyAnswer = 1;
    // Sent and not posted, so the message has been handled when the call returns and the selection
    // can be checked at once.
    SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Selected(), -1);
    // It lets the key pass: the list reads it.
    PopupWindow::keyAnswer = 0;
    SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Selected(), 2);
    // A double click that counts goes to the pop-up, not the default button.
    SendMessageA(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(32767, 32767));  // on the selection
    // Both key-downs were shown to the pop-up, the one it took and the one it let pass.
    EXPECT_EQ(PopupWindow::seen, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_LBUTTONDBLCLK}));
    // Closed: the list window's own list again.
    PopupWindow::open = InFieldPopup{};
    // The query now answers with an empty record, so the key goes straight to the list and the
    // pop-up's count stays at three.
    SendMessageA(window, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(PopupWindow::seen.size(), 3u);
    SetInFieldPopupQuery(nullptr);
    DestroyWindow(popup);
}

// Random gesture sequences on random small lists (every row visible),
// made through the platform's input; after each gesture the rows, their
// check states, the selection, framedRow, changed and ListLastAction are
// written out and replayed by a model of the rules
// (list_gesture_model.py). Five hundred sequences by default (about 2,500
// gestures); QX_GESTURES sets another number for a longer search.
class ListGestureCheck : public ListInputTest {
  protected:
    void Press(int32_t row, int zone) {
        const POINT p = ZonePoint(row, zone);
        plat::Click(p);
        Pump();
    }
    // x in the row: 0 the text, 1 the check column, 2 the left column.
    POINT ZonePoint(int32_t row, int zone) {
        // These zone numbers are the test's own and run the other way from GetListZone, where 2 is
        // the check column and 1 the left column. The model script reads the numbers used here.
        const Rect r = ListRowRect(list_, row);
        // The two columns together take 14 + 12 = 26 pixels, so 40 is always in the text.
        int x = r.left + 40;
        if (zone == 1) x = r.left + 4;
        // The left column follows the check column if there is one, which is 14 wide. A zone may
        // also be asked for when the list lacks that column; the point then falls on whatever lies
        // there.
        if (zone == 2) x = r.left + ((list_->style & shell::kListCheckColumn) ? 14 : 0) + 4;
        POINT p{x, (r.top + r.bottom) / 2};
        ClientToScreen(list_->port.window, &p);
        return p;
    }
    // Runs until the queue is empty, so the list has handled a gesture before its state is written
    // out. TranslateMessage turns key-downs into typed characters.
    void Pump() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    void Drag(int32_t from, int32_t to, int zone) {
        // The hand moves a row a round, then lets go over `to`.
        static std::vector<POINT> path;
        // The path, the step and the end point are static because the hook captures nothing; each
        // drag therefore has to set all three again.
        path.clear();
        const int32_t by = to > from ? 1 : -1;
        // Adds each row passed on the way and the target itself: from 1 to 3 it holds rows 2 and
        // 3. When both rows are the same the path is empty and the hook lets go in its first
        // round.
        for (int32_t row = from; row != to;) {
            row += by;
            path.push_back(ZonePoint(row, zone));
        }
        static size_t next;
        next = 0;
        static POINT end;
        end = ZonePoint(to, zone);
        // The list tracks the drag in a loop of its own while Pump is dispatching the press, so
        // the moves have to come from the idle hook. Each idle round makes one step; the round
        // after the last step lets the button go.
        plat::SetIdleHook([](const plat::IdleState&) {
            if (next < path.size())
                plat::MouseMove(path[next]);
            else if (next == path.size())
                plat::MouseUp(plat::MouseButton::Left, end);
            ++next;
            return true;
        });
        plat::MouseDown(plat::MouseButton::Left, ZonePoint(from, zone));
        Pump();
        plat::SetIdleHook({});
        // The hook counts past the path's size only once it has let the button go. If it did not
        // get that far, the release is made here, so that the button is not still down for the
        // next gesture.
        if (next <= path.size()) {  // a double click: nothing tracked the press
            plat::MouseUp(plat::MouseButton::Left, end);
            Pump();
        }
    }
    // Writes what the model has to reproduce: each row as its text and check state, then the
    // selected row, the framed row, the changed mark and the last action, with tabs between them.
    std::string State() {
        std::ostringstream out;
        uint8_t text[256];
        for (int32_t r = 0; GetListCell(list_, r, text); ++r)
            out << (r ? "," : "") << std::string(reinterpret_cast<char*>(text + 1), text[0]) << ':'
                << GetListRowFlag(list_, r, shell::kRowCheckState);
        out << '\t' << list_->selectedRow << '\t' << list_->framedRow << '\t' << int(list_->changed)
            << '\t' << int(shell::ListLastAction);
        return out.str();
    }
};

TEST_F(ListGestureCheck, GesturesAgreeWithTheModel) {
    std::mt19937 rng(91);
    auto pick = [&](int from, int to) { return int(rng() % uint32_t(to - from + 1)) + from; };
    // The double-click time is in sixtieths of a second; the clock is moved in milliseconds, and
    // 100 more puts it clearly past the limit.
    const int late = int(GetDblTime() * 1000 / 60) + 100;
    std::ostringstream out;
    const int sequences = std::getenv("QX_GESTURES") ? std::atoi(std::getenv("QX_GESTURES")) : 500;
    for (int n = 0; n < sequences; ++n) {
        if (list_) {
            DisposeListControl(&list_);
            DestroyWindow(GetDlgItem(parent_, kListItem));
        }
        // Input state that outlives a list is put back, so the model can begin each sequence from
        // nothing.
        ResetListInputForTest();
        const int count = pick(2, 10);
        std::vector<std::string> texts;
        // Three letters from a to c give many rows with the same beginning, and often equal rows,
        // so the searches have several candidates.
        for (int r = 0; r < count; ++r)
            texts.push_back(
                {char('a' + pick(0, 2)), char('a' + pick(0, 2)), char('a' + pick(0, 2))});
        const bool exchange = pick(0, 1), checks = pick(0, 1), left = pick(0, 3) != 0;
        uint16_t style = 0;
        if (exchange) style |= shell::kListExchange;
        if (checks) style |= shell::kListCheckColumn;
        if (left) style |= shell::kListLeftColumn;
        // Room for 12 rows while there are at most 10, so no gesture scrolls and the model needs
        // no top row.
        Make(texts, 12, style);
        const int states = pick(2, 4);
        SetListCheckStates(list_, 540, int16_t(states));
        std::string fixed, noMove;
        for (int r = 0; r < count; ++r) {
            // About one row in six has a fixed check state, and about one in six cannot be moved;
            // a row may have both.
            const bool f = pick(0, 5) == 0, m = pick(0, 5) == 0;
            SetListRowFlag(list_, r, shell::kRowCheckFixed, f);
            SetListRowFlag(list_, r, shell::kRowNotMovable, m);
            fixed += f ? '1' : '0';
            noMove += m ? '1' : '0';
        }
        SetFocus(list_->port.window);
        // The S line gives the model the sequence's options, the flags of each row as a string of
        // 0 and 1, and the state before the first gesture.
        out << "S\t" << int(exchange) << '\t' << int(checks) << '\t' << int(left) << '\t' << states
            << '\t' << fixed << '\t' << noMove << '\t' << State() << '\n';
        for (int g = pick(3, 8); g > 0; --g) {
            std::string gesture;
            // Values 4 and 5 both go to the default case, so typing comes up twice as often as
            // each other gesture.
            switch (pick(0, 5)) {
                case 0: {
                    const int32_t row = pick(0, count - 1);
                    const int zone = pick(0, 2);
                    Press(row, zone);
                    gesture = "click\t" + std::to_string(row) + '\t' + std::to_string(zone);
                    break;
                }
                case 1: {
                    const int32_t from = pick(0, count - 1), to = pick(0, count - 1);
                    const int zone = pick(0, 2);
                    Drag(from, to, zone);
                    gesture = "drag\t" + std::to_string(from) + '\t' + std::to_string(to) + '\t' +
                              std::to_string(zone);
                    break;
                }
                case 2: {
                    const int key = pick(0, 1) ? VK_UP : VK_DOWN;
                    const int times = pick(1, 3);
                    apptest::MoveRowWithKeys(list_, key, times);
                    gesture = std::string("control\t") + (key == VK_UP ? "up" : "down") + '\t' +
                              std::to_string(times);
                    break;
                }
                case 3: {
                    // The two arrays go together by index: the key is pressed and its name is
                    // written for the model.
                    const int keys[] = {VK_HOME, VK_END,  VK_PRIOR, VK_NEXT,
                                        VK_UP,   VK_DOWN, VK_SPACE};
                    const char* names[] = {"home", "end",  "pageup", "pagedown",
                                           "up",   "down", "space"};
                    const int k = pick(0, 6);
                    apptest::PressInList(list_, keys[k]);
                    gesture = std::string("key\t") + names[k];
                    break;
                }
                default: {
                    const bool wait = pick(0, 1);
                    // After the pause the letter starts a new text; without it the letter may
                    // still join the one typed before. The letter goes up to d, which no row
                    // begins with, so searches that fail occur too.
                    if (wait) plat::AdvanceClock(uint32_t(late));
                    const char c = char('a' + pick(0, 3));
                    apptest::TypeInList(list_, std::string(1, c));
                    gesture = std::string("type\t") + c + '\t' + (wait ? "late" : "soon");
                    break;
                }
            }
            // The state is written after each gesture and not only at the end of the sequence, so
            // the first one that differs can be named.
            out << "G\t" << gesture << "\t|\t" << State() << '\n';
        }
    }
    const ReferenceCheck check =
        RunReferenceCheck(QX_TEST_SCRIPTS "/list_gesture_model.py", out.str());
    EXPECT_EQ(check.status, 0) << check.output.substr(0, 4000);
    // The number of sequences has to match as well, so a script that stopped early does not count
    // as agreement.
    EXPECT_NE(check.output.find(std::to_string(sequences) + " sequences, 0 differ"),
              std::string::npos)
        << check.output.substr(0, 4000);
}

}  // namespace
