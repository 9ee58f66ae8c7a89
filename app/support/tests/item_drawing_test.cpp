// What the dialog items draw: grey static text as each system shows it
// (goldens), the hatch of a progress bar without a known total, texts cut
// with an ellipsis, and the pop-up menus' entries and arrow keys.
#include "app/support/item_drawing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "qxtest/images.h"
#include "support/dialog_records.h"
#include "toolbox/menus.h"
#include "win/combo_boxes.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/system_colours.h"
#include "win/windows.h"

namespace {

using ItemDrawingTest = apptest::AppTest;

// Omit Multiple: its static text 4, the edit item 3 as a place for more.
constexpr int16_t kTemplate = 515, kStatic = 4, kPlace = 3;

void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The place of the edit item, which is taken away for another item.
RECT TakePlace(DialogPtr d) {
    HWND place = GetItemWindow(kPlace);
    RECT r;
    GetWindowRect(place, &r);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
    DestroyWindow(place);
    return r;
}

plat::Image Capture(HWND w) {
    UpdateWindow(w);
    const auto image = plat::CaptureWindow(w);
    EXPECT_TRUE(image.has_value());
    return image.value_or(plat::Image{});
}

TEST_F(ItemDrawingTest, GreyStaticTextOnEachSystem) {
    const struct {
        const char* name;
        plat::WindowsKind system;
        plat::ColourMode colours;
        bool noGreyText;
        const char* golden;
    } cases[] = {
        {"new shell, true colour: embossed", plat::WindowsKind::NT4, plat::ColourMode::TrueColour,
         false, "grey_static_embossed.png"},
        {"new shell, 16 colours: grey string", plat::WindowsKind::NT4, plat::ColourMode::Vga16,
         false, "grey_static_16_colours.png"},
        {"older system without a grey-text colour", plat::WindowsKind::Win32s,
         plat::ColourMode::TrueColour, true, "grey_static_no_grey_colour.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SetWindowsKind(c.system);
        plat::ScreenSettings screen = plat::GetScreenSettings();
        screen.colours = c.colours;
        plat::SetScreenSettings(screen);
        const DWORD greyText = GetSysColor(COLOR_GRAYTEXT);
        if (c.noGreyText) {
            const INT which = COLOR_GRAYTEXT;
            const COLORREF none = 0;
            SetSysColors(1, &which, &none);
        }
        DialogPtr d = OpenDialog(kTemplate, 0);
        ShowDialog(d);
        SetItemEnabled(kStatic, false);
        InvalidateRect(GetItemWindow(kStatic), nullptr, TRUE);
        qxtest::ExpectImage(Capture(GetItemWindow(kStatic)),
                            std::string("app/support/tests/golden/") + c.golden);
        DisposeDialog(&d);
        const INT which = COLOR_GRAYTEXT;
        const COLORREF back = greyText;
        SetSysColors(1, &which, &back);
        plat::SetWindowsKind(plat::WindowsKind::NT4);
    }
}

TEST_F(ItemDrawingTest, AStaticsNewTextIsPaintedInItsPlace) {
    DialogPtr d = OpenDialog(kTemplate, 0);
    ShowDialog(d);
    HWND item = GetItemWindow(kStatic);
    RECT before, after;
    GetWindowRect(item, &before);
    const plat::Image old = Capture(item);
    SetItemText(kStatic, reinterpret_cast<const uint8_t*>("\x0aOther text"));
    GetWindowRect(item, &after);
    EXPECT_EQ(std::make_pair(before.left, before.top), std::make_pair(after.left, after.top));
    EXPECT_EQ(std::make_pair(before.right, before.bottom),
              std::make_pair(after.right, after.bottom));
    EXPECT_FALSE(Capture(item) == old);
    // Disabled, it is no part of the dialog's keyboard interface.
    EXPECT_NE(SendMessageA(item, WM_GETDLGCODE, 0, 0), -1);
    SetItemEnabled(kStatic, false);
    EXPECT_EQ(SendMessageA(item, WM_GETDLGCODE, 0, 0), -1);
    DisposeDialog(&d);
}

int g_drawn = 0;

TEST_F(ItemDrawingTest, APortItemDrawsAtEachPaintAndReportsItsClick) {
    DialogPtr d = OpenDialog(kTemplate, 0);
    ShowDialog(d);
    const RECT r = TakePlace(d);
    HWND port = CreateWindowExA(
        0, "QX3DlogPort", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
        r.bottom - r.top, d, reinterpret_cast<HMENU>(intptr_t(kPlace)), ResourceInstance, nullptr);
    dialogs::DialogItemRecord* rec = dialogs::ItemRecord(d, kPlace, dialogs::kPortRecord, true);
    g_drawn = 0;
    rec->drawProc = [](DialogPtr, int16_t item) { g_drawn += item; };
    InvalidateRect(port, nullptr, TRUE);
    UpdateWindow(port);
    EXPECT_EQ(g_drawn, kPlace);
    EXPECT_EQ(SendMessageA(port, WM_GETDLGCODE, 0, 0), 0);
    DropPendingItemHitForTest();
    SendMessageA(port, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    int16_t hit = 0;
    do ModalDialog(d, &hit);
    while (hit == 0);
    EXPECT_EQ(hit, kPlace);
    DisposeDialog(&d);
}

TEST_F(ItemDrawingTest, TheHatchOfABarWithoutATotalMovesAtEachDrawing) {
    DialogPtr d = OpenDialog(kTemplate, 0);
    ShowDialog(d);
    // The bar is drawn in the place of its item's window, which stays
    // hidden (a hidden item would stand out of sight).
    ShowWindow(GetItemWindow(kPlace), SW_HIDE);
    dialogs::DialogItemRecord* bar = dialogs::ItemRecord(d, kPlace, dialogs::kProgressRecord, true);
    RECT r;
    GetWindowRect(GetItemWindow(kPlace), &r);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
    UpdateWindow(d);
    const auto inside = [&] {
        // The screen as it stands: a capture paints nothing.
        const plat::Image all = plat::CaptureWindow(d).value_or(plat::Image{});
        plat::Image part;
        part.width = r.right - r.left - 2, part.height = r.bottom - r.top - 2;
        POINT origin{0, 0};
        ClientToScreen(d, &origin);
        RECT frame;
        GetWindowRect(d, &frame);
        const int dx = origin.x - frame.left + r.left + 1, dy = origin.y - frame.top + r.top + 1;
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x) part.pixels.push_back(all.At(dx + x, dy + y));
        return part;
    };
    const int16_t phase = bar->hatchPhase;
    DrawProgressItem(d, kPlace);
    const plat::Image first = inside();
    EXPECT_EQ(bar->hatchPhase, (phase + 1) % 8);
    DrawProgressItem(d, kPlace);
    const plat::Image second = inside();
    EXPECT_EQ(bar->hatchPhase, (phase + 2) % 8);
    // Moved one pixel right: each column is the one before it was.
    int same = 0, moved = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 1; x < first.width; ++x) {
            same += first.At(x, y) == second.At(x, y);
            moved += first.At(x - 1, y) == second.At(x, y);
        }
    EXPECT_EQ(moved, first.height * (first.width - 1));
    EXPECT_LT(same, moved);
    // A repaint of the dialog draws it again, one pixel further.
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(bar->hatchPhase, (phase + 3) % 8);
    DisposeDialog(&d);
}

std::string Truncated(HDC dc, int width, const std::string& text) {
    uint8_t p[256];
    p[0] = uint8_t(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    TruncateWithEllipsis(dc, RECT{0, 0, width, 10}, p);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST_F(ItemDrawingTest, TextsAreCutInTheMiddleWithAnEllipsis) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A fixed pitch: every character as wide as the next.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                             FIXED_PITCH | FF_MODERN, "Courier New");
    SelectObject(dc, font);
    SIZE one{};
    GetTextExtentPoint32A(dc, "a", 1, &one);
    const int w = one.cx;
    ASSERT_GT(w, 0);
    const struct {
        int width;
        const char* text;
        const char* cut;
    } cases[] = {
        {10 * w, "abcdefghij", "abcdefghij"},  // it fits
        // Less room than ten: e, c, d and f go (positions 5, 3, 3, 3), and
        // the points stand before the third character left.
        {10 * w - 1, "abcdefghij", "ab...ghij"},
        // Fourteen characters lose their seventh first, then e, f and h.
        {14 * w - 1, "abcdefghijklmn", "abcd...ijklmn"},
        {3 * w, "abcdefghij", "..."},  // nothing left but the points
        {2 * w, "abcdefghij", ".."},   // narrower than the points
        {0, "abcdefghij", ""},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" in ") + std::to_string(c.width));
        EXPECT_EQ(Truncated(dc, c.width, c.text), c.cut);
    }
    DeleteDC(dc);
    DeleteObject(font);
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

