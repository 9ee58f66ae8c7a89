// The menu loop: menu bars and pop-up menus tracked with the mouse and the
// keyboard, the messages their owner gets, owner-drawn items, the
// message-filter hook, and how menus look.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/desktop.h"
#include "qxtest/images.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/system_colours.h"

namespace {

using Strings = std::vector<std::string>;
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7700);

class MenuTracking : public qxtest::Desktop {
  protected:
    static MenuTracking* self;
    std::map<HMENU, std::string> menuNames;
    Strings log;
    LRESULT menuCharAnswer = 0;
    HMENU destroyOnSelect = nullptr;  // destroyed by the owner when its selection moves
    int measured = 0;
    std::vector<UINT> drawnStates;  // itemState of each WM_DRAWITEM
    HMENU bar{}, file{}, edit{};
    HWND frame{};

    void SetUp() override {
        Desktop::SetUp();
        self = this;
        WNDCLASSA wc{};
        if (!GetClassInfoA(kInstance, "QxtMenuOwner", &wc)) {
            wc.lpfnWndProc = Proc;
            wc.hInstance = kInstance;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = "QxtMenuOwner";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
        // "&File": New 101, Open 102, Exit 103; "&Edit": Undo 201, a
        // separator, Cut 203, Copy 204 (grayed).
        bar = CreateMenu();
        file = CreatePopupMenu();
        edit = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 101, "&New");
        AppendMenuA(file, MF_STRING, 102, "&Open...\tCtrl+O");
        AppendMenuA(file, MF_STRING, 103, "E&xit");
        AppendMenuA(edit, MF_STRING, 201, "&Undo");
        AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(edit, MF_STRING, 203, "Cu&t");
        AppendMenuA(edit, MF_STRING | MF_GRAYED, 204, "&Copy");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        menuNames = {{bar, "Bar"}, {file, "File"}, {edit, "Edit"}};
        frame = CreateWindowExA(0, "QxtMenuOwner", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                40, 400, 300, nullptr, bar, kInstance, nullptr);
        PumpUntilIdle();
        log.clear();
    }
    void TearDown() override {
        self = nullptr;
        Desktop::TearDown();
    }

