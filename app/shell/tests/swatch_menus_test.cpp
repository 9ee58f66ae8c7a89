// The swatch menus over the loaded menus: their grids as the window system
// holds them, the open colour menu and the pattern swatches as the frame
// draws them, checked by a Python reader against the colour tables and the
// compiled pattern list,
// the selected frame, and the empty swatch of an item past its table.
#include "app/shell/swatch_menus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/line_width_menu.h"
#include "app/docwindow/popup_list_measure.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/support/colours.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "menu_frame.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "reference_script.h"
#include "toolbox/memory.h"
#include "win/menus.h"
#include "win/system_colours.h"
#include "win/windows.h"

namespace {

class SwatchMenusTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        apptest::OpenMenuFrame();
        InitColors(true);
    }
    void TearDown() override {
        DisposeColors();
        apptest::CloseMenuFrame();
        plat::SetScreenSettings(plat::ScreenSettings{});
        AppTest::TearDown();
    }
    static void SetColours(plat::ColourMode mode) {
        plat::ScreenSettings screen = plat::GetScreenSettings();
        screen.colours = mode;
        plat::SetScreenSettings(screen);
    }
};

UINT PositionOf(int16_t item, int16_t columns, int16_t rows) {
    return UINT(((item - 1) % columns) * rows + (item - 1) / columns);
}

// The items drawn as the frame draws them, each in its grid cell.
plat::Image Render(int16_t menuId, int16_t count, int16_t columns, int pitch,
                   UINT selectedItem = 0) {
    const int rows = (count + columns - 1) / columns;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, columns * pitch, rows * pitch);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int16_t i = 1; i <= count; ++i) {
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.itemID = UINT(menuId << 8 | i);
        draw.itemState = UINT(i) == selectedItem ? ODS_SELECTED : 0;
        draw.hDC = dc;
        const int x = ((i - 1) % columns) * pitch, y = ((i - 1) / columns) * pitch;
        draw.rcItem = RECT{x, y, x + pitch, y + pitch};
        DrawSwatchMenuItem(&draw);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    plat::Image image = plat::ImageOfBitmap(bitmap).value_or(plat::Image{});
    DeleteObject(bitmap);
    return image;
}

// The captures handed to the Python reader, removed once it has run.
std::vector<std::string> g_savedPngs;

std::string SavedPng(const plat::Image& image, const std::string& name) {
    const std::string png = ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(image.WritePng(png));
    g_savedPngs.push_back(png);
    return png;
}

// The menu opened from the frame (which draws its items as the program's
// frame does) and captured: the image, and where each item's swatch has
// its centre in it.
struct OpenMenuCapture {
    plat::Image image;
    std::vector<POINT> centres;  // item n at n - 1
};

WNDPROC g_frameProc = nullptr;
LRESULT CALLBACK DrawingFrame(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        MeasureOwnerMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        DrawSwatchMenuItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return CallWindowProcA(g_frameProc, w, message, wParam, lParam);
}

OpenMenuCapture CaptureOpenMenu(MenuHandle menu, int16_t count, int16_t columns, int16_t rows) {
    HMENU win = ML_GetWinMenuHandle(menu);
    g_frameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DrawingFrame)));
    OpenMenuCapture out;
    const int half = SwatchCellSize() / 2;
    plat::SetIdleHook([&](const plat::IdleState&) {
        HWND shown = FindWindowA("#32768", nullptr);
        if (!shown || !out.image.pixels.empty()) return false;
        RECT box{};
        GetWindowRect(shown, &box);
        for (int16_t i = 1; i <= count; ++i) {
            RECT item{};
            EXPECT_TRUE(GetMenuItemRect(FrameWindow, win, PositionOf(i, columns, rows), &item));
            out.centres.push_back(
                POINT{item.left - box.left + 2 + half, item.top - box.top + 2 + half});
        }
        out.image = plat::CaptureWindow(shown).value_or(plat::Image{});
        plat::PressKey(VK_ESCAPE);
        return true;
    });
    // What an earlier menu left in the queue (the Escape key's release).
    for (MSG m; PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&m);
    TrackPopupMenuEx(win, TPM_LEFTALIGN | TPM_RETURNCMD, 20, 20, FrameWindow, nullptr);
    plat::SetIdleHook(nullptr);
    SetWindowLongPtrA(FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
    EXPECT_FALSE(out.image.pixels.empty()) << "the menu did not open";
    return out;
}

