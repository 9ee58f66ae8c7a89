// The screen after window operations against the same screen with every
// window repainted from scratch: update regions, kept pixels and the frame's
// painting must leave nothing stale after moves, sizes, maximising,
// restoring, arranging, activation and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "plat/ui_input.h"
#include "qxtest/desktop.h"
#include "win/frames.h"
#include "win/input.h"
#include "win/mdi.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace {

// Two tests drive an MDI frame, its children and a second top-level window, and after each
// operation compare two captures of the screen. The first capture shows what the window system
// left after painting only what it held to be out of date; the second follows a forced repaint of
// the whole desktop, so a differing pixel is a stale one. SetUp builds the windows, one test acts
// through mouse and keys in a fixed order, and the other draws 200 operations from a seeded
// generator. The screen has to be captured before Repainted runs, because the repaint overwrites
// what is being tested.
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7A00);
// FrameProc hands this to DefFrameProcA with each message. It is null while the frame is being
// created, since the client can only be made once its parent exists.
HWND theClient = nullptr;

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefFrameProcA(w, theClient, m, wp, lp);
}

// Each child paints its whole client area from its state alone: a colour of
// its own and its title; a child of the class that redraws on a size change
// also its size and a border.
LRESULT CALLBACK ChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        // NewChild stores the number after creation, so a paint that comes earlier sees 0.
        const auto id = static_cast<unsigned>(GetWindowLongA(w, GWL_USERDATA));
        // The remainder is taken before the sum, so red stays within 80 to 249 and green within 90
        // to 249, and both fit a byte. Child 5 gets red 80 + 185 % 170 = 95 and green 90 + 355 %
        // 160 = 125.
        HBRUSH fill = CreateSolidBrush(RGB(80 + id * 37 % 170, 90 + id * 71 % 160, 200));
        FillRect(dc, &r, fill);
        // FillRect takes the brush as an argument and it is not selected into the DC, so it can be
        // deleted before EndPaint.
        DeleteObject(fill);
        char title[32];
        GetWindowTextA(w, title, sizeof title);
        std::string text = title;
        // The class style decides whether size-dependent content is drawn. Without CS_HREDRAW a
        // resize may keep the old pixels and paint only the uncovered strip, so a border or a size
        // text there would rightly be left out of date and the comparison would fail for no
        // defect.
        if (GetClassLongA(w, GCL_STYLE) & CS_HREDRAW) {
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            text += " " + std::to_string(r.right) + "x" + std::to_string(r.bottom);
        }
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 4, 4, text.c_str(), static_cast<int>(text.size()));
        EndPaint(w, &ps);
        return 0;
    }
    return DefMDIChildProcA(w, m, wp, lp);
}

class LayoutRepaint : public qxtest::Desktop {
  protected:
    HWND frame{}, other{};
    // Kept in creation order, not in stacking order. The random test picks from it by index, so it
    // must hold at least one live window whenever anyChild runs.
    std::vector<HWND> children;
    // Counts upwards only, even when children close, so titles and user data are not reused within
    // a test.
    int made = 0;
    std::vector<std::string> done;  // the operations so far, for a failure's message

