// The bitmap routines: rotation, masking and the first two colours, and the
// refusal of rectangles and row bytes that do not fit the buffers given.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolbox/intl_text.h"

namespace {

using Bytes = std::vector<unsigned char>;

BitmapRect R(int top, int left, int bottom, int right) {
    return {static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
            static_cast<int16_t>(right)};
}

OSErr Rotate(const Bytes& src, Bytes& dst, BitmapRect sr, BitmapRect dr, int srb, int drb,
             int format, int angle) {
    return OIURotateBitmapLeft(src.data(), dst.data(), &sr, &dr, srb, drb, format, angle,
                               static_cast<uint32_t>(src.size()),
                               static_cast<uint32_t>(dst.size()));
}

// A 3 x 2 picture at 8 bits:  1 2 3
//                             4 5 6
const Bytes kPicture = {1, 2, 3, 4, 5, 6};

TEST(IntlBitmaps, RotateWholePixels) {
    struct Case {
        int angle;
        int width, height;
        Bytes out;
    };
    const Case cases[] = {
        {90, 2, 3, {3, 6, 2, 5, 1, 4}},  // left: the top row becomes the left column
        {180, 3, 2, {6, 5, 4, 3, 2, 1}}, {270, 2, 3, {4, 1, 5, 2, 6, 3}},
        {450, 2, 3, {3, 6, 2, 5, 1, 4}},  // modulo 360
        {0, 2, 3, {4, 1, 5, 2, 6, 3}},    // any other angle: 270
        {-90, 2, 3, {4, 1, 5, 2, 6, 3}},
    };
    for (const Case& c : cases) {
        Bytes out(6, 0);
        EXPECT_EQ(Rotate(kPicture, out, R(0, 0, 2, 3), R(0, 0, c.height, c.width), 3, c.width, 8,
                         c.angle),
                  noErr);
        EXPECT_EQ(out, c.out) << c.angle;
    }
}

TEST(IntlBitmaps, RotateOtherDepths) {
    // 1 bit, most significant first: a 4 x 2 picture 1000 / 0011 inside a
    // wider row, rotated left into 2 x 4 (rows of one byte): 01 01 00 10.
    const Bytes bits = {0x80, 0x00, 0x30, 0x00};
    Bytes out(4, 0);
    ASSERT_EQ(Rotate(bits, out, R(0, 0, 2, 4), R(0, 0, 4, 2), 2, 1, 1, 90), noErr);
    EXPECT_EQ(out, (Bytes{0x40, 0x40, 0x00, 0x80}));
    // 24 bits: whole 3-byte pixels, 180 degrees.
    const Bytes rgb = {1, 2, 3, 4, 5, 6};
    Bytes rgbOut(6, 0);
    ASSERT_EQ(Rotate(rgb, rgbOut, R(0, 0, 1, 2), R(0, 0, 1, 2), 6, 6, 24, 180), noErr);
    EXPECT_EQ(rgbOut, (Bytes{4, 5, 6, 1, 2, 3}));
    // Two planes of 1 bit: row r of plane p at (r * 2 + p) * rowBytes. Pixel
    // values 0..3 of a 2 x 1 picture: (plane0 0b10, plane1 0b11) -> 3, 2.
    const Bytes planar = {0x80, 0xC0};
    Bytes planarOut(2, 0);
    ASSERT_EQ(Rotate(planar, planarOut, R(0, 0, 1, 2), R(0, 0, 1, 2), 1, 1, 0x201, 180), noErr);
    EXPECT_EQ(planarOut, (Bytes{0x40, 0xC0}));  // now 2, 3
    // A source rectangle inside the bitmap, into a destination offset.
    Bytes inner(9, 0);
    ASSERT_EQ(Rotate(kPicture, inner, R(0, 1, 2, 3), R(1, 1, 3, 3), 3, 3, 8, 180), noErr);
    EXPECT_EQ(inner, (Bytes{0, 0, 0, 0, 6, 5, 0, 3, 2}));
}

TEST(IntlBitmaps, RefusesWhatDoesNotFit) {
    struct Case {
        const char* name;
        BitmapRect source, destination;
        int sourceRowBytes, destinationRowBytes, format;
        size_t sourceSize, destinationSize;
    };
    const Case cases[] = {
        {"source rows beyond the buffer", R(0, 0, 3, 3), R(0, 0, 3, 3), 3, 3, 8, 6, 9},
        {"destination beyond the buffer", R(0, 0, 2, 3), R(0, 0, 3, 2), 3, 2, 8, 6, 5},
        {"row bytes too small for the right edge", R(0, 0, 2, 3), R(0, 0, 3, 2), 2, 2, 8, 6, 6},
        {"negative top", R(-1, 0, 1, 3), R(0, 0, 3, 2), 3, 2, 8, 6, 6},
        {"inverted rectangle", R(2, 0, 0, 3), R(0, 0, 3, 2), 3, 2, 8, 6, 6},
        {"destination of another size", R(0, 0, 2, 3), R(0, 0, 2, 3), 3, 3, 8, 6, 6},
        {"unknown depth", R(0, 0, 2, 3), R(0, 0, 3, 2), 3, 2, 12, 6, 6},
        {"row bytes modulo 0x8000", R(0, 0, 2, 3), R(0, 0, 3, 2), 0x8002, 2, 8, 6, 6},
    };
    for (const Case& c : cases) {
        const Bytes src(c.sourceSize, 7);
        Bytes dst(c.destinationSize, 0);
        EXPECT_EQ(Rotate(src, dst, c.source, c.destination, c.sourceRowBytes, c.destinationRowBytes,
                         c.format, 90),
                  paramErr)
            << c.name;
        EXPECT_EQ(dst, Bytes(c.destinationSize, 0)) << c.name;
    }
    Bytes mask(2, 0), bits(6, 0);
    BitmapRect r = R(0, 0, 2, 3), small = R(0, 0, 2, 2);
    EXPECT_EQ(OIUMaskBitmap(bits.data(), mask.data(), &r, &small, 3, 1, 8, 1, 0, 1, 6, 2),
              paramErr);
    EXPECT_EQ(OIUMaskBitmap(bits.data(), mask.data(), &r, &r, 3, 1, 8, 1, 0, 1, 5, 2), paramErr);
    uint32_t first = 9, second = 9;
    BitmapRect one = R(0, 0, 1, 1), empty = R(0, 0, 1, 0);
    EXPECT_EQ(OIUGetBitmapColors(bits.data(), &one, 1, 8, &second, &first, 6), paramErr)
        << "a row without a second pixel";
    EXPECT_EQ(OIUGetBitmapColors(bits.data(), &empty, 3, 8, &second, &first, 6), paramErr);
    EXPECT_EQ(OIUGetBitmapColors(bits.data(), &r, 3, 8, &second, &first, 1), paramErr);
    EXPECT_EQ(first, 9u);
}

TEST(IntlBitmaps, MaskAtEightBitsAndMore) {
    Bytes bits = {5, 1, 5, 2, 5, 5};  // 3 x 2
    Bytes mask = {0xFF, 0xFF};        // one byte per row, one bit per pixel
    BitmapRect r = R(0, 0, 2, 3);
    ASSERT_EQ(OIUMaskBitmap(bits.data(), mask.data(), &r, &r, 3, 1, 8, 8, 0x105, 9, 6, 2), noErr);
    EXPECT_EQ(bits, (Bytes{9, 1, 9, 2, 9, 9}));  // key cut to 8 bits: 5
    EXPECT_EQ(mask, (Bytes{0xA0, 0x60}));        // marks 101 / 011, the rest of the rows clear
    // Rows of two bytes are cleared whole; rows outside the rectangle are kept.
    bits = {5, 1, 5, 2, 5, 5};
    Bytes wide(6, 0xFF);
    BitmapRect lower = R(1, 0, 3, 3);
    ASSERT_EQ(OIUMaskBitmap(bits.data(), wide.data(), &r, &lower, 3, 2, 8, 1, 5, 9, 6, 6), noErr);
    EXPECT_EQ(wide, (Bytes{0xFF, 0xFF, 0xA0, 0x00, 0x60, 0x00}));
}

TEST(IntlBitmaps, OnePixelWideRectangles) {
    // A column 1 / 2 / 3 at 8 bits in rows of two bytes.
    const Bytes column = {1, 9, 2, 9, 3, 9};
    const BitmapRect c = R(0, 0, 3, 1);
    Bytes row(3, 0);
    ASSERT_EQ(Rotate(column, row, c, R(0, 0, 1, 3), 2, 3, 8, 90), noErr);
    EXPECT_EQ(row, (Bytes{1, 2, 3}));
    Bytes back(6, 0);
    ASSERT_EQ(Rotate(row, back, R(0, 0, 1, 3), c, 3, 2, 8, 270), noErr);
    EXPECT_EQ(back, (Bytes{1, 0, 2, 0, 3, 0}));

    Bytes bits = column, mask = {0xFF, 0xFF, 0xFF};
    ASSERT_EQ(OIUMaskBitmap(bits.data(), mask.data(), &c, &c, 2, 1, 8, 1, 2, 7, 6, 3), noErr);
    EXPECT_EQ(bits, (Bytes{1, 9, 7, 9, 3, 9}));
    EXPECT_EQ(mask, (Bytes{0x00, 0x80, 0x00}));

    // The second colour is the row's next pixel, past the rectangle.
    uint32_t first = 0, second = 0;
    const BitmapRect one = R(0, 0, 1, 1);
    ASSERT_EQ(OIUGetBitmapColors(column.data(), &one, 2, 8, &second, &first, 6), noErr);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 9u);
}

