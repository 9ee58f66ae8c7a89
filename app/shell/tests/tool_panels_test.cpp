// Pen and fill panels on a dialog of the tests' own: the buttons made on
// its items, the swatch menus' check marks following the settings, the
// choices made in the popped-up menus written back, clicks elsewhere
// ignored, and the samples as drawn (a golden).
#include "app/shell/tool_panels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/docwindow/tool_icons.h"
#include "app/layout/image_strips.h"
#include "app/layout/layout_attributes.h"
#include "app/shell/menu_bar.h"
#include "app/shell/swatch_menus.h"
#include "app/support/colours.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/fonts.h"
#include "app/support/menu_calls.h"
#include "app/support/owner_menu_items.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "menu_frame.h"
#include "plat/ui_input.h"
#include "qxtest/images.h"
#include "test_port.h"
#include "win/modules.h"
#include "win/system_colours.h"
#include "win/windows.h"

namespace {

constexpr int16_t kColourItem = 3, kPatternItem = 4, kWidthItem = 5, kSampleItem = 6;
constexpr int16_t kOtherItem = 7;
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

class ToolPanelsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        apptest::OpenMenuFrame();
        InitColors(true);
        QDrawCacheInit();
        InitDefaultTextsAndFonts();
        InitToolIcons();
        LoadMenuBar();
    }
    void TearDown() override {
        plat::SetIdleHook(nullptr);
        if (dialog_) {
            ResetToolPanel(dialog_, ToolPanelOf(dialog_));  // as the dialog closes
            DisposeDialog(&dialog_);
        }
        CloseToolIcons();
        QDrawCacheClose();
        DisposeColors();
        apptest::CloseMenuFrame();
        AppTest::TearDown();
    }
    // The tests' dialog, shown, with a panel on its four items.
    ToolPanel* OpenPanel() {
        const HINSTANCE library = ResourceInstance;
        ResourceInstance = GetModuleHandleA(nullptr);
        dialog_ = OpenDialog(7100, 0);
        ResourceInstance = library;
        EXPECT_NE(dialog_, nullptr);
        ShowDialog(dialog_);
        return NewToolPanel(dialog_, kColourItem, kPatternItem, kWidthItem, kSampleItem, &first_,
                            &second_);
    }
    // Clicks the item with the keys pressed in the menu it pops up (one a
    // round while a menu is open); whether a menu was open.
    bool Click(ToolPanel* panel, uint8_t kind, int16_t item, std::vector<int> keys) {
        size_t next = 0;
        bool menuShown = false;
        plat::SetIdleHook([&](const plat::IdleState&) {
            if (!FindWindowA("#32768", nullptr) || next == keys.size()) return false;
            menuShown = true;
            plat::PressKey(keys[next++]);
            return true;
        });
        TrackToolPanelClick(dialog_, panel, kind, item);
        plat::SetIdleHook(nullptr);
        return menuShown;
    }

    DialogPtr dialog_ = nullptr;
    LayoutAttributes first_{}, second_{};
};

int16_t CheckedItem(int16_t menu) {
    MenuHandle m = MenuHandles(menu);
    for (int16_t i = 1; i <= CountMItems(m); ++i)
        if (ItemChecked(m, i)) return i;
    return 0;
}

