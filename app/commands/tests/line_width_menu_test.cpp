// The line-width menu's pictures (bars of each width at 96 and 120 dpi,
// scaled or not, the first two items kept as text) and the sizes the
// owner-drawn menu items are given, by menu.
#include "app/commands/line_width_menu.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/docwindow/popup_list_measure.h"
#include "app/support/menu_calls.h"
#include "app/support/settings_calls.h"
#include "app_fixture.h"
#include "reference_script.h"
#include "plat/ui.h"
#include "toolbox/popup_menus.h"
#include "win/frames.h"
#include "win/windows.h"

namespace {

// Gives each test a frame window, not shown, with an empty menu bar and the shell menus set up on
// it. A test builds the menu with LineWidths, picks the preference with Scale, has the pictures
// drawn and reads them back as numbers with Bars.
class LineWidthMenuTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QxtLineWidthFrame";
        // The result is not checked: SetUp runs for each test, and registering a name the process
        // already has fails while the earlier class still serves. The window assertion below
        // decides.
        RegisterClassA(&wc);
        frame_ = CreateWindowExA(0, "QxtLineWidthFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                 300, nullptr, CreateMenu(), nullptr, nullptr);
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(InitShellMenus(nullptr, frame_), noErr);
    }
    void TearDown() override {
        // The reverse of SetUp: the menus go while the window they were set up on still exists,
        // and the base fixture goes last.
        DisposeShellMenus();
        DestroyWindow(frame_);
        apptest::AppTest::TearDown();
    }
    // Menu 16 with its items, listed.
    MenuHandle LineWidths() {
        const uint8_t title[] = {5, 'W', 'i', 'd', 't', 'h'};
        MenuHandle menu = NewMenu(kLineWidthMenu, title);
        // One Pascal string appends all eleven items, split at the semicolons. Its length has to
        // fit the single length byte; here it is 59. The point widths begin at item 3.
        const std::string items = "None;Hairline;1 pt;2 pt;3 pt;4 pt;5 pt;6 pt;7 pt;8 pt;12 pt";
        std::vector<uint8_t> text{uint8_t(items.size())};
        text.insert(text.end(), items.begin(), items.end());
        EXPECT_EQ(M_AppendMenu(menu, text.data()), noErr);
        // For the Menu Manager, -1 lists the menu as a submenu, which can be found by its id
        // without standing in the bar.
        EXPECT_EQ(M_InsertMenu(menu, -1, 0), noErr);
        return menu;
    }
    static void Scale(bool on) {
        // The preference is a Pascal string holding one digit. Pictures already built are not
        // redrawn by it, so the tests rebuild them after each change.
        const uint8_t value[] = {1, uint8_t(on ? '1' : '0')};
        WritePrefString("4.0 Preferences", "Scale Line Widths", value);
    }
    // The thickness of each picture's bar: black pixels down its first column.
    static std::vector<int> Bars(MenuHandle menu) {
        std::vector<int> bars;
        // Starts after None and Hairline, so element 0 belongs to item 3.
        for (int16_t item = 3; item <= CountMItems(menu); ++item) {
            const auto image = plat::ImageOfBitmap(GetItemBitmap(menu, item));
            if (!image) {
                // An item without a picture still takes its place in the list, and -1 cannot be
                // mistaken for a picture with no black in it.
                bars.push_back(-1);
                continue;
            }
            int black = 0;
            // The mask drops the top byte, so only the three colour bytes decide whether a pixel
            // is black.
            for (int y = 0; y < image->height; ++y) black += (image->At(0, y) & 0xFFFFFF) == 0;
            bars.push_back(black);
        }
        return bars;
    }

    HWND frame_ = nullptr;
};

TEST_F(LineWidthMenuTest, BarsFollowThePointsAndTheScreen) {
    MenuHandle menu = LineWidths();
    Scale(false);
    BuildLineWidthMenuPictures(menu);
    EXPECT_EQ(GetItemBitmap(menu, 1), nullptr) << "None keeps its text";
    EXPECT_EQ(GetItemBitmap(menu, 2), nullptr) << "Hairline keeps its text";
    EXPECT_EQ(Bars(menu), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12}));

    Scale(true);
    BuildLineWidthMenuPictures(menu);
    // Scaled widths are points x 96 / 72, rounded: 2 pt gives 2.67 and so 3 pixels, 4 pt gives
    // 5.33 and so 5, 12 pt gives exactly 16.
    EXPECT_EQ(Bars(menu), (std::vector<int>{1, 3, 4, 5, 7, 8, 9, 11, 16}));

    plat::ScreenSettings screen = plat::GetScreenSettings();
    screen.dpi = 120;
    ASSERT_TRUE(plat::SetScreenSettings(screen));
    Scale(false);
    BuildLineWidthMenuPictures(menu);
    EXPECT_EQ(Bars(menu), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12})) << "whatever the screen";
    // This fixture's TearDown does not touch the screen settings, so the test puts 96 dpi back
    // itself.
    screen.dpi = 96;
    ASSERT_TRUE(plat::SetScreenSettings(screen));
}

