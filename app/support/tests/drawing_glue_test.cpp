// The drawing glue: rectangle and point arithmetic, picture recording and
// the standard patterns; the colour rules over the palette and the display
// maps; the large-range scroll bars.
#include <gtest/gtest.h>

#include "app/support/big_ctl.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/toolbox_context.h"
#include "glue_windows.h"
#include "plat/ui.h"
#include "toolbox/controls.h"
#include "win/scroll_bars.h"
#include "win/user.h"

namespace {

using gluetest::GlueWindowTest;
using DrawingGlueTest = GlueWindowTest;

TEST_F(DrawingGlueTest, RectanglesAndPoints) {
    const Rect r{10, 20, 30, 40};
    // The left and top edges belong to the rectangle and the right and bottom ones do not. With x
    // from 10 to 30 and y from 20 to 40, the point (29, 40) fails on its y alone.
    EXPECT_TRUE(PtInRect(MakePoint(10, 20), &r));
    EXPECT_FALSE(PtInRect(MakePoint(30, 40), &r));
    EXPECT_FALSE(PtInRect(MakePoint(29, 40), &r));
    const Rect line{10, 10, 10, 20}, dot{10, 10, 11, 11};
    // A side of zero length is enough to be empty, whatever the other side: line is 0 wide and 10
    // high, while dot still covers one pixel.
    EXPECT_TRUE(EmptyRect(&line));
    EXPECT_FALSE(EmptyRect(&dot));

    Rect a{0, 5, 10, 15};
    const Rect b{-5, 8, 4, 30};
    Rect apart;
    UnionRect(&a, &b, &apart);
    // Here the destination is also a source, so the union must not lose a corner of a before it
    // has been compared. The separate result is taken first, while a still holds its old corners.
    UnionRect(&a, &b, &a);
    const Rect expected{-5, 5, 10, 30};
    EXPECT_TRUE(EqualRect(&a, &apart));
    EXPECT_TRUE(EqualRect(&a, &expected));

    // Coordinates wrap in 16 bits.
    Rect edge{32760, 0, 32767, 10};
    // The left edge becomes 32760 + 10 = 32770, which wraps to 32770 - 65536 = -32766.
    OffsetRect(&edge, 10, 0);
    EXPECT_EQ(edge.left, -32766);
    // A negative amount widens and a positive one shrinks, so the top moves from 0 to 3 and the
    // bottom from 10 to 7.
    InsetRect(&edge, -2, 3);
    EXPECT_EQ(edge.top, 3);
    EXPECT_EQ(edge.bottom, 7);
    Point p;
    SetPt(&p, 32767, -1);
    // The x wraps from 32767 to -32768 while the y goes from -1 to 0, with no carry from one
    // coordinate into the other. Subtracting the same point must bring both back.
    AddPt(MakePoint(1, 1), &p);
    EXPECT_TRUE(EqualPt(p, MakePoint(-32768, 0)));
    SubPt(MakePoint(1, 1), &p);
    EXPECT_TRUE(EqualPt(p, MakePoint(32767, -1)));
}

TEST_F(DrawingGlueTest, OnePictureRecordsAtATime) {
    WindowPtr w = Document();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CurrentPort, &w->port);
    const Rect frame{0, 0, 40, 40};
    Handle first = OpenPicture(&frame);
    ASSERT_NE(first, nullptr);
    // While one picture records, a second request is refused with null and the first recording
    // stays in place.
    EXPECT_EQ(OpenPicture(&frame), nullptr);
    EXPECT_EQ(OpenPictureHandle, first);
    PaintRect(&frame);
    // Killing the picture that is still recording must also end the recording, or the next
    // OpenPicture would be refused.
    KillPicture(first);
    EXPECT_EQ(OpenPictureHandle, nullptr);
    Handle second = OpenPicture(&frame);
    ASSERT_NE(second, nullptr);
    ClosePicture();
    EXPECT_EQ(OpenPictureHandle, nullptr);
    // Closing ended the recording but left the picture to its holder, who still has to kill it. A
    // null handle is accepted too.
    KillPicture(second);
    KillPicture(nullptr);
}

TEST_F(DrawingGlueTest, StandardPatternsAreTheFiveShades) {
    InitStandardPatterns();
    const uint8_t rows[5][2] = {
        {0x00, 0x00}, {0xFF, 0xFF}, {0xAA, 0x55}, {0x88, 0x22}, {0xDD, 0x77}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(StandardPatterns[i].rows[0], rows[i][0]) << i;
        EXPECT_EQ(StandardPatterns[i].rows[1], rows[i][1]) << i;
    }
}

