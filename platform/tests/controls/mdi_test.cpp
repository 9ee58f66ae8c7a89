// MDI: the client and its children, activation, maximising into the
// frame's menu bar, the Window menu, the switching keys and arrangement.
#include "win/mdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/desktop.h"
#include "qxtest/images.h"
#include "win/dialogs.h"
#include "win/frames.h"
#include "win/input.h"
#include "win/list_boxes.h"
#include "win/metrics.h"

namespace {

using Strings = std::vector<std::string>;
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7900);
constexpr UINT kFirstChild = 1000;

HWND theClient = nullptr;
Strings* logged = nullptr;
LPARAM createdWith = 0;    // the lParam of the last child's creation request
bool refuseClose = false;  // the children's WM_CLOSE answers without closing

std::string Title(HWND w) {
    char text[128];
    const int n = GetWindowTextA(w, text, sizeof text);
    return std::string(text, static_cast<size_t>(n));
}

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefFrameProcA(w, theClient, m, wp, lp);
}

LRESULT CALLBACK ChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
        if (const auto* mcs = static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams))
            createdWith = mcs->lParam;
    }
    if (logged) {
        auto name = [](LPARAM h) { return h ? Title(reinterpret_cast<HWND>(h)) : "0"; };
        if (m == WM_NCACTIVATE)
            logged->push_back(Title(w) + " NCACTIVATE(" + std::to_string(wp) + ")");
        if (m == WM_MDIACTIVATE)
            logged->push_back(Title(w) + " MDIACTIVATE(" + name(static_cast<LPARAM>(wp)) + "," +
                              name(lp) + ")");
        if (m == WM_CHILDACTIVATE) logged->push_back(Title(w) + " CHILDACTIVATE");
    }
    if (m == WM_CLOSE && refuseClose) return 0;
    return DefMDIChildProcA(w, m, wp, lp);
}

class Mdi : public qxtest::Desktop {
  protected:
    Strings log;
    HWND frame{};
    HMENU bar{}, windowMenu{};

