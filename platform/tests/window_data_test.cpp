// Class and window values, subclassing, text, properties, the tree,
// geometry, z-order, showing and enabling.
#include <gtest/gtest.h>

#include <cstring>

#include "win/atoms.h"
#include "win/errors.h"
#include "win/metrics.h"
#include "window_log.h"

namespace {

using Strings = std::vector<std::string>;
using WindowData = qxtest::WindowLog;

// Frameless: the client area is the whole window, so client and window
// coordinates differ only by the origin.
constexpr DWORD kFrame = WS_POPUP | WS_VISIBLE;
// A second module handle, different from the 0x7100 that QxtLog is looked up with, so the
// superclass is registered under an owner of its own.
HINSTANCE const kOther = reinterpret_cast<HINSTANCE>(0x7300);

// Lists the top-level windows from the top of the z-order down, which lets tests compare the whole
// order at once. The callback captures nothing, so the vector reaches it through the LPARAM, and
// returning TRUE keeps the enumeration going.
std::vector<HWND> TopLevels() {
    std::vector<HWND> out;
    EnumWindows(
        [](HWND w, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

// Reads a registered class, registers a changed copy and checks the values kept for the new class
// and its window. The copy keeps the base's window procedure, so its windows behave like the
// base's while having their own name and extra bytes.
TEST_F(WindowData, ClassesDescribeThemselvesForSuperclassing) {
    WNDCLASSEXA base{};
    ASSERT_TRUE(GetClassInfoExA(reinterpret_cast<HINSTANCE>(0x7100), "QxtLog", &base));
    EXPECT_EQ(base.cbSize, sizeof(WNDCLASSEXA));
    EXPECT_STREQ(base.lpszClassName, "QxtLog");
    // A superclass: the base's procedure under a new name, more extra bytes.
    WNDCLASSEXA super = base;
    super.hInstance = kOther;
    super.lpszClassName = "QxtLogSuper";
    super.cbClsExtra = 8;
    super.cbWndExtra = 12;
    const ATOM atom = RegisterClassExA(&super);
    ASSERT_NE(atom, 0);
    HWND w = CreateWindowExA(0, "QxtLogSuper", "S", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             kOther, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Take().front(), "? WM_GETMINMAXINFO");  // the base's procedure runs

    EXPECT_EQ(GetClassLongA(w, GCL_CBWNDEXTRA), 12u);
    EXPECT_EQ(GetClassLongA(w, GCL_CBCLSEXTRA), 8u);
    // The second group of four class bytes, 4 to 7, ends exactly at the 8 reserved. Setting
    // returns the old value, and 0 shows that the extra bytes start out cleared.
    EXPECT_EQ(SetClassLongA(w, 4, 0x12345678), 0u);
    EXPECT_EQ(GetClassLongA(w, 4), 0x12345678u);
    // Zero is also a valid class value, so only the last error tells a failed read from a real 0;
    // it is cleared first to rule out an older error.
    SetLastError(0);
    EXPECT_EQ(GetClassLongA(w, 6), 0u);  // 4 bytes from 6 leave the 8
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(GetClassLongA(w, GCL_STYLE), 0u);
    SetClassLongA(w, GCL_STYLE, CS_DBLCLKS);
    EXPECT_EQ(GetClassLongA(w, GCL_STYLE), static_cast<DWORD>(CS_DBLCLKS));
    EXPECT_EQ(GetClassLongA(w, GCW_ATOM), atom);

    // Window extra bytes and values.
    EXPECT_EQ(SetWindowLongA(w, 8, -5), 0);
    EXPECT_EQ(GetWindowLongA(w, 8), -5);
    // -5 is 0xFFFFFFFB in 32 bits, and a word read at the same offset gives its low half.
    EXPECT_EQ(GetWindowWord(w, 8), 0xFFFB);
    // The eight bytes from 0 to 7 sit right beside the four at 8, so together they use all 12.
    EXPECT_EQ(SetWindowLongPtrA(w, 0, 0x1122334455667788), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, 0), 0x1122334455667788);
    // Four bytes from offset 10 would end at 14.
    EXPECT_EQ(GetWindowLongA(w, 10), 0);  // beyond the 12
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    SetWindowLongPtrA(w, GWL_USERDATA, 77);
    EXPECT_EQ(GetWindowLongPtrA(w, GWL_USERDATA), 77);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
    EXPECT_EQ(GetWindowLongPtrA(w, GWL_HINSTANCE), reinterpret_cast<LONG_PTR>(kOther));
    // The window goes first, as a class cannot be unregistered while a window of it exists.
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("QxtLogSuper", kOther));
}

LRESULT CALLBACK Upper(HWND w, UINT m, WPARAM wp, LPARAM lp);
// The procedure that Upper replaced and hands every message on to. It must be set before the
// window receives a message, which holds here because nothing is sent between the swap and the
// assignment.
WNDPROC previous = nullptr;
LRESULT CALLBACK Upper(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SETTEXT) {  // a subclass that keeps titles in capitals
        // Works on a copy, so the caller's text stays as it was. The copy lives until
        // CallWindowProcA returns, so the receiver has to store the text during the call.
        std::string text = reinterpret_cast<const char*>(lp);
        // The cast to unsigned char matters for characters above 127, since toupper is undefined
        // for negative values other than EOF.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return CallWindowProcA(previous, w, m, wp, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return CallWindowProcA(previous, w, m, wp, lp);
}

// Swaps the window procedure and shows that the text functions work by sending messages: the new
// title passes through Upper, and all three calls appear in the log.
TEST_F(WindowData, SubclassingAndTextThroughMessages) {
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    char text[8];
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 1);  // the creation title
    EXPECT_STREQ(text, "W");
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Upper)));
    ASSERT_NE(previous, nullptr);
    Take();
    EXPECT_TRUE(SetWindowTextA(w, "ledger entry"));
    EXPECT_EQ(GetWindowTextLengthA(w), 12);
    // Eight bytes hold seven characters and the terminator, so the copy ends with the space after
    // LEDGER. The return value does not count the terminator.
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 7);  // cut to the buffer
    EXPECT_STREQ(text, "LEDGER ");
    EXPECT_EQ(Take(), (Strings{"W WM_SETTEXT", "W WM_GETTEXTLENGTH", "W WM_GETTEXT"}));
    // The class name matches whatever its case, but the title is compared as stored, in capitals,
    // so the lower-case title finds nothing.
    EXPECT_EQ(FindWindowA("qxtlog", "LEDGER ENTRY"), w);
    EXPECT_EQ(FindWindowA(nullptr, "ledger entry"), nullptr);
}