TEST_F(ItemDrawingTest, TextsAreCutAsAReferenceMeasuringWithPilCutsThem) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Arial is drawn from the Liberation Sans file the reference reads.
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                             VARIABLE_PITCH | FF_SWISS, "Arial");
    SelectObject(dc, font);
    std::mt19937 random(85);
    const std::string letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-'()/&";
    std::string input;
    std::vector<std::string> cut;
    for (int n = 0; n < 500; ++n) {
        std::string text(random() % 41, ' ');
        for (char& c : text) c = letters[random() % letters.size()];
        const int width = int(random() % 300);
        input += std::to_string(width) + "\t" + Hex(text) + "\n";
        cut.push_back(Hex(Truncated(dc, width, text)));
    }
    DeleteDC(dc);
    DeleteObject(font);
    const std::string in = ::testing::TempDir() + "ellipsis_" + std::to_string(::getpid());
    std::ofstream(in) << input;
    // Debian's interpreter, which has PIL.
    FILE* p =
        popen(("/usr/bin/python3 " QX_TEST_SCRIPTS "/ellipsis_reference.py < " + in).c_str(), "r");
    std::vector<std::string> reference;
    char line[1024];
    while (p && std::fgets(line, sizeof line, p))
        reference.emplace_back(line, std::strcspn(line, "\n"));
    if (p) pclose(p);
    std::remove(in.c_str());
    ASSERT_EQ(reference.size(), cut.size()) << "/usr/bin/python3 with PIL is needed";
    for (size_t i = 0; i < cut.size(); ++i) EXPECT_EQ(cut[i], reference[i]) << "case " << i;
}

