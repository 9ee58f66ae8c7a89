// Scroll bars: the values' documented limits (also against a Python
// recomputation), window bars and the control under the mouse, the clock
// and the keyboard.
#include "win/scroll_bars.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "plat/ui.h"
#include "plat/ui_input.h"
#include "tests/control_host.h"
#include "user/scroll_geometry.h"
#include "win/draw.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/gdi.h"
#include "win/hooks.h"
#include "win/input.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/process.h"

namespace {

using plat::user::LayOutScroll;
using plat::user::ScrollValues;

class ScrollBars : public qxtest::ControlHost {
  protected:
    // The codes (LOWORD) of the scroll messages of one kind the host got.
    std::vector<int> Codes(UINT msg) {
        std::vector<int> out;
        for (const Entry& e : Take(msg)) out.push_back(LOWORD(e.wp));
        return out;
    }
    // The screen point `along` pixels into the host's vertical bar.
    POINT VerticalBarPoint(int along) {
        RECT client;
        GetClientRect(host, &client);
        POINT p{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2, along};
        ClientToScreen(host, &p);
        return p;
    }
};

TEST_F(ScrollBars, ValuesKeepTheDocumentedLimits) {
    OpenHost(WS_VSCROLL);
    struct Case {
        const char* rule;
        SCROLLINFO set;
        int min, max;
        UINT page;
        int pos;
    } cases[] = {
        {"with a page the position stops at max - page + 1",
         {sizeof(SCROLLINFO), SIF_ALL, 0, 2049, 50, 5000, 0},
         0,
         2049,
         50,
         2000},
        {"without a page at the maximum",
         {sizeof(SCROLLINFO), SIF_ALL, 0, 99, 0, 500, 0},
         0,
         99,
         0,
         99},
        {"below the minimum at the minimum",
         {sizeof(SCROLLINFO), SIF_ALL, 10, 20, 0, -5, 0},
         10,
         20,
         0,
         10},
        {"a minimum above the maximum: the range shrinks to the minimum",
         {sizeof(SCROLLINFO), SIF_ALL | SIF_DISABLENOSCROLL, 30, 20, 0, 25, 0},
         30,
         30,
         0,
         30},
        {"a page beyond the range is the range's size",
         {sizeof(SCROLLINFO), SIF_ALL | SIF_DISABLENOSCROLL, 0, 9, 500, 3, 0},
         0,
         9,
         10,
         0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetScrollInfo(host, SB_VERT, &c.set, TRUE), c.pos) << c.rule;
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(host, SB_VERT, &si));
        EXPECT_EQ(si.nMin, c.min) << c.rule;
        EXPECT_EQ(si.nMax, c.max) << c.rule;
        EXPECT_EQ(si.nPage, c.page) << c.rule;
        EXPECT_EQ(si.nPos, c.pos) << c.rule;
        EXPECT_EQ(si.nTrackPos, c.pos) << c.rule;
    }
    // The older calls: SetScrollPos answers the position before; a new range
    // leaves the page as it was.
    SetScrollRange(host, SB_VERT, 0, 50, FALSE);
    SetScrollPos(host, SB_VERT, 20, FALSE);
    EXPECT_EQ(SetScrollPos(host, SB_VERT, 70, FALSE), 20);
    EXPECT_EQ(GetScrollPos(host, SB_VERT), 41);  // the last case's page of 10 still holds
    int mn = -1, mx = -1;
    EXPECT_TRUE(GetScrollRange(host, SB_VERT, &mn, &mx));
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 50);
    // Nothing to scroll hides a window bar; a range brings it back.
    SetScrollRange(host, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(GetWindowLongA(host, GWL_STYLE) & WS_VSCROLL);
    SetScrollRange(host, SB_VERT, 0, 10, TRUE);
    EXPECT_TRUE(GetWindowLongA(host, GWL_STYLE) & WS_VSCROLL);
    // A window never given a horizontal bar has none to read.
    SCROLLINFO none{sizeof none, SIF_POS, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(host, SB_HORZ, &none));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
}

