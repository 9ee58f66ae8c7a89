// Mouse and keyboard input made as a user makes it, through the routing.
#include <gtest/gtest.h>

#include "plat/control.h"
#include "plat/ui_input.h"
#include "win/frames.h"
#include "win/input.h"
#include "window_log.h"

namespace {

using Strings = std::vector<std::string>;
using Input = qxtest::WindowLog;

// Frameless: the client area is the whole window, so client and window
// coordinates differ only by the origin.
constexpr DWORD kFrame = WS_POPUP | WS_VISIBLE;

// What the window's procedure got of these messages.
Strings Only(const Strings& log, std::initializer_list<const char*> kinds) {
    Strings out;
    for (const std::string& row : log)
        for (const char* kind : kinds)
            if (row.find(std::string(" ") + kind) != std::string::npos) out.push_back(row);
    return out;
}

TEST_F(Input, DoubleClicksNeedTheClassTheTimeAndTheBox) {
    struct Case {
        const char* name;
        bool classDoubleClicks;
        uint32_t wait;
        LONG dx;
        const char* second;
    } const cases[] = {
        {"within the time", true, 400, 0, "W WM_LBUTTONDBLCLK(12,10)"},
        {"too late", true, 600, 0, "W WM_LBUTTONDOWN(12,10)"},
        {"too far", true, 100, 5, "W WM_LBUTTONDOWN(17,10)"},
        {"within the box", true, 100, 2, "W WM_LBUTTONDBLCLK(14,10)"},
        {"no CS_DBLCLKS", false, 100, 0, "W WM_LBUTTONDOWN(12,10)"},
    };
    for (const Case& c : cases) {
        plat::ResetUi();
        Make("W", kFrame, {100, 100, 300, 300}, nullptr, 0, c.classDoubleClicks);
        plat::Click(POINT{112, 110});
        plat::AdvanceClock(c.wait);
        plat::Click(POINT{112 + c.dx, 110});
        Pump();
        const Strings presses = Only(Take(), {"WM_LBUTTONDOWN", "WM_LBUTTONDBLCLK"});
        ASSERT_EQ(presses.size(), 2u) << c.name;
        EXPECT_EQ(presses[1], c.second) << c.name;
    }
}

TEST_F(Input, TypingMakesTheKeysOfAUsKeyboard) {
    HWND w = Make("W", kFrame, {0, 0, 100, 100});
    ASSERT_EQ(GetFocus(), w);
    std::vector<bool> shiftSeen;
    intercept = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if ((m == WM_KEYDOWN && wp == 'B') || (m == WM_CHAR && wp == 'B'))
            shiftSeen.push_back(GetKeyState(VK_SHIFT) < 0);
        return std::nullopt;
    };
    Take();
    plat::Type("aB");
    Pump();
    EXPECT_EQ(Take(),
              (Strings{"W WM_KEYDOWN(41)", "W WM_CHAR(a)", "W WM_KEYUP(41)", "W WM_KEYDOWN(10)",
                       "W WM_KEYDOWN(42)", "W WM_CHAR(B)", "W WM_KEYUP(42)", "W WM_KEYUP(10)"}));
    EXPECT_EQ(shiftSeen, (std::vector<bool>{true, true}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // Characters no key makes, digits' shifted signs, Enter.
    plat::Type("\xE9!\n");
    Pump();
    EXPECT_EQ(Only(Take(), {"WM_CHAR"}),
              (Strings{"W WM_CHAR(\xE9)", "W WM_CHAR(!)", "W WM_CHAR(\r)"}));
}

TEST_F(Input, ScriptLinesMakeTheirInput) {
    HWND w = Make("W", kFrame, {0, 0, 100, 100});
    intercept = [this](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_COMMAND) log.push_back("W command " + std::to_string(wp));
        return std::nullopt;
    };
    Take();
    struct Case {
        const char* line;
        bool known;
        Strings got;  // characters, commands and closes
    } const cases[] = {
        {"type a\xC3\xA9\xE2\x82\xAC\xE2\x86\x92",
         true,  // UTF-8: a, e acute, euro, an arrow
         {"W WM_CHAR(a)", "W WM_CHAR(\xE9)", "W WM_CHAR(\x80)", "W WM_CHAR(?)"}},
        {"key 0D", true, {"W WM_CHAR(\r)"}},
        // Shift held across lines.
        {"down 10", true, {}},
        {"key 41", true, {"W WM_CHAR(A)"}},
        {"up 10", true, {}},
        {"key 41", true, {"W WM_CHAR(a)"}},
        {"command 57", true, {"W command 57"}},
        {"quit", true, {"W WM_CLOSE"}},
        {"# a comment", true, {}},
        {"", true, {}},
        {"key G", false, {}},
        {"hover 3 4", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::RunInputLine(c.line, w), c.known) << c.line;
        Pump();
        EXPECT_EQ(Only(Take(), {"WM_CHAR", "command", "WM_CLOSE"}), c.got) << c.line;
    }
    EXPECT_EQ(plat::HostText("\xE9\x80"), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(plat::LayerText("\xC3\xA9\xE2\x82\xAC"), "\xE9\x80");
}

TEST_F(Input, AltMakesSystemKeys) {
    Make("W", kFrame, {0, 0, 100, 100});
    Take();
    // The window keeps its menus closed: the keys' system commands (0x112,
    // SC_KEYMENU) stop here.
    intercept = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_SYSCOMMAND) return 0;
        return std::nullopt;
    };
    plat::KeyDown(VK_MENU);
    plat::PressKey('F');
    plat::KeyUp(VK_MENU);
    Pump();
    EXPECT_EQ(Take(), (Strings{"W WM_SYSKEYDOWN(12)", "W WM_SYSKEYDOWN(46)", "W WM_SYSCHAR(f)",
                               "W 0x274", "W WM_SYSKEYUP(46)", "W WM_KEYUP(12)"}));
    // Alt alone ends with WM_SYSKEYUP; nothing focused makes system keys
    // for the active window.
    plat::PressKey(VK_MENU);
    SetFocus(nullptr);
    plat::PressKey('G');
    Pump();
    EXPECT_EQ(Take(),
              (Strings{"W WM_KILLFOCUS(0)", "W WM_SYSKEYDOWN(12)", "W WM_SYSKEYUP(12)", "W 0x274",
                       "W WM_SYSKEYDOWN(47)", "W WM_SYSCHAR(g)", "W WM_SYSKEYUP(47)"}));
}

