// Mapping modes and MulDiv.
#include <gtest/gtest.h>

#include <climits>

#include "qxtest/sandbox.h"
#include "win/gdi.h"
#include "win/mul_div.h"

namespace {

using GdiMapping = qxtest::Sandbox;

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsOutOfRange) {
    struct Case {
        int number, numerator, denominator, result;
    };
    // 10 / 4 is 2.5 and gives 3, while 9 / 4 is 2.25 and gives 2; signs mirror this. -1 reports
    // failure: a zero denominator, or a result past 32 bits such as 100000 * 100000 / 3 =
    // 3,333,333,333. The product alone may be larger, as INT_MAX * INT_MAX / INT_MAX shows.
    const Case cases[] = {
        {10, 1, 4, 3},   {-10, 1, 4, -3}, {10, -1, 4, -3}, {10, 1, -4, -3}, {-10, -1, -4, -3},
        {9, 1, 4, 2},    {-9, 1, 4, -2},  {7, 1, 2, 4},    {-7, 1, 2, -4},  {0, 5, 3, 0},
        {5, 3, 0, -1},   {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, 1, 1, INT_MIN},
        {INT_MAX, 2, 1, -1}, {INT_MIN, -1, 1, -1}, {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {100000, 100000, 3, -1}, {300, 96, 72, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " * " << c.numerator << " / " << c.denominator);
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result);
    }
}

TEST_F(GdiMapping, ModesMapPointsAsDocumented) {
    // One DC serves all the cases. Its origins are never moved, so the mode and extents alone
    // decide the result.
    HDC dc = CreateCompatibleDC(nullptr);
    struct Case {
        const char* what;
        int mode;
        // Left at zero for modes with fixed scales; the loop takes a zero window width to mean
        // that there is nothing to set.
        SIZE window, viewport;  // set when the mode takes extents
        POINT logical, device;
    };
    // At 72 to 300, 1 maps to 4.17 and rounds to 4, while 18 gives exactly 75. The metric, English
    // and twips rows assume 96 pixels an inch with y pointing up: 1440 twips are one inch, 96
    // pixels, and y -720 is 48 pixels down. In the last row -1.5 becomes -2.
    const Case cases[] = {
        {"anisotropic 72 to 300", MM_ANISOTROPIC, {72, 72}, {300, 300}, {1, 1}, {4, 4}},
        {"anisotropic 72 to 300, far", MM_ANISOTROPIC, {72, 72}, {300, 300}, {18, 18}, {75, 75}},
        {"lo-english", MM_LOENGLISH, {}, {}, {100, -100}, {96, 96}},
        {"hi-english", MM_HIENGLISH, {}, {}, {1000, -500}, {96, 48}},
        {"twips", MM_TWIPS, {}, {}, {1440, -720}, {96, 48}},
        {"lo-metric", MM_LOMETRIC, {}, {}, {254, -127}, {96, 48}},
        {"hi-metric", MM_HIMETRIC, {}, {}, {2540, -2540}, {96, 96}},
        {"text", MM_TEXT, {}, {}, {-7, 9}, {-7, 9}},
        {"anisotropic rounds halves away from 0", MM_ANISOTROPIC, {2, 2}, {1, 1}, {-3, 3}, {-2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode has to come before the extents, which have no effect in modes with fixed
        // scales.
        SetMapMode(dc, c.mode);
        if (c.window.cx) {
            SetWindowExtEx(dc, c.window.cx, c.window.cy, nullptr);
            SetViewportExtEx(dc, c.viewport.cx, c.viewport.cy, nullptr);
        }
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
    }
    DeleteDC(dc);
}

TEST_F(GdiMapping, OriginsAndIsotropicExtents) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    // The window extents are set first because the viewport is fitted against them. The scales
    // asked for are 4 and 2, so x shrinks from 400 to 200 to match y.
    SetViewportExtEx(dc, 400, -200, nullptr);
    SIZE viewport;
    GetViewportExtEx(dc, &viewport);
    EXPECT_EQ(viewport.cx, 200) << "shrunk to the smaller scale, signs kept";
    EXPECT_EQ(viewport.cy, -200);

    SetWindowOrgEx(dc, 10, 10, nullptr);
    SetViewportOrgEx(dc, 50, 60, nullptr);
    // Adds to the origin just set, giving (51, 61).
    OffsetViewportOrgEx(dc, 1, 1, nullptr);
    // The point is 10 units from the window origin on each axis. At scales 2 and -2 that is 20
    // right of 51 and 20 up from 61: (71, 41). DPtoLP then undoes it.
    POINT p{20, 20};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 51 + 20);
    EXPECT_EQ(p.y, 61 - 20);
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 20);

    // Extents are fixed in the other modes.
    SetMapMode(dc, MM_TEXT);
    // Ignored in MM_TEXT, so the window extent stays 1.
    SetWindowExtEx(dc, 5, 5, nullptr);
    SIZE window;
    GetWindowExtEx(dc, &window);
    EXPECT_EQ(window.cx, 1);
    DeleteDC(dc);
}