    void SetUp() override {
        Desktop::SetUp();
        WNDCLASSA wc{};
        if (!GetClassInfoA(kInstance, "QxtMdiFrame", &wc)) {
            wc.lpfnWndProc = FrameProc;
            wc.hInstance = kInstance;
            wc.lpszClassName = "QxtMdiFrame";
            ASSERT_NE(RegisterClassA(&wc), 0);
            wc.lpfnWndProc = ChildProc;
            wc.lpszClassName = "QxtMdiChild";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
        bar = CreateMenu();
        windowMenu = CreatePopupMenu();
        AppendMenuA(windowMenu, MF_STRING, 900, "&Tile");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "&Window");
        // A frame whose client area is 600 x 400.
        RECT r{0, 0, 600, 400};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, TRUE, 0);
        theClient = nullptr;
        frame =
            CreateWindowExA(0, "QxtMdiFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                            r.right - r.left, r.bottom - r.top, nullptr, bar, kInstance, nullptr);
        CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
        theClient =
            CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                            600, 400, frame, reinterpret_cast<HMENU>(1), kInstance, &ccs);
        ASSERT_NE(theClient, nullptr);
        PumpUntilIdle();
        logged = &log;
    }
    void TearDown() override {
        logged = nullptr;
        Desktop::TearDown();
    }

    HWND Child(const char* title) {
        HWND w =
            CreateMDIWindowA("QxtMdiChild", title, 0, 10, 10, 200, 150, theClient, kInstance, 0);
        PumpUntilIdle();
        return w;
    }
    HWND Active(BOOL* maximized = nullptr) {
        return reinterpret_cast<HWND>(
            SendMessageA(theClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    RECT InClient(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(theClient, &a);
        ScreenToClient(theClient, &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
    std::string Item(HMENU m, UINT pos) {
        char text[64];
        const int n = GetMenuStringA(m, pos, text, sizeof text, MF_BYPOSITION);
        return std::string(text, static_cast<size_t>(n));
    }
    void Loop() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateMDISysAccel(theClient, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A child made through the client sees the whole request in WM_CREATE, its
// own data in the request's lParam.
TEST_F(Mdi, AChildsCreationFindsTheRequest) {
    CreateMDIWindowA("QxtMdiChild", "A", 0, 10, 10, 200, 150, theClient, kInstance, 77);
    EXPECT_EQ(createdWith, 77);
    MDICREATESTRUCTA mcs{"QxtMdiChild", "B", kInstance, 10, 10, 200, 150, 0, 88};
    ASSERT_NE(SendMessageA(theClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)), 0);
    EXPECT_EQ(createdWith, 88);
}

TEST_F(Mdi, ActivationMessagesInOrder) {
    HWND a = Child("A");
    // A child made with CreateWindowExA and WS_EX_MDICHILD joins the same way.
    HWND b = CreateWindowExA(WS_EX_MDICHILD, "QxtMdiChild", "B", WS_VISIBLE, 30, 30, 200, 150,
                             theClient, nullptr, kInstance, nullptr);
    PumpUntilIdle();
    EXPECT_EQ(Active(), b);
    EXPECT_EQ(GetDlgCtrlID(a), static_cast<int>(kFirstChild));
    EXPECT_EQ(GetDlgCtrlID(b), static_cast<int>(kFirstChild + 1));
    log.clear();
    SendMessageA(theClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    // WM_MDIACTIVATE goes to the child being deactivated and to the one being
    // activated, wParam naming the first and lParam the second; each caption
    // changes with WM_NCACTIVATE; WM_CHILDACTIVATE tells the activated child.
    EXPECT_EQ(log, (Strings{"B NCACTIVATE(0)", "B MDIACTIVATE(B,A)", "A NCACTIVATE(1)",
                            "A MDIACTIVATE(B,A)", "A CHILDACTIVATE"}));
    EXPECT_EQ(GetFocus(), a);
    BOOL maximized = TRUE;
    EXPECT_EQ(Active(&maximized), a);
    EXPECT_FALSE(maximized);
    // The Window menu lists both, the active one checked.
    EXPECT_EQ(Item(windowMenu, 2), "&1 A");
    EXPECT_EQ(Item(windowMenu, 3), "&2 B");
    EXPECT_EQ(GetMenuState(windowMenu, kFirstChild, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    // Its command activates that child through DefFrameProcA.
    SendMessageA(frame, WM_COMMAND, kFirstChild + 1, 0);
    EXPECT_EQ(Active(), b);
    // Closing the active child hands activation on and renumbers the rest.
    DestroyWindow(a);
    EXPECT_EQ(GetDlgCtrlID(b), static_cast<int>(kFirstChild));
    EXPECT_EQ(Item(windowMenu, 2), "&1 B");
}

TEST_F(Mdi, AMaximisedChildJoinsTheFramesBar) {
    HWND one = Child("One");
    HWND doc = Child("Doc");
    SendMessageA(theClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(doc), 0);
    PumpUntilIdle();
    BOOL maximized = FALSE;
    EXPECT_EQ(Active(&maximized), doc);
    EXPECT_TRUE(maximized);
    EXPECT_EQ(Title(frame), "Frame - [Doc]");
    // Its icon is position 0 and opens its system menu; its buttons end the bar.
    ASSERT_EQ(GetMenuItemCount(bar), 6);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(doc, FALSE));
    EXPECT_EQ(GetMenuItemID(bar, 5), static_cast<UINT>(SC_CLOSE));
    // So the program's position 2 lands one further right.
    InsertMenuA(bar, 2, MF_BYPOSITION | MF_STRING, 77, "&Tools");
    EXPECT_EQ(Item(bar, 1), "&File");
    EXPECT_EQ(Item(bar, 2), "&Tools");
    EXPECT_EQ(Item(bar, 3), "&Window");
    // No caption: its client area is the MDI client's.
    RECT client;
    GetClientRect(doc, &client);
    EXPECT_TRUE(Same(client, RECT{0, 0, 600, 400}));

    // Ctrl+F6 activates the next child, which is maximised in turn.
    plat::KeyDown(VK_CONTROL);
    Press(VK_F6);
    plat::KeyUp(VK_CONTROL);
    Loop();
    EXPECT_EQ(Active(&maximized), one);
    EXPECT_TRUE(maximized);
    EXPECT_TRUE(IsZoomed(one));
    EXPECT_FALSE(IsZoomed(doc));
    EXPECT_EQ(Title(frame), "Frame - [One]");
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(one, FALSE));

    // Restoring puts everything back.
    SendMessageA(theClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(one), 0);
    EXPECT_EQ(Title(frame), "Frame");
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(Item(bar, 0), "&File");
    EXPECT_FALSE(IsZoomed(one));
}

TEST_F(Mdi, KeysAndBarButtonsActOnTheActiveChild) {
    HWND one = Child("One");
    HWND two = Child("Two");
    // Alt+hyphen opens the active child's system menu.
    plat::KeyDown(VK_MENU);
    Press(VK_OEM_MINUS);
    plat::KeyUp(VK_MENU);
    Expect("Frame", [&](HWND) {
        RECT r;
        EXPECT_TRUE(GetMenuItemRect(nullptr, GetSystemMenu(two, FALSE), 0, &r));
        Press(VK_ESCAPE);
    });
    Loop();
    EXPECT_TRUE(AllExpectationsMet());
    // Ctrl+F4 closes it.
    plat::KeyDown(VK_CONTROL);
    Press(VK_F4);
    plat::KeyUp(VK_CONTROL);
    Loop();
    EXPECT_FALSE(IsWindow(two));
    EXPECT_EQ(Active(), one);
    // A maximised child's close button at the bar's right end closes it.
    SendMessageA(theClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(one), 0);
    PumpUntilIdle();
    RECT close;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, static_cast<UINT>(GetMenuItemCount(bar) - 1), &close));
    plat::Click(POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2});
    PumpUntilIdle();
    EXPECT_FALSE(IsWindow(one));
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(Title(frame), "Frame");
}

// Closing from the system menu asks the child first: a child whose
// WM_CLOSE refuses stays.
TEST_F(Mdi, AChildThatRefusesItsCloseStays) {
    HWND one = Child("One");
    refuseClose = true;
    SendMessageA(one, WM_SYSCOMMAND, SC_CLOSE, 0);
    refuseClose = false;
    EXPECT_TRUE(IsWindow(one));
    SendMessageA(one, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(one));
}

// The focus within an active frame: on the active child, and on the client
// once the last child has gone, so that keys still reach the client.
TEST_F(Mdi, TheFocusFallsToTheClientWhenTheLastChildCloses) {
    SetActiveWindow(frame);
    HWND one = Child("One"), two = Child("Two");
    EXPECT_EQ(GetFocus(), two);
    SendMessageA(two, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(GetFocus(), one);
    SendMessageA(one, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(GetFocus(), theClient);
}

TEST_F(Mdi, TheWindowMenuNamesNineAndMore) {
    std::vector<HWND> children;
    for (int i = 1; i <= 10; ++i) children.push_back(Child(("Doc" + std::to_string(i)).c_str()));
    // The newest, active, child is beyond the ninth: it takes the ninth entry.
    EXPECT_EQ(Item(windowMenu, 10), "&9 Doc10");
    EXPECT_EQ(GetDlgCtrlID(children[9]), static_cast<int>(kFirstChild + 8));
    SendMessageA(theClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(children[3]), 0);
    // "&Tile", the separator, nine children, "&More Windows...".
    ASSERT_EQ(GetMenuItemCount(windowMenu), 12);
    EXPECT_EQ(Item(windowMenu, 2), "&1 Doc1");
    EXPECT_EQ(Item(windowMenu, 10), "&9 Doc10");
    EXPECT_EQ(Item(windowMenu, 11), "&More Windows...");
    for (UINT i = 0; i < 9; ++i)
        EXPECT_EQ((GetMenuState(windowMenu, kFirstChild + i, MF_BYCOMMAND) & MF_CHECKED) != 0,
                  i == 3);

    // "More Windows..." lists every child, the active one selected; Escape
    // changes nothing, OK activates the child chosen.
    const auto moreWindows = [&] {
        SendMessageA(frame, WM_COMMAND, kFirstChild + 9, 0);
        PumpUntilIdle();
    };
    Expect("Select Window", [&](HWND) { Press(VK_ESCAPE); });
    moreWindows();
    EXPECT_EQ(Active(), children[3]);
    Expect("Select Window", [&](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(frame));
        HWND list = FindWindowExA(dlg, nullptr, "ListBox", nullptr);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 10);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
        char last[32] = {};
        SendMessageA(list, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(last));
        EXPECT_STREQ(last, "Doc9");
        Press(VK_END);
        Press(VK_RETURN);
    });
    moreWindows();
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(Active(), children[8]);
    EXPECT_EQ(Item(windowMenu, 10), "&9 Doc9");
    EXPECT_TRUE(GetMenuState(windowMenu, kFirstChild + 8, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(Mdi, APressOnAnInactiveChildActivatesAndRaisesIt) {
    HWND a = Child("A"), b = Child("B");  // B active, on top, A partly beneath it
    const LONG caption = GetSystemMetrics(SM_CYCAPTION);
    struct Case {
        const char* what;
        HWND child;
        POINT at;  // from the child's window origin
    } const cases[] = {
        {"client area", a, {20, caption + 20}},
        {"caption", b, {60, caption / 2 + 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other child on top and active; the press lands on a part of
        // this one it does not cover.
        HWND other = c.child == a ? b : a;
        SendMessageA(theClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(other), 0);
        SetWindowPos(other, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(c.child, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT r;
        GetWindowRect(c.child, &r);
        plat::Click(POINT{r.left + c.at.x, r.top + c.at.y});
        Loop();
        EXPECT_EQ(Active(), c.child);
        EXPECT_EQ(GetWindow(theClient, GW_CHILD), c.child);
        EXPECT_EQ(GetFocus(), c.child);
    }
    // Dragging an inactive child's caption activates it as well as moving it.
    SendMessageA(theClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(b), 0);
    RECT before;
    GetWindowRect(a, &before);
    plat::Drag(POINT{before.left + 60, before.top + caption / 2 + 3},
               POINT{before.left + 90, before.top + caption / 2 + 23}, 3);
    Loop();
    EXPECT_EQ(Active(), a);
    EXPECT_EQ(GetWindow(theClient, GW_CHILD), a);
    RECT after;
    GetWindowRect(a, &after);
    EXPECT_EQ(after.left - before.left, 30);
}

TEST_F(Mdi, AMinimisedChildOffersRestoreMaximiseAndClose) {
    HWND a = Child("A");
    SendMessageA(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntilIdle();
    ASSERT_TRUE(IsIconic(a));
    // Its caption: restore where minimise was, then maximise and close.
    qxtest::ExpectImage(*plat::CaptureWindow(a),
                        "platform/tests/controls/golden/mdi_minimised.png");
    RECT r;
    GetWindowRect(a, &r);
    const LONG middle = (r.top + r.bottom) / 2;
    // The first of the three buttons restores it.
    const LONG button = GetSystemMetrics(SM_CXSIZE) - 2;
    plat::Click(
        POINT{r.right - GetSystemMetrics(SM_CXFRAME) - 2 - button - 2 - 2 * button + 4, middle});
    Loop();
    EXPECT_FALSE(IsIconic(a));
    EXPECT_FALSE(IsZoomed(a));
}

TEST_F(Mdi, TheActiveChildsCaptionGoesGreyWithTheFrame) {
    Child("A");
    HWND b = Child("B");
    ASSERT_EQ(Active(), b);
    log.clear();
    // A modal message box takes the activation: the child's caption goes
    // grey with its frame's, and comes back with it.
    Expect("Note", [&](HWND) {
        EXPECT_EQ(log, Strings{"B NCACTIVATE(0)"});
        log.clear();
        Press(VK_RETURN);
    });
    MessageBoxA(frame, "Saved.", "Note", MB_OK);
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_EQ(log, Strings{"B NCACTIVATE(1)"});
    // Activating another child while the frame is inactive leaves it grey.
    EnableWindow(frame, FALSE);
    HWND other = CreateWindowExA(0, "QxtMdiChild", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 100, 100, nullptr, nullptr, kInstance, nullptr);
    log.clear();
    SendMessageA(theClient, WM_MDIACTIVATE,
                 reinterpret_cast<WPARAM>(FindWindowExA(theClient, nullptr, nullptr, "A")), 0);
    EXPECT_EQ(log.front(), "B NCACTIVATE(0)");
    EXPECT_NE(std::find(log.begin(), log.end(), "A NCACTIVATE(0)"), log.end());
    DestroyWindow(other);
    EnableWindow(frame, TRUE);
}

TEST_F(Mdi, TilingAndCascading) {
    HWND a = Child("A"), b = Child("B"), c = Child("C");  // C active, then B, then A
    SendMessageA(theClient, WM_MDITILE, MDITILE_VERTICAL, 0);
    EXPECT_TRUE(Same(InClient(c), RECT{0, 0, 200, 400}));
    EXPECT_TRUE(Same(InClient(b), RECT{200, 0, 400, 400}));
    EXPECT_TRUE(Same(InClient(a), RECT{400, 0, 600, 400}));
    SendMessageA(theClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    EXPECT_TRUE(Same(InClient(c), RECT{0, 0, 600, 133}));
    EXPECT_TRUE(Same(InClient(b), RECT{0, 133, 600, 266}));
    EXPECT_TRUE(Same(InClient(a), RECT{0, 266, 600, 400}));
    SendMessageA(theClient, WM_MDICASCADE, 0, 0);
    const LONG d = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    EXPECT_TRUE(Same(InClient(a), RECT{0, 0, 600 - 2 * d, 400 - 2 * d}));
    EXPECT_TRUE(Same(InClient(b), RECT{d, d, 600 - d, 400 - d}));
    EXPECT_TRUE(Same(InClient(c), RECT{2 * d, 2 * d, 600, 400}));
    // Minimised children are icons along the client's bottom.
    SendMessageA(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(a));
    EXPECT_EQ(InClient(a).bottom, 400);
    EXPECT_EQ(InClient(a).left, 0);
}

// A child asked for with CW_USEDEFAULT gets three quarters of the client,
// each next one a caption and a frame further down and right; a given size
// is kept.
TEST_F(Mdi, DefaultChildrenCascadeAtThreeQuartersOfTheClient) {
    const LONG d = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    HWND a = CreateMDIWindowA("QxtMdiChild", "A", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, theClient, kInstance, 0);
    HWND b = CreateMDIWindowA("QxtMdiChild", "B", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, theClient, kInstance, 0);
    HWND c = CreateMDIWindowA("QxtMdiChild", "C", 0, CW_USEDEFAULT, CW_USEDEFAULT, 100, 80,
                              theClient, kInstance, 0);
    PumpUntilIdle();
    EXPECT_TRUE(Same(InClient(a), RECT{0, 0, 450, 300}));
    EXPECT_TRUE(Same(InClient(b), RECT{d, d, d + 450, d + 300}));
    EXPECT_TRUE(Same(InClient(c), RECT{2 * d, 2 * d, 2 * d + 100, 2 * d + 80}));
}

}  // namespace