// Keys typed ahead of a dialog's end (read while its item had the focus,
// taken after it is gone) reach the window that has the focus when they are
// taken, as typing ahead does; with no window left to take them they go.
TEST_F(Input, KeysTypedAheadOfAWindowsEndGoToTheFocusOfTheirTaking) {
    HWND frame = Make("W", kFrame, {0, 0, 100, 100});
    HWND dialog = Make("D", kFrame, {10, 10, 60, 60});
    SetFocus(dialog);
    plat::PressKey('Q');
    DestroyWindow(dialog);
    SetFocus(frame);
    Take();
    Pump();
    EXPECT_EQ(Only(Take(), {"WM_KEY", "WM_CHAR"}),
              (Strings{"W WM_KEYDOWN(51)", "W WM_CHAR(q)", "W WM_KEYUP(51)"}));
    HWND last = Make("L", kFrame, {0, 0, 50, 50});
    SetFocus(last);
    plat::PressKey('R');
    DestroyWindow(last);
    DestroyWindow(frame);
    Take();
    Pump();
    EXPECT_EQ(Only(Take(), {"WM_KEY", "WM_CHAR"}), Strings{});
}

TEST_F(Input, KeyMessageBits) {
    Make("W", kFrame, {0, 0, 100, 100});
    std::vector<LPARAM> bits;
    intercept = [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN || m == WM_KEYUP) bits.push_back(lp);
        return std::nullopt;
    };
    plat::PressKey(VK_RETURN, true);  // the keypad Enter
    plat::KeyDown('A');
    plat::AdvanceClock(499);
    Pump();
    plat::AdvanceClock(1 + 33 * 3);  // the delay, then three repeats at full speed
    Pump();
    plat::KeyUp('A');
    Pump();
    auto bit = [](LPARAM lp, int n) { return (static_cast<DWORD>(lp) >> n) & 1; };
    ASSERT_EQ(bits.size(), 5u);
    EXPECT_EQ(bit(bits[0], 24), 1u);                               // extended
    EXPECT_EQ((static_cast<DWORD>(bits[0]) >> 16) & 0xFF, 0x1Cu);  // its scan code
    EXPECT_EQ(bit(bits[1], 31), 1u);                               // released
    EXPECT_EQ(bit(bits[1], 30), 1u);                               // was down
    EXPECT_EQ(bit(bits[2], 30), 0u);                               // a first press
    EXPECT_EQ(bits[3] & 0xFFFF, 4);                                // repeats counted together
    EXPECT_EQ(bit(bits[3], 30), 1u);
    EXPECT_EQ(bit(bits[4], 31), 1u);
}

