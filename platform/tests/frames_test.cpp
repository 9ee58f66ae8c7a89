// Frames by style: hit testing, the moving and sizing loops, maximising from
// the caption and the placement kept meanwhile.
#include "win/frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ui.h"
#include "plat/ui_input.h"
#include "qxtest/desktop.h"
#include "qxtest/images.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/metrics.h"
#include "win/paint.h"

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7500);

std::vector<std::string> seen;
POINT minimum{0, 0};

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
        case WM_ENTERSIZEMOVE:
            seen.push_back("enter");
            break;
        case WM_EXITSIZEMOVE:
            seen.push_back("exit");
            break;
        case WM_MOVING:
            seen.push_back("moving");
            break;
        case WM_SIZING:
            seen.push_back("sizing " + std::to_string(wp));
            break;
        case WM_SIZE:
            if (wp == SIZE_MAXIMIZED) seen.push_back("maximised");
            break;
        case WM_GETMINMAXINFO:
            if (minimum.x) reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = minimum;
            break;
        default:
            break;
    }
    return DefWindowProcA(w, m, wp, lp);
}

class Frames : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        seen.clear();
        minimum = POINT{0, 0};
        WNDCLASSA wc{};
        if (!GetClassInfoA(kInstance, "QxtFramed", &wc)) {
            wc.lpfnWndProc = Proc;
            wc.hInstance = kInstance;
            wc.lpszClassName = "QxtFramed";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }

    static HWND Make(DWORD style, DWORD exStyle = 0, RECT r = {100, 100, 400, 300}) {
        return CreateWindowExA(exStyle, "QxtFramed", "Framed", style | WS_VISIBLE, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, nullptr, nullptr, kInstance,
                               nullptr);
    }

    static RECT WindowRect(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return r;
    }
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Frames, HitTestingFindsEveryPart) {
    // Points in window coordinates of a 300 x 200 window at (100, 100).
    struct Case {
        DWORD style, exStyle;
        POINT at;
        int hit;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, {150, 10}, HTCAPTION},
        {WS_OVERLAPPEDWINDOW, 0, {285, 12}, HTCLOSE},
        {WS_OVERLAPPEDWINDOW, 0, {268, 12}, HTMAXBUTTON},
        {WS_OVERLAPPEDWINDOW, 0, {250, 12}, HTMINBUTTON},
        {WS_OVERLAPPEDWINDOW, 0, {10, 10}, HTSYSMENU},
        {WS_OVERLAPPEDWINDOW, 0, {1, 100}, HTLEFT},
        {WS_OVERLAPPEDWINDOW, 0, {298, 100}, HTRIGHT},
        {WS_OVERLAPPEDWINDOW, 0, {150, 1}, HTTOP},
        {WS_OVERLAPPEDWINDOW, 0, {150, 198}, HTBOTTOM},
        {WS_OVERLAPPEDWINDOW, 0, {1, 1}, HTTOPLEFT},
        {WS_OVERLAPPEDWINDOW, 0, {298, 1}, HTTOPRIGHT},
        {WS_OVERLAPPEDWINDOW, 0, {1, 198}, HTBOTTOMLEFT},
        {WS_OVERLAPPEDWINDOW, 0, {298, 198}, HTBOTTOMRIGHT},
        {WS_OVERLAPPEDWINDOW, 0, {1, 15}, HTTOPLEFT},  // along the edge near the corner
        {WS_OVERLAPPEDWINDOW, 0, {150, 100}, HTCLIENT},
        {WS_OVERLAPPEDWINDOW, 0, {300, 100}, HTNOWHERE},
        {WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, {290, 100}, HTVSCROLL},
        {WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, {150, 190}, HTHSCROLL},
        {WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, {290, 190}, HTGROWBOX},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {1, 100}, HTBORDER},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {150, 10}, HTCAPTION},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {268, 12}, HTCAPTION},
        // A dialog frame shows no icon: where it would be is caption.
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {10, 10}, HTCAPTION},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, {10, 8}, HTCAPTION},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, {288, 8}, HTCLOSE},
        {WS_POPUP | WS_BORDER, 0, {0, 50}, HTBORDER},
    };
    for (const Case& c : cases) {
        HWND w = Make(c.style, c.exStyle);
        const LPARAM at = MAKELONG(c.at.x + 100, c.at.y + 100);
        EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, at), c.hit)
            << std::hex << c.style << " " << std::dec << c.at.x << "," << c.at.y;
        DestroyWindow(w);
    }
}

TEST_F(Frames, ClientAreasSitInsideTheFrame) {
    struct Case {
        DWORD style, exStyle;
        RECT client;  // window coordinates of a 300 x 200 window
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, {4, 23, 296, 196}},
        {WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, {3, 22, 297, 197}},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 18, 297, 197}},
        {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 297, 197}},
        {WS_POPUP, 0, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        HWND w = Make(c.style, c.exStyle);
        RECT client;
        GetClientRect(w, &client);
        POINT o{0, 0};
        ClientToScreen(w, &o);
        const RECT got{o.x - 100, o.y - 100, o.x - 100 + client.right, o.y - 100 + client.bottom};
        EXPECT_TRUE(Same(got, c.client))
            << std::hex << c.style << " " << c.exStyle << std::dec << ": " << got.left << ","
            << got.top << "," << got.right << "," << got.bottom;
        RECT adjusted = c.client;
        AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
        EXPECT_TRUE(Same(adjusted, RECT{0, 0, 300, 200}));
        DestroyWindow(w);
    }
}