// The bars at both screen settings, scaled and not, against Python's
// rounding of points x dpi / 72 (line_widths_check.py).
TEST_F(LineWidthMenuTest, BarsAgreeWithPythonsRounding) {
    MenuHandle menu = LineWidths();
    std::ostringstream out;
    plat::ScreenSettings screen = plat::GetScreenSettings();
    for (int dpi : {96, 120}) {
        screen.dpi = dpi;
        ASSERT_TRUE(plat::SetScreenSettings(screen));
        for (bool scaled : {false, true}) {
            Scale(scaled);
            BuildLineWidthMenuPictures(menu);
            const std::vector<int> bars = Bars(menu);
            for (int16_t item = 3; item <= CountMItems(menu); ++item) {
                uint8_t text[256];
                GetItem(menu, item, text);
                // One tab-separated line a bar: dpi, scaled as 0 or 1, the item's text, the
                // measured thickness.
                out << dpi << '\t' << scaled << '\t'
                    << std::string(reinterpret_cast<char*>(text + 1), text[0]) << '\t'
                    << bars[size_t(item - 3)] << '\n';
            }
        }
    }
    screen.dpi = 96;
    ASSERT_TRUE(plat::SetScreenSettings(screen));
    const ReferenceCheck check =
        RunReferenceCheck(QX_TEST_SCRIPTS "/line_widths_check.py", out.str());
    EXPECT_EQ(check.status, 0) << check.output;
    // Two resolutions x two settings x nine widths make 36. The count keeps the script from
    // passing on input it did not read.
    EXPECT_NE(check.output.find("checked 36 bars"), std::string::npos) << check.output;
}

TEST_F(LineWidthMenuTest, OwnerDrawnItemSizesByMenu) {
    MenuHandle menu = LineWidths();
    BuildLineWidthMenuPictures(menu);

    // A menu item (type 1) carries its menu number in the high byte of itemID; a control (type 4,
    // a button) carries it in itemData.
    MEASUREITEMSTRUCT list{1, 0, 0x0003, 0, 0, 0};
    MeasureOwnerMenuItem(&list);
    MEASUREITEMSTRUCT control{4, 7, 0, 0, 0, 0xFE05};
    MeasureOwnerMenuItem(&control);
    EXPECT_EQ(RecordedPopupListMeasures().calls, 2) << "menus 0 and 0xFE: the pop-up lists";
    EXPECT_EQ(RecordedPopupListMeasures().lastItem, 0u);

    // The high byte 0x10 is menu 16, so the size has to be that of the picture.
    MEASUREITEMSTRUCT line{1, 0, 0x1005, 0, 0, 0};
    MeasureOwnerMenuItem(&line);
    int16_t height = 0, width = 0;
    MeasureItemBitmap(menu, 4, &height, &width);
    EXPECT_EQ(line.itemHeight, UINT(height));
    EXPECT_EQ(line.itemWidth, UINT(width));
    EXPECT_GT(line.itemWidth, 0u);

    MEASUREITEMSTRUCT other{1, 0, 0x2001, 0, 0, 0};
    MeasureOwnerMenuItem(&other);
    MEASUREITEMSTRUCT otherControl{3, 0, 0, 0, 0, 0x2001};
    MeasureOwnerMenuItem(&otherControl);
    EXPECT_GT(other.itemHeight, 4u);
    EXPECT_EQ(otherControl.itemHeight, other.itemHeight);
    EXPECT_EQ(otherControl.itemWidth, otherControl.itemHeight) << "other controls: square";
    // A menu item gives up the check mark's width, down to zero at the least, where a control with
    // the same menu number stays square.
    EXPECT_EQ(int(other.itemWidth), std::max(0, int(other.itemHeight) - GetCheckWidth()));

    // A negative id goes to the toolbox's own owner-drawn items (the font
    // menu), which size an item without font data as it is.
    MEASUREITEMSTRUCT font{1, 0, 0xFFF0, 9, 9, 0};
    // 0xFFF0 is -16 as a signed 16-bit number. The unchanged count below shows that it did not go
    // to the pop-up lists.
    MeasureOwnerMenuItem(&font);
    EXPECT_EQ(RecordedPopupListMeasures().calls, 2);
}

}  // namespace