TEST_F(WindowData, PropertiesByNameOrAtom) {
    HWND w = Make("W", WS_POPUP, {0, 0, 10, 10});
    auto* one = reinterpret_cast<HANDLE>(1);
    auto* two = reinterpret_cast<HANDLE>(2);
    EXPECT_TRUE(SetPropA(w, "QxtColour", one));
    // Setting a property by name creates a global atom for it, so the name and the atom reach the
    // same entry.
    const ATOM atom = GlobalFindAtomA("QxtColour");
    ASSERT_NE(atom, 0);
    EXPECT_EQ(GetPropA(w, MAKEINTATOM(atom)), one);  // a name is its atom
    EXPECT_TRUE(SetPropA(w, MAKEINTATOM(0x1234), two));
    std::vector<std::string> seen;
    // EnumPropsA passes no user value to its callback, and a lambda without captures can still
    // reach a static. The pointer is set on every run because seen is a local.
    static std::vector<std::string>* out;
    out = &seen;
    EnumPropsA(w, [](HWND, LPCSTR name, HANDLE data) -> BOOL {
        // A name may be a bare number instead of a pointer, and must be tested before it is read
        // as a string. 0x1234 comes out as #4660.
        out->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(LOWORD(name))
                                            : std::string(name));
        out->back() += "=" + std::to_string(reinterpret_cast<uintptr_t>(data));
        return TRUE;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"#4660=2", "QxtColour=1"}));
    EXPECT_EQ(RemovePropA(w, "QxtColour"), one);
    EXPECT_EQ(GetPropA(w, "QxtColour"), nullptr);
    EXPECT_EQ(RemovePropA(w, MAKEINTATOM(0x1234)), two);
    // With both properties removed there is nothing to enumerate, which is reported as -1 and not
    // as the callback's TRUE.
    EXPECT_EQ(EnumPropsA(w, [](HWND, LPCSTR, HANDLE) -> BOOL { return TRUE; }), -1);
}

