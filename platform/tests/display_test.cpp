// The display's start-up and what the desktop hands the platform, without a
// desktop: text at the clipboard's boundary, the close button, focus loss,
// a resized window.
#include "plat/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "plat/ui.h"
#include "plat/ui_input.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/messages.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "window_log.h"

namespace {

using Display = qxtest::WindowLog;
using Strings = std::vector<std::string>;

TEST_F(Display, StartUpStaysHeadlessOrNamesWhatFailed) {
    struct Case {
        const char* value;   // nullptr: unset
        const char* error;   // the start of the reason; "" when it starts
        const char* screen;  // $QX_SCREEN (nullptr: unset)
    };
    const Case cases[] = {
        {nullptr, "", nullptr},
        {"", "", nullptr},
        {"headless", "", "800x600,120,256"},
        {"nosuch", "cannot load the display back end ", nullptr},
        {"../sdl", "no display back end is named \"../sdl\"", nullptr},
        // A screen that is none is refused, not silently replaced.
        {"headless", "QX_SCREEN=\"800x\" is no screen", "800x"},
        {"headless", "QX_SCREEN=\"800x600,100\" is no screen", "800x600,100"},
        {nullptr, "QX_SCREEN=\"40000x600\" is no screen", "40000x600"},
        {nullptr, "QX_SCREEN=\"800x600 \" is no screen", "800x600 "},
    };
    for (const Case& c : cases) {
        if (c.screen)
            setenv("QX_SCREEN", c.screen, 1);
        else
            unsetenv("QX_SCREEN");
        if (c.value)
            setenv("QX_DISPLAY", c.value, 1);
        else
            unsetenv("QX_DISPLAY");
        const std::string error = plat::TryStartDisplay("test");
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error)
            << (c.value ? c.value : "unset") << ": " << error;
        EXPECT_FALSE(plat::DisplayLoaded());
    }
    unsetenv("QX_DISPLAY");
    unsetenv("QX_SCREEN");
}

TEST_F(Display, DesktopTextBecomesClipboardText) {
    struct Case {
        std::string utf8, cp1252;  // the latter without its NUL
    };
    const Case cases[] = {
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"kept\r\nas is", "kept\r\nas is"},
        {"w\xC3\xB6rld \xE2\x82\xAC", "w\xF6rld \x80"},
        {"snow \xE2\x98\x83 man", "snow ? man"},  // outside cp1252
        {"cut\0here", "cut"},
    };
    for (const Case& c : cases) {
        const std::string bytes = plat::DesktopTextToClipboard(c.utf8);
        EXPECT_EQ(bytes, c.cp1252 + '\0') << c.utf8;
    }
    // At most 16 MB taken, cut before a character rather than inside one.
    std::string huge(plat::kMaxDesktopClipboard - 1, 'a');
    huge += "\xC3\xB6\xC3\xB6";
    const std::string bytes = plat::DesktopTextToClipboard(huge);
    EXPECT_EQ(bytes.size(), plat::kMaxDesktopClipboard);  // the 'a's and the NUL
    EXPECT_EQ(bytes[bytes.size() - 2], 'a');
}

TEST_F(Display, ClipboardTextGoesToTheDesktopWithLineFeeds) {
    EXPECT_EQ(plat::ClipboardTextToDesktop(std::string("a\r\nb\xF6\r", 6)), "a\nb\xC3\xB6\r");
    EXPECT_EQ(plat::ClipboardTextToDesktop(std::string("end\0after", 9)), "end");
}

TEST_F(Display, CloseButtonClosesTheFirstTopLevelWindow) {
    HWND main = Make("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
    Make("Owned", WS_POPUP | WS_VISIBLE, {10, 10, 50, 50}, main);
    Make("Later", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 220, 220});
    Take();
    plat::DesktopCloseRequested();
    Pump();
    Strings closes;
    for (const std::string& row : Take())
        if (row.find("WM_CLOSE") != std::string::npos) closes.push_back(row);
    EXPECT_EQ(closes, (Strings{"Main WM_CLOSE"}));
}

TEST_F(Display, LosingTheFocusReleasesEveryKeyAndButton) {
    Make("W", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    plat::KeyDown(VK_SHIFT);
    plat::KeyDown('A');
    plat::MouseDown(plat::MouseButton::Left, POINT{50, 50});
    Pump();
    ASSERT_LT(GetKeyState(VK_SHIFT), 0);
    plat::DesktopFocusLost();
    Pump();
    for (int vk : {VK_SHIFT, static_cast<int>('A'), VK_LBUTTON}) {
        EXPECT_GE(GetAsyncKeyState(vk), 0) << vk;
        EXPECT_GE(GetKeyState(vk), 0) << vk;
    }
}

TEST_F(Display, LosingTheFocusDeactivatesAndItsReturnActivatesAgain) {
    HWND w = Make("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
    SetActiveWindow(w);
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 1, "One");
    // The focus leaves while a menu is open: the menu closes, the caption
    // goes grey and the application hears it is no longer active.
    plat::PressKey(VK_DOWN);  // selects the first item: WM_MENUSELECT
    bool left = false;
    intercept = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MENUSELECT && !std::exchange(left, true)) plat::DesktopFocusLost();
        return std::nullopt;
    };
    Take();
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, w, nullptr), 0);
    intercept = nullptr;
    EXPECT_EQ(GetActiveWindow(), nullptr);
    const Strings gone = Take();
    for (const char* row : {"W WM_NCACTIVATE(0)", "W WM_ACTIVATEAPP(0)"})
        EXPECT_NE(std::find(gone.begin(), gone.end(), row), gone.end()) << row;
    // Back: the same window is active again.
    plat::DesktopFocusGained();
    EXPECT_EQ(GetActiveWindow(), w);
    const Strings back = Take();
    EXPECT_NE(std::find(back.begin(), back.end(), "W WM_NCACTIVATE(1)"), back.end());
    DestroyMenu(popup);
}