// A thousand random bars laid out here and recomputed from the documented
// rules by a Python script.
TEST(ScrollArithmetic, MatchesTheDocumentedFormulaRecomputedInPython) {
    std::mt19937 random(1234);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const std::string path =
        (std::filesystem::temp_directory_path() / "qx_scroll_cases.txt").string();
    {
        std::ofstream out(path);
        for (int i = 0; i < 1000; ++i) {
            ScrollValues v{in(-500, 500), in(-500, 3000),
                           static_cast<UINT>(in(0, 4) ? in(0, 800) : 0), in(-1000, 4000)};
            const int length = in(0, 600), arrow = in(8, 20), minThumb = in(4, 10),
                      fixed = in(8, 20);
            out << v.min << ' ' << v.max << ' ' << v.page << ' ' << v.pos << ' ' << length << ' '
                << arrow << ' ' << minThumb << ' ' << fixed << " : ";
            plat::user::Clamp(v);
            const auto l = LayOutScroll(v, length, arrow, minThumb, fixed);
            out << v.min << ' ' << v.max << ' ' << v.page << ' ' << v.pos << ' ' << l.thumbStart
                << ' ' << l.thumbSize << '\n';
        }
    }
    // The script lies beside the drawing tests' reference script.
    std::string command = QX_GDI_REFERENCE_SCRIPT;
    command.replace(command.rfind("gdi_reference.py"), 16, "scroll_reference.py");
    command += " " + path;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove(path);
}

// Holding an arrow: one SB_LINEDOWN at once, repeats after the keyboard
// delay at the keyboard speed, SB_ENDSCROLL on release; the loop's messages
// pass the MSGF_SCROLLBAR hook.
TEST_F(ScrollBars, HeldArrowRepeatsOnTheClock) {
    OpenHost(WS_VSCROLL);
    SetScrollRange(host, SB_VERT, 0, 1000, TRUE);
    static std::vector<int> hookCodes;
    hookCodes.clear();
    HHOOK hook = SetWindowsHookExA(
        WH_MSGFILTER,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            hookCodes.push_back(code);
            return CallNextHookEx(nullptr, code, wp, lp);
        },
        nullptr, GetCurrentThreadId());
    RECT client;
    GetClientRect(host, &client);
    const POINT down = VerticalBarPoint(client.bottom - 4);
    plat::MouseDown(plat::MouseButton::Left, down);
    Expect("Host", [&](HWND) { Advance(1000); });
    Expect("Host", [&](HWND) { plat::MouseUp(plat::MouseButton::Left, down); });
    PumpUntilIdle();
    UnhookWindowsHookEx(hook);
    UINT delay = 0, speed = 0;
    SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    const int period = static_cast<int>(1000.0 / (2.5 + speed * 27.5 / 31.0));
    const int firstRepeat = static_cast<int>(delay + 1) * 250;
    const int repeats = (1000 - firstRepeat) / period + 1;
    std::vector<int> want(static_cast<size_t>(1 + repeats), SB_LINEDOWN);
    want.push_back(SB_ENDSCROLL);
    EXPECT_EQ(Codes(WM_VSCROLL), want);
    ASSERT_FALSE(hookCodes.empty());
    for (int code : hookCodes) EXPECT_EQ(code, MSGF_SCROLLBAR);
    EXPECT_EQ(GetCapture(), nullptr);
}

// Dragging the thumb: SB_THUMBTRACK with the track position (GetScrollInfo
// reads it meanwhile), then SB_THUMBPOSITION, then SB_ENDSCROLL; the
// position itself is the program's to set.
TEST_F(ScrollBars, DraggedThumbTracksThenSetsPosition) {
    OpenHost(WS_VSCROLL);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(host, SB_VERT, &si, TRUE);
    std::vector<int> trackSeen;
    answer = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK) {
            SCROLLINFO now{sizeof now, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
            GetScrollInfo(host, SB_VERT, &now);
            EXPECT_EQ(now.nPos, 0);
            trackSeen.push_back(now.nTrackPos);
        }
        return std::nullopt;
    };
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const POINT from = VerticalBarPoint(arrow + 2);  // on the thumb at the top
    POINT to = from;
    to.y += 60;
    plat::Drag(from, to, 3);
    PumpUntilIdle();
    const auto entries = Take(WM_VSCROLL);
    ASSERT_GE(entries.size(), 3u);
    for (size_t i = 0; i + 2 < entries.size(); ++i) {
        EXPECT_EQ(LOWORD(entries[i].wp), SB_THUMBTRACK);
        EXPECT_EQ(HIWORD(entries[i].wp), trackSeen[i]);
    }
    const auto& last = entries[entries.size() - 2];
    EXPECT_EQ(LOWORD(last.wp), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(last.wp), trackSeen.back());
    EXPECT_GT(trackSeen.back(), 0);
    EXPECT_EQ(LOWORD(entries.back().wp), SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(host, SB_VERT), 0);
}