TEST_F(ToolPanelsTest, APanelOnFourItems) {
    ToolPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(ToolPanelOf(dialog_), panel);
    EXPECT_TRUE(IsItemEnabled(kColourItem));
    EXPECT_TRUE(IsItemEnabled(kPatternItem));
    EXPECT_FALSE(IsItemEnabled(kWidthItem));  // until a pen is shown
    const int16_t cells[] = {8, 9, 10};
    const int16_t menus[] = {kColorMenu, kPatternMenu, kLineWidthSwatchMenu};
    for (int16_t s = 0; s < 3; ++s) {
        const ToolIcon* icon = ToolIconEntry(panel->slots[s].icon);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->kind, kToolIconButton);
        EXPECT_EQ(icon->firstCell, cells[s]);
        EXPECT_EQ(icon->secondCell, 0);
        EXPECT_EQ(icon->secondMargin, 3);
        EXPECT_EQ(panel->slots[s].menu, menus[s]);
    }
    EXPECT_EQ(panel->slots[kPanelSample].item, kSampleItem);
    EXPECT_EQ(panel->slots[kPanelSample].icon, 0);
    UpdateToolPanel(dialog_, panel, kPanelFirstPen);
    EXPECT_TRUE(IsItemEnabled(kWidthItem));
    UpdateToolPanel(dialog_, panel, kPanelFill);
    EXPECT_FALSE(IsItemEnabled(kWidthItem));

    const int16_t icon = panel->slots[kPanelColour].icon;
    ResetToolPanel(dialog_, panel);
    EXPECT_EQ(ToolIconEntry(icon)->kind, kToolIconFree);
    EXPECT_EQ(panel->first, nullptr);
    EXPECT_EQ(panel->strip, nullptr);
}

TEST_F(ToolPanelsTest, TheMenusCheckTheSettingsShown) {
    struct Case {
        const char* name;
        uint8_t kind;
        LayoutAttributes settings;
        int16_t colour, pattern, width;  // the checked items; width -1: not looked at
    };
    const int16_t red = MapColorToPalette(kRed);
    const Case cases[] = {
        {"a fill of no pattern checks no colour", kPanelFill, {1, kRed, 2, 1, 0}, 0, 1, -1},
        {"a red fill of pattern 5", kPanelFill, {5, kRed, 2, 1, 0}, red, 5, -1},
        {"a hairline pen", kPanelFirstPen, {1, 0, 2, -1, kRed}, red, 2, 2},
        {"an unlisted width checks one point", kPanelFirstPen, {1, 0, 3, 9, kRed}, red, 3, 3},
    };
    ToolPanel* panel = OpenPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first_ = c.settings;
        UpdateToolPanel(dialog_, panel, c.kind);
        EXPECT_EQ(CheckedItem(kColorMenu), c.colour);
        EXPECT_EQ(CheckedItem(kPatternMenu), c.pattern);
        if (c.width >= 0) {
            EXPECT_EQ(CheckedItem(kLineWidthSwatchMenu), c.width);
        }
    }
}