TEST_F(Display, AResizedDesktopWindowResizesTheScreenAndTellsTheWindows) {
    Make("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
    Make("Popup", WS_POPUP | WS_VISIBLE, {10, 10, 50, 50});
    Make("Child", WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, FindWindowA(nullptr, "Main"));
    Take();
    ASSERT_TRUE(plat::DesktopResized(700, 500));
    // Top-level windows only, with the screen's depth and new size.
    EXPECT_EQ(Take(),
              (Strings{"Popup WM_DISPLAYCHANGE(32,700,500)", "Main WM_DISPLAYCHANGE(32,700,500)"}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 700);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 500);
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(desktop.right, 700);
    EXPECT_EQ(desktop.bottom, 500);
    const std::optional<plat::Image> screen = plat::CaptureScreen(false);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width, 700);
    EXPECT_EQ(screen->height, 500);
    // A size no screen has changes nothing and tells nobody.
    EXPECT_FALSE(plat::DesktopResized(0, 500));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 700);
    EXPECT_TRUE(Take().empty());
}

// A window's rectangle on the screen as left, top, right, bottom.
std::array<LONG, 4> Where(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return {r.left, r.top, r.right, r.bottom};
}

TEST_F(Display, AfterAResizeMaximisedWindowsFillTheScreenAndMinimisedOnesStayOnIt) {
    HWND big = Make("Big", WS_OVERLAPPEDWINDOW, {10, 10, 300, 200});
    HWND small = Make("Small", WS_OVERLAPPEDWINDOW, {20, 20, 200, 150});
    HWND plain = Make("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {30, 30, 230, 130});
    ShowWindow(big, SW_SHOWMAXIMIZED);
    ShowWindow(small, SW_SHOWMINIMIZED);
    const LONG border = GetSystemMetrics(SM_CXFRAME);
    const LONG cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    const std::array<LONG, 4> plainBefore = Where(plain);
    // Smaller and then larger than the screen the windows were placed on.
    for (const auto& [width, height] : {std::pair<LONG, LONG>{500, 360}, {900, 700}}) {
        Take();
        ASSERT_TRUE(plat::DesktopResized(width, height));
        EXPECT_EQ(Where(big),
                  (std::array<LONG, 4>{-border, -border, width + border, height + border}));
        EXPECT_TRUE(IsZoomed(big));
        EXPECT_EQ(Where(small), (std::array<LONG, 4>{0, height - cy, cx, height}));
        EXPECT_TRUE(IsIconic(small));
        EXPECT_EQ(Where(plain), plainBefore);
        // The maximised window has its new size before it hears of the change.
        const Strings got = Take();
        const auto sized = std::find_if(got.begin(), got.end(), [](const std::string& m) {
            return m.starts_with("Big WM_SIZE");
        });
        const auto told = std::find(got.begin(), got.end(),
                                    "Big WM_DISPLAYCHANGE(32," + std::to_string(width) + "," +
                                        std::to_string(height) + ")");
        EXPECT_LT(sized, told) << width;
        EXPECT_NE(told, got.end()) << width;
    }
}

TEST_F(Display, DesktopTextWithoutAKeyArrivesAsCharacters) {
    HWND w = Make("W", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    SetFocus(w);
    Take();
    plat::DesktopText("\xC3\xB6\xE2\x98\x83x");  // the snowman is dropped
    Pump();
    Strings chars;
    for (const std::string& row : Take())
        if (row.find("WM_CHAR") != std::string::npos) chars.push_back(row);
    EXPECT_EQ(chars, (Strings{"W WM_CHAR(\xF6)", "W WM_CHAR(x)"}));
}

}  // namespace

namespace {

// On a palette display a window about to be activated may realise its
// palette, and a realisation that changes the system palette is told to
// every top-level window, naming the window that realised.
TEST_F(Display, PaletteDisplaysTellOfActivationAndOfChangedPalettes) {
    plat::ScreenSettings screen = plat::GetScreenSettings();
    screen.colours = plat::ColourMode::Palette256;
    ASSERT_TRUE(plat::SetScreenSettings(screen));
    HWND a = Make("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 100});
    HWND b = Make("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {50, 50, 250, 150});
    std::vector<std::pair<HWND, UINT>> heard;
    std::vector<WPARAM> from;
    intercept = [&](HWND w, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_QUERYNEWPALETTE || m == WM_PALETTECHANGED) heard.emplace_back(w, m);
        if (m == WM_PALETTECHANGED) from.push_back(wp);
        return std::nullopt;
    };
    SetActiveWindow(a);
    EXPECT_EQ(heard, (std::vector<std::pair<HWND, UINT>>{{a, WM_QUERYNEWPALETTE}}));
    heard.clear();

    LOGPALETTE lp{0x300, 1, {{0x12, 0x34, 0x56, 0}}};
    HPALETTE palette = CreatePalette(&lp);
    HDC dc = GetDC(a);
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 1u);
    std::sort(heard.begin(), heard.end());
    auto expected =
        std::vector<std::pair<HWND, UINT>>{{a, WM_PALETTECHANGED}, {b, WM_PALETTECHANGED}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(from, (std::vector<WPARAM>{WPARAM(a), WPARAM(a)}));
    heard.clear();
    EXPECT_EQ(RealizePalette(dc), 0u);  // nothing changed: nobody is told
    EXPECT_TRUE(heard.empty());
    SelectPalette(dc, old, FALSE);
    ReleaseDC(a, dc);
    DeleteObject(palette);
    intercept = nullptr;
}

}  // namespace