plat::Image DrawnThumb(int cx, int cy) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT r{0, 0, cx, cy};
    DrawEdge(mem, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    SelectObject(mem, old);
    plat::Image out = *plat::ImageOfBitmap(bmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return out;
}

// Whether the pixels from (x, y) on, `rows` of them down, are the trough's
// checkerboard: each differs from its right neighbour and equals its
// diagonal one.
bool Checkered(const plat::Image& shot, int x, int y, int rows) {
    for (int i = 0; i < rows; ++i)
        if (shot.At(x, y + i) == shot.At(x + 1, y + i) ||
            shot.At(x, y + i) != shot.At(x + 1, y + i + 1))
            return false;
    return true;
}

HWND g_shotWindow = nullptr;
std::optional<plat::Image> g_shot;

LRESULT CALLBACK ShotAtRelease(int, WPARAM, LPARAM lp) {
    const UINT msg = reinterpret_cast<const MSG*>(lp)->message;
    if (msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP) g_shot = *plat::CaptureWindow(g_shotWindow);
    return 0;
}

// While dragged the thumb stands where the mouse put it, to the pixel, over
// a trough in the classic checkerboard, though the position it stands for
// has not changed.
TEST_F(ScrollBars, TheDraggedThumbFollowsTheMouseOverACheckeredTrough) {
    OpenHost(WS_VSCROLL);
    SetScrollRange(host, SB_VERT, 0, 4, TRUE);  // five positions: about 37 pixels apart
    RECT wr, client;
    GetWindowRect(host, &wr);
    GetClientRect(host, &client);
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYVSCROLL);
    const plat::user::ScrollLayout l =
        LayOutScroll(ScrollValues{0, 4, 0, 0}, client.bottom, cx, 8, cy);
    g_shotWindow = host;
    g_shot.reset();
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, ShotAtRelease, nullptr, GetCurrentThreadId());
    const POINT from = VerticalBarPoint(l.thumbStart + 2);
    plat::Drag(from, POINT{from.x, from.y + 7}, 7);
    PumpUntilIdle();
    UnhookWindowsHookEx(hook);
    ASSERT_TRUE(g_shot);
    // No SB_THUMBTRACK: the position the thumb stands for stayed 0.
    EXPECT_EQ(Codes(WM_VSCROLL), (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL}));
    POINT origin{client.right, 0};
    ClientToScreen(host, &origin);
    const int x0 = origin.x - wr.left, y0 = origin.y - wr.top;
    const plat::Image want = DrawnThumb(cx, l.thumbSize);
    const int top = l.thumbStart + 7;
    for (int y = 0; y < l.thumbSize; ++y)
        for (int x = 0; x < cx; ++x)
            ASSERT_EQ(g_shot->At(x0 + x, y0 + top + y), want.At(x, y)) << x << "," << y;
    EXPECT_TRUE(Checkered(*g_shot, x0 + 2, y0 + l.arrow, 7));
    EXPECT_TRUE(Checkered(*g_shot, x0 + 2, y0 + top + l.thumbSize, 20));
}