TEST(IntlBitmaps, MaskBelowEightBits) {
    // 4 bits: pixels 3 7 / 7 3, key 7 -> 1.
    const Bytes picture = {0x37, 0x73};
    BitmapRect r = R(0, 0, 2, 2);
    Bytes bits = picture, mask1 = {0, 0};
    ASSERT_EQ(OIUMaskBitmap(bits.data(), mask1.data(), &r, &r, 1, 1, 4, 1, 7, 1, 2, 2), noErr);
    EXPECT_EQ(bits, (Bytes{0x31, 0x13}));
    EXPECT_EQ(mask1, (Bytes{0x40, 0x80}));
    // A 4-bit mask: the key colour where marked, the replacement elsewhere.
    bits = picture;
    Bytes mask4 = {0, 0};
    ASSERT_EQ(OIUMaskBitmap(bits.data(), mask4.data(), &r, &r, 1, 1, 4, 4, 7, 1, 2, 2), noErr);
    EXPECT_EQ(mask4, (Bytes{0x17, 0x71}));
}

TEST(IntlBitmaps, FirstTwoColours) {
    struct Case {
        Bytes bits;
        int format;
        uint32_t first, second;
    };
    const Case cases[] = {
        {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 24, 0x113322, 0x446655},
        {{0x34, 0x12, 0x78, 0x56}, 16, 0x1234, 0x5678},
        {{0x9A, 0x00}, 4, 0x9, 0xA},
        {{7, 8}, 8, 7, 8},
    };
    for (const Case& c : cases) {
        const int bytesPerRow = static_cast<int>(c.bits.size());
        BitmapRect r = R(0, 0, 1, 2);
        uint32_t first = 0, second = 0;
        ASSERT_EQ(OIUGetBitmapColors(c.bits.data(), &r, bytesPerRow, c.format, &second, &first,
                                     static_cast<uint32_t>(c.bits.size())),
                  noErr);
        EXPECT_EQ(first, c.first) << c.format;
        EXPECT_EQ(second, c.second) << c.format;
    }
}

}  // namespace