    std::string Name(LPARAM menu) {
        auto it = menuNames.find(reinterpret_cast<HMENU>(menu));
        return it == menuNames.end() ? (menu ? "?" : "0") : it->second;
    }

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        MenuTracking* t = self;
        if (!t) return DefWindowProcA(w, m, wp, lp);
        auto add = [&](std::string s) { t->log.push_back(std::move(s)); };
        switch (m) {
            case WM_ENTERMENULOOP:
                add("ENTERMENULOOP(" + std::to_string(wp) + ")");
                break;
            case WM_EXITMENULOOP:
                add("EXITMENULOOP(" + std::to_string(wp) + ")");
                break;
            case WM_INITMENU:
                add("INITMENU(" + t->Name(static_cast<LPARAM>(wp)) + ")");
                break;
            case WM_INITMENUPOPUP:
                add("INITMENUPOPUP(" + t->Name(static_cast<LPARAM>(wp)) + "," +
                    std::to_string(LOWORD(lp)) + "," + std::to_string(HIWORD(lp)) + ")");
                break;
            case WM_UNINITMENUPOPUP:
                add("UNINITMENUPOPUP(" + t->Name(static_cast<LPARAM>(wp)) + ")");
                break;
            case WM_MENUSELECT:
                add(HIWORD(wp) == 0xFFFF
                        ? "MENUSELECT(close," + t->Name(lp) + ")"
                        : "MENUSELECT(" + std::to_string(LOWORD(wp)) + "," + t->Name(lp) + ")");
                if (lp && reinterpret_cast<HMENU>(lp) == t->destroyOnSelect)
                    DestroyMenu(t->destroyOnSelect);
                break;
            case WM_MENUCHAR:
                add("MENUCHAR(" + std::string(1, static_cast<char>(LOWORD(wp))) + "," +
                    t->Name(lp) + ")");
                return t->menuCharAnswer;
            case WM_COMMAND:
                add("COMMAND(" + std::to_string(HIWORD(wp)) + "," + std::to_string(LOWORD(wp)) +
                    ")");
                return 0;
            case WM_CHAR:
                add("CHAR(" + std::to_string(wp) + ")");
                break;
            case WM_LBUTTONDOWN:
                add("LBUTTONDOWN(" + std::to_string(LOWORD(lp)) + "," + std::to_string(HIWORD(lp)) +
                    ")");
                break;
            case WM_MEASUREITEM: {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
                ++t->measured;
                mis->itemWidth = 60;
                mis->itemHeight = 20;
                return TRUE;
            }
            case WM_DRAWITEM: {
                auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
                t->drawnStates.push_back(dis->itemState);
                FillRect(dis->hDC, &dis->rcItem,
                         GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT
                                                                          : COLOR_WINDOW));
                return TRUE;
            }
            default:
                break;
        }
        return DefWindowProcA(w, m, wp, lp);
    }

    // The centre of an item on the screen (of the bar, or an open pop-up).
    POINT ItemCentre(HMENU menu, UINT pos) {
        RECT r{};
        EXPECT_TRUE(GetMenuItemRect(frame, menu, pos, &r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ClickItem(HMENU menu, UINT pos) { plat::Click(ItemCentre(menu, pos)); }
    bool IsOpen(HMENU popup) {
        RECT r;
        return GetMenuItemRect(nullptr, popup, 0, &r) != FALSE;
    }
};
MenuTracking* MenuTracking::self = nullptr;

// Each row as the Win32 reference describes the message.
const Strings kChoseCut = {
    "ENTERMENULOOP(0)",   // WM_ENTERMENULOOP: the modal loop begins; FALSE: not TrackPopupMenu
    "INITMENU(Bar)",      // WM_INITMENU: a menu is about to become active (the bar)
    "MENUSELECT(1,Bar)",  // WM_MENUSELECT: an item opening a submenu is named by its index
    "INITMENUPOPUP(Edit,1,0)",  // WM_INITMENUPOPUP: the submenu, its index, not the window menu
    "MENUSELECT(203,Edit)",     // WM_MENUSELECT: a command item is named by its identifier
    "MENUSELECT(close,0)",      // WM_MENUSELECT: 0xFFFF and a NULL menu when the menu closes
    "UNINITMENUPOPUP(Edit)",    // WM_UNINITMENUPOPUP: the submenu has been destroyed
    "EXITMENULOOP(0)",          // WM_EXITMENULOOP: the modal loop ended
    "COMMAND(0,203)",           // WM_COMMAND: high word 0 for a menu, low word the identifier
};

TEST_F(MenuTracking, ClickingATitleThenAnItemChoosesIt) {
    ClickItem(bar, 1);
    Expect("Frame", [&](HWND) { ClickItem(edit, 2); });
    PumpUntilIdle();
    EXPECT_EQ(log, kChoseCut);
    EXPECT_FALSE(IsOpen(edit));
}

TEST_F(MenuTracking, TheKeyboardChoosesTheSame) {
    // Alt selects the first title, Right the second, Down opens it on its
    // first item, Down passes the separator, Enter chooses.
    for (int vk : {VK_MENU, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}) Press(vk);
    PumpUntilIdle();
    const Strings expected = {
        "ENTERMENULOOP(0)",     "INITMENU(Bar)",           "MENUSELECT(0,Bar)",
        "MENUSELECT(1,Bar)",    "INITMENUPOPUP(Edit,1,0)", "MENUSELECT(201,Edit)",
        "MENUSELECT(203,Edit)", "MENUSELECT(close,0)",     "UNINITMENUPOPUP(Edit)",
        "EXITMENULOOP(0)",      "COMMAND(0,203)"};
    EXPECT_EQ(log, expected);
}

TEST_F(MenuTracking, KeysThatEndTheLoopLeaveNoCharacterBehind) {
    // F10 then Escape, Alt+Space then Escape, and an item chosen with Enter:
    // the loop used those keys, so the focus window types nothing.
    const std::vector<std::vector<int>> cases = {
        {VK_F10, VK_ESCAPE}, {-VK_SPACE, VK_ESCAPE}, {VK_MENU, VK_DOWN, VK_RETURN}};
    for (const auto& keys : cases) {
        log.clear();
        for (int vk : keys) {
            if (vk < 0) {  // with Alt held
                plat::KeyDown(VK_MENU);
                Press(-vk);
                plat::KeyUp(VK_MENU);
            } else {
                Press(vk);
            }
        }
        PumpUntilIdle();
        ASSERT_NE(std::find(log.begin(), log.end(), "EXITMENULOOP(0)"), log.end()) << keys[0];
        for (const std::string& entry : log) EXPECT_EQ(entry.rfind("CHAR", 0), std::string::npos);
    }
}

TEST_F(MenuTracking, DisabledItemsAndSeparatorsChooseNothing) {
    ClickItem(bar, 1);
    Expect("Frame", [&](HWND) { ClickItem(edit, 3); });  // grayed
    Expect("Frame", [&](HWND) { ClickItem(edit, 1); });  // the separator
    Expect("Frame", [&](HWND) {
        EXPECT_TRUE(IsOpen(edit));
        Press(VK_ESCAPE);  // back to the bar
        Press(VK_ESCAPE);  // out of the menus
    });
    PumpUntilIdle();
    EXPECT_TRUE(AllExpectationsMet());
    for (const std::string& entry : log) EXPECT_EQ(entry.find("COMMAND"), std::string::npos);
    EXPECT_EQ(log.back(), "EXITMENULOOP(0)");
}

TEST_F(MenuTracking, AccessKeysAndMenuChar) {
    // Alt+F opens "&File" on its first item.
    plat::KeyDown(VK_MENU);
    Press('F');
    plat::KeyUp(VK_MENU);
    Expect("Frame", [&](HWND) {
        EXPECT_TRUE(IsOpen(file));
        // An access key of the open pop-up chooses its item.
        Press('X');
    });
    PumpUntilIdle();
    EXPECT_EQ(log.back(), "COMMAND(0,103)");
    // A key no item has: WM_MENUCHAR; MNC_EXECUTE of item 2 chooses it.
    log.clear();
    menuCharAnswer = MAKELONG(2, MNC_EXECUTE);
    plat::KeyDown(VK_MENU);
    Press('F');
    plat::KeyUp(VK_MENU);
    Press('Q');
    PumpUntilIdle();
    const Strings expected = {
        "ENTERMENULOOP(0)",        "INITMENU(Bar)",        "MENUSELECT(0,Bar)",
        "INITMENUPOPUP(File,0,0)", "MENUSELECT(101,File)", "MENUCHAR(q,File)",
        "MENUSELECT(103,File)",    "MENUSELECT(close,0)",  "UNINITMENUPOPUP(File)",
        "EXITMENULOOP(0)",         "COMMAND(0,103)"};
    EXPECT_EQ(log, expected);
}

// The hook swallows F1 and notes the code it came with.
std::vector<int> f1Codes;
LRESULT CALLBACK SwallowF1(int code, WPARAM, LPARAM lp) {
    auto* m = reinterpret_cast<MSG*>(lp);
    if (m->message == WM_KEYDOWN && m->wParam == VK_F1) {
        f1Codes.push_back(code);
        return TRUE;
    }
    return 0;
}

TEST_F(MenuTracking, AMessageFilterHookSeesF1InAnOpenMenu) {
    f1Codes.clear();
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, SwallowF1, kInstance, 0);
    ClickItem(bar, 0);
    Expect("Frame", [&](HWND) { Press(VK_F1); });
    Expect("Frame", [&](HWND) {
        EXPECT_TRUE(IsOpen(file));     // swallowed: the menu stays open
        plat::Click(POINT{200, 200});  // outside: the menus close
    });
    PumpUntilIdle();
    EXPECT_EQ(f1Codes, std::vector<int>{MSGF_MENU});
    EXPECT_FALSE(IsOpen(file));
    UnhookWindowsHookEx(hook);
}

TEST_F(MenuTracking, AMenuDestroyedWhileOpenClosesItsLevel) {
    // The owner destroys the open pop-up when its selection moves: the
    // loop reads its menus again and closes that level instead of using it.
    destroyOnSelect = edit;
    ClickItem(bar, 1);
    Expect("Frame", [&](HWND) { Press(VK_DOWN); });
    Expect("Frame", [&](HWND) {
        EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr);
        Press(VK_ESCAPE);
    });
    PumpUntilIdle();
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_FALSE(IsMenu(edit));
    EXPECT_EQ(log.back(), "EXITMENULOOP(0)");
}