// Builds a parent with three children, one of them hidden, and a grandchild, then checks
// navigation, coordinates, hit tests and reparenting. Child rectangles are relative to the parent,
// and among these siblings the one created first lies on top.
TEST_F(WindowData, TheTreeAndItsGeometry) {
    HWND t = Make("T", kFrame, {100, 50, 400, 350});
    HWND a = Make("A", WS_CHILD | WS_VISIBLE, {10, 10, 110, 60}, t, 0, false, 1);
    HWND b = Make("B", WS_CHILD | WS_VISIBLE, {50, 20, 150, 80}, t, 0, false, 2);  // below A
    HWND inner = Make("I", WS_CHILD | WS_VISIBLE, {5, 5, 25, 25}, a, 0, false, 3);
    HWND hidden = Make("H", WS_CHILD, {200, 200, 250, 250}, t, 0, false, 4);
    EXPECT_EQ(GetParent(inner), a);
    EXPECT_EQ(GetParent(t), nullptr);
    EXPECT_TRUE(IsChild(t, inner));
    EXPECT_FALSE(IsChild(b, inner));
    EXPECT_EQ(GetWindow(t, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), hidden);
    EXPECT_EQ(GetDlgItem(t, 2), b);
    // The search begins after A, so A itself is skipped although its class matches too.
    EXPECT_EQ(FindWindowExA(t, a, "QxtLog", nullptr), b);
    std::vector<HWND> all;
    EnumChildWindows(
        t,
        [](HWND w, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    // A child's own children follow it directly, before its next sibling, and hidden windows are
    // included.
    EXPECT_EQ(all, (std::vector<HWND>{a, inner, b, hidden}));

    RECT r;
    // The origins add up: 100 + 10 + 5 = 115 across and 50 + 10 + 5 = 65 down, and the window is
    // 20 by 20.
    GetWindowRect(inner, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{115, 65, 135, 85}));
    GetClientRect(b, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{0, 0, 100, 60}));
    POINT p{1, 2};
    ClientToScreen(inner, &p);
    EXPECT_EQ((std::pair{p.x, p.y}), (std::pair<LONG, LONG>{116, 67}));
    // B starts at (150, 70) on the screen, so (116, 67) becomes (-34, -3); points outside a window
    // simply turn negative.
    ScreenToClient(b, &p);
    EXPECT_EQ((std::pair{p.x, p.y}), (std::pair<LONG, LONG>{-34, -3}));
    POINT pts[1] = {{0, 0}};
    // The return value packs the shift between the two origins, x in the low word and y in the
    // high one: 115 - 150 = -35 and 65 - 70 = -5.
    EXPECT_EQ(MapWindowPoints(inner, b, pts, 1), MAKELONG(-35, -5));
    EXPECT_EQ((std::pair{pts[0].x, pts[0].y}), (std::pair<LONG, LONG>{-35, -5}));

    // On the screen A covers 110 to 210 by 60 to 110 and B 150 to 250 by 70 to 130, so (170, 75)
    // lies in both. (320, 270) falls in the hidden child and therefore belongs to T.
    struct Case {
        POINT screen;
        HWND found;
    } const cases[] = {
        {{120, 70}, inner},  {{170, 75}, a},   // A lies above B where they overlap
        {{240, 120}, b},     {{320, 270}, t},  // the hidden child is passed over
        {{50, 50}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowFromPoint(c.screen), c.found) << c.screen.x;
    // Takes client coordinates of T and, unlike WindowFromPoint, counts hidden children unless
    // told to skip them. A point in no child gives the parent, and one outside the parent gives
    // null.
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{210, 210}), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(t, POINT{210, 210}, CWP_SKIPINVISIBLE), t);
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{-1, 0}), nullptr);

    // Returns the former parent. T is by then an ancestor of inner through B, so moving it below
    // inner would close a loop and is refused.
    EXPECT_EQ(SetParent(inner, b), a);
    EXPECT_EQ(GetParent(inner), b);
    EXPECT_EQ(SetParent(t, inner), nullptr);  // no cycles
}