// The menus' item store and list while a test runs.
struct Menus {
    Handle list = nullptr, store = nullptr;
    Menus() { ML_InitMenus(nullptr, &list, &store, 0, nullptr); }
    ~Menus() { ML_MenuShutdown(&store, &list); }
};
// A pop-up of the program's class over the dialog's edit item's place,
// its entries the menu's items 1 to 4, item 2 disabled and 3 "-".
HWND MakePopup(DialogPtr d, const Menus& menus, MenuHandle* menu) {
    const RECT r = TakePlace(d);
    HWND combo = CreateWindowExA(
        0, "QX3DlogCombo", "",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, r.left, r.top,
        120, 100, d, reinterpret_cast<HMENU>(intptr_t(kPlace)), ResourceInstance, nullptr);
    *menu = ML_NewMenu(300, reinterpret_cast<const uint8_t*>("\x05Items"), menus.store, menus.list);
    EXPECT_EQ(M_InsertMenu(*menu, 0, 0), noErr);
    // Length-prefixed items.
    const char* items[] = {"\x03One", "\x03Two", "\x01-",
                           "\x04"
                           "Four",
                           "\x04"
                           "Five"};
    for (const char* item : items) M_AppendMenu(*menu, reinterpret_cast<const uint8_t*>(item));
    DisableItem(*menu, 2);
    for (LPARAM n = 1; n <= 5; ++n) SendMessageA(combo, CB_ADDSTRING, 0, n);
    dialogs::DialogItemRecord* r2 = dialogs::ItemRecord(d, kPlace, dialogs::kPopupRecord, true);
    r2->menu = *menu;
    r2->flags |= dialogs::kItemEnabled;
    return combo;
}

TEST_F(ItemDrawingTest, PopupArrowsSkipDisabledEntriesAndSeparators) {
    DialogPtr d = OpenDialog(kTemplate, 0);
    ShowDialog(d);
    Menus menus;
    MenuHandle menu = nullptr;
    HWND combo = MakePopup(d, menus, &menu);
    SetFocus(combo);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    const struct {
        int key;
        int selected;
    } steps[] = {
        {VK_DOWN, 3},                // two (disabled) and the separator skipped: four
        {VK_DOWN, 4}, {VK_DOWN, 4},  // the last: nothing
        {VK_UP, 3},   {VK_LEFT, 0},  // back over the separator and two
        {VK_UP, 0},
    };
    for (const auto& s : steps) {
        plat::PressKey(s.key);
        Pump();
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), s.selected) << s.key;
    }
    // Only the program's own deletions are honoured.
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 5);
    SendMessageA(combo, CB_DELETESTRING, 4, 0x7FFFFFFF);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
    DisposeDialog(&d);
    M_DisposeMenu(menu);
}

TEST_F(ItemDrawingTest, PopupEntriesAsDrawn) {
    DialogPtr d = OpenDialog(kTemplate, 0);
    ShowDialog(d);
    Menus menus;
    MenuHandle menu = nullptr;
    HWND combo = MakePopup(d, menus, &menu);
    // No current item: "<unknown>".
    SendMessageA(combo, CB_SETCURSEL, WPARAM(-1), 0);
    InvalidateRect(combo, nullptr, TRUE);
    qxtest::ExpectImage(Capture(combo), "app/support/tests/golden/popup_unknown.png");
    // Choosing an enabled entry drawn selected makes it the pop-up's value.
    SetFocus(combo);
    SendMessageA(combo, CB_SETCURSEL, 3, 0);
    InvalidateRect(combo, nullptr, TRUE);
    qxtest::ExpectImage(Capture(combo), "app/support/tests/golden/popup_four_chosen.png");
    const dialogs::DialogItemRecord* r =
        dialogs::ItemRecord(d, kPlace, dialogs::kPopupRecord, false);
    EXPECT_EQ(r->current, 4);
    EXPECT_TRUE(r->selectionReported);
    DisposeDialog(&d);
    M_DisposeMenu(menu);
}

}  // namespace