TEST_F(DrawingGlueTest, ColourConversionsAndLuminance) {
    RGBColor rgb;
    // The packed value keeps red in its lowest byte and blue in its highest. Each byte is widened
    // to 16 bits by repeating it, so 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF, and packing
    // again loses nothing.
    RGBFromColorRef(0x00FF8000, &rgb);
    EXPECT_EQ(rgb.red, 0x0000);
    EXPECT_EQ(rgb.green, 0x8080);
    EXPECT_EQ(rgb.blue, 0xFFFF);
    EXPECT_EQ(ColorRefFromRGB(&rgb), 0x00FF8000u);
    const struct {
        RGBColor colour;
        int32_t nearest;
    } luminance[] = {
        {{0, 0xFFFF, 0}, kClassicWhite},
        {{0xFFFF, 0, 0}, kClassicBlack},
        {{0x8888, 0x8888, 0x8888}, kClassicWhite},
        {{0x3333, 0x3333, 0x3333}, kClassicBlack},
    };
    // The channels do not weigh the same: full green and full red have equal sums, yet green
    // counts as white and red as black. The greys fall on either side of the middle.
    for (const auto& c : luminance) EXPECT_EQ(NearestBlackOrWhite(&c.colour), c.nearest);
    RGBColor light{0xFFF0, 0x1000, 0};
    // Each channel stops at its limit instead of wrapping: red 0xFFF0 + 0x3333 stays at 0xFFFF,
    // green becomes 0x4333 and blue 0x3333. Darkening by 0x4000 then leaves green 0x0333 and stops
    // blue at 0.
    LightenRGB(&light, 0x3333);
    EXPECT_EQ(light.red, 0xFFFF);
    EXPECT_EQ(light.green, 0x4333);
    DarkenRGB(&light, 0x4000);
    EXPECT_EQ(light.green, 0x0333);
    EXPECT_EQ(light.blue, 0);
}

