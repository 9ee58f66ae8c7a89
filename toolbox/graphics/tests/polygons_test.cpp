// Polygons: records the size word misstates, the frame through the pen,
// fills and the inversion's winding rule, also recorded in a picture.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "graphics/tests/port_fixture.h"
#include "toolbox/pictures.h"

namespace qxtest {
namespace {

// Builds polygon records byte by byte and checks what the drawing calls do with them, mostly by
// reading pixels back. Put stores a value low byte first, MakePolygon uses it to fill a global
// memory block, and each test draws through a port from the fixture, then compares black and white
// pixels. The caller owns each block and frees it when the drawing is over. The last test reaches
// the pixels by a longer route, recording into a picture on one port and playing it on another.
void Put(uint8_t* p, int32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// A marker for "compute the size"; it lies outside the 16-bit size word, so it cannot clash with a
// deliberately wrong size such as -200.
constexpr int kRightSize = INT32_MIN;

// A polygon record of the points in a movable block of `blockBytes` (by
// default exactly the record), its size word `size` (by default right).
HGLOBAL MakePolygon(const std::vector<POINT>& points, int size = kRightSize,
                    size_t blockBytes = 0) {
    const size_t bytes = kPolygonHeaderBytes + kPolygonPointBytes * points.size();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockBytes ? blockBytes : bytes);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    // Only the low two bytes are stored, so -200 becomes the bytes 38 FF, while 10 + 8 * 4000 =
    // 32010 still fits as a positive 16-bit number.
    Put(p, size == kRightSize ? static_cast<int32_t>(bytes) : size, 2);
    // The block's real size limits the writing, not the size word, so a block made deliberately
    // small is never overrun here.
    for (size_t i = 0; i < points.size() && kPolygonHeaderBytes + 8 * (i + 1) <= GlobalSize(h);
         ++i) {
        Put(p + kPolygonHeaderBytes + 8 * i, points[i].x, 4);
        Put(p + kPolygonHeaderBytes + 8 * i + 4, points[i].y, 4);
    }
    GlobalUnlock(h);
    return h;
}

const std::vector<POINT> kTriangle = {{4, 4}, {40, 4}, {4, 40}};

// The size word and the block's real size are varied separately. Whatever is drawn must match the
// picture of the correct record exactly, and the rest must leave the window white.
TEST_F(PortTest, PolygonRecordsDrawNoMoreThanTheirBlockHolds) {
    struct Case {
        const char* name;
        HGLOBAL polygon;
        bool drawsTriangle;
    };
    const Case cases[] = {
        {"the triangle", MakePolygon(kTriangle), true},
        {"size 10 has no points", MakePolygon(kTriangle, 10), false},
        {"a size below the header", MakePolygon(kTriangle, 6), false},
        {"a negative size", MakePolygon(kTriangle, -200), false},
        {"a size far past the block reads the block's points",
         MakePolygon(kTriangle, 10 + 8 * 4000), true},
        {"a block too small for its header", MakePolygon({}, 10, 4), false},
    };
    // Filled by the first case that draws, so the correct record has to stay ahead of the other
    // drawing cases.
    plat::Image triangle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port for each case keeps one case's marks out of the next one's image.
        GrafPtr port = WindowPort();
        ML_PaintPoly(port, c.polygon);
        const plat::Image image = Pixels(port);
        if (!c.drawsTriangle) {
            EXPECT_TRUE(Marked(image).empty());
        } else {
            if (triangle.pixels.empty()) triangle = image;
            EXPECT_TRUE(image == triangle);
        }
        GlobalFree(c.polygon);
    }
    // Guards against a reference that is itself wrong: the slanted side is x + y = 44, so (10, 10)
    // lies inside and (30, 30) outside.
    EXPECT_TRUE(Black(triangle, 10, 10));
    EXPECT_FALSE(Black(triangle, 30, 30));
}

TEST_F(PortTest, PolygonFrameFollowsThePenAndStaysOpen) {
    GrafPtr port = WindowPort();
    HGLOBAL polygon = MakePolygon({{0, 0}, {10, 0}, {10, 10}});
    ML_FramePoly(port, polygon);
    // The pen is left at the last point given, not back at the first.
    EXPECT_EQ(PointH(port->pnLoc), 10);
    EXPECT_EQ(PointV(port->pnLoc), 10);
    const plat::Image image = Pixels(port);
    EXPECT_TRUE(Black(image, 5, 0));
    EXPECT_TRUE(Black(image, 10, 5));
    EXPECT_FALSE(Black(image, 5, 5)) << "not closed: no diagonal back";
    EXPECT_FALSE(Black(image, 0, 5));
    // A thicker patterned pen sweeps each segment.
    ML_PenSize(port, 3, 3);
    // Rows alternate AA and 55, a checkerboard in which horizontal neighbours always differ.
    const Pattern grey = Rows(0xAA55AA55AA55AA55);
    ML_PenPat(port, &grey);
    HGLOBAL shifted = MakePolygon({{40, 40}, {80, 40}});
    ML_FramePoly(port, shifted);
    const plat::Image thick = Pixels(port);
    EXPECT_NE(Black(thick, 60, 41), Black(thick, 61, 41));
    // The pen hangs below the line, so a height of 3 from y = 40 reaches row 42.
    EXPECT_TRUE(Black(thick, 60, 42) || Black(thick, 61, 42));
    GlobalFree(polygon);
    GlobalFree(shifted);
}

TEST_F(PortTest, PolygonFillsAndTheWindingInversion) {
    GrafPtr port = WindowPort();
    HGLOBAL square = MakePolygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    ML_PaintPoly(port, square);
    plat::Image image = Pixels(port);
    EXPECT_TRUE(Black(image, 10, 10));
    EXPECT_TRUE(Black(image, 29, 29));
    // Erasing with the same record must cover every pixel that painting marked.
    ML_ErasePoly(port, square);
    EXPECT_TRUE(Marked(Pixels(port)).empty());
    const Pattern grey = Rows(0xAA55AA55AA55AA55);
    ML_FillPoly(port, square, &grey);
    image = Pixels(port);
    EXPECT_NE(Black(image, 20, 20), Black(image, 21, 20));
    ML_ErasePoly(port, square);
    // A five-pointed star drawn in one stroke: its centre is inside by the
    // winding rule (and outside by the alternate rule).
    HGLOBAL star = MakePolygon({{100, 10}, {120, 70}, {70, 32}, {130, 32}, {80, 70}});
    // Inverting white gives black, so the filled area can be read directly; at y = 60 the star's
    // left edge is near x = 83, which leaves (70, 60) outside.
    ML_InvertPoly(port, star);
    image = Pixels(port);
    EXPECT_TRUE(Black(image, 100, 42)) << "the centre";
    EXPECT_TRUE(Black(image, 100, 20)) << "a point";
    EXPECT_FALSE(Black(image, 70, 60));
    ML_InvertPoly(port, star);
    EXPECT_TRUE(Marked(Pixels(port)).empty()) << "twice restores";
    GlobalFree(square);
    GlobalFree(star);
}

// On a picture port the inversion is recorded, not drawn: the picture
// played into a white window inverts the star there.
TEST_F(PortTest, PolygonInversionInAPicturePortIsInThePicture) {
    GrafPtr recorder = WindowPort();
    // The same size as the default window port, so playing into this frame keeps the star's
    // coordinates unscaled.
    const Rect frame{0, 0, 160, 120};
    Handle picture = ML_OpenPicture(recorder, &frame);
    ASSERT_NE(picture, nullptr);
    HGLOBAL star = MakePolygon({{100, 10}, {120, 70}, {70, 32}, {130, 32}, {80, 70}});
    ML_InvertPoly(recorder, star);
    ML_ClosePicture(recorder, picture);
    EXPECT_TRUE(Marked(Pixels(recorder)).empty()) << "nothing drawn while recording";
    GrafPtr shown = WindowPort();
    // The handle is dereferenced once to reach the record, so the picture must stay alive until
    // the playing is done.
    ML_DrawMetaFile(shown, reinterpret_cast<PictureRecord*>(*picture), &frame);
    const plat::Image image = Pixels(shown);
    EXPECT_TRUE(Black(image, 100, 42)) << "the centre, by the winding rule";
    EXPECT_TRUE(Black(image, 100, 20));
    EXPECT_FALSE(Black(image, 70, 60));
    ML_KillPicture(recorder, picture);
    GlobalFree(star);
}

}  // namespace
}  // namespace qxtest
