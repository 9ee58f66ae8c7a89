// Window records as the document windows will use them: made, shown,
// ordered and walked in an MDI client; titles in the Macintosh set; update
// regions kept in screen coordinates and the update bracket.
#include <gtest/gtest.h>

#include <cstring>

#include "plat/ui.h"
#include "toolbox/ports.h"
#include "ui/tests/window_fixture.h"
#include "win/frames.h"
#include "win/gdi.h"
#include "win/menus.h"
#include "win/paint.h"

namespace {

using qxtest::WindowTest;

RECT UpdateBox(HWND w) {
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(w, area, FALSE);
    RECT box{};
    GetRgnBox(area, &box);
    DeleteObject(area);
    return box;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

HWND Active(HWND client) {
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
}

TEST_F(WindowTest, MakingWindowsOnBothKinds) {
    for (bool version4 : {true, false}) {
        SCOPED_TRACE(version4 ? "Windows 4" : "Win32s");
        qxtools::Library().version4OrLater = version4;
        created.clear();
        WindowPtr front = NewDocument("Front", {10, 12, 210, 160});
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(GetWindowPtr(front->port.window), front);
        EXPECT_EQ(front->windowKind, kDocumentWindowKind);
        EXPECT_EQ(front->visible, 1);
        EXPECT_EQ(Active(client_), front->port.window);
        RECT r{};
        GetWindowRect(front->port.window, &r);
        MapWindowPoints(nullptr, client_, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(Same(r, RECT{10, 12, 210, 160}));
        // Made directly, the child has the client edge; the MDI client
        // makes its children with the MDI style alone.
        EXPECT_EQ(GetWindowLongA(front->port.window, GWL_EXSTYLE) & 0x240, version4 ? 0x240 : 0x40);

        // An invisible one is made far away, then placed without activation.
        WindowPtr hidden = NewDocument("Hidden", {30, 40, 230, 200}, false);
        ASSERT_NE(hidden, nullptr);
        ASSERT_EQ(created.size(), 2u);
        EXPECT_EQ(created[1].x, -30000);
        EXPECT_EQ(created[1].y, -30000);
        EXPECT_FALSE(IsWindowVisible(hidden->port.window));
        EXPECT_EQ(hidden->visible, 0);
        // (The MDI client activates what it makes.)
        if (version4) {
            EXPECT_EQ(Active(client_), front->port.window);
        }
        GetWindowRect(hidden->port.window, &r);
        MapWindowPoints(nullptr, client_, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(Same(r, RECT{30, 40, 230, 200}));
        M_ShowWindow(hidden);
        EXPECT_TRUE(IsWindowVisible(hidden->port.window));
        EXPECT_EQ(hidden->visible, 1);
        if (version4) {
            EXPECT_EQ(Active(client_), front->port.window);
        }
    }
}

TEST_F(WindowTest, WithoutACloseBoxTheSystemMenuLacksCloseAndItsSeparator) {
    WindowPtr with = NewDocument("With");
    WindowPtr without = NewDocument("Without", {40, 40, 300, 200}, true, false);
    HMENU full = GetSystemMenu(with->port.window, FALSE);
    HMENU cut = GetSystemMenu(without->port.window, FALSE);
    EXPECT_NE(GetMenuState(full, SC_CLOSE, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(cut, SC_CLOSE, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuItemCount(cut), GetMenuItemCount(full) - 2);
    // What stood after Close is still there.
    EXPECT_EQ(GetMenuItemID(cut, 5), GetMenuItemID(full, 7));
}

TEST_F(WindowTest, TitlesAreInTheMacintoshSet) {
    WindowPtr w = NewDocument("Plain");
    SetWindowTextA(w->port.window, "Caf\xE9");
    Str255 title{};
    GetWTitle(w, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Caf\x8E");
    SetWTitle(w, reinterpret_cast<const unsigned char*>("\x05R\x8E"
                                                        "sum"));
    char text[32];
    GetWindowTextA(w->port.window, text, sizeof text);
    EXPECT_STREQ(text, "R\xE9sum");
    // A long title is cut at 254 characters.
    std::string longTitle(300, 'x');
    SetWindowTextA(w->port.window, longTitle.c_str());
    GetWTitle(w, title);
    EXPECT_EQ(title[0], 254);
}

TEST_F(WindowTest, TheWalksAndTheFrontWindow) {
    WindowPtr a = NewDocument("A", {10, 10, 300, 200});
    WindowPtr b = NewDocument("B", {40, 40, 330, 230});
    WindowPtr c = NewDocument("C", {70, 70, 360, 260});
    // A child of the client without a record is passed over.
    HWND plain = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 500, 400, 50, 50, client_,
                                 nullptr, nullptr, nullptr);
    SetWindowPos(plain, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(ML_FrontWindow(client_), c);
    EXPECT_EQ(ML_LMGetWindowList(client_), c);
    std::vector<WindowPtr> chain;
    for (WindowPtr w = c; w; w = GetNextWindowPtr(w)) chain.push_back(w);
    EXPECT_EQ(chain, (std::vector<WindowPtr>{c, b, a}));

    WindowPtr found = nullptr;
    EXPECT_EQ(ML_FindWindow(client_, MakePoint(20, 20), &found), 0);
    POINT inA{20, 20};
    ClientToScreen(client_, &inA);
    ML_FindWindow(client_, MakePoint(int16_t(inA.x), int16_t(inA.y)), &found);
    EXPECT_EQ(found, a);
    POINT onClient{850, 600};
    ClientToScreen(client_, &onClient);
    ML_FindWindow(client_, MakePoint(int16_t(onClient.x), int16_t(onClient.y)), &found);
    EXPECT_EQ(found, nullptr);

    // A hidden front window: the front window is the next visible one.
    HideWindow(c);
    SelectWindow(b);
    ShowHide(c, false);
    EXPECT_EQ(ML_FrontWindow(client_), b);

    // A minimised active window is skipped by the front window, and ends the
    // focus walk unless minimised windows are accepted.
    ShowHide(c, true);
    SelectWindow(c);
    ASSERT_EQ(Active(client_), c->port.window);
    ShowWindow(c->port.window, SW_MINIMIZE);
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c->port.window), 0);
    ASSERT_EQ(Active(client_), c->port.window);
    EXPECT_NE(ML_FrontWindow(client_), c);
    EXPECT_NE(ML_FrontWindow(client_), nullptr);
    EXPECT_EQ(ML_FrontWindowFocus(client_, false), nullptr);
    EXPECT_EQ(ML_FrontWindowFocus(client_, true), c);

    SetWRefCon(a, 77);
    EXPECT_EQ(GetWRefCon(a), 77);
    EXPECT_EQ(GetWRefCon(nullptr), 0);
    EXPECT_EQ(GetWindowPtr(nullptr), nullptr);
    EXPECT_EQ(GetWindowPtr(plain), nullptr);
}

// A document window made into a pop-up owned by the frame: it stays in the
// client's chain with an owner.
void OwnByFrame(HWND window, HWND frame) {
    SetWindowLongPtrA(window, GWL_STYLE,
                      (GetWindowLongPtrA(window, GWL_STYLE) & ~LONG_PTR(WS_CHILD)) | WS_POPUP);
    SetWindowLongPtrA(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(frame));
}

TEST_F(WindowTest, OwnedWindowsArePassedOverByTheWalks) {
    WindowPtr low = NewDocument("Low", {10, 10, 300, 200});
    WindowPtr middle = NewDocument("Middle", {40, 40, 330, 230});
    WindowPtr high = NewDocument("High", {70, 70, 360, 260});
    // An owned window between two others, and one that is the active child
    // where the walks start.
    OwnByFrame(middle->port.window, frame_);
    WindowPtr top = NewDocument("Top", {100, 100, 390, 290});
    OwnByFrame(top->port.window, frame_);
    ASSERT_EQ(GetWindow(middle->port.window, GW_OWNER), frame_);
    ASSERT_EQ(GetWindow(top->port.window, GW_OWNER), frame_);
    ASSERT_EQ(Active(client_), top->port.window);
    ASSERT_EQ(GetWindow(high->port.window, GW_HWNDNEXT), middle->port.window);

    const struct {
        const char* walk;
        WindowPtr (*call)(HWND);
    } walks[] = {
        {"front window", [](HWND c) { return ML_FrontWindow(c); }},
        {"focus walk", [](HWND c) { return ML_FrontWindowFocus(c, false); }},
        {"window list", [](HWND c) { return ML_LMGetWindowList(c); }},
    };
    for (const auto& w : walks) EXPECT_EQ(w.call(client_), high) << w.walk;
    EXPECT_EQ(GetNextWindowPtr(top), high);
    EXPECT_EQ(GetNextWindowPtr(high), low);
    EXPECT_EQ(GetNextWindowPtr(low), nullptr);
}

TEST_F(WindowTest, PlacingSizingAndZooming) {
    WindowPtr a = NewDocument("A", {10, 10, 300, 200});
    WindowPtr b = NewDocument("B", {40, 40, 330, 230});
    ML_MoveWindow(b->port.window, a, 100, 120, true);
    POINT client{0, 0};
    ClientToScreen(a->port.window, &client);
    ScreenToClient(client_, &client);
    // The client area (inside the client edge) starts near the point asked.
    RECT outer{};
    GetWindowRect(a->port.window, &outer);
    MapWindowPoints(nullptr, client_, reinterpret_cast<POINT*>(&outer), 2);
    EXPECT_EQ(outer.left, 100 - GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(outer.top, 120 - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(Active(client_), a->port.window);

    SizeWindow(a, 200, 100, true);
    GetWindowRect(a->port.window, &outer);
    EXPECT_EQ(outer.right - outer.left, 200 + 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(outer.bottom - outer.top,
              100 + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));

    SendBehind(a, nullptr);
    EXPECT_EQ(GetWindow(a->port.window, GW_HWNDNEXT), nullptr);

    for (int16_t part : {int16_t(7), int16_t(8)}) {
        ShowWindow(b->port.window, SW_RESTORE);
        ZoomWindow(b, part, true);
        EXPECT_TRUE(IsZoomed(b->port.window)) << part;
    }
}

TEST_F(WindowTest, UpdateRegionsEdgeCases) {
    WindowPtr w = NewDocument("Doc", {10, 10, 310, 250});
    HWND h = w->port.window;
    PumpUntilIdle();
    ValidateRect(h, nullptr);

    // Nothing while the visible flag is clear.
    ShowHide(w, false);
    Rect r{10, 10, 30, 30};
    ML_InvalRect(w, &r);
    EXPECT_TRUE(EmptyRgn(w->port.updateRgn));
    EXPECT_EQ(w->port.invalidated, 0);
    ShowHide(w, true);
    ValidateRect(h, nullptr);

    // After a change of origin the rectangle covers the same pixels.
    ML_InvalRect(w, &r);
    EXPECT_EQ(w->port.invalidated, 1);
    EXPECT_TRUE(Same(UpdateBox(h), RECT{10, 10, 30, 30}));
    ML_SetOrigin(&w->port, 100, 50);
    Rect moved{110, 60, 140, 90};
    ML_InvalRect(w, &moved);
    EXPECT_TRUE(Same(UpdateBox(h), RECT{10, 10, 40, 40}));
    // Validation takes the area out of both.
    Rect part{110, 60, 140, 70};
    ML_ValidRect(w, &part);
    EXPECT_TRUE(Same(UpdateBox(h), RECT{10, 20, 40, 40}));

    // The bracket: the visible region is what needs drawing, in local
    // coordinates, and drawing elsewhere changes nothing.
    BeginUpdate(w);
    RECT box{};
    GetRgnBox(w->port.visRgn, &box);
    EXPECT_TRUE(Same(box, RECT{110, 70, 140, 90}));
    EXPECT_TRUE(EmptyRgn(w->port.updateRgn));
    EXPECT_TRUE(Same(UpdateBox(h), RECT{0, 0, 0, 0}));
    Rect all{100, 50, 400, 300};
    ML_PaintRect(&w->port, &all);
    EndUpdate(w);
    GetRgnBox(w->port.visRgn, &box);
    RECT client{};
    GetClientRect(h, &client);
    EXPECT_TRUE(Same(box, RECT{100, 50, 100 + client.right, 50 + client.bottom}));
    auto image = plat::CaptureWindow(h, true);
    ASSERT_TRUE(image);
    const uint32_t white = 0xFFFFFF;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= 10 && x < 40 && y >= 20 && y < 40;
            ASSERT_EQ(image->At(x, y) != white, inside) << x << "," << y;
        }
    }

    // Something else invalidated the window: the flag is cleared.
    ML_InvalRect(w, &moved);
    InvalidateRect(h, nullptr, FALSE);
    BeginUpdate(w);
    EXPECT_EQ(w->port.invalidated, 0);
    EndUpdate(w);

    HRGN vis = ML_GetVisRgn(w);
    GetRgnBox(vis, &box);
    DeleteObject(vis);
    EXPECT_TRUE(Same(box, client));
}

TEST_F(WindowTest, TheUpdateRegionFollowsAMovedWindow) {
    WindowPtr w = NewDocument("Doc", {10, 10, 310, 250});
    HWND h = w->port.window;
    Rect r{5, 6, 25, 26};
    ML_InvalRect(w, &r);
    SetWindowPos(h, nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ML_MoveUpdateRgn(w);
    ValidateRect(h, nullptr);
    Rect more{40, 40, 50, 50};
    ML_InvalRect(w, &more);
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(h, area, FALSE);
    HRGN expected = CreateRectRgn(5, 6, 25, 26);
    HRGN second = CreateRectRgn(40, 40, 50, 50);
    CombineRgn(expected, expected, second, RGN_OR);
    EXPECT_TRUE(EqualRgn(area, expected));
    for (HRGN g : {area, expected, second}) DeleteObject(g);
}

}  // namespace
