// Colours and the pen: colour constants and values given only when they
// change, pen modes set only when they change, the pen's state and moves,
// thin and swept lines with their ends, and pattern bitmaps.
#include <gtest/gtest.h>

#include <tuple>

#include "graphics/patterns.h"
#include "graphics/tests/port_fixture.h"

namespace qxtest {
namespace {

TEST_F(PortTest, ColourConstantsAndValues) {
    struct Case {
        int32_t constant;
        RGBColor rgb;
    };
    // The port's colours have 16 bits a channel with the value in the high byte, so full strength
    // is 0xFF00. The last two rows use numbers that match no constant in the table; they must give
    // black.
    const Case cases[] = {
        {kBlackColor, {0, 0, 0}},
        {kWhiteColor, {0xFF00, 0xFF00, 0xFF00}},
        {kYellowColor, {0xFF00, 0xFF00, 0}},
        {kMagentaColor, {0xFF00, 0, 0xFF00}},
        {kRedColor, {0xFF00, 0, 0}},
        {kCyanColor, {0, 0xFF00, 0xFF00}},
        {kGreenColor, {0, 0xFF00, 0}},
        {kBlueColor, {0, 0, 0xFF00}},
        {0, {0, 0, 0}},
        {31, {0, 0, 0}},
    };
    GrafPtr port = WindowPort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constant);
        ML_BackColor(port, c.constant);
        // Starts from 1, a value no row expects, so a call that wrote nothing would fail.
        RGBColor got{1, 1, 1};
        ML_GetBackColor(port, &got);
        EXPECT_EQ(got.red, c.rgb.red);
        EXPECT_EQ(got.green, c.rgb.green);
        EXPECT_EQ(got.blue, c.rgb.blue);
        EXPECT_EQ(port->bkColor, c.constant);
        // Shifting by 8 brings a channel down to its byte, 0xFF00 to 0xFF; the 2 in the top byte
        // marks a palette-relative colour.
        const COLORREF value = 0x02000000u | RGB(c.rgb.red >> 8, c.rgb.green >> 8, c.rgb.blue >> 8);
        EXPECT_EQ(GetBkColor(port->dc), value);
    }
    // Each channel has a different high byte: 0xFF, 0x80 and 0. Red is the lowest byte of the
    // device's value, which gives 0x020080FF, and the 0xFF in blue's low byte must vanish.
    const RGBColor odd{0xFFFF, 0x8000, 0x00FF};
    ML_RGBForeColor(port, &odd);
    EXPECT_EQ(port->textColour, 0x020080FFu) << "the high bytes, palette-relative";
    EXPECT_EQ(GetTextColor(port->dc), 0x020080FFu);
    EXPECT_EQ(port->fgColor, kBlackColor) << "an RGB colour leaves the constant";
}

TEST_F(PortTest, UnchangedColoursAndModesMakeNoCall) {
    GrafPtr port = WindowPort();
    // The context is changed behind the port's back. The port still has black cached, so if the
    // red survives, ForeColor made no device call.
    SetTextColor(port->dc, RGB(255, 0, 0));
    ML_ForeColor(port, kBlackColor);
    EXPECT_EQ(GetTextColor(port->dc), RGB(255, 0, 0)) << "the value already cached";
    ML_BackColor(port, kWhiteColor);
    // The same trick for the pen mode: setting the mode the port already has must leave this one
    // standing.
    SetROP2(port->dc, R2_XORPEN);
    ML_PenMode(port, port->pnMode);
    EXPECT_EQ(GetROP2(port->dc), R2_XORPEN);
    ML_ForeColor(port, kBlueColor);
    // A colour that does change must reach the device; blue sits in the third byte.
    EXPECT_EQ(GetTextColor(port->dc), 0x02FF0000u);
}

TEST_F(PortTest, PenStateAndMoves) {
    GrafPtr port = WindowPort();
    ML_PenSize(port, 3, 2);
    ML_PenMode(port, kPatXor);
    const Pattern grey = Rows(0xAA55AA55AA55AA55ull);
    ML_PenPat(port, &grey);
    ML_MoveTo(port, 32760, -5);
    ML_Move(port, 10, 2);
    Point at = 0;
    ML_GetPen(port, &at);
    // 32760 + 10 = 32770, which is past 32767 and comes round to 32770 - 65536 = -32766.
    EXPECT_EQ(PointH(at), -32766) << "16-bit arithmetic";
    EXPECT_EQ(PointV(at), -3);
    PenState state{};
    ML_GetPenState(port, &state);
    EXPECT_EQ(state.size.width, 3);
    EXPECT_EQ(state.mode, kPatXor);
    // Resetting the pen between saving and restoring makes the checks below prove that SetPenState
    // brought the values back.
    ML_PenNormal(port);
    EXPECT_EQ(GetROP2(port->dc), R2_COPYPEN);
    // The location is edited in the saved record, so the final position can come from the record
    // alone.
    state.location = MakePoint(7, 8);
    ML_SetPenState(port, &state);
    EXPECT_EQ(port->pnSize.height, 2);
    EXPECT_EQ(port->pnPat.rows[0], 0xAA);
    EXPECT_EQ(GetROP2(port->dc), R2_NOTXORPEN);
    // The device keeps a current position of its own, which must follow the port's pen.
    POINT current{};
    GetCurrentPositionEx(port->dc, &current);
    EXPECT_EQ(current.x, 7);
    EXPECT_EQ(current.y, 8);
}

