// What the controls of an active value-list field look like: check boxes
// and radio buttons with and without the focused item, the pop-up menu's
// face, and the program's own scroll bar with a pressed arrow.
#include <gtest/gtest.h>

#include <string>

#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_scroll_bar.h"
#include "app/docwindow/value_list_controls.h"
#include "app/docwindow/value_list_menu.h"
#include "app/layout/layout_objects.h"
#include "app/support/resource_access.h"
#include "qxtest/images.h"
#include "test_port.h"
#include "toolbox/text_editor.h"
#include "value_list_support.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// Draws the field controls through a real entry into a field: a window is opened, the field
// entered and text typed, and only then is the document's port switched to a bitmap for the
// control drawing alone. Because one window and one record serve all the pictures of a test, each
// call to Draw resets the active field first.
class ValueListGoldenTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        PrepareRecordDrawingForTest();
        ASSERT_TRUE(ResourceInstance != nullptr || LoadResourceLibrary());
        // The separator counts as an item, so Violet is item 5 and Amber item 6.
        list_ = valuelisttest::SaveCustomValueList(d_, "Red\rGreen\rBlue\r-\rViolet\rAmber\r");
    }
    void TearDown() override {
        // Draw points this at a port on its own stack, so the pointer must not remain when the
        // window is torn down.
        if (d_) d_->drawing.port = nullptr;
        ResetActiveFieldForTest();
        WindowTest::TearDown();
    }
    // The field of the style entered with the text, its controls drawn in
    // a port of their own.
    plat::Image Draw(uint8_t style, const std::string& text, int16_t focused) {
        ResetActiveFieldForTest();
        // Only the first picture adds the record and opens the window. The record starts empty;
        // the text shown is typed in further down.
        if (!d_->mainInstance) {
            AddRecord(d_, 1, {{kName, ""}});
            SetRecordCounter(d_, 1);
        }
        const int16_t i = PlaceField(kName);
        int16_t count = 0;
        LayoutObjectEntry& e = LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), 0)[i];
        e.bounds = Rect{10, 10, 200, 60};
        e.kindBytes[1] = style;
        if (!d_->mainInstance) OpenWindow();
        int16_t extra = 0;
        EXPECT_EQ(EnterFieldAt(d_, 1, i, 1, 1, &extra), 0);
        FieldEditState& s = EditState();
        // A list opened by the entry itself is closed before its handle is overwritten with the
        // custom list.
        if (s.valueList) CloseValueList(s.valueList);
        s.valueList = nullptr;
        EXPECT_EQ(OpenValueList(d_, d_, list_.data(), &s.valueList, &s.field, 0, 0), 0);
        // With everything selected, the typed text replaces whatever the editor holds instead of
        // adding to it.
        QTESetSelect(0, kQTEMaxText, s.editor);
        EXPECT_TRUE(TypeIntoActiveField(text));
        BitmapTestPort port(200, 60);
        d_->drawing.port = port.port();
        d_->wholeContentInvalid = 0;
        s.noDraw = false;
        // The rectangles are set anew in the bitmap's own coordinates: the frame lies 2 pixels
        // inside the 200 by 60 picture, the text 2 pixels further in.
        s.frame = Rect{2, 2, 198, 58};
        s.textRect = Rect{4, 4, 196, 56};
        s.focusedItem = focused;
        if (style == kStylePopUpMenu)
            DrawPopupMenuFrame();
        else
            DrawControls(true);
        // Detached while the port still exists, since it ends with this function.
        d_->drawing.port = nullptr;
        return port.Image();
    }
    std::array<uint8_t, objects::kNameRoom> list_{};
};

TEST_F(ValueListGoldenTest, ControlsDrawAsTheirGoldens) {
    struct Case {
        const char* golden;
        uint8_t style;
        const char* text;
        int16_t focused;
    };
    // Focus is apart from choice: "Red\rBlue" checks items 1 and 3 while item 5, Violet, has the
    // focus. A focus of 0 means no item.
    const Case cases[] = {
        {"check_boxes", kStyleCheckBoxes, "Red\rBlue", 0},
        {"check_boxes_focused", kStyleCheckBoxes, "Red\rBlue", 5},
        {"radio_buttons", kStyleRadioButtons, "Green", 0},
        {"radio_buttons_focused", kStyleRadioButtons, "Green", 1},
        {"popup_menu_face", kStylePopUpMenu, "Amber", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        qxtest::ExpectImage(Draw(c.style, c.text, c.focused),
                            std::string("app/docwindow/tests/golden/") + c.golden + ".png");
    }
}

TEST_F(ValueListGoldenTest, TheScrollBarDrawsAsItsGoldens) {
    const Rect bar{2, 2, 15, 118};
    const HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 20, 120, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* golden;
        int32_t position, maximum;
        Point pressed;
    };
    // The pressed point (6, 6) lies 4 pixels inside the bar's top left corner, on the up arrow; 0
    // means nothing is pressed.
    const Case cases[] = {
        {"scroll_bar_middle", 50, 100, 0},
        {"scroll_bar_up_pressed", 0, 100, MakePoint(6, 6)},
        {"scroll_bar_nothing_to_scroll", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        BitmapTestPort port(20, 120);
        // Bitmaps are drawn only into a window's port.
        port.port()->window = window;
        FieldScrollBar(kBarDraw, c.pressed, c.position, c.maximum, bar, kBarUnits, true, 0, 0,
                       nullptr);
        qxtest::ExpectImage(port.Image(),
                            std::string("app/docwindow/tests/golden/") + c.golden + ".png");
        // The one window serves every case, so each port lets go of it before going out of scope,
        // and it is destroyed after the loop.
        port.port()->window = nullptr;
    }
    DestroyWindow(window);
}

}  // namespace