// Checks the order after each change. New windows go on top, an owned window stays above its
// owner, and topmost windows stay above all others.
TEST_F(WindowData, ZOrderAmongTopLevelWindows) {
    HWND a = Make("A", kFrame, {0, 0, 50, 50});
    HWND b = Make("B", kFrame, {0, 0, 50, 50});
    HWND owned = Make("O", WS_POPUP | WS_VISIBLE, {0, 0, 20, 20}, a);
    HWND c = Make("C", kFrame, {0, 0, 50, 50});
    // The owned window was created after B but sits directly above its owner A, not above B.
    EXPECT_EQ(TopLevels(), (std::vector<HWND>{c, b, owned, a}));
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // its owned window comes along
    EXPECT_EQ(TopLevels(), (std::vector<HWND>{owned, a, c, b}));
    // The call above did not pass SWP_NOACTIVATE, so raising A also activated it.
    EXPECT_EQ(GetActiveWindow(), a);
    SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevels(), (std::vector<HWND>{owned, a, c, b}));  // still above its owner
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BringWindowToTop(c);
    // B is topmost, so bringing C to the top lifts it only over the ordinary windows.
    EXPECT_EQ(TopLevels(), (std::vector<HWND>{b, c, owned, a}));
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The second argument names the window to be placed behind, so B lands directly below C.
    SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevels(), (std::vector<HWND>{c, b, owned, a}));
    // Activation brings a window up; the foreground is the active window.
    EXPECT_EQ(SetActiveWindow(a), c);  // BringWindowToTop activated C
    EXPECT_EQ(SetActiveWindow(b), a);
    EXPECT_EQ(GetForegroundWindow(), b);
    // Activating A raised it together with its owned window, and B then went above both, which
    // leaves C at the bottom.
    EXPECT_EQ(TopLevels(), (std::vector<HWND>{b, owned, a, c}));
    EXPECT_TRUE(SetForegroundWindow(owned));
    EXPECT_EQ(GetActiveWindow(), owned);
    EXPECT_EQ(GetFocus(), owned);
    EnableWindow(c, FALSE);
    EXPECT_EQ(SetActiveWindow(c), nullptr);  // a disabled window is not activated
    EXPECT_EQ(GetActiveWindow(), owned);
}