// Where a logical unit is a pixel both ways (MM_TEXT, or equal extents) a
// point only moves by the origins; a result past 32 bits fails.
TEST_F(GdiMapping, OneToOneMappingsMoveAndFailPast32Bits) {
    HDC dc = CreateCompatibleDC(nullptr);
    struct Case {
        const char* what;
        int mode;
        POINT windowOrg, viewportOrg, logical;
        bool maps;
        POINT device;
    };
    // Device is logical - window origin + viewport origin: 7 - 10 + 3 = 0 and 7 + 20 + 4 = 31.
    // With a window origin of -10, INT_MAX - 10 lands exactly on INT_MAX, and one more no longer
    // fits.
    const Case cases[] = {
        {"text, origins", MM_TEXT, {10, -20}, {3, 4}, {7, 7}, true, {0, 31}},
        {"text, to the largest", MM_TEXT, {-10, 0}, {0, 0}, {INT_MAX - 10, 0}, true, {INT_MAX, 0}},
        {"text, past the largest", MM_TEXT, {-10, 0}, {0, 0}, {INT_MAX - 9, 0}, false, {}},
        {"text, past the smallest", MM_TEXT, {0, 0}, {0, -1}, {0, INT_MIN}, false, {}},
        {"anisotropic, equal extents", MM_ANISOTROPIC, {5, 5}, {-5, 0}, {0, 0}, true, {-10, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMapMode(dc, c.mode);
        if (c.mode == MM_ANISOTROPIC) {
            // Window and viewport match on each axis, so both scales are 1 even though the y
            // extents are negative.
            SetWindowExtEx(dc, 3, -4, nullptr);
            SetViewportExtEx(dc, 3, -4, nullptr);
        }
        // Origins outlast a change of mode, so every case sets both, zeros included.
        SetWindowOrgEx(dc, c.windowOrg.x, c.windowOrg.y, nullptr);
        SetViewportOrgEx(dc, c.viewportOrg.x, c.viewportOrg.y, nullptr);
        POINT p = c.logical;
        ASSERT_EQ(LPtoDP(dc, &p, 1), c.maps ? TRUE : FALSE);
        // After a failed mapping there is no device point to compare.
        if (!c.maps) continue;
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
    }
    DeleteDC(dc);
}

// Wherever a logical unit is at least one pixel, DPtoLP gives back the
// point LPtoDP mapped.
TEST_F(GdiMapping, DeviceAndBackWhereTheScaleIsAtLeastOne) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    // Window then viewport extents, giving scales of about 4.17, then -1 and 10, then 1.001 and 1.
    // Rounding to a pixel is off by at most half a pixel, which is no more than half a unit at
    // these scales, so rounding back recovers the point: 1 goes to 4, and 4 * 72 / 300 = 0.96 goes
    // back to 1.
    const SIZE extents[][2] = {{{72, 72}, {300, 300}}, {{3, 7}, {-3, 70}}, {{1000, -9}, {1001, -9}}};
    for (const auto& e : extents) {
        SetWindowExtEx(dc, e[0].cx, e[0].cy, nullptr);
        SetViewportExtEx(dc, e[1].cx, e[1].cy, nullptr);
        // An origin off zero puts the subtraction and its reversal to the test as well.
        SetWindowOrgEx(dc, -13, 17, nullptr);
        // The range crosses zero, so rounding is tried on both signs, and y takes the opposite
        // sign to x.
        for (int x = -500; x <= 500; x += 7) {
            POINT p{x, -x / 2};
            ASSERT_TRUE(LPtoDP(dc, &p, 1));
            ASSERT_TRUE(DPtoLP(dc, &p, 1));
            EXPECT_EQ(p.x, x);
            EXPECT_EQ(p.y, -x / 2);
        }
    }
    DeleteDC(dc);
}

}  // namespace