TEST_F(MenuTracking, SubmenusOpenAfterTheShowDelay) {
    HMENU recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 111, "One");
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    ClickItem(bar, 0);
    Expect("Frame", [&](HWND) { plat::MouseMove(ItemCentre(file, 3)); });
    Expect("Frame", [&](HWND) {
        EXPECT_FALSE(IsOpen(recent));
        Advance(400);
    });
    Expect("Frame", [&](HWND) {
        ASSERT_TRUE(IsOpen(recent));
        // To the right of the item that opens it.
        RECT item, inner;
        GetMenuItemRect(nullptr, file, 3, &item);
        GetMenuItemRect(nullptr, recent, 0, &inner);
        EXPECT_GT(inner.left, item.right - 8);
        Press(VK_LEFT);  // closes that level only
    });
    Expect("Frame", [&](HWND) {
        EXPECT_FALSE(IsOpen(recent));
        EXPECT_TRUE(IsOpen(file));
        PostMessageA(frame, WM_CANCELMODE, 0, 0);  // closes them all
    });
    PumpUntilIdle();
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_FALSE(IsOpen(file));
}

TEST_F(MenuTracking, AltSpaceOpensTheSystemMenu) {
    plat::KeyDown(VK_MENU);
    Press(VK_SPACE);
    plat::KeyUp(VK_MENU);
    HMENU system = GetSystemMenu(frame, FALSE);
    Expect("Frame", [&](HWND) {
        EXPECT_TRUE(IsOpen(system));
        // Restore has nothing to do for a normal window.
        EXPECT_TRUE(GetMenuState(system, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
        Press(VK_ESCAPE);
    });
    PumpUntilIdle();
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_NE(std::find(log.begin(), log.end(), "INITMENUPOPUP(?,0,1)"), log.end());
}

TEST_F(MenuTracking, PopupMenuReturnsTheCommand) {
    Expect("Frame", [&](HWND) { ClickItem(file, 1); });
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), 102);
    EXPECT_TRUE(qxtest::TakeWaitingMessages().empty());  // nothing posted
    // Without TPM_RETURNCMD the choice is posted.
    Expect("Frame", [&](HWND) { ClickItem(file, 0); });
    EXPECT_EQ(TrackPopupMenu(file, 0, 100, 100, 0, frame, nullptr), TRUE);
    PumpUntilIdle();
    EXPECT_EQ(log.back(), "COMMAND(0,101)");
    EXPECT_EQ(log.front(), "ENTERMENULOOP(1)");
    // TPM_NONOTIFY: the owner hears nothing of the loop.
    log.clear();
    Expect("Frame", [&](HWND) { ClickItem(file, 2); });
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, frame, nullptr), 103);
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuTracking, APressOutsideEndsThePopupAndReachesTheWindow) {
    CreateWindowExA(0, "QxtMenuOwner", "Other", WS_POPUP | WS_VISIBLE, 600, 500, 100, 100, nullptr,
                    nullptr, kInstance, nullptr);
    PumpUntilIdle();
    SetActiveWindow(frame);
    Expect("Frame", [&](HWND) { plat::Click(POINT{610, 520}); });
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), 0);
    PumpUntilIdle();
    EXPECT_EQ(log.back(), "LBUTTONDOWN(10,20)");
}