TEST_F(WindowData, MovingShowingAndEnabling) {
    HWND w = Make("W", WS_OVERLAPPEDWINDOW, {10, 10, 110, 60});
    // Set only after the window exists, so its creation is unaffected. Returning no value lets the
    // message go on to its normal handling, which then uses the changed width.
    intercept = [](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->cx = 77;  // may amend
        return std::nullopt;
    };
    Take();
    // The requested width of 200 becomes 77. The client area is 77 - 8 = 69 wide and 100 - 8 - 19
    // = 73 high, and starts at 20 + 4 = 24 and 30 + 4 + 19 = 53.
    EXPECT_TRUE(MoveWindow(w, 20, 30, 200, 100, TRUE));
    // WM_SIZE and WM_MOVE tell the client area: inside a 4-pixel thick
    // frame and a 19-pixel caption.
    EXPECT_EQ(Take(), (Strings{"W WM_WINDOWPOSCHANGING", "W WM_NCCALCSIZE", "W WM_WINDOWPOSCHANGED",
                               "W WM_SIZE(69,73)", "W WM_MOVE(24,53)"}));
    // Removed so that the later maximizing and restoring keep their own widths.
    intercept = nullptr;
    // The result tells whether the window was visible before, not whether the call worked.
    // SW_SHOWNA shows the window without activating it.
    EXPECT_FALSE(ShowWindow(w, SW_SHOWNA));  // was hidden
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_TRUE(ShowWindow(w, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{-4, -4, 1028, 772}));  // the sizing border off the screen
    ShowWindow(w, SW_RESTORE);
    // Restoring returns to the rectangle set by the move, with the amended width: 20 + 77 = 97 and
    // 30 + 100 = 130.
    GetWindowRect(w, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{20, 30, 97, 130}));
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    // A minimised window gives up activation to another; with none it stays
    // active, so that keys still reach it, until it is hidden.
    EXPECT_EQ(GetActiveWindow(), w);
    Take();
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    // The window was active, so hiding it also sends the messages for losing activation, and these
    // come between the two position messages.
    EXPECT_EQ(Take(),
              (Strings{"W WM_SHOWWINDOW(0)", "W WM_WINDOWPOSCHANGING", "W WM_NCACTIVATE(0)",
                       "W WM_ACTIVATE(0,0)", "W WM_ACTIVATEAPP(0)", "W WM_WINDOWPOSCHANGED"}));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(w));

    // Returns whether the window was disabled before, hence FALSE, TRUE, TRUE for these three
    // calls.
    EXPECT_FALSE(EnableWindow(w, FALSE));
    EXPECT_TRUE(EnableWindow(w, FALSE));  // already disabled: nothing sent
    EXPECT_TRUE(EnableWindow(w, TRUE));
    EXPECT_EQ(Take(), (Strings{"W WM_CANCELMODE", "W WM_ENABLE(0)", "W WM_ENABLE(1)"}));
}

// Windows that leave their place to the system are each set down and right of the one before. The
// second part checks how a window is first shown when the position or the style asks for a certain
// state.
TEST_F(WindowData, DefaultPositionsCascade) {
    auto create = [] {
        return CreateWindowExA(0, "QxtLog", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                               CW_USEDEFAULT, 0, nullptr, nullptr,
                               reinterpret_cast<HINSTANCE>(0x7100), nullptr);
    };
    RECT first, second;
    GetWindowRect(create(), &first);
    GetWindowRect(create(), &second);
    // With the 19-pixel caption and 4-pixel frame this is 23 pixels, enough to leave the earlier
    // window's caption in view.
    const LONG step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(second.left - first.left, step);
    EXPECT_EQ(second.top - first.top, step);
    // Three quarters of a 1024 by 768 screen in each direction.
    EXPECT_EQ(second.right - second.left, 768);
    EXPECT_EQ(second.bottom - second.top, 576);

    // Shown as Y says, or as the style says.
    struct Case {
        // When x is CW_USEDEFAULT, y is read as a show command instead of a position, unless it is
        // CW_USEDEFAULT as well. With an ordinary x, the style bits alone decide the state.
        DWORD style;
        int x, y;
        BOOL zoomed, iconic;
    } const cases[] = {
        {WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, SW_SHOWMAXIMIZED, TRUE, FALSE},
        {WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, 0, FALSE, TRUE},
        {WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, 0, TRUE, FALSE},
        {WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        HWND w = CreateWindowExA(0, "QxtLog", "", c.style | WS_VISIBLE, c.x, c.y, 100, 100, nullptr,
                                 nullptr, reinterpret_cast<HINSTANCE>(0x7100), nullptr);
        EXPECT_EQ(IsZoomed(w), c.zoomed) << c.style;
        EXPECT_EQ(IsIconic(w), c.iconic) << c.style;
        EXPECT_TRUE(IsWindowVisible(w));
    }
}

}  // namespace
