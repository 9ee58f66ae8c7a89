// Regions: the calls' edge cases, random sequences of calls against
// pixman's regions (a library we did not write), and region drawing.
#include <gtest/gtest.h>
#include <pixman.h>

#include <random>

#include "graphics/tests/port_fixture.h"

namespace qxtest {
namespace {

// Edges follow half-open rectangles: left and top belong to the region, right and bottom do not. A
// rectangle with no width or with its edges swapped gives an empty region.
TEST_F(PortTest, RegionCallsAtTheirEdges) {
    HRGN region = NewRgn();
    EXPECT_TRUE(EmptyRgn(region)) << "a new region is empty";
    M_SetRectRgn(region, 10, 10, 10, 20);
    EXPECT_TRUE(EmptyRgn(region)) << "no width";
    M_SetRectRgn(region, 10, 20, 30, 10);
    EXPECT_TRUE(EmptyRgn(region)) << "turned round";
    // The widest span 16-bit coordinates allow: 32767 - (-32768) = 65535, more than an int16_t can
    // hold.
    M_SetRectRgn(region, -32768, 10, 32767, 20);
    EXPECT_FALSE(EmptyRgn(region));
    EXPECT_TRUE(PtInRgn(MakePoint(-32768, 10), region));
    EXPECT_FALSE(PtInRgn(MakePoint(0, 20), region)) << "bottom is outside";
    const Rect r{5, 5, 30, 40};
    RectRgn(region, &r);
    InsetRgn(region, 4, 4);
    // The box read below checks this pair as well as the inset: it must still be the 5, 5, 30, 40
    // set above.
    OpenRgn();
    CloseRgn(region);
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 5) << "insetting does nothing";
    EXPECT_EQ(box.bottom, 40);
    // The first starts at x = 30, the region's excluded right edge; the second shares just the
    // point (29, 39), the region's last.
    const Rect touching{30, 0, 40, 5}, inside{29, 39, 50, 50};
    EXPECT_FALSE(RectInRgn(&touching, region));
    EXPECT_TRUE(RectInRgn(&inside, region));
    SetEmptyRgn(region);
    SetEmptyRgn(nullptr);
    EXPECT_TRUE(EmptyRgn(region));
    DisposeRgn(region);
}

// Random sequences: each step sets a rectangle region and combines it with
// the running region, or offsets the running one; membership of every
// point of the area must agree with pixman's.
TEST_F(PortTest, RegionSequencesAgreeWithPixman) {
    // The fixed seed repeats the same sequences on each run, so a reported sequence number can be
    // replayed.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coordinate(-8, 72), operation(0, 5);
    for (int sequence = 0; sequence < 1000; ++sequence) {
        HRGN ours = NewRgn(), other = NewRgn();
        pixman_region32_t theirs, rect, scratch;
        pixman_region32_init(&theirs);
        pixman_region32_init(&scratch);
        std::string steps;
        for (int step = 0; step < 6; ++step) {
            // Separate initialisers draw the four numbers in a fixed order; as arguments of one
            // call their order would be unspecified.
            int l = coordinate(random), t = coordinate(random), r = coordinate(random),
                b = coordinate(random);
            M_SetRectRgn(other, static_cast<int16_t>(l), static_cast<int16_t>(t),
                         static_cast<int16_t>(r), static_cast<int16_t>(b));
            // Swapped or equal edges must count as empty on both sides; the unsigned casts would
            // turn a negative width into a huge one.
            if (l < r && t < b)
                pixman_region32_init_rect(&rect, l, t, static_cast<unsigned>(r - l),
                                          static_cast<unsigned>(b - t));
            else
                pixman_region32_init(&rect);
            const int op = operation(random);
            steps += std::to_string(op) + " ";
            switch (op) {
                // Two of the six codes are unions, so the running region gains area more often
                // than any single other operation changes it.
                case 0:
                case 1:
                    // The running region is both source and destination, so the calls are also
                    // tested writing over their own input.
                    UnionRgn(ours, other, ours);
                    pixman_region32_union(&theirs, &theirs, &rect);
                    break;
                case 2:
                    SectRgn(ours, other, ours);
                    pixman_region32_intersect(&theirs, &theirs, &rect);
                    break;
                case 3:
                    DiffRgn(ours, other, ours);
                    pixman_region32_subtract(&theirs, &theirs, &rect);
                    break;
                case 4:
                    XorRgn(ours, other, ours);
                    // Exclusive or is built from two differences. The part of rect outside theirs
                    // must be saved in scratch first, since the next line overwrites theirs.
                    pixman_region32_subtract(&scratch, &rect, &theirs);
                    pixman_region32_subtract(&theirs, &theirs, &rect);
                    pixman_region32_union(&theirs, &theirs, &scratch);
                    break;
                case 5:
                    M_OffsetRgn(ours, static_cast<int16_t>(l / 4), static_cast<int16_t>(t / 4));
                    pixman_region32_translate(&theirs, l / 4, t / 4);
                    break;
            }
            pixman_region32_fini(&rect);
        }
        int differences = 0;
        // Scanning stops after the first row that differs, so the count covers that row alone.
        for (int y = -12; y < 100 && differences == 0; ++y)
            for (int x = -12; x < 100; ++x)
                if ((PtInRgn(MakePoint(static_cast<int16_t>(x), static_cast<int16_t>(y)), ours) !=
                     0) != (pixman_region32_contains_point(&theirs, x, y, nullptr) != 0))
                    ++differences;
        EXPECT_EQ(differences, 0) << "sequence " << sequence << ": " << steps;
        EXPECT_EQ(EmptyRgn(ours) != 0, pixman_region32_not_empty(&theirs) == 0);
        pixman_region32_fini(&scratch);
        pixman_region32_fini(&theirs);
        DisposeRgn(other);
        DisposeRgn(ours);
        // Leaves only after both libraries' regions are released, and reports just the first
        // failing sequence.
        if (differences) break;
    }
}

TEST_F(PortTest, RegionDrawing) {
    HRGN region = NewRgn();
    M_SetRectRgn(region, 10, 10, 40, 30);
    GrafPtr frame = WindowPort();
    ML_PenSize(frame, 3, 2);
    ML_FrameRgn(frame, region);
    const plat::Image framed = Pixels(frame);
    // The frame lies inside the region: 30 - 2 * 3 = 24 and 20 - 2 * 2 = 16 stay clear, leaving
    // 600 - 384 = 216 marked.
    EXPECT_EQ(Marked(framed).size(), size_t{30 * 20 - 24 * 16}) << "3 wide and 2 high";
    // The inner corner: the frame covers columns 10 to 12 and rows 10 to 11, so (13, 12) is the
    // first clear pixel.
    EXPECT_TRUE(Black(framed, 12, 11));
    EXPECT_FALSE(Black(framed, 13, 12));

    GrafPtr paint = WindowPort();
    ML_PaintRgn(paint, region);
    EXPECT_EQ(Marked(Pixels(paint)).size(), size_t{600});
    const Pattern grey = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    ML_FillRgn(paint, region, &grey);
    // Half of the 600 pixels: the pattern's clear bits must paint white over the black left by the
    // paint above.
    EXPECT_EQ(Marked(Pixels(paint)).size(), size_t{300});
    ML_InvertRgn(paint, region);
    EXPECT_EQ(Marked(Pixels(paint)).size(), size_t{300}) << "grey turned round is grey";
    ML_EraseRgn(paint, region);
    EXPECT_TRUE(Marked(Pixels(paint)).empty());
    DisposeRgn(region);
}

}  // namespace
}  // namespace qxtest
