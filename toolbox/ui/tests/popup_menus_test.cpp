// The library's own pop-up menus as a user meets them: laid out in columns,
// moved onto the screen, driven by the mouse and the keyboard, with
// submenus, owner-drawn items, a click outside that reaches the window
// under it, and a second menu asked for while one is open.
#include "toolbox/popup_menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "qxtest/images.h"
#include "toolbox/memory.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "ui/menu_items.h"
#include "ui/tests/menu_frame_fixture.h"
#include "win/gdi.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/metrics.h"
#include "win/modules.h"
#include "win/system_colours.h"

namespace {

// An item as laid out in an open pop-up, read from its own window. `position` counts from 0, while
// item numbers in menu calls count from 1.
struct Item {
    int position;
    HWND window;
    RECT rect;  // screen
};

// ML_PopUpMenuSelect returns only when the menu has closed, so a test first queues its actions
// with Expect, then calls Select, and the actions run in turn while the menu is open. What they
// see is copied into the test's variables and checked afterwards, when the pop-up windows are
// gone. The frame's side, such as measuring, drawing and presses, is recorded by OnFrameMessage.
class PopupTest : public qxtest::MenuFrameTest {
  protected:
    PopupTest() : MenuFrameTest(SIZE{500, 400}) {}

    // Splits the list at semicolons itself and appends the items one at a time. A length byte
    // limits a string to 255 characters, which menus of 90 or 255 items would exceed in one call.
    // The other signs of the append syntax, such as "(-", still work.
    MenuHandle Menu(int16_t id, const std::string& items) {
        const std::string title = "Pop";
        std::vector<unsigned char> t(1, uint8_t(title.size()));
        t.insert(t.end(), title.begin(), title.end());
        MenuHandle m = ML_NewMenu(id, t.data(), store_, list_);
        // The last item needs no semicolon: when none is found the text runs to the end. An empty
        // string makes a menu without items.
        for (size_t from = 0; from < items.size();) {
            size_t to = items.find(';', from);
            if (to == std::string::npos) to = items.size();
            std::vector<unsigned char> text(1, uint8_t(to - from));
            text.insert(text.end(), items.begin() + long(from), items.begin() + long(to));
            EXPECT_EQ(M_AppendMenu(m, text.data()), noErr);
            from = to + 1;
        }
        menus_.push_back(m);
        return m;
    }
    // Keys reach the window that has the focus when they are pressed: one
    // key per round of the menu's loop.
    void Keys(std::initializer_list<int> keys) {
        // The key is captured by value, because the action runs later, when this loop is long
        // over.
        for (int key : keys) Expect("", [this, key](HWND) { Press(key); });
    }
    // Item `item` of `menu` opens `sub`, which is listed as a submenu.
    void Hang(MenuHandle menu, int16_t item, MenuHandle sub) {
        // The submenu has to be listed before it can be found by its ID. That ID is stored in the
        // item's mark, a single byte, so submenus in these tests need IDs up to 255.
        ASSERT_EQ(M_InsertMenu(sub, -1, 0), noErr);
        SetItemMark(menu, item, uint8_t(GetMenuID(sub)));
        ML_SetItemCmd(menu, item, 27, 0);
    }
    int32_t Select(MenuHandle menu, POINT at, int16_t flags = 0, int16_t keepClick = 0) {
        // Kept for the queued actions, which release or move the mouse relative to the point where
        // the menu was opened. Note that the call below takes y before x.
        open_ = at;
        return ML_PopUpMenuSelect(menu, int16_t(at.y), int16_t(at.x), frame_, nullptr, keepClick, 2,
                                  flags);
    }
    // The open pop-ups, the top level first.
    static std::vector<HWND> Popups() {
        // Windows are found from the top of the Z order down, so a submenu comes before the menu
        // it lies over. Turning the list round puts the top level at index 0.
        std::vector<HWND> found;
        for (HWND w = FindWindowA("QXPRO3POPUP", nullptr); w;
             w = FindWindowExA(nullptr, w, "QXPRO3POPUP", nullptr))
            found.push_back(w);
        std::reverse(found.begin(), found.end());
        return found;
    }
    // A pop-up's item windows by position.
    static std::vector<Item> Items(HWND popup) {
        std::vector<Item> items;
        for (HWND w = GetWindow(popup, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            // An item window keeps its position in its first extra window slot. The children come
            // in Z order, hence the sort by position below.
            Item item{int(GetWindowLongPtrA(w, 0)), w, {}};
            GetWindowRect(w, &item.rect);
            items.push_back(item);
        }
        std::sort(items.begin(), items.end(),
                  [](const Item& a, const Item& b) { return a.position < b.position; });
        return items;
    }
    static POINT Centre(const RECT& r) {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The answer of a pop-up: the menu's ID in the high word and the item number in the low word.
    // Item 2 of menu 5 is 5 << 16 | 2 = 327682. A choice in a submenu carries the submenu's ID.
    static int32_t Chosen(int16_t menu, int item) { return int32_t(menu) << 16 | item; }

    // Returns true when the message is dealt with here, and false to leave it to the frame's usual
    // handling.
    bool OnFrameMessage(HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT& result) override {
        switch (m) {
            case WM_MEASUREITEM: {
                auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
                measuredKinds.push_back(measure->CtlType);
                // The low byte of the ID is the item number, so 5 << 8 | 3 gives position 2.
                // Positions beyond `sizes` get 90 by 20, which lets tests that don't care about
                // sizes leave it empty.
                const size_t position = (measure->itemID & 0xFF) - 1;
                const SIZE size = position < sizes.size() ? sizes[position] : SIZE{90, 20};
                measure->itemWidth = UINT(size.cx);
                measure->itemHeight = UINT(size.cy);
                result = TRUE;
                return true;
            }
            case WM_DRAWITEM: {
                auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
                drawnIds.push_back(draw->itemID);
                // A plain fill is enough here: the tests look at which IDs were asked for and
                // where items lie, not at what was drawn.
                FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
                result = TRUE;
                return true;
            }
            case WM_ACTIVATE:
                // Destroys the target at the moment the frame becomes active again, which happens
                // while the menu is closing and before the outside press is passed on.
                if (LOWORD(wp) != WA_INACTIVE && destroyTargetOnActivate_ && IsWindow(target_))
                    DestroyWindow(target_);
                return false;
            case WM_LBUTTONDOWN:
                // The coordinates go through int16_t so that positions left of or above the client
                // area stay negative.
                framePresses.push_back(POINT{int16_t(LOWORD(lp)), int16_t(HIWORD(lp))});
                return true;
            case WM_TIMER:
                // The timer is stopped before the nested call, so it fires once and nestedCalls
                // can be expected to be exactly 1.
                KillTimer(w, wp);
                nestedResult = ML_PopUpMenuSelect(menus_.front(), 10, 10, w, nullptr, 0, 2, 0);
                nestedCalls++;
                return true;
            default:
                return false;
        }
    }

    POINT open_{};
    std::vector<SIZE> sizes;  // owner-drawn items' measures by position
    std::vector<UINT> measuredKinds, drawnIds;
    std::vector<POINT> framePresses;
    // Starts at -1 so that a nested call which never ran can't pass for one that was answered with
    // 0.
    int32_t nestedResult = -1;
    int nestedCalls = 0;
    HWND target_ = nullptr;
    bool destroyTargetOnActivate_ = false;
};

TEST_F(PopupTest, HiddenItemsShowOnlyWithFlag8) {
    MenuHandle m = Menu(5, "One;Two");
    ML_SetItemCmd(m, 1, 1, 0);
    ML_SetItemCmd(m, 2, 1, 0);
    // Nothing is queued for this call. With both items hidden the menu must return 0 without
    // opening, since there would be no action to close it.
    EXPECT_EQ(Select(m, {100, 100}), 0);
    EXPECT_TRUE(Popups().empty());
    size_t shown = 0;
    Expect("", [&](HWND) {
        ASSERT_EQ(Popups().size(), 1u);
        shown = Items(Popups()[0]).size();
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(Select(m, {100, 100}, kPopupShowHidden), 0);
    EXPECT_EQ(shown, 2u);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(PopupTest, ATallMenuOpensInColumnsAndABreakEndsOneEarly) {
    std::string items;
    for (int i = 1; i <= 90; ++i)
        items += (i > 1 ? ";" : "") + std::string("Item ") + std::to_string(i);
    MenuHandle m = Menu(5, items);
    // In the library's own pop-ups the marked item ends its column: 5 closes the first one and 6
    // opens the next. In the Windows menus of LongMenusSplitIntoColumns the marked item itself
    // starts the new column.
    ToggleItemBreak(m, 5, true);
    std::vector<Item> laid;
    RECT popup{};
    // Rectangles are copied while the menu is open, because its windows no longer exist once
    // Select returns.
    Expect("", [&](HWND) {
        laid = Items(Popups()[0]);
        GetWindowRect(Popups()[0], &popup);
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(Select(m, {0, 0}), 0);
    ASSERT_EQ(laid.size(), 90u);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Items 1-5 form the first column; the next starts at the top again.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(laid[i].rect.left, laid[0].rect.left);
    EXPECT_GT(laid[5].rect.left, laid[0].rect.left);
    EXPECT_EQ(laid[5].rect.top, laid[0].rect.top);
    // Different left edges are counted as columns. The break gives the first column five items,
    // and the other 85 must need at least two more on this screen.
    std::vector<LONG> lefts;
    for (const Item& item : laid) {
        EXPECT_LE(item.rect.bottom, screenHeight);
        if (std::find(lefts.begin(), lefts.end(), item.rect.left) == lefts.end())
            lefts.push_back(item.rect.left);
    }
    EXPECT_GE(lefts.size(), 3u);
    EXPECT_LE(popup.bottom, screenHeight);
}

TEST_F(PopupTest, NearTheBottomRightCornerItMovesUpAndLeft) {
    MenuHandle m = Menu(5, "One;Two;Three");
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    RECT r{};
    Expect("", [&](HWND) {
        GetWindowRect(Popups()[0], &r);
        Press(VK_ESCAPE);
    });
    // Opened ten pixels from both edges, the menu has to move to fit. It ends one pixel short of
    // the right and bottom edges.
    Select(m, {width - 10, height - 10});
    EXPECT_EQ(r.right, width - 1);
    EXPECT_EQ(r.bottom, height - 1);
    // Rules out a menu that met the edges by being cut to the remaining ten pixels instead of
    // moving.
    EXPECT_GT(r.right - r.left, 20);
}

TEST_F(PopupTest, AQuickClickLeavesItOpenAndAClickOnAnItemChoosesIt) {
    MenuHandle m = Menu(5, "One;Two;Three");
    bool stillOpen = false;
    // The button comes up where it went down, without a move in between. That is a click and not a
    // drag, so the menu must stay open and wait for a second click.
    Expect("", [&](HWND) { plat::MouseUp(plat::MouseButton::Left, open_); });
    Expect("", [&](HWND) {
        stillOpen = Popups().size() == 1;
        plat::Click(Centre(Items(Popups()[0])[1].rect));
    });
    // The press comes before Select, as when a user's click makes the program open the menu. The
    // loop starts with the button already down.
    plat::MouseDown(plat::MouseButton::Left, POINT{200, 200});
    EXPECT_EQ(Select(m, {200, 200}), Chosen(5, 2));
    EXPECT_TRUE(stillOpen);
}

TEST_F(PopupTest, PressDragReleaseOverAnItemChoosesIt) {
    MenuHandle m = Menu(5, "One;Two;Three");
    Expect("", [&](HWND) {
        const POINT to = Centre(Items(Popups()[0])[2].rect);
        // Leaves the opening point in two moves with the button still down, so the release counts
        // as the end of a drag and chooses the item under it.
        plat::MouseMove(POINT{open_.x + 3, open_.y + 3});
        plat::MouseMove(to);
        plat::MouseUp(plat::MouseButton::Left, to);
    });
    plat::MouseDown(plat::MouseButton::Left, POINT{200, 200});
    EXPECT_EQ(Select(m, {200, 200}), Chosen(5, 3));
}

TEST_F(PopupTest, SubmenusByKeys) {
    MenuHandle m = Menu(5, "One;Two;More");
    MenuHandle sub = Menu(6, "Alpha;Beta");
    Hang(m, 3, sub);
    HWND opener = nullptr;
    bool backAtOpener = false;
    // The first item, then up round to the last, which opens the submenu
    // on Right (it has no right neighbour).
    Keys({VK_DOWN, VK_UP, VK_RIGHT});
    // Runs in the round after Right was pressed, when the submenu has been opened. The submenu has
    // no current item yet, so the Down at the end goes to Alpha.
    Expect("", [&](HWND) {
        ASSERT_EQ(Popups().size(), 2u);
        opener = Items(Popups()[0])[2].window;
        // The submenu stands at the opener's top-right corner.
        RECT o{}, s{};
        GetWindowRect(opener, &o);
        GetWindowRect(Popups()[1], &s);
        EXPECT_EQ(s.left, o.right);
        EXPECT_EQ(s.top, o.top);
        Press(VK_DOWN);  // Alpha
    });
    Keys({VK_LEFT});  // back to the opener: the submenu closes
    Expect("", [&](HWND) {
        // Closing the submenu must also hand the focus back to the item that opened it, or the
        // next Right would not reach it.
        backAtOpener = Popups().size() == 1 && GetFocus() == opener;
        Press(VK_RIGHT);
    });
    // The submenu was opened afresh, so its first Down goes to Alpha again and the second to Beta.
    // The result carries ID 6, the submenu's, not the 5 of the menu that was asked for.
    Keys({VK_DOWN, VK_DOWN, VK_RETURN});  // Beta
    EXPECT_EQ(Select(m, {100, 100}), Chosen(6, 2));
    EXPECT_TRUE(backAtOpener);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(PopupTest, AClickOutsideReachesTheWindowUnderIt) {
    MenuHandle m = Menu(5, "One;Two");
    RECT client{};
    GetClientRect(frame_, &client);
    // Twenty pixels in from the client area's far corner, well away from the small menu opened at
    // (60, 120). The click is made in screen coordinates, and the frame must receive the client
    // coordinates again.
    POINT outside{client.right - 20, client.bottom - 20};
    ClientToScreen(frame_, &outside);
    // With keepClick 0 the press that closes the menu is passed on to the frame; with 1 it is used
    // up.
    for (int16_t keepClick : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(keepClick);
        framePresses.clear();
        Expect("", [&](HWND) { plat::Click(outside); });
        EXPECT_EQ(Select(m, {60, 120}, 0, keepClick), 0);
        // The press may arrive as a message after Select has returned, so the queue is emptied
        // before looking. For keepClick 1 this also makes sure that nothing comes late.
        PumpUntilIdle();
        if (keepClick) {
            EXPECT_TRUE(framePresses.empty());
        } else {
            ASSERT_EQ(framePresses.size(), 1u);
            EXPECT_EQ(framePresses[0].x, client.right - 20);
            EXPECT_EQ(framePresses[0].y, client.bottom - 20);
        }
    }
}

TEST_F(PopupTest, OwnerDrawnItemsAreAskedOfTheCallerAndNumberedByTheirCommandIds) {
    std::string items;
    for (int i = 1; i <= 255; ++i)
        items += (i > 1 ? ";" : "") + std::string("I") + std::to_string(i);
    MenuHandle m = Menu(5, items);
    // Makes items 3 and 255 owner-drawn; these are the two that are clicked below.
    SetCustomPopup(m, 3, false);
    SetCustomPopup(m, 255, false);
    for (int position : {2, 254}) {
        Expect("", [&](HWND) {
            for (const Item& item : Items(Popups()[0]))
                if (item.position == position) plat::Click(Centre(item.rect));
        });
        const int32_t result = Select(m, {0, 0});
        // Position 2 is item 3 and is reported as such. Position 254 is item 255, for which the
        // low word of the answer is 0 while the menu's ID is still there.
        EXPECT_EQ(result, Chosen(5, position == 2 ? 3 : 0)) << position;
    }
    ASSERT_FALSE(measuredKinds.empty());
    // A pop-up of the library announces itself with its own control type. ODT_MENU, which Windows
    // uses for its menus, is 1, so a caller can tell the two apart by the high bit.
    EXPECT_EQ(measuredKinds[0], 0x8001u);
    // Drawing uses the command ID, 5 << 8 | 3 = 1283, and not the bare item number.
    EXPECT_NE(std::find(drawnIds.begin(), drawnIds.end(), UINT(5 << 8 | 3)), drawnIds.end());
}

TEST_F(PopupTest, AMenuAskedForWhileOneIsOpenGetsNothing) {
    MenuHandle m = Menu(5, "One;Two");
    // Time is moved on by 50 ms in the first round, past the 10 ms of the timer, so WM_TIMER
    // reaches the frame while the menu is open. Its handler then asks for the second menu.
    SetTimer(frame_, 1, 10, nullptr);
    Expect("", [&](HWND) { Advance(50); });
    // The refused call must leave the open menu working: Down goes to the first item and Enter
    // chooses it.
    Keys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(Select(m, {100, 100}), Chosen(5, 1));
    EXPECT_EQ(nestedCalls, 1);
    EXPECT_EQ(nestedResult, 0);
}

// Tab, Alt, Escape and F2 close the menu without a choice; while it is
// open the caller's caption stays active, and its own procedure is back
// afterwards.
TEST_F(PopupTest, ClosingKeysAndTheCallersCaption) {
    MenuHandle m = Menu(5, "One;Two");
    // The frame's window procedure is compared before and after because it may be replaced while
    // the menu is open. Leaving another one in place would outlast the menu.
    const LONG_PTR own = GetWindowLongPtrA(frame_, GWLP_WNDPROC);
    for (int key : {VK_TAB, VK_MENU, VK_ESCAPE, VK_F1 + 1}) {
        // Starts as FALSE, so the check after Select also fails if the action didn't run.
        LRESULT kept = FALSE;
        // An item is made current first. The 0 expected below then means that the key dropped a
        // selection, not that there was none.
        Keys({VK_DOWN});
        Expect("", [&, key](HWND) {
            kept = SendMessageA(frame_, WM_NCACTIVATE, FALSE, 0);
            Press(key);
        });
        EXPECT_EQ(Select(m, {100, 100}), 0) << key;
        EXPECT_TRUE(Popups().empty()) << key;
        EXPECT_EQ(kept, TRUE) << key;
        EXPECT_EQ(GetWindowLongPtrA(frame_, GWLP_WNDPROC), own) << key;
    }
}

// A press outside reaches the window under the cursor only when that
// window outlived the menu: here the frame destroys it as it becomes
// active again while the menu closes.
TEST_F(PopupTest, APressForAWindowDestroyedMeanwhileIsDropped) {
    MenuHandle m = Menu(5, "One;Two");
    // A child window over part of the frame; the click at (350, 250) lands in its middle.
    target_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 300, 200, 100, 100, frame_,
                              nullptr, nullptr, nullptr);
    POINT inside{350, 250};
    ClientToScreen(frame_, &inside);
    destroyTargetOnActivate_ = true;
    Expect("", [&](HWND) { plat::Click(inside); });
    EXPECT_EQ(Select(m, {60, 120}), 0);
    EXPECT_FALSE(IsWindow(target_));
    PumpUntilIdle();
    // The frame lies under the cursor once the child is gone, yet it must not get the press in its
    // place.
    EXPECT_TRUE(framePresses.empty());
}

// What reaches a submenu opened by dragging onto its item (both levels in
// mode 4, the button still down) with its second item current. Each case
// acts on the open submenu; where the menu stays open, the open pop-ups and
// the deepest one's current item are noted and the case finishes it.
TEST_F(PopupTest, WhatReachesAnOpenSubmenu) {
    using Laid = std::vector<Item>;
    const POINT outside{5, 5};
    // `act` is run with the submenu open and Beta current. `finish` then closes a menu that stayed
    // open; where it is null, the state isn't read and openAfter and currentAfter keep their
    // starting values 0 and -1.
    struct Case {
        const char* name;
        std::function<void(const Laid& top, const Laid& sub)> act;
        std::function<void(const Laid& top)> finish;  // null: the act closed the menu
        size_t openAfter;
        int currentAfter;
        bool escapeTop;  // the top level is left open by the finish
        int32_t result;
    };
    const Case cases[] = {
        {"a drag onto a parent's item closes the levels below it",
         [](const Laid& top, const Laid&) { plat::MouseMove(Centre(top[0].rect)); },
         [](const Laid& top) { plat::MouseUp(plat::MouseButton::Left, Centre(top[0].rect)); }, 1, 0,
         false, Chosen(5, 1)},
        {"a release outside closes the submenu and reaches its opener's pop-up",
         [&](const Laid&, const Laid&) { plat::MouseUp(plat::MouseButton::Left, outside); },
         nullptr, 0, -1, false, 0},
        {"the close-all message ends every level at once",
         [](const Laid&, const Laid&) { PostMessageA(Popups()[1], 1526, 0, 0); }, nullptr, 0, -1,
         false, 0},
        // Enter then chooses nothing: the submenu closes by Escape, then
        // the top level.
        {"the unhighlight message leaves its pop-up without a current item",
         [](const Laid&, const Laid& sub) { SendMessageA(sub[1].window, 1528, 0, 0); },
         [this](const Laid&) {
             // Enter finds no current item and changes nothing, so the menu is still there for
             // Escape, which closes the submenu alone. The top level needs an Escape in a later
             // round, which escapeTop asks for.
             Press(VK_RETURN);
             Press(VK_ESCAPE);
         },
         2, -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuHandle m = Menu(5, "One;Two;More");
        MenuHandle sub = Menu(6, "Alpha;Beta");
        Hang(m, 3, sub);
        size_t open = 0;
        int current = -1;
        Laid top;
        // Past the threshold onto Two, then onto More, which opens the
        // submenu; then onto Beta.
        Expect("", [&](HWND) {
            // The places of the top level's items are kept for `act` and `finish`, which run in
            // later rounds.
            top = Items(Popups()[0]);
            plat::MouseMove(Centre(top[1].rect));
            plat::MouseMove(Centre(top[2].rect));
        });
        // A round of its own, because the submenu opens between the move onto More and this one.
        Expect("", [&](HWND) {
            ASSERT_EQ(Popups().size(), 2u);
            plat::MouseMove(Centre(Items(Popups()[1])[1].rect));
        });
        Expect("", [&](HWND) {
            // In a pop-up's own window the first extra slot holds the position of the current
            // item, or -1 for none. Here 1 is Beta.
            ASSERT_EQ(int(GetWindowLongPtrA(Popups()[1], 0)), 1);
            c.act(top, Items(Popups()[1]));
        });
        if (c.finish) {
            Expect("", [&](HWND) {
                const std::vector<HWND> now = Popups();
                open = now.size();
                current = int(GetWindowLongPtrA(now.back(), 0));
                c.finish(top);
            });
        }
        if (c.escapeTop) Keys({VK_ESCAPE});
        plat::MouseDown(plat::MouseButton::Left, POINT{100, 100});
        EXPECT_EQ(Select(m, {100, 100}), c.result);
        EXPECT_EQ(open, c.openAfter);
        EXPECT_EQ(current, c.currentAfter);
        EXPECT_TRUE(Popups().empty());
        // The button went down before Select. Letting it go, and pumping what follows from that,
        // gives the next case the same start.
        plat::MouseUp(plat::MouseButton::Left, outside);
        PumpUntilIdle();
    }
}

// Flags 1 and 2 and the font menu's previews as the item windows' sizes:
// each item is as wide as its text shown another way would be.
TEST_F(PopupTest, ItemTextFlagsAndFontPreviewsSizeTheItems) {
    // Opens a menu with one item, reads the size of its item window and closes it with Escape. The
    // size is the way to see which text the menu measured.
    const auto itemSize = [&](const std::string& text, int16_t flags, uint16_t menuFlags = 0,
                              uint16_t itemFlags = 0) {
        // The number of menus made so far is part of the ID, so repeated calls in this test get
        // different menus.
        MenuHandle m = Menu(int16_t(40 + menus_.size()), text);
        if (menuFlags) menus::Record(m)->flags |= menuFlags;
        if (itemFlags) SetMItemFlags(store_, menus::Keys(m)[0], itemFlags);
        SIZE size{};
        Expect("", [&](HWND) {
            const RECT r = Items(Popups()[0])[0].rect;
            size = SIZE{r.right - r.left, r.bottom - r.top};
            Press(VK_ESCAPE);
        });
        EXPECT_EQ(Select(m, {100, 100}, flags), 0);
        return size;
    };
    const struct {
        const char* name;
        const char* text;
        int16_t flags;
        const char* shownAs;
        bool same;
    } cases[] = {
        {"flag 1 drops the text from the tab on", "Open\tCtrl+O", kPopupDropShortcuts, "Open",
         true},
        {"without flag 1 the shortcut is measured", "Open\tCtrl+O", 0, "Open", false},
        {"flag 2 drops a single marker", "&Open", kPopupDropAccessKeys, "Open", true},
        {"flag 2 keeps one of a double marker", "A&&B", kPopupDropAccessKeys, "A&B", true},
        {"without flag 2 the marker is measured", "&Open", 0, "Open", false},
    };
    for (const auto& c : cases) {
        // The text under test is compared with the text it should be shown as, which is measured
        // without flags. "A&&B" with flag 2 must be as wide as "A&B", for example; where the flag
        // is missing, the undropped part has to make it wider.
        const SIZE with = itemSize(c.text, c.flags), plain = itemSize(c.shownAs, 0);
        if (c.same) {
            EXPECT_EQ(with.cx, plain.cx) << c.name;
        } else {
            EXPECT_GT(with.cx, plain.cx) << c.name;
        }
    }

    // A font item of a menu with previews is measured as the font menu
    // measures it; marked as without preview it is plain text again.
    const SIZE preview = itemSize("Courier", 0, kMenuFlagPreviews, kMenuItemFont);
    const SIZE text = itemSize("Courier", 0, kMenuFlagPreviews, kMenuItemFont | kMenuItemNoPreview);
    // The menu of the last itemSize call. Its item gives MenuHandleMeasureItem the same name to
    // measure, and the height must match the item shown with a preview.
    MenuHandle fonts = menus_.back();
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemData = reinterpret_cast<ULONG_PTR>(GetMItemHandle(store_, menus::Keys(fonts)[0]));
    ASSERT_TRUE(MenuHandleMeasureItem(&measure));
    EXPECT_EQ(preview.cy, LONG(measure.itemHeight));
    EXPECT_NE(text.cy, preview.cy);
}

// How the pop-up looks with its submenu open: text items with a check mark,
// a disabled item, a separator, a bitmap item and a submenu laid out in
// rows; Windows 4's raised edges and the flat look before it.
TEST_F(PopupTest, HowAPopupWithItsSubmenuLooks) {
    for (bool version4 : {true, false}) {
        // This setting is shared by the whole process, so it is set back after the loop for the
        // tests that follow.
        qxtools::Library().version4OrLater = version4;
        MenuHandle m = Menu(version4 ? 30 : 32, "Plain;Checked;Disabled;(-;Picture;Styles");
        MenuHandle sub = Menu(version4 ? 31 : 33, "Bold;Italic;Under;Outline");
        // The four styles are laid out along rows, which the picture shows next to the single
        // column of the parent.
        SetMenuRowMajor(sub);
        Hang(m, 6, sub);
        CheckItem(m, 2, true);
        DisableItem(m, 3);
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 12);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // Stripes four pixels wide: columns 0 to 3 in the highlight colour, 4 to 7 in the window
        // colour, and so on. A shifted or stretched bitmap would show in the picture.
        for (int x = 0; x < 40; ++x) {
            RECT column{x, 0, x + 1, 12};
            FillRect(dc, &column, GetSysColorBrush(x % 8 < 4 ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        }
        // GDI lets a bitmap be selected into one DC at a time, so it is released here before the
        // menu has to draw it.
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        SetItemBitmap(m, 5, bitmap);
        ToggleItemBitmap(m, 5, true);
        // Down goes to the first item, Up round to the last, which is Styles, and Right opens its
        // submenu.
        Keys({VK_DOWN, VK_UP, VK_RIGHT});
        Expect("", [&](HWND) {
            const std::vector<HWND> open = Popups();
            ASSERT_EQ(open.size(), 2u);
            RECT all{}, r{};
            GetWindowRect(open[0], &all);
            GetWindowRect(open[1], &r);
            // The smallest rectangle around both pop-ups. The picture is limited to it, so what
            // else is on the screen hardly matters.
            all = RECT{std::min(all.left, r.left), std::min(all.top, r.top),
                       std::max(all.right, r.right), std::max(all.bottom, r.bottom)};
            plat::ComposeScreen(true);
            const auto whole = plat::CaptureScreen();
            ASSERT_TRUE(whole);
            plat::Image part;
            part.width = all.right - all.left;
            part.height = all.bottom - all.top;
            // Row by row from the top left, the order in which the image's pixels are kept.
            for (int y = all.top; y < all.bottom; ++y)
                for (int x = all.left; x < all.right; ++x) part.pixels.push_back(whole->At(x, y));
            qxtest::ExpectImage(part, version4
                                          ? "toolbox/ui/tests/golden/popup_submenu.png"
                                          : "toolbox/ui/tests/golden/popup_submenu_legacy.png");
            // Closes the submenu; the Escape queued below then closes the top level, so Select
            // returns 0.
            Press(VK_ESCAPE);
        });
        Keys({VK_ESCAPE});
        // The system's menu font: the font table's first font is whatever
        // other tests of the process left there.
        EXPECT_EQ(Select(m, {100, 80}, kPopupMenuFont), 0);
    }
    qxtools::Library().version4OrLater = true;
}

// Layouts of owner-drawn items of known sizes, checked by a script written
// from the layout rules (ui/tests/popup_layout_reference.py).
TEST_F(PopupTest, LayoutsAgreeWithTheReference) {
    // A layout to try: `breaks`, `hidden` and `submenus` hold item numbers counted from 1, and
    // `odd` gives single items another size than `size`.
    struct Case {
        const char* name;
        int count;
        SIZE size;
        POINT at;
        bool rows;
        std::vector<int> breaks, hidden, submenus;  // item numbers
        std::vector<std::pair<int, SIZE>> odd;      // items of another size
    };
    const Case cases[] = {
        {"one column", 5, {80, 20}, {100, 100}, false, {}, {}, {}, {{3, {120, 26}}}},
        {"columns by the screen's height", 60, {60, 30}, {0, 0}, false, {}, {}, {}, {}},
        {"a break, a hidden item, the corner", 8, {70, 24}, {1000, 760}, false, {3}, {5}, {}, {}},
        {"shorter columns and submenu items", 9, {70, 24}, {40, 40}, false, {4, 6}, {}, {2, 5}, {}},
        {"rows by the screen's width",
         30,
         {100, 20},
         {50, 50},
         true,
         {},
         {},
         {4},
         {{7, {130, 28}}}},
    };
    // The system's submenu arrow is loaded just for its size, which the script needs as an input
    // because it differs between systems. The bitmap itself can go at once.
    HBITMAP arrow = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_MNARROW));
    BITMAP arrowBits{};
    GetObjectA(arrow, sizeof arrowBits, &arrowBits);
    DeleteObject(arrow);
    std::string json = "[";
    int16_t id = 20;
    for (const Case& c : cases) {
        std::string items;
        for (int i = 1; i <= c.count; ++i)
            items += (i > 1 ? ";" : "") + std::string("I") + std::to_string(i);
        MenuHandle m = Menu(id, items);
        if (c.rows) SetMenuRowMajor(m);
        sizes.assign(size_t(c.count), c.size);
        // Item numbers count from 1 and `sizes` from 0: {3, {120, 26}} changes sizes[2], which
        // OnFrameMessage hands out for item 3.
        for (const auto& [item, size] : c.odd) sizes[size_t(item - 1)] = size;
        // With every item owner-drawn, the sizes come from this test by way of WM_MEASUREITEM and
        // don't depend on a font.
        for (int i = 1; i <= c.count; ++i) SetCustomPopup(m, int16_t(i), false);
        for (int item : c.breaks) ToggleItemBreak(m, int16_t(item), true);
        for (int item : c.hidden) ML_SetItemCmd(m, int16_t(item), 1, 0);
        // Command key 27 makes these submenu items although no submenu is hung on them; the layout
        // is all that is examined.
        for (int item : c.submenus) ML_SetItemCmd(m, int16_t(item), 27, 0);
        std::string observed;
        // Capturing by reference is fine here: the action runs inside the Select below, while `c`
        // and `observed` still exist.
        Expect("", [&](HWND) {
            HWND popup = Popups()[0];
            RECT r{};
            GetWindowRect(popup, &r);
            observed = "{\"popup\": [" + std::to_string(r.left) + ", " + std::to_string(r.top) +
                       ", " + std::to_string(r.right) + ", " + std::to_string(r.bottom) +
                       "], \"items\": [";
            const std::vector<Item> laid = Items(popup);
            // Turns a window handle into an item position, which the script can compare between
            // runs. A handle that belongs to no item, zero included, becomes -1.
            auto positionOf = [&](LONG_PTR window) {
                for (const Item& item : laid)
                    if (LONG_PTR(item.window) == window) return item.position;
                return -1;
            };
            for (const Item& item : laid) {
                RECT local = item.rect;
                // From screen coordinates to the pop-up's client area; the 2 makes the call treat
                // the rectangle as its two corner points.
                MapWindowPoints(nullptr, popup, reinterpret_cast<POINT*>(&local), 2);
                observed += std::string(&item == &laid.front() ? "" : ", ") + "[" +
                            std::to_string(item.position) + ", " + std::to_string(local.left) +
                            ", " + std::to_string(local.top) + ", " + std::to_string(local.right) +
                            ", " + std::to_string(local.bottom);
                // After the position in slot 0, an item window keeps four handles in the slots
                // that follow, each the size of a LONG_PTR. They are written out as positions, so
                // the links between items are checked along with the places.
                for (int link = 1; link <= 4; ++link)
                    observed += ", " + std::to_string(positionOf(GetWindowLongPtrA(
                                           item.window, link * int(sizeof(LONG_PTR)))));
                observed += "]";
            }
            observed += "]}";
            Press(VK_ESCAPE);
        });
        EXPECT_EQ(Select(m, c.at), 0) << c.name;
        std::string itemList;
        for (int i = 1; i <= c.count; ++i) {
            // Writes the JSON word for whether item i is in the list. It is made anew for each
            // item because it uses the loop's i.
            auto has = [&](const std::vector<int>& v) {
                return std::find(v.begin(), v.end(), i) != v.end() ? "true" : "false";
            };
            const SIZE& size = sizes[size_t(i - 1)];
            itemList += std::string(i > 1 ? ", " : "") + "{\"w\": " + std::to_string(size.cx) +
                        ", \"h\": " + std::to_string(size.cy) + ", \"brk\": " + has(c.breaks) +
                        ", \"hidden\": " + has(c.hidden) + ", \"sub\": " + has(c.submenus) + "}";
        }
        // The case's inputs and what was observed go side by side into one object, so the script
        // can compute the layout from the former and compare it with the latter. The first ID is
        // 20, hence the comma from 21 on.
        json += std::string(id > 20 ? ", " : "") + "{\"name\": \"" + c.name + "\", \"screen\": [" +
                std::to_string(GetSystemMetrics(SM_CXSCREEN)) + ", " +
                std::to_string(GetSystemMetrics(SM_CYSCREEN)) + "], \"at\": [" +
                std::to_string(c.at.x) + ", " + std::to_string(c.at.y) +
                "], \"rows\": " + (c.rows ? "true" : "false") +
                ", \"margin\": 2, \"extra\": 2, \"windows4\": true, \"arrow\": [" +
                std::to_string(arrowBits.bmWidth) + ", " + std::to_string(arrowBits.bmHeight) +
                "], \"items\": [" + itemList + "], \"observed\": " + observed + "}";
        ++id;
    }
    json += "]";
    const std::string path = root() + "/popup_layouts.json";
    // The unnamed stream closes the file at the end of the statement, before the script is started
    // on it.
    std::ofstream(path) << json;
    std::string output;
    FILE* pipe =
        popen((std::string(QX_POPUP_LAYOUT_REFERENCE) + " " + path + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The script reports by its exit status; what it printed, errors included, becomes the failure
    // message.
    EXPECT_EQ(pclose(pipe), 0) << output;
}

}  // namespace
