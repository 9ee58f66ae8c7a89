// Regions: combining, queries and their data.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "qxtest/sandbox.h"
#include "tests/gdi_region_rects.h"
#include "win/errors.h"
#include "win/gdi.h"

// Found by argument lookup: RECT is a global type.
static bool operator==(const RECT& a, const RECT& b) {
    // The vector comparisons in these tests use this on each pair of rectangles, so both the edges
    // and the order in which a region lists its rectangles must match.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

using GdiRegions = qxtest::Sandbox;

// Two overlapping squares, combined each way: the banded rectangles and
// the complexity.
TEST_F(GdiRegions, CombineModes) {
    struct Case {
        int mode;
        int complexity;
        std::vector<RECT> rects;
    };
    // Rectangles go band by band from the top, and left to right within a band. For XOR, the rows
    // 5 to 10 have a at 0 to 10 and b at 5 to 15; the shared 5 to 10 drops out, which leaves 0 to
    // 5 and 10 to 15.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
        {RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
        {RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
        {RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}},
    };
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn fills a region that already exists, so the destination is made first, even though
    // it is empty.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity);
        EXPECT_EQ(RectsOf(out), c.rects);
    }
    // Touching rectangles merge; a region combined into itself.
    HRGN right = CreateRectRgn(10, 0, 20, 10);
    // From here a is 20 wide, as it is both source and destination. The shared edge at x = 10
    // disappears, so one rectangle is left and the result counts as simple.
    EXPECT_EQ(CombineRgn(a, a, right, RGN_OR), SIMPLEREGION);
    EXPECT_EQ(RectsOf(a), (std::vector<RECT>{{0, 0, 20, 10}}));
    EXPECT_EQ(CombineRgn(a, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(out, a, b, 9), ERROR);
    for (HRGN r : {a, b, out, right}) DeleteObject(r);
}

TEST_F(GdiRegions, Queries) {
    HRGN ring = CreateRectRgn(0, 0, 30, 30);
    HRGN hole = CreateRectRgn(10, 10, 20, 20);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    EXPECT_TRUE(PtInRegion(ring, 0, 0));
    EXPECT_FALSE(PtInRegion(ring, 15, 15));
    EXPECT_FALSE(PtInRegion(ring, 30, 5)) << "right edge outside";
    // The first lies wholly inside the hole. The second starts in the ring and ends in the hole at
    // (12, 12), and a partial overlap is enough for RectInRegion.
    const RECT inHole{11, 11, 19, 19}, across{5, 5, 12, 12};
    EXPECT_FALSE(RectInRegion(ring, &inHole));
    EXPECT_TRUE(RectInRegion(ring, &across));
    RECT box;
    EXPECT_EQ(GetRgnBox(ring, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 30, 30}));
    // The corner (0, 0) moves to (-5, 100), which the point queries below rely on.
    EXPECT_EQ(OffsetRgn(ring, -5, 100), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(ring, -5, 100));
    // The right edge is now at 25, so adding INT_MAX would overflow. The point query after it
    // shows that a failed move changes nothing.
    EXPECT_EQ(OffsetRgn(ring, INT_MAX, 0), ERROR) << "would leave 32 bits";
    EXPECT_TRUE(PtInRegion(ring, -5, 100)) << "left as it was";

    HRGN same = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(same, ring, nullptr, RGN_COPY);
    EXPECT_TRUE(EqualRgn(same, ring));
    SetRectRgn(same, 0, 0, 1, 1);
    EXPECT_FALSE(EqualRgn(same, ring));
    // Ten bytes cannot hold even the RGNDATAHEADER, so nothing is delivered and box serves only as
    // a non-null address.
    EXPECT_EQ(GetRegionData(ring, 10, reinterpret_cast<RGNDATA*>(&box)), 0u) << "buffer too small";
    for (HRGN r : {ring, hole, same}) DeleteObject(r);
}

TEST_F(GdiRegions, DataRoundTripAndAnyRectangles) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    CombineRgn(a, a, b, RGN_XOR);
    const DWORD size = GetRegionData(a, 0, nullptr);
    std::vector<char> data(size);
    GetRegionData(a, size, reinterpret_cast<RGNDATA*>(data.data()));
    HRGN back = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(EqualRgn(a, back));

    // Overlapping rectangles in any order become their union.
    struct {
        // Header and rectangles lie one after the other, as in RGNDATA. The third rectangle runs
        // from x = 3 to x = 3, so it is empty and must add nothing to the union.
        RGNDATAHEADER h;
        RECT r[3];
    } loose{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 3, 0, {}}, {{5, 5, 15, 15}, {0, 0, 10, 10}, {3, 3, 3, 9}}};
    HRGN u = ExtCreateRegion(nullptr, sizeof loose, reinterpret_cast<RGNDATA*>(&loose));
    HRGN expected = CreateRectRgn(0, 0, 10, 10);
    CombineRgn(expected, expected, b, RGN_OR);
    EXPECT_TRUE(EqualRgn(u, expected));
    XFORM scale{2, 0, 0, 2, 0, 0};
    EXPECT_EQ(ExtCreateRegion(&scale, sizeof loose, reinterpret_cast<RGNDATA*>(&loose)), nullptr);
    // One byte less and the third rectangle no longer fits the size given, though the header still
    // counts three.
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof loose - 1, reinterpret_cast<RGNDATA*>(&loose)), nullptr)
        << "count past the data";
    for (HRGN r : {a, b, back, u, expected}) DeleteObject(r);
}

}  // namespace
