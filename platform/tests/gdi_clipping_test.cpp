// The clip of a device context.
#include <gtest/gtest.h>

#include "qxtest/sandbox.h"
#include "win/gdi.h"

namespace {

using GdiClipping = qxtest::Sandbox;

// Holds a memory DC with a 32-bit bitmap selected into it for as long as a test needs them. The DC
// is created by its member initialiser before the bitmap, and the constructor's body then joins
// the two.
struct MemoryDc {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    MemoryDc(int w, int h) : bitmap(CreateBitmap(w, h, 1, 32, nullptr)) { SelectObject(dc, bitmap); }
    ~MemoryDc() {
        // The DC goes first, because a bitmap still selected into a DC can't be deleted.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // How many pixels of the w x h surface SetPixel changes.
    int Painted(int w, int h) const {
        // SetPixel gives CLR_INVALID where the clip shuts a pixel out, so the sum is the clip's
        // area. The pixels counted stay red, which later GetPixel checks rely on.
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += SetPixel(dc, x, y, RGB(255, 0, 0)) != CLR_INVALID;
        return n;
    }
};

TEST_F(GdiClipping, IntersectThenExclude) {
    MemoryDc m(40, 40);
    EXPECT_EQ(IntersectClipRect(m.dc, 10, 10, 20, 20), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(m.dc, 12, 12, 14, 14), COMPLEXREGION);
    // The 10 x 10 square less the 2 x 2 hole: 100 - 4 = 96.
    EXPECT_EQ(m.Painted(40, 40), 96);
    EXPECT_EQ(GetPixel(m.dc, 13, 13), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc, 11, 13), RGB(255, 0, 0));
    RECT box;
    // The box bounds the clip's outer edges, so the hole changes the complexity but not the box.
    EXPECT_EQ(GetClipBox(m.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 20);
}

TEST_F(GdiClipping, RegionsAreDeviceUnitsRectanglesLogical) {
    MemoryDc m(100, 100);
    // From here logical 0 is device 50, so device 0 reads back as logical -50.
    SetViewportOrgEx(m.dc, 50, 50, nullptr);
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    EXPECT_EQ(SelectClipRgn(m.dc, region), SIMPLEREGION);
    SetRectRgn(region, 0, 0, 1, 1);  // the clip is a copy
    RECT box;
    GetClipBox(m.dc, &box);
    EXPECT_EQ(box.left, -50) << "logical units";
    EXPECT_EQ(box.right, -40);
    // Logical -48 is device 2, while the far corner lies beyond the old clip. What remains is
    // device 2 to 10.
    EXPECT_EQ(IntersectClipRect(m.dc, -48, -48, 100, 100), SIMPLEREGION);
    GetClipBox(m.dc, &box);
    EXPECT_EQ(box.left, -48);

    // GetClipRgn hands out the application clip in device units.
    EXPECT_EQ(GetClipRgn(m.dc, region), 1);
    RECT device;
    GetRgnBox(region, &device);
    EXPECT_EQ(device.left, 2);
    // The offset moves the left edge from device 2 to 7.
    EXPECT_EQ(OffsetClipRgn(m.dc, 5, 0), SIMPLEREGION);
    GetClipRgn(m.dc, region);
    GetRgnBox(region, &device);
    EXPECT_EQ(device.left, 7);

    // A null region drops the application clip, so GetClipRgn then reports 0 and leaves the region
    // alone. The surface's right edge, device 100, is logical 50.
    EXPECT_EQ(SelectClipRgn(m.dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(m.dc, region), 0);
    GetClipBox(m.dc, &box);
    EXPECT_EQ(box.right, 50) << "the whole surface";
    DeleteObject(region);
}

TEST_F(GdiClipping, ExtSelectClipRgnModes) {
    struct Case {
        int mode;
        int complexity;
        RECT box;
    };
    // The clip starts as 0..20 square; the region is 10..30.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {10, 10, 20, 20}},  {RGN_OR, COMPLEXREGION, {0, 0, 30, 30}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 30, 30}},   {RGN_DIFF, COMPLEXREGION, {0, 0, 20, 20}},
        {RGN_COPY, SIMPLEREGION, {10, 10, 30, 30}},
    };
    HRGN start = CreateRectRgn(0, 0, 20, 20);
    HRGN region = CreateRectRgn(10, 10, 30, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new DC for each mode keeps one result from feeding the next. Both regions can be
        // reused, since selecting copies them.
        MemoryDc m(40, 40);
        SelectClipRgn(m.dc, start);
        EXPECT_EQ(ExtSelectClipRgn(m.dc, region, c.mode), c.complexity);
        RECT box;
        GetClipBox(m.dc, &box);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.right, c.box.right);
    }
    // This DC has no application clip. A null region is accepted with RGN_COPY alone, so RGN_AND
    // fails, and RGN_DIFF cuts 10..30 out of the 40 x 40 surface.
    MemoryDc m(40, 40);
    EXPECT_EQ(ExtSelectClipRgn(m.dc, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(ExtSelectClipRgn(m.dc, region, RGN_DIFF), COMPLEXREGION) << "the surface less the region";
    DeleteObject(start);
    DeleteObject(region);
}

}  // namespace