TEST_F(Input, CaptureTakesTheMouseWhereverItIs) {
    HWND w = Make("W", kFrame, {100, 100, 200, 200});
    plat::MouseDown(plat::MouseButton::Left, POINT{150, 150});
    SetCapture(w);
    plat::MouseMove(POINT{20, 30});
    plat::MouseUp(plat::MouseButton::Left, POINT{10, 90});
    Pump();
    EXPECT_EQ(
        Only(Take(), {"WM_LBUTTON", "WM_MOUSEMOVE", "WM_SETCURSOR", "WM_NCHITTEST"}),
        (Strings{"W WM_NCHITTEST", "W WM_SETCURSOR(1,WM_LBUTTONDOWN)", "W WM_LBUTTONDOWN(50,50)",
                 "W WM_MOUSEMOVE(-80,-70)", "W WM_LBUTTONUP(-90,-10)"}));
    ReleaseCapture();
    EXPECT_EQ(Take(), Strings{"W WM_CAPTURECHANGED(0)"});
    plat::MouseMove(POINT{20, 30});  // nobody there now
    Pump();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Input, DragsMoveInStepsWithTheButtonDown) {
    Make("W", kFrame, {0, 0, 200, 200});
    std::vector<WPARAM> moveKeys;
    intercept = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEMOVE) moveKeys.push_back(wp);
        return std::nullopt;
    };
    Take();
    plat::Drag(POINT{10, 10}, POINT{50, 30}, 4);
    Pump();
    EXPECT_EQ(Only(Take(), {"WM_LBUTTON", "WM_MOUSEMOVE"}),
              (Strings{"W WM_LBUTTONDOWN(10,10)", "W WM_MOUSEMOVE(20,15)", "W WM_MOUSEMOVE(30,20)",
                       "W WM_MOUSEMOVE(40,25)", "W WM_MOUSEMOVE(50,30)", "W WM_LBUTTONUP(50,30)"}));
    EXPECT_EQ(moveKeys, (std::vector<WPARAM>(4, MK_LBUTTON)));
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(Input, TransparentWindowsPassTheMouseToWhatLiesBeneath) {
    HWND t = Make("T", kFrame, {0, 0, 200, 200});
    HWND frame = Make("G", WS_CHILD | WS_VISIBLE, {10, 10, 150, 150}, t);  // a group frame on top
    Make("B", WS_CHILD | WS_VISIBLE, {20, 20, 60, 40}, t);
    intercept = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (w == frame && m == WM_NCHITTEST) return HTTRANSPARENT;
        return std::nullopt;
    };
    Take();
    plat::Click(POINT{30, 30});
    plat::Click(POINT{100, 100});
    Pump();
    EXPECT_EQ(Only(Take(), {"WM_LBUTTONDOWN"}),
              (Strings{"B WM_LBUTTONDOWN(10,10)", "T WM_LBUTTONDOWN(100,100)"}));
}

TEST_F(Input, DisabledWindowsGetNoMouseInput) {
    HWND t = Make("T", kFrame, {0, 0, 200, 200});
    HWND c = Make("C", WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, t);
    EnableWindow(c, FALSE);
    Take();
    plat::Click(POINT{20, 20});  // the disabled child: its parent gets it
    Pump();
    EXPECT_EQ(Only(Take(), {"WM_LBUTTONDOWN"}), Strings{"T WM_LBUTTONDOWN(20,20)"});
    EnableWindow(t, FALSE);
    const unsigned beeps = plat::MessageBeepCount();
    plat::Click(POINT{100, 100});
    Pump();
    EXPECT_TRUE(Only(Take(), {"WM_LBUTTON"}).empty());
    EXPECT_EQ(plat::MessageBeepCount(), beeps + 1);  // DefWindowProc beeps at HTERROR presses
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), nullptr);
}

TEST_F(Input, TheWheelGoesToTheFocusWindow) {
    HWND t = Make("T", kFrame, {0, 0, 200, 200});
    HWND c = Make("C", WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, t);
    SetFocus(c);
    std::vector<std::pair<HWND, SHORT>> got;
    intercept = [&](HWND w, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEWHEEL) got.emplace_back(w, static_cast<SHORT>(HIWORD(wp)));
        return std::nullopt;
    };
    plat::Wheel(POINT{150, 150}, -2);
    Pump();
    // DefWindowProc hands it on to the parent.
    EXPECT_EQ(got, (std::vector<std::pair<HWND, SHORT>>{{c, -240}, {t, -240}}));
}

TEST_F(Input, KeyStateFollowsTheMessagesTaken) {
    Make("W", kFrame, {0, 0, 100, 100});
    plat::KeyDown(VK_CONTROL);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // not taken yet
    Pump();
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    plat::PressKey(VK_CAPITAL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_EQ(keys[VK_CONTROL] & 0x80, 0x80);
    EXPECT_EQ(keys[VK_CAPITAL], 0x01);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(MapVirtualKeyA('A', MAPVK_VK_TO_VSC), 0x1Eu);
    EXPECT_EQ(MapVirtualKeyA(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
    EXPECT_EQ(MapVirtualKeyA(VK_OEM_2, MAPVK_VK_TO_CHAR), static_cast<UINT>('/'));
}

// A person drags a caption at their own pace: the moving loop waits for
// the moves while the button is down and ends with its release.
TEST_F(Input, ACaptionDragFollowsAPersonsPace) {
    HWND w = Make("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 300, 300});
    RECT r;
    GetWindowRect(w, &r);
    const POINT caption{(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYFRAME) + 5};
    int step = 0;
    plat::SetIdleHook([&](const plat::IdleState&) {
        if (step < 3) {
            ++step;
            plat::MouseMove(POINT{caption.x + 10 * step, caption.y + step});
        } else if (step == 3) {
            ++step;
            plat::MouseUp(plat::MouseButton::Left, POINT{caption.x + 30, caption.y + 3});
        } else {
            return false;
        }
        return true;
    });
    plat::MouseDown(plat::MouseButton::Left, caption);
    Pump();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 103);
    EXPECT_EQ(step, 4);
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);
}

}  // namespace