TEST_F(MenuTracking, PopupPlacement) {
    RECT r{};
    auto track = [&](int x, int y, UINT flags, TPMPARAMS* params) {
        Expect("Frame", [&](HWND) {
            GetWindowRect(FindWindowA("#32768", nullptr), &r);
            Press(VK_ESCAPE);
        });
        TrackPopupMenuEx(file, flags | TPM_RETURNCMD, x, y, frame, params);
    };
    // Near the bottom-right corner it opens up and to the left.
    track(1020, 760, 0, nullptr);
    EXPECT_EQ(r.right, 1020);
    EXPECT_EQ(r.bottom, 760);
    // Alignment flags.
    track(500, 300, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, nullptr);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 300);
    // The exclusion rectangle stays uncovered.
    TPMPARAMS params{sizeof params, RECT{480, 290, 560, 320}};
    track(500, 300, 0, &params);
    EXPECT_TRUE(r.left >= 560 || r.right <= 480 || r.top >= 320 || r.bottom <= 290);
    EXPECT_EQ(r.left, 560);
    track(500, 300, TPM_VERTICAL, &params);
    EXPECT_EQ(r.top, 320);
}

TEST_F(MenuTracking, OwnerDrawnItemsAreMeasuredOnceAndDrawnSelected) {
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_OWNERDRAW, 301, reinterpret_cast<LPCSTR>(0x51));
    AppendMenuA(popup, MF_OWNERDRAW, 302, reinterpret_cast<LPCSTR>(0x52));
    menuNames[popup] = "Drawn";
    Expect("Frame", [&](HWND) {
        drawnStates.clear();
        plat::MouseMove(ItemCentre(popup, 1));
    });
    Expect("Frame", [&](HWND) {
        ASSERT_FALSE(drawnStates.empty());
        EXPECT_TRUE(drawnStates.back() & ODS_SELECTED);
        Press(VK_ESCAPE);
    });
    TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, frame, nullptr);
    Expect("Frame", [&](HWND) { Press(VK_ESCAPE); });
    TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, frame, nullptr);
    EXPECT_EQ(measured, 2);  // once per item, however often it opens
    DestroyMenu(popup);
}