TEST_F(DrawingGlueTest, PaletteAndDisplayMaps) {
    InitColors(true);
    EXPECT_EQ(PaletteColor(0), 0xFFFFFFu);
    EXPECT_EQ(PaletteColor(1), 0x000000u);
    EXPECT_EQ(PaletteColor(35), 0x0000FFu);  // red, packed with red low
    EXPECT_EQ(PaletteColor(88), kPackedDarkGray);
    EXPECT_EQ(PaletteColor(-1), kPackedDarkGray);
    // A colour that the palette does not hold answers index 1, which is black.
    EXPECT_EQ(PaletteIndexOf(0x123456), 1);
    EXPECT_EQ(PaletteIndexOf(0x0000FF), 35);
    EXPECT_EQ(ScreenColorCount(), 88);
    // Palette items count from 1 and palette indexes from 0, so red at index 35 is item 36.
    EXPECT_EQ(MapColorToPalette(0x0000FF), 36);
    EXPECT_EQ(PaletteItemColor(36), 0x0000FFu);
    // The count starts at -1 to show that the call writes 0 even when it returns no map.
    int16_t count = -1;
    EXPECT_EQ(LoadDisplayMap(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_NE(Colours().appPalette, nullptr);
    EXPECT_EQ(Colours().classicColorValues[1], 0x00FFFFu);  // yellow

    plat::ScreenSettings s = plat::GetScreenSettings();
    s.colours = plat::ColourMode::Vga16;
    ASSERT_TRUE(plat::SetScreenSettings(s));
    // InitColors is not called again, so the change of screen settings alone has to switch the
    // map. Red is now item 7 of 16 instead of item 36.
    EXPECT_EQ(ScreenColorCount(), 16);
    EXPECT_EQ(MapColorToPalette(0x0000FF), 7);
    EXPECT_EQ(PaletteItemColor(7), 0x0000FFu);
    EXPECT_EQ(PaletteItemColor(2), 0xC0C0C0u);
    // A colour the map does not hold keeps its palette item.
    EXPECT_EQ(MapColorToPalette(PaletteColor(60)), 61);
    s.colours = plat::ColourMode::Palette256;
    ASSERT_TRUE(plat::SetScreenSettings(s));
    EXPECT_EQ(ScreenColorCount(), 88);
}

TEST_F(DrawingGlueTest, ForegroundRulesWithAndWithoutColour) {
    WindowPtr w = Document();
    ASSERT_NE(w, nullptr);
    InitColors(true);
    const GrafPort& port = w->port;
    EXPECT_TRUE(SetForeColorIndex(kPackedWhite, 1));
    EXPECT_EQ(port.fgColor, kClassicWhite);
    EXPECT_EQ(port.bkColor, kClassicWhite);
    SetForeColorValue(0x0080FF);
    EXPECT_EQ(port.rgbFgColor.red, 0xFFFF);
    EXPECT_EQ(port.rgbFgColor.green, 0x8080);

    Colours().colorOutput = false;
    // Without colour the result tells whether the colour came out black: white and light colours
    // answer false, black and dark ones true.
    EXPECT_FALSE(SetForeColorIndex(kPackedWhite, 1));
    EXPECT_EQ(port.fgColor, kClassicWhite);
    EXPECT_TRUE(SetForeColorIndex(kPackedBlack, 1));
    EXPECT_EQ(port.fgColor, kClassicBlack);
    SetForeColorValue(0x00FF00);  // green is light
    EXPECT_EQ(port.fgColor, kClassicWhite);
    EXPECT_FALSE(SetForeColorIndex(0x00FF00, 5));
    EXPECT_TRUE(SetForeColorIndex(0x0000FF, 5));  // red is dark
    EXPECT_EQ(port.fgColor, kClassicBlack);

    Colours().classicColorOutput = true;
    // With the classic colours the nearest of them is taken, and the answer is false again when
    // that one is white.
    EXPECT_TRUE(SetForeColorIndex(0x0080FF, 5));
    EXPECT_EQ(port.fgColor, kClassicYellow);
    EXPECT_FALSE(SetForeColorIndex(0x80C0C0, 5));
    EXPECT_EQ(port.fgColor, kClassicWhite);
}

TEST_F(DrawingGlueTest, LargeRangeScrollBars) {
    InitBigCtl();
    HWND bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16, 200,
                               FrameWindow, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    // Without the property every call answers 0 or does nothing.
    int32_t value = -1;
    BigCtlValueFromPosition(bar, 5, &value);
    EXPECT_EQ(value, 0);
    SetBigCtlMax(bar, 100);
    EXPECT_EQ(GetBigCtlMax(bar), 0);
    EXPECT_EQ(GetBigCtlValue(bar), 0);

    SetScrollPage(bar, 10);
    ASSERT_TRUE(AttachBigCtl(bar));
    const struct {
        int32_t maximum, divisor, barMaximum;
    } cases[] = {
        {29999, 1, 29999},          {30000, 2, 15000}, {1000000, 34, 29411},
        {2000000000, 66667, 29999}, {-5, 1, 0},        {0, 1, 0},
    };
    // The divisor is maximum / 30000 + 1 in whole numbers, which keeps the bar's own maximum below
    // 30000. For 1000000 it is 33 + 1 = 34, and 1000000 / 34 gives 29411. The full maximum is kept
    // as it was set, even -5.
    for (const auto& c : cases) {
        SetBigCtlMax(bar, c.maximum);
        EXPECT_EQ(BigCtlDivisor(c.maximum), c.divisor) << c.maximum;
        EXPECT_EQ(GetBigCtlMax(bar), c.maximum);
        // The toolbox keeps a bar's maximum above its minimum (0 shows as 1).
        if (c.barMaximum > 0) {
            EXPECT_EQ(GetCtlMax(bar), c.barMaximum) << c.maximum;
        }
    }
    SetBigCtlMax(bar, 1000000);
    SetBigCtlValue(bar, 2000000);
    // The value is held to the maximum before it is divided for the bar.
    EXPECT_EQ(GetBigCtlValue(bar), 1000000);
    EXPECT_EQ(GetCtlValue(bar), 29411);
    SetBigCtlValue(bar, 340);
    EXPECT_EQ(GetCtlValue(bar), 10);
    // The end of the bar must answer the exact maximum, because multiplying back would give 29411
    // * 34 = 999974 and the last part of the range could never be reached.
    BigCtlValueFromPosition(bar, GetCtlMax(bar), &value);
    EXPECT_EQ(value, 1000000);
    BigCtlValueFromPosition(bar, 100, &value);
    EXPECT_EQ(value, 3400);
    BigCtlValueFromPosition(bar, GetCtlMin(bar), &value);
    EXPECT_EQ(value, 0);
    // Turning positions into values leaves the stored value alone.
    EXPECT_EQ(GetBigCtlValue(bar), 340);
    DetachBigCtl(bar);
    EXPECT_EQ(GetBigCtlMax(bar), 0);
    // A second detach finds nothing attached and must do no harm.
    DetachBigCtl(bar);
    DestroyWindow(bar);
}

}  // namespace
