// Layout mode's Mode, Show, Arrange and Format menus and the units pop-up
// through the dispatcher: the layout operation each item calls, the view
// flag it switches and which ones redraw; the field left first, or kept
// for the Text dialog; a refused field exit or layout lock.
#include "app/commands/layout_mode_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/redraw_calls.h"
#include "app/shell/menu_bar.h"
#include "app/support/call_log.h"
#include "app/support/menu_calls.h"
#include "app/support/window_events.h"
#include "menu_command_fixture.h"

namespace {

using menutest::Calls;

// The alert that tells a layout may not be changed.
constexpr int16_t kRefusedLockAlert = 9999;

class LayoutModeTest : public menutest::MenuCommandTest {
  protected:
    void SetUp() override {
        MenuCommandTest::SetUp();
        OpenWindow();
        d_->windowMode = kModeLayout;
    }
    void TearDown() override {
        ActiveField().editLock = 0;
        MenuCommandTest::TearDown();
    }
    Calls Run(int16_t menu, int16_t item) {
        ClearRedrawLog();
        return MenuCommandTest::Run(menu, item);
    }
    bool Redrawn() {
        for (RedrawCall c : RedrawLog(d_))
            if (c == RedrawCall::kInvalidateContent) return true;
        return false;
    }
    void EditLayoutText() {
        ActiveField().document = d_;
        ActiveField().editorKind = kEditorField;
    }
};

TEST_F(LayoutModeTest, ShowItemsFlipTheirFlagAndRedrawButSizeAndTSquares) {
    struct Case {
        int16_t item;
        int16_t bit;  // -1: none
        Calls calls;
        bool redraw;
    };
    const Case cases[] = {
        {1, 5, {}, false},
        {2, 8, {"UpdatePageGeometry"}, true},
        {3, 23, {"UpdatePageGeometry", "MarkRulerForUpdate"}, true},
        {4, 4, {"UpdatePageGeometry", "MarkRulerForUpdate", "DrawRulerFrame"}, true},
        {5, 2, {}, true},
        {6, 3, {"ShowTSquares 1"}, false},
        {7, -1, {}, true},
        {8, 11, {}, true},
        {9, 6, {}, true},
        {10, 10, {}, true},
        {11, 9, {}, true},
        {12, 12, {}, true},
        {13, 13, {}, true},
        {99, -1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        d_->viewFlags = d_->windowFlags = 0;
        EXPECT_EQ(Run(kShowMenu, c.item), c.calls);
        EXPECT_EQ(d_->windowFlags, c.bit < 0 ? 0u : 1u << c.bit);
        EXPECT_EQ(d_->viewFlags, 0u);
        EXPECT_EQ(Redrawn(), c.redraw);
    }
    // A second Show > Size hides the palette again.
    Run(kShowMenu, 1);
    EXPECT_EQ(d_->windowFlags, 1u << kViewSizePalette);
    Run(kShowMenu, 1);
    EXPECT_EQ(d_->windowFlags, 0u);
}

TEST_F(LayoutModeTest, ModeAndArrangeItemsCallTheirOperations) {
    struct Case {
        int16_t menu, item;
        Calls calls;
    };
    const Case cases[] = {
        {kLayoutModeMenu, 6, {"NewLayoutCommand"}},
        {kLayoutModeMenu, 8, {"DeleteLayoutCommand"}},
        {kLayoutModeMenu, 14, {"SetTabOrderDialog"}},
        {kLayoutModeMenu, 15, {"SetRulersDialog"}},
        {kLayoutModeMenu, 12, {}},
        {kArrangeMenu, 1, {"ArrangeLayoutObjects 1"}},
        {kArrangeMenu, 6, {"ArrangeLayoutObjects 36"}},
        {kArrangeMenu, 7, {"ArrangeLayoutObjects 35"}},
        {kArrangeMenu, 9, {"ArrangeLayoutObjects 28"}},
        {kArrangeMenu, 11, {"ArrangeLayoutObjects 39"}},
        {kArrangeMenu, 12, {"SetAlignmentDialog"}},
        {kArrangeMenu, 13, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.menu) + "/" + std::to_string(c.item));
        EXPECT_EQ(Run(c.menu, c.item), c.calls);
    }
    // AutoGrid flips its bit in the window's flags, which the menus read.
    const uint32_t before = d_->windowFlags, view = d_->viewFlags;
    Run(kArrangeMenu, 14);
    EXPECT_EQ(d_->windowFlags, before ^ (1u << kViewAutoGrid));
    EXPECT_EQ(d_->viewFlags, view);
    // A field that may not be left stops the Mode menu's commands.
    ActiveField().editLock = 1;
    EXPECT_EQ(Run(kLayoutModeMenu, 6), Calls{});
}

TEST_F(LayoutModeTest, FormatTextKeepsTheEditedTextOthersEndIt) {
    EditLayoutText();
    EXPECT_EQ(Run(kLayoutFormatMenu, 8), Calls{"TextFormatDialog"});
    EXPECT_EQ(ActiveField().editorKind, kEditorField) << "still editing";
    EXPECT_EQ(Run(kLayoutFormatMenu, 9), Calls{"NumberFormatDialog"});
    EXPECT_EQ(ActiveField().editorKind, kEditorNone);
    EXPECT_EQ(Run(kLayoutFormatMenu, 19), Calls{"SlidingPrintingDialog"});
    EXPECT_EQ(Run(kLayoutFormatMenu, 15), Calls{});
    // A refused layout lock (the file may not be changed): no item does
    // anything.
    d_->readOnly = 1;
    for (int item : {8, 9, 14, 16, 17, 19}) {
        responder.ExpectAlert(kRefusedLockAlert, 1);
        EXPECT_EQ(Run(kLayoutFormatMenu, int16_t(item)), Calls{}) << item;
    }
    d_->readOnly = 0;
}

TEST_F(LayoutModeTest, UnitsRedrawRulersAndPaletteInTheNewUnits) {
    ClearHandledEvents();
    EXPECT_EQ(Run(kRulerUnitsMenu, 3), Calls{"InvalidateRulers"});
    EXPECT_EQ(d_->rulerUnit, kUnitsCentimetres);
    ASSERT_FALSE(HandledEvents().empty());
    EXPECT_EQ(HandledEvents().back().handler, "DrawSizePalette");
    CheckUnitsMenu(d_);
    const MenuHandle units = MenuHandles(kRulerUnitsMenu);
    EXPECT_FALSE(ItemChecked(units, 1));
    EXPECT_FALSE(ItemChecked(units, 2));
    EXPECT_TRUE(ItemChecked(units, 3));
    Run(kRulerUnitsMenu, 1);
    EXPECT_EQ(d_->rulerUnit, kUnitsPixels);
    Run(kRulerUnitsMenu, 7);
    EXPECT_EQ(d_->rulerUnit, kUnitsPixels);
}

}  // namespace