// ESB_DISABLE_BOTH draws both arrows inactive, keeps the bar, and a click
// on an arrow does nothing.
TEST_F(ScrollBars, DisabledArrowsAreGreyAndInert) {
    OpenHost(WS_VSCROLL);
    SetScrollRange(host, SB_VERT, 0, 100, TRUE);
    EXPECT_TRUE(EnableScrollBar(host, SB_VERT, ESB_DISABLE_BOTH));
    EXPECT_FALSE(EnableScrollBar(host, SB_VERT, ESB_DISABLE_BOTH));  // already so
    EXPECT_TRUE(GetWindowLongA(host, GWL_STYLE) & WS_VSCROLL);
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYVSCROLL);
    // The arrows as DrawFrameControl draws them inactive.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx, 2 * cy);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT up{0, 0, cx, cy}, dn{0, cy, cx, 2 * cy};
    DrawFrameControl(mem, &up, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE);
    DrawFrameControl(mem, &dn, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE);
    SelectObject(mem, old);
    const plat::Image want = *plat::ImageOfBitmap(bmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);

    RECT wr, client;
    GetWindowRect(host, &wr);
    GetClientRect(host, &client);
    POINT origin{client.right, 0};
    ClientToScreen(host, &origin);
    const plat::Image shot = *plat::CaptureWindow(host);
    const int x0 = origin.x - wr.left, y0 = origin.y - wr.top;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            ASSERT_EQ(shot.At(x0 + x, y0 + y), want.At(x, y)) << "up arrow at " << x << "," << y;
            ASSERT_EQ(shot.At(x0 + x, y0 + client.bottom - cy + y), want.At(x, cy + y))
                << "down arrow at " << x << "," << y;
        }
    plat::Click(VerticalBarPoint(client.bottom - 4));
    PumpUntilIdle();
    EXPECT_TRUE(Take(WM_VSCROLL).empty());
}

// The control: its values by message, the keyboard when focused, the track
// colour from the parent.
TEST_F(ScrollBars, ControlAnswersMessagesAndKeys) {
    OpenHost();
    HWND bar = Control("ScrollBar", SBS_HORZ | WS_TABSTOP, RECT{10, 10, 210, 30});
    ASSERT_NE(bar, nullptr);
    int mn = -1, mx = -1;
    SendMessageA(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&mn), reinterpret_cast<LPARAM>(&mx));
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 0);
    SendMessageA(bar, SBM_SETRANGE, 0, 40);
    SendMessageA(bar, SBM_SETPOS, 55, TRUE);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 40);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
    InvalidateRect(bar, nullptr, TRUE);
    UpdateWindow(bar);
    EXPECT_FALSE(Take(WM_CTLCOLORSCROLLBAR).empty());
    SetFocus(bar);
    struct Key {
        int vk, code;
    } keys[] = {{VK_RIGHT, SB_LINEDOWN}, {VK_LEFT, SB_LINEUP}, {VK_NEXT, SB_PAGEDOWN},
                {VK_PRIOR, SB_PAGEUP},   {VK_HOME, SB_TOP},    {VK_END, SB_BOTTOM}};
    for (const Key& k : keys) {
        Take(WM_HSCROLL);
        Press(k.vk);
        PumpUntilIdle();
        const auto e = Take(WM_HSCROLL);
        ASSERT_EQ(e.size(), 2u) << k.vk;
        EXPECT_EQ(LOWORD(e[0].wp), k.code) << k.vk;
        EXPECT_EQ(e[0].lp, reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(LOWORD(e[1].wp), SB_ENDSCROLL);
    }
    // The focused bar's thumb holds the blinking caret, which moves with it
    // and goes with the focus.
    SendMessageA(bar, SBM_SETPOS, 0, TRUE);
    auto thumbAt = [](int pos) {
        return LayOutScroll(ScrollValues{0, 40, 0, pos}, 200, 20, 8, GetSystemMetrics(SM_CXHSCROLL))
            .thumbStart;
    };
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, thumbAt(0) + 1);
    EXPECT_EQ(caret.y, 1);
    SendMessageA(bar, SBM_SETPOS, 40, TRUE);
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, thumbAt(40) + 1);
    SetFocus(host);
    EXPECT_FALSE(GetCaretPos(&caret));
    SetFocus(bar);
    // A click on the track right of the thumb pages.
    POINT at{150, 10};
    ClientToScreen(bar, &at);
    SendMessageA(bar, SBM_SETPOS, 0, TRUE);
    plat::Click(at);
    PumpUntilIdle();
    EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
}

}  // namespace
