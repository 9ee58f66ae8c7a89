// A port's visible area and the erase in the window colour.
#include "app/support/port_areas.h"

#include <gtest/gtest.h>

#include "app/support/drawing_calls.h"
#include "app_fixture.h"
#include "test_port.h"
#include "toolbox/window_records.h"

namespace {

using PortAreasTest = apptest::AppTest;

TEST_F(PortAreasTest, AWindowShowsNothingWhileHiddenOrGone) {
    WindowRecord record{};
    EXPECT_FALSE(PortHasVisibleArea(&record.port));  // the visible flag clear
    record.visible = 1;
    EXPECT_FALSE(PortHasVisibleArea(&record.port));  // no window behind it: an empty region
    EXPECT_FALSE(PortHasVisibleArea(nullptr));
}

TEST_F(PortAreasTest, TheEraseInTheWindowColourPutsTheBackgroundBack) {
    TestPort port;
    const RGBColor grey{0x8000, 0x8000, 0x8000};
    RGBBackColor(&grey);
    const Rect area{10, 10, 30, 40};
    EraseRectInWindowColor(&area);
    RGBColor after{};
    GetBackColor(&after);
    EXPECT_EQ(after.red, grey.red);
    EXPECT_EQ(after.green, grey.green);
    EXPECT_EQ(after.blue, grey.blue);
}

}  // namespace