    void SetUp() override {
        Desktop::SetUp();
        plat::ScreenSettings screen = plat::GetScreenSettings();
        screen.width = 640;
        screen.height = 480;
        ASSERT_TRUE(plat::SetScreenSettings(screen));
        WNDCLASSA wc{};
        // Classes outlive a single test in the process. The frame's class stands for all four: if
        // it is found, the whole block is skipped, so a new class belongs inside this block.
        if (!GetClassInfoA(kInstance, "QxtLayoutFrame", &wc)) {
            wc.lpfnWndProc = FrameProc;
            wc.hInstance = kInstance;
            // A system colour is given as its index plus one, which keeps colour index 0 apart
            // from a null brush.
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = "QxtLayoutFrame";
            ASSERT_NE(RegisterClassA(&wc), 0);
            wc.lpfnWndProc = ChildProc;
            wc.lpszClassName = "QxtLayoutChild";
            ASSERT_NE(RegisterClassA(&wc), 0);
            // The same structure is reused for each registration. These two styles invalidate the
            // whole client area on a size change, and they must be cleared again before the next
            // class.
            wc.style = CS_HREDRAW | CS_VREDRAW;
            wc.lpszClassName = "QxtLayoutSizedChild";
            ASSERT_NE(RegisterClassA(&wc), 0);
            wc.style = 0;
            wc.lpfnWndProc = DefWindowProcA;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
            wc.lpszClassName = "QxtLayoutOther";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
        HMENU bar = CreateMenu(), window = CreatePopupMenu();
        AppendMenuA(window, MF_STRING, 900, "&Tile");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
        // Reset before the new frame exists, so that its creation messages are not passed on with
        // the client handle of an earlier test.
        theClient = nullptr;
        frame = CreateWindowExA(0, "QxtLayoutFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                                10, 560, 420, nullptr, bar, kInstance, nullptr);
        // The client lists its children in this popup, numbering them from 1000. The first number
        // has to stay clear of the frame's own commands, such as 900 above.
        CLIENTCREATESTRUCT ccs{window, 1000};
        RECT r;
        GetClientRect(frame, &r);
        theClient = CreateWindowExA(WS_EX_CLIENTEDGE, "MDIClient", nullptr,
                                    WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, r.right,
                                    r.bottom, frame, reinterpret_cast<HMENU>(1), kInstance, &ccs);
        ASSERT_NE(theClient, nullptr);
        // Covers (400,300) to (600,440), which overlaps the lower right of the frame at (20,10) to
        // (580,430). Moving it therefore uncovers parts of the frame and its children.
        other = CreateWindowExA(0, "QxtLayoutOther", "Other",
                                WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 400, 300,
                                200, 140, nullptr, nullptr, kInstance, nullptr);
        // The window just created visible takes the activation, so it is given back to the frame
        // before the children are made.
        SetActiveWindow(frame);
        for (int i = 0; i < 3; ++i) NewChild();
        PumpUntilIdle();
    }

    void NewChild() {
        const std::string title = "Doc" + std::to_string(++made);
        HWND c =
            CreateMDIWindowA(made % 2 ? "QxtLayoutSizedChild" : "QxtLayoutChild", title.c_str(), 0,
                             CW_USEDEFAULT, CW_USEDEFAULT, 220, 160, theClient, kInstance, 0);
        // Checked before the handle is stored, so the list gets no null entry.
        ASSERT_NE(c, nullptr);
        SetWindowLongA(c, GWL_USERDATA, made);
        // Anything painted during creation used number 0 for its colour, so the child is painted
        // again with its own.
        InvalidateRect(c, nullptr, TRUE);
        children.push_back(c);
    }

    void Forget(HWND c) {
        children.erase(std::remove(children.begin(), children.end(), c), children.end());
    }

    HWND Active() { return reinterpret_cast<HWND>(SendMessageA(theClient, WM_MDIGETACTIVE, 0, 0)); }

    static plat::Image Screen() {
        std::optional<plat::Image> image = plat::CaptureScreen();
        return image ? *image : plat::Image{};
    }

    // Every window painted anew, frames and all.
    plat::Image Repainted() {
        // A null window means the desktop. RDW_FRAME brings in captions and borders as well as
        // client areas, and RDW_UPDATENOW paints before the call returns.
        RedrawWindow(nullptr, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpUntilIdle();
        plat::ComposeScreen(true);
        return Screen();
    }
};

// Reports the number of differing pixels, the box that holds them and the first eight in row
// order. It is meant for images already known to differ; for equal ones the box would stay inside
// out.
std::string Difference(const plat::Image& a, const plat::Image& b) {
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    int count = 0;
    std::string samples;
    // Starts inverted so that the first differing pixel sets all four sides. One pixel at (5,7)
    // gives (5,7)-(6,8), with right and bottom exclusive.
    RECT box{a.width, a.height, 0, 0};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                if (count < 8) {
                    char sample[64];
                    std::snprintf(sample, sizeof sample, " (%d,%d: %06x not %06x)", x, y,
                                  a.At(x, y), b.At(x, y));
                    samples += sample;
                }
                ++count;
                box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                           std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
    return std::to_string(count) + " pixels differ within (" + std::to_string(box.left) + "," +
           std::to_string(box.top) + ")-(" + std::to_string(box.right) + "," +
           std::to_string(box.bottom) + ")" + samples;
}

// What a user does to MDI children, each against a full repaint.
TEST_F(LayoutRepaint, WhatAUserDoesLeavesNothingStale) {
    auto caption = [&](HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return POINT{(r.left + r.right) / 2 - 20, r.top + GetSystemMetrics(SM_CYFRAME) + 6};
    };
    auto withCtrl = [&](int vk) {
        plat::KeyDown(VK_CONTROL);
        Press(vk);
        plat::KeyUp(VK_CONTROL);
    };
    // Runs its own loop because MDI keys must be offered to TranslateMDISysAccel before dispatch.
    // That call turns Ctrl+F4 and Ctrl+F6 into commands for the active child, and a message it has
    // taken must not be dispatched as well.
    auto pump = [&] {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateMDISysAccel(theClient, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        PumpUntilIdle();
    };
    // The cases run in this order on the same windows and build on each other: restoring from the
    // bar needs the child that the case before maximised.
    struct Case {
        const char* what;
        std::function<void()> act;
    } const cases[] = {
        {"closing the active child with Ctrl+F4", [&] { withCtrl(VK_F4); }},
        {"maximising a child by a double click on its caption",
         [&] { plat::DoubleClick(caption(Active())); }},
        {"restoring it from the frame's bar",
         [&] {
             HMENU bar = GetMenu(frame);
             RECT r;
             // A maximised child adds its system menu at the front of the bar and minimise,
             // restore and close at the end. With File and Window that makes six items, and index
             // 6 - 2 = 4 is restore.
             GetMenuItemRect(frame, bar, static_cast<UINT>(GetMenuItemCount(bar) - 2), &r);
             plat::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
         }},
        {"sizing a child larger by its corner",
         [&] {
             RECT r;
             GetWindowRect(Active(), &r);
             // Right and bottom are exclusive, so two pixels in lies on the sizing border. The
             // pointer travels 122 to the right and 92 down.
             plat::Drag(POINT{r.right - 2, r.bottom - 2}, POINT{r.right + 120, r.bottom + 90}, 4);
         }},
        {"cascading", [&] { SendMessageA(theClient, WM_MDICASCADE, 0, 0); }},
        {"tiling", [&] { SendMessageA(theClient, WM_MDITILE, MDITILE_VERTICAL, 0); }},
        {"activating the next child with Ctrl+F6", [&] { withCtrl(VK_F6); }},
    };
    // A fourth child, so that closing one leaves the three counted at the end.
    NewChild();
    PumpUntilIdle();
    ASSERT_EQ(Screen(), Repainted());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        pump();
        // Separate statements fix the order: the screen as it stands first, then the repaint that
        // replaces it.
        const plat::Image composed = Screen();
        const plat::Image fresh = Repainted();
        EXPECT_TRUE(composed == fresh) << Difference(composed, fresh);
    }
    int left = 0;  // the children after one was closed
    for (HWND w = GetWindow(theClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) ++left;
    // Shows that Ctrl+F4 really closed a child. The image comparison alone would also pass if the
    // key had done nothing.
    EXPECT_EQ(left, 3);
}

TEST_F(LayoutRepaint, TwoHundredOperationsLeaveWhatAFullRepaintShows) {
    // The fixed seed makes a build repeat the same sequence, so a failing step can be reached
    // again. Adding, removing or reordering operations changes the whole sequence.
    std::mt19937 rng(20261216);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Also writes the chosen child's title into the newest log entry, so an entry must have been
    // pushed before an operation calls it.
    auto anyChild = [&]() {
        HWND c = children[static_cast<size_t>(pick(0, static_cast<int>(children.size()) - 1))];
        char title[16] = {};
        GetWindowTextA(c, title, sizeof title);
        done.back() += std::string(" ") + title;
        return c;
    };
    struct Operation {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Operation> operations = {
        // Moved and sized as a user can: neither minimised nor maximised.
        {"move a child",
         [&] {
             HWND c = anyChild();
             if (IsIconic(c) || IsZoomed(c)) return;
             // The ranges let a child hang over the client's edges. Stacking and activation are
             // left alone, so only the move itself can uncover pixels.
             SetWindowPos(c, nullptr, pick(-40, 400), pick(-30, 300), 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"size a child",
         [&] {
             HWND c = anyChild();
             if (IsIconic(c) || IsZoomed(c)) return;
             SetWindowPos(c, nullptr, 0, 0, pick(60, 420), pick(40, 320),
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"activate a child",
         [&] { SendMessageA(theClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(anyChild()), 0); }},
        {"maximise a child",
         [&] { SendMessageA(theClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(anyChild()), 0); }},
        {"restore a child",
         [&] { SendMessageA(theClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(anyChild()), 0); }},
        {"minimise a child", [&] { SendMessageA(anyChild(), WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
        {"cascade", [&] { SendMessageA(theClient, WM_MDICASCADE, 0, 0); }},
        {"tile",
         [&] {
             SendMessageA(theClient, WM_MDITILE, pick(0, 1) ? MDITILE_VERTICAL : MDITILE_HORIZONTAL,
                          0);
         }},
        {"close a child",
         [&] {
             // Keeps at least one child, because anyChild picks an index from 0 to size - 1.
             if (children.size() < 2) return;
             HWND c = anyChild();
             // Taken off the list before it is destroyed, so no later step can pick a dead handle.
             Forget(c);
             SendMessageA(theClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(c), 0);
         }},
        {"open a child",
         [&] {
             if (children.size() < 6) NewChild();
         }},
        {"move the other window",
         [&] {
             // At 200 by 140 on a 640 by 480 screen, these positions can push the window past each
             // of the four edges.
             SetWindowPos(other, nullptr, pick(-50, 560), pick(-20, 420), 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"bring a window forward", [&] { SetActiveWindow(pick(0, 1) ? frame : other); }},
        {"size the frame",
         [&] {
             SetWindowPos(frame, nullptr, pick(0, 80), pick(0, 60), pick(300, 600), pick(240, 440),
                          SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"hide or show a child",
         [&] {
             HWND c = anyChild();
             // SW_SHOWNA shows the child without activating it. A hidden child stays in the list,
             // so other operations can still pick it.
             ShowWindow(c, IsWindowVisible(c) ? SW_HIDE : SW_SHOWNA);
         }},
    };
    // A first full repaint: the screen must already be exact.
    ASSERT_EQ(Screen(), Repainted());
    // The full repaint that ends one step is the starting point of the next, so a difference
    // belongs to the latest operation and is not carried over.
    for (int step = 0; step < 200; ++step) {
        const Operation& op =
            operations[static_cast<size_t>(pick(0, static_cast<int>(operations.size()) - 1))];
        done.push_back(std::to_string(step) + " " + op.name);
        op.run();
        PumpUntilIdle();
        const plat::Image composed = Screen();
        const plat::Image fresh = Repainted();
        if (composed == fresh) continue;
        std::string history;
        // Lists the last six operations: with ten logged, entries 4 to 9. The size is tested first
        // because an unsigned 4 - 6 would wrap round.
        for (size_t i = done.size() > 6 ? done.size() - 6 : 0; i < done.size(); ++i)
            history += "\n  " + done[i];
        composed.WritePng(::testing::TempDir() + "layout_composed.png");
        fresh.WritePng(::testing::TempDir() + "layout_repainted.png");
        std::string state;
        // Walks the children from the top of the stacking order down, so the report also shows
        // which window covers which.
        for (HWND c = GetWindow(theClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char t[32] = {};
            GetWindowTextA(c, t, sizeof t);
            RECT r;
            GetWindowRect(c, &r);
            state += std::string("\n  ") + t + (IsZoomed(c) ? " zoomed" : "") +
                     (c == Active() ? " active" : "") + " " + std::to_string(r.left) + "," +
                     std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                     std::to_string(r.bottom);
        }
        RECT mr, mc;
        GetWindowRect(theClient, &mr);
        GetClientRect(theClient, &mc);
        state += "\n  client " + std::to_string(mr.left) + "," + std::to_string(mr.top) + "-" +
                 std::to_string(mr.right) + "," + std::to_string(mr.bottom) + " inner " +
                 std::to_string(mc.right) + "x" + std::to_string(mc.bottom);
        // Leaves the test at the first mismatch, with the two images written and the window
        // positions in the message.
        FAIL() << Difference(composed, fresh) << " after" << history << state;
    }
}

}  // namespace