uint32_t Pixel(const plat::Image& image, int x, int y) {
    return image.pixels[size_t(y * image.width + x)] & 0xFFFFFF;
}

// The Python reader, with the system's Python (which has PIL).
ReferenceCheck RunCaptureCheck(const std::string& lines) {
    const std::string in =
        ::testing::TempDir() + "swatch_captures_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(in) << lines;
    ReferenceCheck check;
    check.status =
        RunCommand("/usr/bin/python3 " QX_TEST_SCRIPTS "/swatch_capture_check.py < " + in,
                   &check.output)
            ? 0
            : 1;
    std::remove(in.c_str());
    for (const std::string& png : g_savedPngs) std::remove(png.c_str());
    g_savedPngs.clear();
    return check;
}

const std::string kColoursRc = QX_TEST_SCRIPTS "/../../../helpers/resources/colours.rc";

TEST_F(SwatchMenusTest, TheColourMenuFollowsTheDisplay) {
    struct Case {
        const char* name;
        plat::ColourMode mode;
        int16_t colours;  // 0: as the display says
        int16_t items, columns, rows;
        const char* table;  // the colours the swatches show; null: a text menu
    } const cases[] = {
        {"true colour: 88 in 11 x 8", plat::ColourMode::TrueColour, 0, 88, 11, 8, "CLUT500"},
        {"256 colours: 88 as well", plat::ColourMode::Palette256, 0, 88, 11, 8, nullptr},
        {"16 colours: the system's 16 in 4 x 4", plat::ColourMode::Vga16, 0, 16, 4, 4, "CLUT501"},
        {"8 colours: the eight named colours as text", plat::ColourMode::TrueColour, 8, 8, 0, 0,
         nullptr},
    };
    std::string captures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetColours(c.mode);
        MenuHandle menu = GetMenuResource(kColorMenu);
        ASSERT_NE(menu, nullptr);
        InsertMenu(menu, -1);
        if (c.colours)
            LayOutColorMenu(menu, c.colours);
        else
            MakeColorMenu(menu);
        HMENU win = ML_GetWinMenuHandle(menu);
        EXPECT_EQ(CountMItems(menu), c.items);
        EXPECT_EQ(GetMenuItemCount(win), c.items);
        EXPECT_EQ(SwatchCellSize(), 13);
        if (!c.columns) {
            uint8_t text[256] = {};
            GetItem(menu, 2, text);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Yellow");
            EXPECT_FALSE(GetMenuState(win, 0, MF_BYPOSITION) & MF_OWNERDRAW);
        } else {
            // Item i in row (i - 1) / columns: column-major positions, a
            // column break at the top of every column but the first.
            for (int16_t i = 1; i <= c.items; ++i) {
                const UINT at = PositionOf(i, c.columns, c.rows);
                ASSERT_EQ(GetMenuItemID(win, int(at)), UINT(kColorMenu << 8 | i)) << i;
                const UINT state = GetMenuState(win, at, MF_BYPOSITION);
                EXPECT_TRUE(state & MF_OWNERDRAW) << i;
                EXPECT_EQ(bool(state & MF_MENUBREAK), at % UINT(c.rows) == 0 && at > 0) << i;
            }
            if (c.items == 88) {
                EXPECT_EQ(GetMenuItemID(win, 1), UINT(kColorMenu << 8 | 12));
            }
        }
        if (c.table) {
            const OpenMenuCapture open = CaptureOpenMenu(menu, c.items, c.columns, c.rows);
            captures +=
                "colours-at " + SavedPng(open.image, c.table) + " " + kColoursRc + " " + c.table;
            for (const POINT& p : open.centres)
                captures += " " + std::to_string(p.x) + "," + std::to_string(p.y);
            captures += "\n";
        }
        DeleteMenu(kColorMenu);
        M_DisposeMenu(menu);
    }
    const ReferenceCheck check = RunCaptureCheck(captures);
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST_F(SwatchMenusTest, PatternSwatchesShowTheCompiledPatternList) {
    LoadMenuBar();
    MenuHandle menu = MenuHandles(kPatternMenu);
    ASSERT_NE(menu, nullptr);
    HMENU win = ML_GetWinMenuHandle(menu);
    ASSERT_EQ(GetMenuItemCount(win), 64);
    for (int16_t i = 1; i <= 64; ++i)
        ASSERT_EQ(GetMenuItemID(win, int(PositionOf(i, 8, 8))), UINT(kPatternMenu << 8 | i)) << i;

    const int16_t side = SwatchCellSize();
    const plat::Image image = Render(kPatternMenu, 64, 8, side + 5);
    // Item 1 the framed empty square of bitmap 280, item 2 bitmap 281's
    // solid one, 10 x 10 at 4 pixels into the cell.
    EXPECT_EQ(Pixel(image, 4, 4), 0x000000u);
    EXPECT_EQ(Pixel(image, 8, 8), 0xFFFFFFu);
    EXPECT_EQ(Pixel(image, side + 5 + 8, 8), 0x000000u);

    Handle list = GetNamedAppResource("PAT#128");
    ASSERT_NE(list, nullptr);
    std::string hex;
    for (uint32_t i = 0; i < GetHandleSize(list); ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", reinterpret_cast<uint8_t*>(*list)[i]);
        hex += pair;
    }
    ReleaseAppResource(list);
    const std::string line = "patterns " + SavedPng(image, "patterns") + " " + hex + " 8 64 " +
                             std::to_string(side) + " " + std::to_string(side + 5) + "\n";
    const ReferenceCheck check = RunCaptureCheck(line);
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST_F(SwatchMenusTest, SelectedAndOutOfRangeItems) {
    LoadMenuBar();
    const int16_t side = SwatchCellSize();
    const int pitch = side + 5;
    // A selected colour: 3 pixels of black with a white line in the middle.
    const plat::Image selected = Render(kColorMenu, 3, 3, pitch, 3);
    const int left = 2 * pitch;
    EXPECT_EQ(Pixel(selected, left, 5), 0x000000u);
    EXPECT_EQ(Pixel(selected, left + 1, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(selected, left + 2, 5), 0x000000u);
    EXPECT_EQ(Pixel(selected, left + side + 2, 5), 0x000000u);
    // Unselected item 2 has no frame: its sunken edge's shadow instead.
    EXPECT_NE(Pixel(selected, pitch + 1, 5), 0xFFFFFFu);

    // Items a caller added past the pattern list or the palette: empty
    // swatches in the menu colour.
    const uint32_t menuColour = GetSysColor(COLOR_MENU) & 0xFFFFFF;
    const uint32_t asPixel =
        (menuColour & 0xFF) << 16 | (menuColour & 0xFF00) | (menuColour >> 16 & 0xFF);
    for (const int16_t menuId : {kPatternMenu, kColorMenu}) {
        const int16_t past = menuId == kPatternMenu ? 65 : 89;
        const plat::Image image = Render(menuId, past, past, pitch);
        const int x = (past - 1) * pitch;
        for (int y = 0; y < side + 4; ++y)
            for (int dx = 0; dx < side + 4; ++dx)
                ASSERT_EQ(Pixel(image, x + dx, y), asPixel) << menuId << " " << dx << "," << y;
    }

    // A pop-up list's entry is handed on.
    ResetPopupListMeasuresForTest();
    Render(0, 1, 1, pitch);
    EXPECT_EQ(RecordedPopupListMeasures().draws, 1);
}

}  // namespace
