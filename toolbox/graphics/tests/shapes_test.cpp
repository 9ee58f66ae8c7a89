// The shape families: fills with the extra unit and the exact-shape flag,
// arc directions (against an outside table) and radial points, frames
// through each of their paths, inversions, and the rectangle operations.
#include "graphics/shapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graphics/tests/port_fixture.h"

namespace qxtest {
namespace {

// The non-white pixels' bounding box and count.
struct Coverage {
    // With no marked pixel these start values remain: right - left is then -1 - 1048576, so test
    // count before using the box.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};
// Widens the box for each non-white pixel. Right and bottom are one past the last marked pixel, so
// a lone pixel at (5, 5) gives the box 5, 5, 6, 6 and a count of 1.
Coverage Cover(const plat::Image& image) {
    Coverage c;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) != 0xFFFFFF) {
                c.left = std::min(c.left, x), c.top = std::min(c.top, y);
                c.right = std::max(c.right, x + 1), c.bottom = std::max(c.bottom, y + 1);
                ++c.count;
            }
    return c;
}

const Pattern kGrey = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

TEST_F(PortTest, RectangleFillsAndTheExactShapeFlag) {
    struct Case {
        const char* name;
        Rect rect;
        bool exact;
        // The expected extent; its product is the expected count. The flag takes one unit off each
        // side length, so 10 x 10 becomes 9 x 9 (81 pixels) and 1 x 1 vanishes.
        int width, height;
    };
    const Case cases[] = {
        {"a 10 x 10 rectangle fills 10 x 10", {0, 0, 10, 10}, false, 10, 10},
        {"after the exact-shape flag it fills 9 x 9", {0, 0, 10, 10}, true, 9, 9},
        {"a 1 x 1 rectangle after the flag fills nothing", {5, 5, 6, 6}, true, 0, 0},
        {"right below left fills nothing", {10, 0, 0, 10}, false, 0, 0},
        {"bottom above top fills nothing", {0, 10, 10, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrafPtr port = WindowPort();
        port->exactShape = c.exact;
        ML_PaintRect(port, &c.rect);
        const Coverage got = Cover(Pixels(port));
        EXPECT_EQ(got.count, c.width * c.height);
        if (c.width) {
            EXPECT_EQ(got.right - got.left, c.width);
            EXPECT_EQ(got.bottom - got.top, c.height);
        }
        // The flag has to be cleared even when, as for the 1 x 1 case, nothing is drawn; left set,
        // it would shrink the next shape.
        EXPECT_EQ(port->exactShape, 0) << "the flag is used once";
    }
}

// A window that fills again and again is drawn through a view kept while
// no window changes: a child moved between two fills is left out where it
// now lies, and the place it left is filled.
TEST_F(PortTest, FillsFollowAChildMovedBetweenThem) {
    // WS_CLIPCHILDREN makes the system cut the child out of what is drawn on the parent, which is
    // the effect the two fills below look for.
    HWND parent = CreateWindowExA(0, "QxPortTest", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40,
                                  48, 200, 150, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "QxPortTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, parent,
                                 nullptr, nullptr, nullptr);
    UpdateWindow(parent);
    UpdateWindow(child);
    GrafPtr port = OpenOn(parent);
    const Rect all{0, 0, 200, 150};
    ML_PaintRect(port, &all);
    EXPECT_FALSE(Black(Pixels(port), 20, 20)) << "the child is left out";
    // The child leaves 10..49 on both axes and now covers x 100..139, y 60..99. So (20, 20)
    // becomes fillable and (110, 70) becomes hidden; a clip kept from the first fill would get
    // both wrong.
    MoveWindow(child, 100, 60, 40, 40, TRUE);
    UpdateWindow(child);
    ML_PaintRect(port, &all);
    const plat::Image image = Pixels(port);
    EXPECT_TRUE(Black(image, 20, 20)) << "the place the child left";
    EXPECT_FALSE(Black(image, 110, 70)) << "the child where it now lies";
    EXPECT_TRUE(Black(image, 5, 5));
}

TEST_F(PortTest, EraseAndFillTakeTheirPatternsUnderThePenMode) {
    GrafPtr port = WindowPort();
    const Rect all{0, 0, 40, 40}, inner{8, 8, 24, 24};
    ML_PaintRect(port, &all);
    ML_EraseRect(port, &inner);
    plat::Image image = Pixels(port);
    EXPECT_TRUE(Black(image, 7, 7));
    EXPECT_FALSE(Black(image, 8, 8)) << "the background pattern is white";
    ML_FillOval(port, &inner, &kGrey);
    image = Pixels(port);
    // Testing two neighbours for a difference leaves open which one is black, wherever the pattern
    // starts.
    EXPECT_NE(Black(image, 16, 16), Black(image, 17, 16)) << "grey alternates";
    // The black pen now flips what is there. (2, 2) lies outside inner and was black; (8, 8) is a
    // corner of inner that was erased to white and that the oval does not reach, so it turns
    // black.
    ML_PenMode(port, kPatXor);
    ML_PaintRect(port, &all);
    image = Pixels(port);
    EXPECT_FALSE(Black(image, 2, 2)) << "exclusive-or turns black round";
    EXPECT_TRUE(Black(image, 8, 8));
}

TEST_F(PortTest, ArcDirectionsAgreeWithTheTangentTable) {
    FILE* pipe = popen(QX_SHAPE_REFERENCE " tangents", "r");
    ASSERT_NE(pipe, nullptr);
    char line[32];
    int i = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        // Stops before DirectionTable is asked for an index past 45 if too many lines arrive.
        ASSERT_LT(i, 46);
        EXPECT_EQ(graphics::DirectionTable(i), std::stoi(line)) << i;
        ++i;
    }
    // popen succeeds as soon as the shell starts, so a script that cannot run shows up here, in
    // the exit status; the count after it catches output that ends early.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(i, 46);

    struct Case {
        int16_t angle;
        POINT direction;
    };
    // Angles run clockwise from straight up, with y growing downwards. The longer component is
    // 1000 and the other is 1000 times the tangent of the angle to the nearer axis: 60 lies 30
    // degrees from the horizontal, tangent 0.577, hence (1000, -577). Angles outside 0..359 wrap:
    // -30 equals 330, 720 equals 0 and -450 equals 270.
    const Case cases[] = {
        {0, {0, -1000}},      {45, {1000, -1000}},  {60, {1000, -577}},  {90, {1000, 0}},
        {120, {1000, 577}},   {180, {0, 1000}},     {210, {-577, 1000}}, {270, {-1000, 0}},
        {330, {-577, -1000}}, {-30, {-577, -1000}}, {720, {0, -1000}},   {-450, {-1000, 0}},
    };
    for (const Case& c : cases) {
        const POINT d = graphics::AngleDirection(c.angle);
        EXPECT_EQ(d.x, c.direction.x) << c.angle;
        EXPECT_EQ(d.y, c.direction.y) << c.angle;
    }
    // The device runs counter-clockwise, so a positive arc starts at its end.
    const graphics::RadialPoints p = graphics::ArcRadials(Rect{0, 0, 21, 11}, 0, 90);
    // The centre of the 21 x 11 box is (10, 5) in whole numbers. The end angle 90 has direction
    // (1000, 0), giving (1010, 5) as the first point; the start angle 0 has (0, -1000), giving
    // (10, -995) as the second.
    EXPECT_EQ(p.first.x, 1010);
    EXPECT_EQ(p.first.y, 5);
    EXPECT_EQ(p.second.x, 10);
    EXPECT_EQ(p.second.y, -995);
}

TEST_F(PortTest, ArcsOfTheSameQuarterDrawTheSamePixels) {
    const Rect box{10, 10, 70, 70};
    GrafPtr clockwise = WindowPort();
    // From 0 forward by 90 and from 90 back by 90 bound the same quarter; mixing up the ends would
    // draw the other three.
    ML_FrameArc(clockwise, &box, 0, 90);
    GrafPtr counter = WindowPort();
    ML_FrameArc(counter, &box, 90, -90);
    const plat::Image a = Pixels(clockwise), b = Pixels(counter);
    EXPECT_EQ(Marked(a), Marked(b));
    const Coverage c = Cover(a);
    EXPECT_GT(c.count, 40);
    EXPECT_GE(c.left, 39) << "the upper right quarter only";
    EXPECT_LE(c.bottom, 41);

    GrafPtr wedge = WindowPort();
    ML_PaintArc(wedge, &box, 0, 90);
    const Coverage w = Cover(Pixels(wedge));
    EXPECT_GE(w.left, 39);
    EXPECT_LE(w.bottom, 41);
    // The exact area is pi * 30 * 30 / 4, about 707; 600 leaves room for edge pixels and still
    // rules out a mere outline.
    EXPECT_GT(w.count, 600) << "a filled quarter of a 60-wide circle";
}

TEST_F(PortTest, FramesDrawInsideTheShape) {
    struct Case {
        const char* name;
        Rect rect;
        PenSize pen;
        bool grey;
        int count;  // pixels marked; -1: the whole rectangle
        Coverage box;
    };
    // The frame is as thick as the pen, cut to what the rectangle holds. With the 3 x 1 pen the
    // clear middle is 20 - 2 * 3 = 14 by 20 - 2 * 1 = 18, so 400 - 252 = 148 pixels are marked. A
    // 3-wide pen on a 6-wide rectangle meets itself in the middle and leaves nothing clear. The
    // grey line's box ends at 24, not 25, because the pattern leaves its last pixel white.
    const Case cases[] = {
        {"a 1-wide rectangle is a vertical line", {5, 5, 6, 25}, {1, 1}, false, 20, {5, 5, 6, 25}},
        {"the same with a grey pen", {5, 5, 6, 25}, {1, 1}, true, 10, {5, 5, 6, 24}},
        {"a 1-high rectangle is a horizontal line",
         {5, 5, 25, 6},
         {2, 2},
         false,
         20,
         {5, 5, 25, 6}},
        {"a 5 x 5 pen fills a 6 x 20 rectangle", {5, 5, 11, 25}, {5, 5}, false, -1, {5, 5, 11, 25}},
        {"a 3 x 3 pen, half as wide, fills it too",
         {5, 5, 11, 25},
         {3, 3},
         false,
         -1,
         {5, 5, 11, 25}},
        {"so does a grey 5 x 5 pen, in grey", {5, 5, 11, 25}, {5, 5}, true, 60, {5, 5, 11, 25}},
        {"a 3 x 1 pen frames a 20 x 20 rectangle",
         {5, 5, 25, 25},
         {3, 1},
         false,
         20 * 20 - 14 * 18,
         {5, 5, 25, 25}},
        {"a 1 x 1 pen frames its outline", {5, 5, 25, 25}, {1, 1}, false, 76, {5, 5, 25, 25}},
        {"a pen of no width draws nothing", {5, 5, 25, 25}, {0, 3}, false, 0, {}},
        {"a rectangle of no width draws nothing", {5, 5, 5, 25}, {3, 3}, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrafPtr port = WindowPort();
        ML_PenSize(port, c.pen.width, c.pen.height);
        if (c.grey) ML_PenPat(port, &kGrey);
        ML_FrameRect(port, &c.rect);
        const Coverage got = Cover(Pixels(port));
        const int whole = (c.rect.right - c.rect.left) * (c.rect.bottom - c.rect.top);
        EXPECT_EQ(got.count, c.count < 0 ? whole : c.count);
        if (c.count != 0) {
            EXPECT_EQ(got.left, c.box.left);
            EXPECT_EQ(got.top, c.box.top);
            EXPECT_EQ(got.right, c.box.right);
            EXPECT_EQ(got.bottom, c.box.bottom);
        }
    }
}

TEST_F(PortTest, CurvedFramesStayInsideAndUseUpTheExactShapeFlag) {
    const Rect box{10, 10, 50, 40};
    struct Case {
        const char* name;
        PenSize pen;
        bool grey;
        int16_t corner;
    };
    const Case cases[] = {
        {"oval, square black pen", {2, 2}, false, 0},
        {"oval, wide pen", {4, 1}, false, 0},
        {"oval, grey pen", {3, 3}, true, 0},
        {"round rectangle, square black pen", {2, 2}, false, 12},
        {"round rectangle, grey pen", {3, 2}, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrafPtr port = WindowPort();
        ML_PenSize(port, c.pen.width, c.pen.height);
        if (c.grey) ML_PenPat(port, &kGrey);
        if (c.corner)
            ML_FrameRoundRect(port, &box, c.corner, c.corner);
        else
            ML_FrameOval(port, &box);
        const plat::Image image = Pixels(port);
        const Coverage got = Cover(image);
        EXPECT_GT(got.count, 60);
        EXPECT_GE(got.left, 10);
        EXPECT_GE(got.top, 10);
        EXPECT_LE(got.right, 51) << "at most the extra unit beyond the shape";
        EXPECT_LE(got.bottom, 41);
        EXPECT_FALSE(Black(image, 30, 25)) << "the middle stays clear";
    }
    GrafPtr port = WindowPort();
    // With a 0 x 0 pen nothing is drawn, which is where a forgotten reset would show: the flag
    // would go on to a later, unrelated shape.
    port->exactShape = 1;
    ML_PenSize(port, 0, 0);
    ML_FrameOval(port, &box);
    EXPECT_EQ(port->exactShape, 0) << "cleared even though nothing is drawn";
    EXPECT_TRUE(Marked(Pixels(port)).empty());
}

TEST_F(PortTest, GreyOvalFramesAndPatternedArcs) {
    const Rect box{10, 10, 50, 40};
    GrafPtr grey = WindowPort();
    ML_FrameGrayOval(grey, &box);
    const plat::Image dotted = Pixels(grey);
    const Coverage d = Cover(dotted);
    EXPECT_GT(d.count, 20);
    EXPECT_LT(d.count, 110) << "dotted, not solid";
    GrafPtr thick = WindowPort();
    ML_PenSize(thick, 3, 3);
    ML_FrameGrayOval(thick, &box);
    const plat::Image image = Pixels(thick);
    EXPECT_EQ(image.At(30, 11), 0xA0A0A0u);

    GrafPtr arc = WindowPort();
    ML_PenSize(arc, 4, 4);
    ML_PenPat(arc, &kGrey);
    // Starting at the right, 180 degrees clockwise pass through the bottom to the left. The centre
    // is at y = 25, so a top of 24 allows one pixel.
    ML_FrameArc(arc, &box, 90, 180);
    const Coverage a = Cover(Pixels(arc));
    EXPECT_GT(a.count, 30);
    EXPECT_GE(a.top, 24) << "the lower half only";
    EXPECT_GE(a.left, 10);
    EXPECT_LE(a.right, 50);
}

TEST_F(PortTest, InversionsTwiceRestoreThePixels) {
    const Rect box{10, 10, 60, 50};
    GrafPtr port = WindowPort();
    // The stripe crosses the box and runs past both its sides, so the shapes invert pattern as
    // well as white.
    const Rect stripe{0, 20, 160, 30};
    ML_FillRect(port, &stripe, &kGrey);
    const plat::Image before = Pixels(port);
    using Invert = void (*)(GrafPtr, const Rect*);
    const std::pair<const char*, Invert> calls[] = {
        {"rectangle", ML_InvertRect},
        {"oval", ML_InvertOval},
        {"round rectangle", [](GrafPtr p, const Rect* r) { ML_InvertRoundRect(p, r, 16, 16); }},
        {"arc", [](GrafPtr p, const Rect* r) { ML_InvertArc(p, r, 45, 200); }},
    };
    for (const auto& [name, invert] : calls) {
        SCOPED_TRACE(name);
        invert(port, &box);
        const plat::Image once = Pixels(port);
        // Without this check a call that does nothing would pass the restore test below.
        EXPECT_NE(Marked(once), Marked(before));
        EXPECT_FALSE(Black(once, 9, 35)) << "nothing outside the shape";
        invert(port, &box);
        EXPECT_EQ(Marked(Pixels(port)), Marked(before));
    }
    ML_InvertRect(port, &box);
    const plat::Image rect = Pixels(port);
    EXPECT_TRUE(Black(rect, 59, 49));
    EXPECT_FALSE(Black(rect, 60, 49)) << "right and bottom are outside";
}

// Arcs drawn through a bitmap of the part the clip lets through: a shape
// reaching far past the clip gives, inside the clip, the pixels of the
// unclipped drawing and nothing outside it.
TEST_F(PortTest, ArcsCutByTheClipMatchTheUnclippedDrawing) {
    // The centre is (-105, 190) with radii 195 and 210. At x = 45 the curve is near y = 56, about
    // 50 degrees round from the top, so it passes through the clip.
    const Rect box{-300, -20, 90, 400};
    const Rect clip{20, 15, 70, 60};
    using Draw = void (*)(GrafPtr, const Rect*);
    const std::pair<const char*, Draw> calls[] = {
        {"inverted wedge", [](GrafPtr p, const Rect* r) { ML_InvertArc(p, r, 20, 120); }},
        {"patterned frame",
         [](GrafPtr p, const Rect* r) {
             ML_PenSize(p, 3, 3);
             ML_PenPat(p, &kGrey);
             ML_FrameArc(p, r, 20, 120);
         }},
    };
    for (const auto& [name, draw] : calls) {
        SCOPED_TRACE(name);
        GrafPtr whole = WindowPort();
        draw(whole, &box);
        const plat::Image expected = Pixels(whole);
        GrafPtr cut = WindowPort();
        ML_ClipRect(cut, &clip);
        draw(cut, &box);
        const plat::Image got = Pixels(cut);
        int differing = 0, inside = 0;
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x) {
                const bool in =
                    x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                // Outside the clip white is wanted whatever the full drawing has there, so a leak
                // past the clip counts as a difference.
                const uint32_t want = in ? expected.At(x, y) : 0xFFFFFF;
                differing += got.At(x, y) != want;
                inside += in && got.At(x, y) != 0xFFFFFF;
            }
        EXPECT_EQ(differing, 0);
        // Two blank images would also agree; this rules that out.
        EXPECT_GT(inside, 50) << "the arc crosses the clip";
    }
}

TEST_F(PortTest, RectangleIntersectionsAndPointPairs) {
    struct Case {
        const char* name;
        Rect a, b, out;
        Boolean result;
    };
    // Right and bottom are exclusive: 0..10 and 10..20 share no column, so touching rectangles do
    // not intersect. With nothing shared the result is all zeros and the return value 0.
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 2, 20, 8}, {5, 2, 10, 8}, 1},
        {"touching at an edge", {0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, 0},
        {"touching at a corner", {0, 0, 10, 10}, {10, 10, 20, 20}, {0, 0, 0, 0}, 0},
        {"one inside the other", {-5, -5, 50, 50}, {1, 2, 3, 4}, {1, 2, 3, 4}, 1},
        {"a turned-round one", {10, 0, 0, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}, 0},
        {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as neither answer, so the zeros of an empty intersection must really have been
        // written.
        Rect out{7, 7, 7, 7};
        EXPECT_EQ(SectRect(&c.a, &c.b, &out), c.result);
        EXPECT_EQ(out.left, c.out.left);
        EXPECT_EQ(out.top, c.out.top);
        EXPECT_EQ(out.right, c.out.right);
        EXPECT_EQ(out.bottom, c.out.bottom);
    }
    Rect r{};
    // Each coordinate is sorted by itself. Neither point is the top left corner: left -2 comes
    // from the second and top -4 from the first.
    Pt2Rect(MakePoint(30, -4), MakePoint(-2, 9), &r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, -4);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 9);
}

}  // namespace
}  // namespace qxtest
