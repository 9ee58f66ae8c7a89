// The caret, the cursor, system metrics and parameters, beeps.
#include <gtest/gtest.h>

#include "plat/control.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "user/display_view.h"
#include "win/errors.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/metrics.h"
#include "win/sound.h"
#include "window_log.h"

namespace {

using CaretAndCursor = qxtest::WindowLog;

TEST_F(CaretAndCursor, TheCaretBlinksByTheClockAndCountsItsHides) {
    HWND w = Make("W", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    ASSERT_TRUE(CreateCaret(w, nullptr, 2, 14));
    EXPECT_FALSE(plat::CurrentCaret().visible);  // created hidden
    ASSERT_TRUE(ShowCaret(w));
    const UINT blink = GetCaretBlinkTime();
    std::vector<bool> phases;
    for (int i = 0; i < 4; ++i) {
        phases.push_back(plat::CurrentCaret().visible);
        plat::AdvanceClock(blink - 1);
        phases.push_back(plat::CurrentCaret().visible);
        plat::AdvanceClock(1);
    }
    EXPECT_EQ(phases, (std::vector<bool>{true, true, false, false, true, true, false, false}));

    HideCaret(w);
    HideCaret(nullptr);
    ShowCaret(w);
    plat::AdvanceClock(2 * blink);
    EXPECT_FALSE(plat::CurrentCaret().visible);  // one hide still counted
    ShowCaret(w);
    EXPECT_TRUE(plat::CurrentCaret().visible);

    SetCaretPos(7, 8);
    POINT p;
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ((std::pair{p.x, p.y}), (std::pair<LONG, LONG>{7, 8}));
    HWND other = Make("O", WS_POPUP, {0, 0, 10, 10});
    SetLastError(0);
    EXPECT_FALSE(ShowCaret(other));  // not its caret
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(plat::CurrentCaret().window, nullptr);
    EXPECT_FALSE(GetCaretPos(&p));
    // A caret goes with its window.
    CreateCaret(w, nullptr, 1, 1);
    DestroyWindow(w);
    EXPECT_EQ(plat::CurrentCaret().window, nullptr);
}

// What the display shows: the caret inverted in its visible phase, its
// blinking showing its box again, and captures without it.
TEST_F(CaretAndCursor, TheDisplaysScreenShowsTheBlinkingCaret) {
    HWND w = Make("W", WS_POPUP | WS_VISIBLE, {20, 30, 120, 130});
    ASSERT_TRUE(CreateCaret(w, nullptr, 2, 14));
    ASSERT_TRUE(SetCaretPos(10, 5));
    ASSERT_TRUE(ShowCaret(w));
    const uint32_t under = plat::CaptureScreen()->At(31, 36);
    struct Shown {
        bool boxShown = false;  // the caret's box among the rectangles shown
        uint32_t pixel = 0;     // the caret's pixel on the screen shown
    };
    auto show = [&] {
        Shown s;
        plat::user::ComposeChanged(
            [&](const plat::gdi::Surface& screen, const std::vector<plat::gdi::Box>& boxes) {
                s.pixel = screen.At(31, 36) & 0xFFFFFF;
                for (const plat::gdi::Box& b : boxes)
                    s.boxShown |= b.left <= 30 && b.right >= 32 && b.top <= 35 && b.bottom >= 49;
            });
        return s;
    };
    const UINT blink = GetCaretBlinkTime();
    Shown on = show();
    EXPECT_TRUE(on.boxShown);
    EXPECT_EQ(on.pixel, under ^ 0xFFFFFF);
    EXPECT_EQ(plat::user::CaretBlinkDue(), std::optional<DWORD>(blink));
    EXPECT_FALSE(show().boxShown);  // nothing changed
    plat::AdvanceClock(blink);
    Shown off = show();
    EXPECT_TRUE(off.boxShown);
    EXPECT_EQ(off.pixel, under);
    plat::AdvanceClock(blink);
    EXPECT_EQ(show().pixel, under ^ 0xFFFFFF);
    EXPECT_EQ(plat::CaptureScreen()->At(31, 36), under);  // a capture without the cursor
    EXPECT_EQ(show().pixel, under ^ 0xFFFFFF);            // and the display's caret again
    HideCaret(w);
    EXPECT_EQ(plat::user::CaretBlinkDue(), std::nullopt);
    EXPECT_EQ(show().pixel, under);
    DestroyCaret();
}

TEST_F(CaretAndCursor, CursorShapeCountAndClipping) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR beam = LoadCursorA(nullptr, IDC_IBEAM);
    ASSERT_TRUE(arrow && beam && LoadCursorA(nullptr, IDC_SIZEALL));
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(SetCursor(beam), arrow);
    EXPECT_EQ(plat::CurrentCursor().shape, beam);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(plat::CurrentCursor().shown);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(plat::CurrentCursor().shown);

    RECT box{10, 20, 30, 40};
    ClipCursor(&box);
    SetCursorPos(100, 0);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ((std::pair{p.x, p.y}), (std::pair<LONG, LONG>{29, 20}));
    ClipCursor(nullptr);
    SetCursorPos(100, 0);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 100);

    // The class cursor is set over the client area.
    HWND w = Make("W", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    SetClassLongPtrA(w, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(beam));
    SetCursor(arrow);
    plat::MouseMove(POINT{50, 50});
    EXPECT_EQ(GetCursor(), beam);
}

TEST_F(CaretAndCursor, SystemMetricsAndParameters) {
    struct Case {
        int index, value;
    } const cases[] = {
        {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768},     {SM_CYCAPTION, 19},     {SM_CXFRAME, 4},
        {SM_CXBORDER, 1},    {SM_CYMENU, 19},        {SM_CXVSCROLL, 16},     {SM_CXMENUCHECK, 13},
        {SM_CXDOUBLECLK, 4}, {SM_CYFULLSCREEN, 749}, {SM_CXMAXIMIZED, 1032}, {SM_SWAPBUTTON, 0},
        {1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    plat::SetSystemMetric(SM_CXSCREEN, 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXMAXIMIZED), 808);  // follows the screen
    RECT area;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.right, 800);
    plat::ResetUi();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);

    UINT value = 99;
    SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &value, 0);
    EXPECT_EQ(value, 1u);
    SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &value, 0);
    EXPECT_EQ(value, 31u);
    EXPECT_FALSE(SystemParametersInfoA(SPI_SETKEYBOARDDELAY, 4, nullptr, 0));
    HIGHCONTRASTA contrast{sizeof contrast, HCF_HIGHCONTRASTON, nullptr};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETHIGHCONTRAST, 0, &contrast, 0));
    EXPECT_EQ(contrast.dwFlags & HCF_HIGHCONTRASTON, 0u);
    BOOL smoothing = TRUE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0));
    EXPECT_FALSE(smoothing);
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoA(0xFFFF, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CaretAndCursor, BeepsAreCountedForTheHost) {
    EXPECT_EQ(plat::MessageBeepCount(), 0u);
    MessageBeep(0);
    MessageBeep(0xFFFFFFFF);
    EXPECT_EQ(plat::MessageBeepCount(), 2u);
}

}  // namespace