TEST_F(PortTest, LineEnds) {
    GrafPtr port = WindowPort();
    ML_MoveTo(port, 5, 5);
    ML_LineTo(port, 25, 12);
    plat::Image image = Pixels(port);
    EXPECT_TRUE(Black(image, 5, 5));
    EXPECT_TRUE(Black(image, 25, 12)) << "a thin line includes its end pixel";
    // Runs up from the last end, (25, 12), to (25, 5), and must set that end pixel as well.
    ML_Line(port, 0, -7);
    EXPECT_TRUE(Black(Pixels(port), 25, 5));

    // The 3 x 2 pen from (10, 10) to (20, 30): the hexagon (10, 12), (10, 10),
    // (13, 10), (23, 30), (23, 32), (20, 32).
    GrafPtr wide = WindowPort(160, 120, 300, 48);
    ML_PenSize(wide, 3, 2);
    ML_MoveTo(wide, 10, 10);
    ML_LineTo(wide, 20, 30);
    image = Pixels(wide);
    // The probes sit in pairs on either side of the hexagon's edges: (12, 10) is inside and (13,
    // 10) outside, (22, 31) inside and (23, 31) outside. Its right and bottom edges are not
    // filled, so row 32 stays empty.
    const std::tuple<int, int, bool> probes[] = {{10, 10, true}, {12, 10, true},  {13, 10, false},
                                                 {9, 11, false}, {22, 31, true},  {23, 31, false},
                                                 {20, 31, true}, {19, 31, false}, {21, 32, false}};
    for (const auto& [x, y, set] : probes) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(Black(image, x, y), set);
    }
    // The pen stops at the point asked for, row 30, and not at the polygon's lowest corner.
    EXPECT_EQ(PointV(wide->pnLoc), 30);

    // Upwards and downwards fill the same pixels.
    GrafPtr down = WindowPort(160, 120, 40, 300), up = WindowPort(160, 120, 300, 300);
    for (GrafPtr p : {down, up}) ML_PenSize(p, 4, 3);
    ML_MoveTo(down, 30, 10);
    ML_LineTo(down, 30, 50);
    ML_MoveTo(up, 30, 50);
    ML_LineTo(up, 30, 10);
    EXPECT_EQ(Marked(Pixels(up)), Marked(Pixels(down)));
    // A pen 4 wide and 3 high moved over 40 rows covers 4 columns and 40 + 3 = 43 rows.
    EXPECT_EQ(Marked(Pixels(up)).size(), 4u * 43u);
}

// Pen mode 0 is no operation: a thin line leaves only its end pixel, set
// directly; a swept line changes nothing.
TEST_F(PortTest, NoOperationModeKeepsOnlyTheEndPixel) {
    GrafPtr port = WindowPort();
    ML_PenMode(port, 0);
    EXPECT_EQ(GetROP2(port->dc), R2_NOP);
    ML_MoveTo(port, 5, 5);
    ML_LineTo(port, 40, 20);
    EXPECT_EQ(Marked(Pixels(port)), (std::vector<std::string>{"40,20"}));
    ML_PenSize(port, 5, 5);
    // Goes on from (40, 20) with a 5 x 5 pen. The list of marked pixels must stay the same, with
    // no end pixel added at (70, 60).
    ML_LineTo(port, 70, 60);
    EXPECT_EQ(Marked(Pixels(port)), (std::vector<std::string>{"40,20"}));
}

TEST_F(PortTest, PatternBitmapsTakeTheForegroundForSetBits) {
    GrafPtr port = WindowPort();
    // One set bit a row, stepping right by one each time, so a swapped row or a mirrored byte
    // would show.
    const Pattern diagonal = Rows(0x8040201008040201ull);
    HBITMAP bitmap = PatternToBitmap(&diagonal);
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 8);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Eight pixels need one byte, but the rows of a device bitmap are padded to two, so row 7
    // starts at byte 14 below.
    EXPECT_EQ(info.bmWidthBytes, 2);
    uint8_t bits[16];
    ASSERT_EQ(GetBitmapBits(bitmap, 16, bits), 16);
    // The bits are stored inverted, 0x80 as 0x7F and the last row's 0x01 as 0xFE, because a
    // monochrome brush paints its 0 bits in the text colour.
    EXPECT_EQ(bits[0], 0x7F);
    EXPECT_EQ(bits[14], 0xFE);
    DeleteObject(bitmap);
    HBRUSH brush = graphics::PatternBrush(diagonal);
    // Twice the pattern's size each way, so the loop below also checks that the brush repeats.
    RECT all{0, 0, 16, 16};
    // The brush has no colours of its own; blue comes from the context at the time of the fill, so
    // this must come before FillRect.
    SetTextColor(port->dc, RGB(0, 0, 255));
    FillRect(port->dc, &all, brush);
    DeleteObject(brush);
    const plat::Image image = Pixels(port);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(image.At(x, y), x % 8 == y % 8 ? 0x0000FFu : 0xFFFFFFu) << x << "," << y;
}

}  // namespace
}  // namespace qxtest