TEST_F(Frames, DraggingTheCaptionMovesTheWindow) {
    HWND w = Make(WS_OVERLAPPEDWINDOW);
    PumpUntilIdle();
    seen.clear();
    plat::Drag({250, 110}, {290, 140});
    PumpUntilIdle();
    EXPECT_TRUE(Same(WindowRect(w), RECT{140, 130, 440, 330}));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "enter");
    EXPECT_EQ(seen[1], "moving");
    EXPECT_EQ(seen.back(), "exit");
}

TEST_F(Frames, SizingStopsAtTheTrackingMinimum) {
    minimum = POINT{200, 150};
    HWND w = Make(WS_OVERLAPPEDWINDOW);
    PumpUntilIdle();
    seen.clear();
    plat::Drag({398, 298}, {148, 48});  // the bottom-right corner, far up and left
    PumpUntilIdle();
    EXPECT_TRUE(Same(WindowRect(w), RECT{100, 100, 300, 250}));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[1], "sizing " + std::to_string(WMSZ_BOTTOMRIGHT));
}

TEST_F(Frames, TheKeyboardMovesAndSizes) {
    HWND w = Make(WS_OVERLAPPEDWINDOW);
    PumpUntilIdle();
    struct Case {
        WPARAM command;
        int key;
        RECT after;
    } cases[] = {{SC_MOVE, VK_RIGHT, {108, 100, 408, 300}},
                 {SC_SIZE, VK_DOWN, {108, 100, 408, 308}},
                 {SC_MOVE, VK_ESCAPE, {108, 100, 408, 308}}};
    for (const Case& c : cases) {
        plat::PressKey(c.key);
        if (c.key != VK_ESCAPE) plat::PressKey(VK_RETURN);
        SendMessageA(w, WM_SYSCOMMAND, c.command, 0);
        EXPECT_TRUE(Same(WindowRect(w), c.after)) << c.command;
    }
}

TEST_F(Frames, ADoubleClickOnTheCaptionMaximisesAndKeepsTheNormalPlace) {
    HWND w = Make(WS_OVERLAPPEDWINDOW);
    PumpUntilIdle();
    seen.clear();
    // Both clicks are queued before the program reads the first press (a
    // busy program): the first release, queued before the moving loop took
    // the mouse, still ends that loop, and the second press maximises.
    plat::DoubleClick({200, 110});
    PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "moving", "exit", "maximised"}));
    // Its sizing border hangs off the work area.
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const LONG frame = GetSystemMetrics(SM_CXFRAME);
    work = RECT{work.left - frame, work.top - frame, work.right + frame, work.bottom + frame};
    EXPECT_TRUE(Same(WindowRect(w), work));
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    ASSERT_TRUE(GetWindowPlacement(w, &p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(Same(p.rcNormalPosition, RECT{100, 100, 400, 300}));
    // Placing it minimised with another normal rectangle; restoring goes there.
    p.showCmd = SW_SHOWMINIMIZED;
    p.rcNormalPosition = RECT{50, 60, 350, 260};
    ASSERT_TRUE(SetWindowPlacement(w, &p));
    EXPECT_TRUE(IsIconic(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(Same(WindowRect(w), RECT{50, 60, 350, 260}));
}

TEST_F(Frames, AMinimisedWindowIsATitleAtTheBottomThatKeysAndTheMouseRestore) {
    HWND w = CreateWindowExA(0, "QxtFramed", "Framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                             300, 200, nullptr, CreateMenu(), kInstance, nullptr);
    HWND other = Make(WS_OVERLAPPEDWINDOW | WS_MINIMIZE);
    PumpUntilIdle();
    SetActiveWindow(w);
    SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntilIdle();
    ASSERT_TRUE(IsIconic(w));
    // Its title along the bottom of the screen, beside the other one; still
    // active, as nothing else may be.
    const LONG cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    EXPECT_TRUE(Same(WindowRect(other), RECT{0, 768 - cy, cx, 768}));
    EXPECT_TRUE(Same(WindowRect(w), RECT{cx, 768 - cy, 2 * cx, 768}));
    EXPECT_EQ(GetActiveWindow(), w);
    qxtest::ExpectImage(*plat::CaptureScreen(), "platform/tests/golden/minimised_titles.png");
    // Alt+Space opens its system menu; Enter on Restore restores it.
    plat::KeyDown(VK_MENU);
    Press(VK_SPACE);
    plat::KeyUp(VK_MENU);
    Expect("Framed", [&](HWND) { Press(VK_RETURN); });
    PumpUntilIdle();
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(Same(WindowRect(w), RECT{100, 100, 400, 300}));
    // Minimised again, a double click on its title restores it.
    SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntilIdle();
    plat::DoubleClick(POINT{cx + 40, 768 - cy / 2});
    PumpUntilIdle();
    EXPECT_FALSE(IsIconic(w));
}

}  // namespace