TEST_F(ToolPanelsTest, ChoicesAreWrittenIntoTheSettings) {
    ToolPanel* panel = OpenPanel();
    // Down, Down: the second place of the grid's first column (item 12 of
    // 11 columns, item 9 of 8); the line-width menu's second item.
    const std::vector<int> second = {VK_DOWN, VK_DOWN, VK_RETURN};
    struct Case {
        const char* name;
        uint8_t kind;
        int16_t item;
        LayoutAttributes before, after;
    };
    const Case cases[] = {
        {"a colour over no pattern makes it solid",
         kPanelFill,
         kColourItem,
         {1, kRed, 2, 1, 0},
         {2, PaletteItemColor(12), 2, 1, 0}},
        {"a pattern over white shows it in black",
         kPanelFill,
         kPatternItem,
         {2, kPackedWhite, 2, 1, 0},
         {9, kPackedBlack, 2, 1, 0}},
        {"a pattern over another colour keeps it",
         kPanelFill,
         kPatternItem,
         {2, kBlue, 2, 1, 0},
         {9, kBlue, 2, 1, 0}},
        {"a pen's width from the table",
         kPanelFirstPen,
         kWidthItem,
         {1, 0, 2, 4, kRed},
         {1, 0, 2, -1, kRed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first_ = c.before;
        EXPECT_TRUE(Click(panel, c.kind, c.item, second));
        EXPECT_EQ(first_.fillPattern, c.after.fillPattern);
        EXPECT_EQ(first_.fillColor, c.after.fillColor);
        EXPECT_EQ(first_.penPattern, c.after.penPattern);
        EXPECT_EQ(first_.penWidth, c.after.penWidth);
        EXPECT_EQ(first_.penColor, c.after.penColor);
    }
    // An item that is no slot of the panel shows no menu and changes nothing.
    first_ = LayoutAttributes{3, kRed, 4, 2, kBlue};
    EXPECT_FALSE(Click(panel, kPanelFill, kOtherItem, second));
    EXPECT_EQ(first_.fillPattern, 3);
    EXPECT_EQ(first_.fillColor, kRed);
}

// The panel's menus pop up over the dialog: it hands their items' drawing
// to the installed handler, and nothing else.
TEST_F(ToolPanelsTest, ADialogHandsMenuItemsOn) {
    static int drawn;
    drawn = 0;
    const OwnerMenuItemHandlers saved = OwnerMenuItems();
    InstallOwnerMenuItemHandlers({nullptr, [](const DRAWITEMSTRUCT*) { ++drawn; }});
    OpenPanel();
    for (const UINT type : {UINT(ODT_MENU), UINT(0x8001), UINT(ODT_BUTTON)}) {
        DRAWITEMSTRUCT draw{};
        draw.CtlType = type;
        SendMessageA(dialog_, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    }
    InstallOwnerMenuItemHandlers(saved);
    EXPECT_EQ(drawn, 2);
}

TEST_F(ToolPanelsTest, HowSamplesLook) {
    ToolPanel panel{};
    panel.strip = NewImageStrip(350, 20, 17);
    ASSERT_NE(panel.strip, nullptr);
    LayoutAttributes settings[] = {
        {5, kRed, 2, 1, 0},    // a red fill of pattern 5
        {1, kRed, 2, 1, 0},    // no fill: the no-pattern picture
        {1, 0, 2, 4, kBlue},   // a 4-point blue pen, both lines
        {1, 0, 2, -1, kBlue},  // a hairline pen: one pixel, the horizontal line
    };
    const uint8_t kinds[] = {kPanelFill, kPanelFill, kPanelFirstPen, kPanelSecondPen};
    constexpr int16_t kW = 40, kH = 30;
    BitmapTestPort port(int16_t(kW * 5), kH);
    for (size_t i = 0; i < 5; ++i) {
        // The fifth has no settings record.
        panel.first = i < 4 && kinds[i] != kPanelSecondPen ? &settings[i] : nullptr;
        panel.second = i < 4 && kinds[i] == kPanelSecondPen ? &settings[i] : nullptr;
        panel.kind = i < 4 ? kinds[i] : uint8_t(kPanelFill);
        const Rect r{int16_t(i * kW + 2), 2, int16_t(i * kW + kW - 2), kH - 2};
        DrawToolPanelSample(&panel, &r);
    }
    const plat::Image image = port.Image();
    qxtest::ExpectImage(image, "app/shell/tests/golden/tool_panel_samples.png");
    // The hairline: one row of blue across the fourth sample.
    int blueRows = 0;
    for (int y = 3; y < kH - 3; ++y)
        blueRows += (image.pixels[size_t(y * kW * 5 + 3 * kW + 20)] & 0xFFFFFF) == 0x0000FF;
    EXPECT_EQ(blueRows, 1);
    // Without a settings record the inside is only the window colour.
    RGBColor window{};
    const uint32_t packed = GetSysColorRGB(COLOR_WINDOW, &window);
    const uint32_t pixel = (packed & 0xFF) << 16 | (packed & 0xFF00) | (packed >> 16 & 0xFF);
    for (int y = 4; y < kH - 4; ++y)
        for (int x = 4 * kW + 4; x < 5 * kW - 4; ++x)
            ASSERT_EQ(image.pixels[size_t(y * kW * 5 + x)] & 0xFFFFFF, pixel) << x << "," << y;
    DisposeImageStrip(panel.strip);
}

}  // namespace