TEST_F(MenuTracking, HowPopupMenusLook) {
    // Two columns (MF_MENUBARBREAK), a default item in bold, a check mark,
    // a radio bullet, a submenu arrow, a grayed item, shortcuts starting in
    // one column.
    HMENU popup = CreatePopupMenu(), sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 1, "Inner");
    AppendMenuA(popup, MF_STRING | MF_DEFAULT, 10, "&Open\tCtrl+O");
    AppendMenuA(popup, MF_STRING | MF_CHECKED, 11, "&Ruler\tF2");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
    AppendMenuA(popup, MF_STRING | MF_MENUBARBREAK, 12, "&Left");
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 13, "&Right");
    AppendMenuA(popup, MF_STRING, 14, "&Centre");
    CheckMenuRadioItem(popup, 12, 14, 14, MF_BYCOMMAND);
    Expect("Frame", [&](HWND) {
        qxtest::ExpectImage(*plat::CaptureWindow(FindWindowA("#32768", nullptr)),
                            "platform/tests/golden/menu_popup.png");
        Press(VK_ESCAPE);
    });
    TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, frame, nullptr);
    DestroyMenu(popup);
}

TEST_F(MenuTracking, HowAMenuBarLooks) {
    // Titles flow onto a second line when the frame is too narrow; the
    // help title goes to the right end.
    for (const char* title : {"&View", "&Insert", "F&ormat", "&Records"})
        AppendMenuA(bar, MF_STRING, 500, title);
    AppendMenuA(bar, MF_STRING | MF_HELP, 501, "&Help");
    SetWindowPos(frame, nullptr, 0, 0, 260, 140, SWP_NOMOVE | SWP_NOZORDER);
    DrawMenuBar(frame);
    PumpUntilIdle();
    RECT window, client;
    GetWindowRect(frame, &window);
    GetClientRect(frame, &client);
    EXPECT_EQ((window.bottom - window.top) - client.bottom, GetSystemMetrics(SM_CYCAPTION) +
                                                                2 * GetSystemMetrics(SM_CYMENU) +
                                                                2 * GetSystemMetrics(SM_CYFRAME));
    qxtest::ExpectImage(*plat::CaptureWindow(frame), "platform/tests/golden/menu_bar.png");
}

}  // namespace
