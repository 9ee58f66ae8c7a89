// The pixels of raster operations, fills, lines and shapes: the drawing
// conventions programs count on, as pixel sets on small memory surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/gdi.h"

namespace {

using GdiRaster = qxtest::Sandbox;
using Pixels = std::set<std::pair<int, int>>;

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A memory DC on a w x h 32-bit bitmap cleared to white, drawing in black
// with the null pen unless a test selects another.
struct Canvas {
    // The canvas owns all three handles. Tests must take their own pens and brushes out of dc
    // before deleting them.
    HDC dc;
    HBITMAP bitmap;
    // Made by the member initializer, so it exists before the constructor body selects it.
    HBRUSH black = CreateSolidBrush(kBlack);
    Canvas(int w = 64, int h = 64, bool mono = false) {
        // The bitmap's format comes from the screen DC. A new memory DC holds a 1-bit bitmap, and
        // one made compatible with that would be monochrome too.
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        SelectObject(dc, bitmap);
        // A new bitmap's contents are not defined, and Drawn() counts every pixel that is not
        // white, so it has to be cleared before use.
        PatBlt(dc, 0, 0, w, h, WHITENESS);
        SelectObject(dc, black);
        SelectObject(dc, GetStockObject(NULL_PEN));
    }
    ~Canvas() {
        // The DC goes first: the bitmap and the brush may still be selected into it, and a
        // selected object cannot be deleted.
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteObject(black);
    }
    // Pixels that are not white.
    Pixels Drawn() const {
        // Reads the surface itself and not through GetPixel, so a clip region or mapping mode left
        // in the DC does not change the answer.
        const auto image = plat::ImageOfDC(dc);
        Pixels out;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (image->At(x, y) != 0xFFFFFF) out.insert({x, y});
        return out;
    }
    // A COLORREF keeps red in its low byte while the image's pixels are 0xRRGGBB, so the channels
    // are put in the other order before comparing. RGB(255, 0, 0) is 0x0000FF as a COLORREF and
    // 0xFF0000 in the image.
    Pixels Of(COLORREF c) const {
        const auto image = plat::ImageOfDC(dc);
        Pixels out;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (image->At(x, y) ==
                    (uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c)))
                    out.insert({x, y});
        return out;
    }
};

// Right and bottom are exclusive, as in a RECT: Box(0, 0, 9, 9) holds 81 pixels, the last of them
// (8, 8).
Pixels Box(int l, int t, int r, int b) {
    Pixels out;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) out.insert({x, y});
    return out;
}

// Asks for each pixel of the canvas area, so parts of the region outside w x h do not show.
Pixels OfRegion(HRGN rgn, int w = 64, int h = 64) {
    Pixels out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (PtInRegion(rgn, x, y)) out.insert({x, y});
    return out;
}

// cx2 and cy2 are the sums of two mirrored pixel indices, twice the centre, which lets the centre
// lie between pixels. With 8, column 0 trades places with 8 and column 4 stays.
Pixels Mirror(const Pixels& p, int cx2, int cy2) {
    Pixels out;
    for (auto [x, y] : p) out.insert({cx2 - x, cy2 - y});
    return out;
}

TEST_F(GdiRaster, ConventionsAsPixelSets) {
    struct Case {
        const char* call;
        std::function<void(HDC)> draw;
        Pixels want;
    };
    const RECT ten{0, 0, 10, 10};
    // With the null pen, Rectangle stops one pixel short of where FillRect does: 0..10 gives 9 x 9
    // pixels, and 11 is needed to fill 10 x 10. LineTo leaves out its end point, so a line to x =
    // 10 paints columns 0 to 9.
    const Case cases[] = {
        {"FillRect 10",
         [&](HDC dc) { FillRect(dc, &ten, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); },
         Box(0, 0, 10, 10)},
        {"Rectangle 10, null pen", [](HDC dc) { Rectangle(dc, 0, 0, 10, 10); }, Box(0, 0, 9, 9)},
        {"Rectangle 11, null pen", [](HDC dc) { Rectangle(dc, 0, 0, 11, 11); }, Box(0, 0, 10, 10)},
        {"LineTo",
         [](HDC dc) {
             SelectObject(dc, GetStockObject(BLACK_PEN));
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 10, 0);
         },
         Box(0, 0, 10, 1)},
        {"Rectangle 10, mirrored corners", [](HDC dc) { Rectangle(dc, 10, 10, 0, 0); },
         Box(0, 0, 9, 9)},
        {"Polyline",
         [](HDC dc) {
             SelectObject(dc, GetStockObject(BLACK_PEN));
             // Each segment leaves out its end. The first paints (0, 0) to (0, 4), the second
             // starts on the corner (0, 5) and stops at (4, 5), so the corner is painted once and
             // (5, 5) not at all.
             const POINT p[] = {{0, 0}, {0, 5}, {5, 5}};
             Polyline(dc, p, 3);
         },
         [] {
             Pixels p = Box(0, 0, 1, 5);
             p.merge(Box(0, 5, 5, 6));
             return p;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A new canvas for each case, as some of them change the pen.
        Canvas canvas;
        c.draw(canvas.dc);
        EXPECT_EQ(canvas.Drawn(), c.want);
    }
}

TEST_F(GdiRaster, RectangleOutlineOnTheEdgePixels) {
    Canvas canvas;
    // A brush colour unlike the pen's tells the outline from the inside. The black ring is 100 -
    // 64 = 36 pixels, and the grey must fill exactly the 8 x 8 within it.
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    SelectObject(canvas.dc, grey);
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    ASSERT_TRUE(Rectangle(canvas.dc, 0, 0, 10, 10));
    Pixels ring = Box(0, 0, 10, 10);
    for (const auto& p : Box(1, 1, 9, 9)) ring.erase(p);
    EXPECT_EQ(canvas.Of(kBlack), ring);
    EXPECT_EQ(canvas.Of(RGB(128, 128, 128)), Box(1, 1, 9, 9));
    // Puts the canvas's own brush back, because grey cannot be deleted while it is selected.
    SelectObject(canvas.dc, canvas.black);
    DeleteObject(grey);
}

TEST_F(GdiRaster, EllipseAndItsRegionAgree) {
    for (const RECT r : {RECT{0, 0, 10, 10}, RECT{3, 5, 30, 17}, RECT{2, 2, 4, 9}}) {
        SCOPED_TRACE(r.right);
        Canvas canvas;
        ASSERT_TRUE(Ellipse(canvas.dc, r.left, r.top, r.right, r.bottom));
        const Pixels drawn = canvas.Drawn();
        HRGN rgn = CreateEllipticRgnIndirect(&r);
        // The region is made from the same rectangle as the drawing, so hit tests and clipping by
        // it match what was painted with the null pen.
        EXPECT_EQ(OfRegion(rgn), drawn);
        DeleteObject(rgn);
        // Symmetric about the centre of the box one pixel narrower and lower.
        EXPECT_EQ(Mirror(drawn, r.left + r.right - 2, r.top + r.bottom - 2), drawn);
    }
    Canvas canvas;
    Ellipse(canvas.dc, 0, 0, 10, 10);
    const Pixels e = canvas.Drawn();
    EXPECT_EQ(Mirror(e, 8, 8), e) << "symmetric about (4.5, 4.5)";
    // The 0..10 box paints columns and rows 0 to 8 only. The middle of the left and right edges is
    // reached, while column 9 and row 9 stay empty.
    EXPECT_TRUE(e.count({0, 4}) && e.count({8, 4}) && !e.count({9, 4}) && !e.count({4, 9}));
}

TEST_F(GdiRaster, HexagonIsASweptRectangle) {
    Canvas canvas;
    // The outline that a 3 x 2 box leaves when it slides from (10, 10) to (20, 30). The expected
    // pixels are computed from that movement, independently of any polygon filling.
    const POINT hexagon[] = {{10, 12}, {10, 10}, {13, 10}, {23, 30}, {23, 32}, {20, 32}};
    ASSERT_TRUE(Polygon(canvas.dc, hexagon, 6));
    // The pixels whose centre some 3 x 2 box [10 + 10t, 13 + 10t) x
    // [10 + 20t, 12 + 20t), 0 <= t <= 1, holds.
    Pixels swept;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Filling is decided at pixel centres, half a pixel in from the corner.
            const double cx = x + 0.5, cy = y + 0.5;
            // t ranges where each axis holds the centre; they must meet.
            const double tx0 = (cx - 13) / 10, tx1 = (cx - 10) / 10;  // (tx0, tx1]
            const double ty0 = (cy - 12) / 20, ty1 = (cy - 10) / 20;  // (ty0, ty1]
            // The pixel is covered if both axes hold its centre at the same moment. For (10, 10),
            // t may run to 0.05 in x and to 0.025 in y, so from 0 to 0.025 both hold. For (20,
            // 20), x needs t above 0.75 while y ends at 0.525, so it stays white.
            const double lo = std::max({tx0, ty0, 0.0}), hi = std::min({tx1, ty1, 1.0});
            if (lo < hi || (lo == hi && lo == 0.0 && tx0 < 0 && ty0 < 0)) swept.insert({x, y});
        }
    EXPECT_EQ(canvas.Drawn(), swept);
    HRGN rgn = CreatePolygonRgn(hexagon, 6, ALTERNATE);
    EXPECT_EQ(OfRegion(rgn), swept);
    DeleteObject(rgn);
}

TEST_F(GdiRaster, EqualRadialsGiveTheWholeEllipse) {
    Canvas ellipse, pie, arcWhole, ellipseOutline;
    Ellipse(ellipse.dc, 2, 3, 30, 21);
    // Both radials pass through (30, 12). Equal radials have to mean the full turn and not an
    // empty slice.
    Pie(pie.dc, 2, 3, 30, 21, 30, 12, 30, 12);
    EXPECT_EQ(pie.Drawn(), ellipse.Drawn());
    // Arc draws only an outline, so the ellipse compared with it needs a pen and no fill.
    for (HDC dc : {arcWhole.dc, ellipseOutline.dc}) {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
    }
    Arc(arcWhole.dc, 2, 3, 30, 21, 5, 5, 5, 5);
    Ellipse(ellipseOutline.dc, 2, 3, 30, 21);
    EXPECT_EQ(arcWhole.Drawn(), ellipseOutline.Drawn());
    // Without this, two empty canvases would pass as equal.
    EXPECT_FALSE(arcWhole.Drawn().empty());
    // A half pie (counter-clockwise from the right to the left radial) is the
    // top half.
    Canvas half;
    // The radials run through (20, 10) and (0, 10), level with the centre. Going counter-clockwise
    // from right to left passes over the top; a clockwise pie would paint the bottom half and fail
    // the row check.
    Pie(half.dc, 0, 0, 21, 21, 20, 10, 0, 10);
    for (auto [x, y] : half.Drawn()) EXPECT_LE(y, 10);
    EXPECT_TRUE(half.Drawn().count({10, 1}));
}

TEST_F(GdiRaster, InsideFrameKeepsAWideOutlineInTheBox) {
    Canvas canvas;
    HPEN frame = CreatePen(PS_INSIDEFRAME, 3, kBlack), centred = CreatePen(PS_SOLID, 3, kBlack);
    SelectObject(canvas.dc, frame);
    // A white inside counts as not drawn, so Drawn() gives the outline alone.
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    Rectangle(canvas.dc, 10, 10, 20, 20);
    // Three pixels inwards from every side of 10..20: columns 10 to 12 and 17 to 19, with 13 to 16
    // left free, and the rows likewise.
    Pixels ring = Box(10, 10, 20, 20);
    for (const auto& p : Box(13, 13, 17, 17)) ring.erase(p);
    EXPECT_EQ(canvas.Drawn(), ring);
    // A centred pen runs over the box's edge pixels, half outside.
    PatBlt(canvas.dc, 0, 0, 64, 64, WHITENESS);
    SelectObject(canvas.dc, centred);
    Rectangle(canvas.dc, 10, 10, 20, 20);
    // The same box with PS_SOLID: the left edge runs along column 10, so three pixels centred on
    // it are columns 9, 10 and 11. Row 15 is far enough from the corners to show only that edge.
    EXPECT_TRUE(canvas.Drawn().count({9, 15}) && canvas.Drawn().count({11, 15}) &&
                !canvas.Drawn().count({12, 15}));
    // frame left the DC when centred was selected, and centred leaves it here; both can then be
    // deleted.
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    DeleteObject(frame);
    DeleteObject(centred);
}

TEST_F(GdiRaster, DibScanLinesToTheDevice) {
    // A 2 x 4 bottom-up DIB of which scan lines 1 and 2 (image rows 2 and
    // 1) are given.
    struct {
        BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    } info;
    // 32-bit DIB pixels are 0x00RRGGBB, so the first scan line given is blue and the second red.
    const uint32_t lines[4] = {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000};
    Canvas canvas(2, 4);
    // The start scan is 1 and the count 2. Counted from the bottom of a 4-row image, scan 1 is row
    // 4 - 1 - 1 = 2 and scan 2 is row 1. So blue lands on row 2, red on row 1, and rows 0 and 3
    // stay white.
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, 2, 4, 0, 0, 1, 2, lines,
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 0, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 3), kWhite);
    // Any rop: StretchDIBits inverting what is there.
    EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 2, 4, 0, 0, 2, 2, lines,
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, DSTINVERT),
              2);
    // DSTINVERT takes nothing from the source: the white left at (0, 0) becomes black, although
    // the lines passed in hold only blue and red.
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), kBlack);
}

TEST_F(GdiRaster, HairlineStaysOneDevicePixel) {
    Canvas canvas(200, 200);
    // The extents set below take effect only in a mode that lets them be chosen; under MM_TEXT
    // they would be ignored. One logical unit then becomes 300/72, about 4.17 pixels.
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc, 72, 72, nullptr);
    SetViewportExtEx(canvas.dc, 300, 300, nullptr);
    // Width 0 means one device pixel under any mapping, while other widths scale: 3 units are 3 x
    // 300/72 = 12.5 pixels.
    HPEN hair = CreatePen(PS_SOLID, 0, kBlack), wide = CreatePen(PS_SOLID, 3, kBlack);
    SelectObject(canvas.dc, hair);
    MoveToEx(canvas.dc, 2, 10, nullptr);
    LineTo(canvas.dc, 40, 10);
    Pixels drawn = canvas.Drawn();
    // The line is level, so the number of different rows it touches is its thickness.
    std::set<int> rows;
    for (auto [x, y] : drawn) rows.insert(y);
    EXPECT_EQ(rows.size(), 1u);
    // A 3-unit pen is 12 or 13 device pixels.
    SelectObject(canvas.dc, wide);
    PatBlt(canvas.dc, 0, 0, 200, 200, WHITENESS);
    MoveToEx(canvas.dc, 10, 20, nullptr);
    LineTo(canvas.dc, 30, 20);
    rows.clear();
    for (auto [x, y] : canvas.Drawn()) rows.insert(y);
    EXPECT_GE(rows.size(), 12u);
    EXPECT_LE(rows.size(), 13u);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    DeleteObject(hair);
    DeleteObject(wide);
}

TEST_F(GdiRaster, PenStylesAndMixes) {
    Canvas canvas;
    HPEN dot = CreatePen(PS_DOT, 1, kBlack);
    SelectObject(canvas.dc, dot);
    // The gaps of a styled pen take the background colour when the mode is OPAQUE. Red sets them
    // apart from the black dots and from untouched white.
    SetBkColor(canvas.dc, RGB(255, 0, 0));
    SetBkMode(canvas.dc, TRANSPARENT);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 12, 0);
    // The dots are three pixels on and three off, starting with on at the line's first pixel; 12
    // pixels hold two full periods.
    EXPECT_EQ(canvas.Of(kBlack), (Pixels{{0, 0}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {8, 0}}));
    EXPECT_TRUE(canvas.Of(RGB(255, 0, 0)).empty());
    SetBkMode(canvas.dc, OPAQUE);
    MoveToEx(canvas.dc, 0, 1, nullptr);
    LineTo(canvas.dc, 12, 1);
    EXPECT_EQ(canvas.Of(RGB(255, 0, 0)),
              (Pixels{{3, 1}, {4, 1}, {5, 1}, {9, 1}, {10, 1}, {11, 1}}));
    // R2_NOT inverts what is under the pen; PS_NULL draws nothing.
    SetROP2(canvas.dc, R2_NOT);
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 3, 0);
    // The dot drawn here earlier was black, so inverting makes it white. A pen that ignored the
    // mix would leave it black.
    EXPECT_EQ(canvas.Of(kWhite).count({0, 0}), 1u);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    // Back to the ordinary mix, so that the check below depends on the null pen alone.
    SetROP2(canvas.dc, R2_COPYPEN);
    const Pixels before = canvas.Drawn();
    MoveToEx(canvas.dc, 0, 5, nullptr);
    LineTo(canvas.dc, 20, 5);
    EXPECT_EQ(canvas.Drawn(), before);
    DeleteObject(dot);
}

TEST_F(GdiRaster, StretchModes) {
    // 2 x 2 monochrome checkerboard, doubled.
    Canvas board(2, 2, true), big(4, 4);
    SetPixel(board.dc, 0, 0, kBlack);
    SetPixel(board.dc, 1, 1, kBlack);
    SetStretchBltMode(big.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(big.dc, 0, 0, 4, 4, board.dc, 0, 0, 2, 2, SRCCOPY));
    // Each source pixel becomes a 2 x 2 block, and the two black ones lie on the diagonal.
    Pixels want = Box(0, 0, 2, 2);
    want.merge(Box(2, 2, 4, 4));
    EXPECT_EQ(big.Drawn(), want);
    // Mirrored destination flips it.
    PatBlt(big.dc, 0, 0, 4, 4, WHITENESS);
    // Starting at x = 4 with width -4 covers the same columns 0 to 3 from right to left, which
    // moves the black blocks to the other diagonal.
    StretchBlt(big.dc, 4, 0, -4, 4, board.dc, 0, 0, 2, 2, SRCCOPY);
    want = Box(2, 0, 4, 2);
    want.merge(Box(0, 2, 2, 4));
    EXPECT_EQ(big.Drawn(), want);

    // A one-pixel black line on white, shrunk to half.
    Canvas line(8, 8), half(4, 4);
    // Row 3 is black. Halving pairs it with the white row 2 in destination row 1, so the mode has
    // to decide which of them survives.
    PatBlt(line.dc, 0, 3, 8, 1, BLACKNESS);
    struct Case {
        int mode;
        bool kept;
    };
    // BLACKONWHITE joins the pixels with AND, and black wins. WHITEONBLACK joins them with OR, and
    // the line vanishes into the white.
    for (const Case c : {Case{BLACKONWHITE, true}, Case{WHITEONBLACK, false}}) {
        SCOPED_TRACE(c.mode);
        PatBlt(half.dc, 0, 0, 4, 4, WHITENESS);
        SetStretchBltMode(half.dc, c.mode);
        StretchBlt(half.dc, 0, 0, 4, 4, line.dc, 0, 0, 8, 8, SRCCOPY);
        EXPECT_EQ(half.Drawn().empty(), !c.kept);
    }
}

// Stretches and mirrors take, for each destination pixel, the source pixel
// under its centre (COLORONCOLOR) or the AND of the pixels it covers
// (BLACKONWHITE shrinking); pixels whose samples fall outside the source
// are left alone. Every source pixel has a colour of its own, so a wrong
// sample or a row repeated where it should not be shows.
TEST_F(GdiRaster, StretchesSampleTheSourceUnderEachPixel) {
    constexpr int kW = 13, kH = 11;
    Canvas source(kW, kH);
    std::vector<COLORREF> colours;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Red names the column and green the row. The largest values, 17 x 12 + 3 = 207 and 19
            // x 10 + 5 = 195, stay below 256, so no two source pixels share a colour.
            SetPixel(source.dc, x, y, RGB(17 * x + 3, 19 * y + 5, (x * 7 + y * 3) & 0xFF));
            // Keeps the colour read back and not the one asked for, so the comparison holds even
            // if the surface cannot store it exactly.
            colours.push_back(GetPixel(source.dc, x, y));
        }
    struct Case {
        const char* name;
        // The destination rectangle and then the source rectangle, in StretchBlt's order. A
        // negative width or height runs left or up from the starting point.
        int dx, dy, dw, dh, sx, sy, sw, sh;
        int mode = COLORONCOLOR;
        bool clipped = false;
    };
    const Case cases[] = {
        {"enlarged by fractions", 1, 2, 40, 29, 0, 0, kW, kH},
        {"shrunk", 0, 0, 5, 4, 0, 0, kW, kH},
        {"shrunk one way, enlarged the other", 3, 3, 6, 50, 1, 2, 12, 9},
        {"mirrored destination", 50, 3, -37, 22, 1, 1, 11, 9},
        {"mirrored source", 2, 2, 30, 30, 12, 10, -12, -9},
        {"mirrored both ways twice", 60, 60, -47, -33, 12, 0, -11, 11},
        {"reaching past the source", 4, 4, 45, 41, 5, 6, 13, 11},
        {"through a clip of bands", 0, 0, 64, 64, 0, 0, kW, kH, COLORONCOLOR, true},
        {"shrunk, merged", 7, 9, 4, 3, 0, 0, kW, kH, BLACKONWHITE},
        {"shrunk, merged and mirrored", 20, 9, -6, 5, 0, 0, kW, kH, BLACKONWHITE},
    };
    // Two rectangles that do not touch, with rows 17 to 29 empty between them, so the stretch has
    // to stop and resume at the right source row.
    HRGN clip = CreateRectRgn(5, 3, 40, 17);
    HRGN part = CreateRectRgn(20, 30, 60, 50);
    CombineRgn(clip, clip, part, RGN_OR);
    DeleteObject(part);
    // Source pixels [lo, hi) that destination pixel i of the n from d0 takes.
    const auto samples = [](int i, int dn, int s0, int sn, bool flip, bool merge) {
        // Merging 13 pixels into 4, pixel 0 takes [0, 3) and pixel 3 takes [9, 13), so none is
        // lost. Otherwise the one under the centre is taken: enlarging 13 to 40, pixel 39 takes 79
        // x 13 / 80 = 12, the last one. An axis that does not shrink takes single samples in
        // merging mode as well.
        int64_t lo, hi;
        if (merge && sn > dn) {
            lo = int64_t{i} * sn / dn;
            hi = int64_t{i + 1} * sn / dn;
        } else {
            lo = (2 * int64_t{i} + 1) * sn / (2 * int64_t{dn});
            hi = lo + 1;
        }
        // Mirrored within the sn source pixels; the ends change places so that the range stays
        // half open. Of 13, [0, 1) becomes [12, 13).
        if (flip) std::tie(lo, hi) = std::pair{sn - hi, sn - lo};
        return std::pair{s0 + lo, s0 + hi};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas dest;
        SetStretchBltMode(dest.dc, c.mode);
        if (c.clipped) SelectClipRgn(dest.dc, clip);
        ASSERT_TRUE(StretchBlt(dest.dc, c.dx, c.dy, c.dw, c.dh, source.dc, c.sx, c.sy, c.sw, c.sh,
                               SRCCOPY));
        SelectClipRgn(dest.dc, nullptr);  // GetPixel reads only inside the clip
        // The left and top edges, whatever the sign: x = 50 with width -37 covers columns 13 to
        // 49, so dx0 is 13.
        const int dx0 = std::min(c.dx, c.dx + c.dw), dy0 = std::min(c.dy, c.dy + c.dh);
        const int sx0 = std::min(c.sx, c.sx + c.sw), sy0 = std::min(c.sy, c.sy + c.sh);
        // Two negative extents on one axis cancel out. In "mirrored both ways twice" both widths
        // are negative, so x is not flipped; of the heights only the destination's is, so y is.
        const bool flipX = (c.dw < 0) != (c.sw < 0), flipY = (c.dh < 0) != (c.sh < 0);
        const bool merge = c.mode == BLACKONWHITE;
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Whatever the stretch should not touch, outside its rectangle, outside the clip
                // or without a source, must still have the canvas's white.
                COLORREF want = kWhite;
                const int i = x - dx0, j = y - dy0;
                if (i >= 0 && i < std::abs(c.dw) && j >= 0 && j < std::abs(c.dh) &&
                    (!c.clipped || PtInRegion(clip, x, y))) {
                    const auto [xl, xh] =
                        samples(i, std::abs(c.dw), sx0, std::abs(c.sw), flipX, merge);
                    const auto [yl, yh] =
                        samples(j, std::abs(c.dh), sy0, std::abs(c.sh), flipY, merge);
                    // The whole range has to lie within the 13 x 11 source. "reaching past the
                    // source" asks for columns 5 to 17, of which only those up to 12 exist.
                    if (xl >= 0 && yl >= 0 && xh <= kW && yh <= kH) {
                        // All bits set is the neutral start for AND: a single sample comes out as
                        // its own colour, several as their merge.
                        want = 0xFFFFFF;
                        for (int64_t v = yl; v < yh; ++v)
                            for (int64_t u = xl; u < xh; ++u)
                                want &= colours[static_cast<size_t>(v * kW + u)];
                    }
                }
                // wrong rises only on a mismatch, since && skips it otherwise. The first three are
                // reported with their place, and the total is checked once at the end.
                if (GetPixel(dest.dc, x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0);
    }
    DeleteObject(clip);
}

TEST_F(GdiRaster, MaskedBrushCopy) {
    // 0xB8074A: the brush where the mask is 0, the destination where it is 1.
    Canvas mask(4, 1, true), dest(4, 1);
    // The mask's bits are 1 0 0 1: a new canvas is all white, and these two pixels become black.
    SetPixel(mask.dc, 1, 0, kBlack);
    SetPixel(mask.dc, 2, 0, kBlack);
    // The two pixels to be kept get different colours, black at 0 and blue at 3. Both coming
    // through proves that the old destination was used and not some constant.
    PatBlt(dest.dc, 0, 0, 4, 1, BLACKNESS);
    SetPixel(dest.dc, 3, 0, RGB(0, 0, 255));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dest.dc, red);
    ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 4, 1, mask.dc, 0, 0, 0xB8074A));
    EXPECT_EQ(GetPixel(dest.dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dest.dc, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dest.dc, 2, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dest.dc, 3, 0), RGB(0, 0, 255));
    SelectObject(dest.dc, dest.black);
    DeleteObject(red);
}

TEST_F(GdiRaster, MonochromeAndColourConversions) {
    Canvas mono(3, 1, true), colour(3, 1);
    // The bits are now 0 1 1.
    SetPixel(mono.dc, 0, 0, kBlack);
    // It is the destination DC's colours that a 1-bit source is expanded with, so they are set on
    // colour.dc.
    SetTextColor(colour.dc, RGB(0, 128, 0));
    SetBkColor(colour.dc, RGB(0, 0, 200));
    BitBlt(colour.dc, 0, 0, 3, 1, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(colour.dc, 0, 0), RGB(0, 128, 0)) << "0 bits: text colour";
    EXPECT_EQ(GetPixel(colour.dc, 1, 0), RGB(0, 0, 200)) << "1 bits: background colour";
    // Colour to monochrome: the source's background colour becomes white.
    SetBkColor(colour.dc, RGB(0, 128, 0));
    BitBlt(mono.dc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono.dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(mono.dc, 1, 0), kBlack);
}

TEST_F(GdiRaster, PatternFollowsTheBrushOrigin) {
    Canvas tile(8, 8, true);
    SetPixel(tile.dc, 0, 0, kBlack);
    SetPixel(tile.dc, 1, 0, kBlack);
    SetPixel(tile.dc, 0, 2, kBlack);
    // Borrowed from the canvas, which still owns and deletes it.
    HBITMAP pattern = static_cast<HBITMAP>(GetCurrentObject(tile.dc, OBJ_BITMAP));
    HBRUSH brush = CreatePatternBrush(pattern);
    Canvas at0(24, 24), at35(24, 24);
    // The origin is set before the brush is selected, as it applies to the brush selected next.
    SetBrushOrgEx(at35.dc, 3, 5, nullptr);
    for (HDC dc : {at0.dc, at35.dc}) {
        SelectObject(dc, brush);
        PatBlt(dc, 0, 0, 24, 24, PATCOPY);
    }
    Pixels shifted;
    // Moving the origin by (3, 5) moves the whole pattern. Wrapping at 24 is exact because 24 is a
    // multiple of the 8-pixel tile.
    for (auto [x, y] : at0.Drawn()) shifted.insert({(x + 3) % 24, (y + 5) % 24});
    EXPECT_EQ(at35.Drawn(), shifted);
    // Three black pixels in each of the 3 x 3 tiles. It also keeps two blank canvases from passing
    // the comparison above.
    EXPECT_EQ(at0.Drawn().size(), 27u);
    // The brush is selected into both DCs and has to leave both before it can be deleted.
    for (HDC dc : {at0.dc, at35.dc}) SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST_F(GdiRaster, FillsHonourTheClip) {
    Canvas canvas;
    IntersectClipRect(canvas.dc, 2, 2, 6, 6);
    const RECT all{0, 0, 10, 10};
    FillRect(canvas.dc, &all, canvas.black);
    EXPECT_EQ(canvas.Drawn(), Box(2, 2, 6, 6));
    SelectClipRgn(canvas.dc, nullptr);
    // With the clip gone, the black 4 x 4 square turns white and the white around it black, which
    // leaves 100 - 16 = 84 black pixels.
    InvertRect(canvas.dc, &all);
    Pixels inverted = Box(0, 0, 10, 10);
    for (const auto& p : Box(2, 2, 6, 6)) inverted.erase(p);
    EXPECT_EQ(canvas.Drawn(), inverted);
    // FrameRect: one pixel inside the rectangle; FrameRgn: w x h.
    PatBlt(canvas.dc, 0, 0, 64, 64, WHITENESS);
    const RECT frame{1, 1, 5, 4};
    FrameRect(canvas.dc, &frame, canvas.black);
    // The rectangle is 4 x 3 pixels, so a border one pixel wide leaves just (2, 2) and (3, 2)
    // free.
    Pixels ring = Box(1, 1, 5, 4);
    ring.erase({2, 2});
    ring.erase({3, 2});
    EXPECT_EQ(canvas.Drawn(), ring);
    PatBlt(canvas.dc, 0, 0, 64, 64, WHITENESS);
    HRGN rgn = CreateRectRgn(10, 10, 20, 20);
    FrameRgn(canvas.dc, rgn, canvas.black, 2, 3);
    // The 2 is the width of the upright sides and the 3 the height of the level ones: columns 12
    // to 17 and rows 13 to 16 stay free. Swapped arguments would give another hole.
    Pixels thick = Box(10, 10, 20, 20);
    for (const auto& p : Box(12, 13, 18, 17)) thick.erase(p);
    EXPECT_EQ(canvas.Drawn(), thick);
    SetROP2(canvas.dc, R2_NOT);
    PaintRgn(canvas.dc, rgn);
    // R2_NOT ignores the brush's colour and inverts the region: the frame turns white and the hole
    // it left turns black.
    EXPECT_EQ(canvas.Drawn(), Box(12, 13, 18, 17));
    DeleteObject(rgn);
}

// Shapes drawn through a clip of several bands with holes paint exactly
// the pixels they paint unclipped that the clip holds, each once: under
// R2_NOT a pixel painted twice would turn back to white. The same holds on
// a 24-bit section, whose rows are converted as they are drawn: a row left
// unwritten back would stay white.
TEST_F(GdiRaster, ShapesThroughABandedClip) {
    // Starts empty, and the rectangles are joined to it one at a time. They leave gaps beside and
    // below each other, so a single row of a shape can be cut into several pieces.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (const RECT r :
         {RECT{4, 2, 30, 9}, RECT{34, 2, 60, 9}, RECT{0, 12, 64, 20}, RECT{10, 20, 20, 40},
          RECT{26, 24, 40, 40}, RECT{44, 24, 64, 60}, RECT{0, 44, 14, 60}}) {
        HRGN part = CreateRectRgnIndirect(&r);
        CombineRgn(clip, clip, part, RGN_OR);
        DeleteObject(part);
    }
    // The five points are joined so that the edges cross. WINDING fills the middle of the star,
    // while ALTERNATE, a new DC's default, leaves it open, so the two polygon cases have different
    // inner edges.
    const POINT star[] = {{32, 0}, {44, 63}, {0, 20}, {63, 20}, {20, 63}};
    struct Case {
        const char* shape;
        std::function<void(HDC)> draw;
    };
    const Case cases[] = {
        {"Ellipse", [](HDC dc) { Ellipse(dc, 3, 1, 61, 58); }},
        {"Polygon, winding",
         [&](HDC dc) {
             SetPolyFillMode(dc, WINDING);
             Polygon(dc, star, 5);
         }},
        {"Polygon, alternate", [&](HDC dc) { Polygon(dc, star, 5); }},
        {"Pie with a pen",
         [](HDC dc) {
             SelectObject(dc, GetStockObject(BLACK_PEN));
             Pie(dc, 2, 2, 62, 62, 62, 10, 2, 40);
         }},
        {"RoundRect with a wide pen",
         [](HDC dc) {
             SelectObject(dc, CreatePen(PS_SOLID, 3, kBlack));
             RoundRect(dc, 5, 5, 58, 50, 20, 14);
             // SelectObject hands back the wide pen, which is deleted at once. Each call makes its
             // own pen, as the shape is drawn once on each canvas.
             DeleteObject(SelectObject(dc, GetStockObject(NULL_PEN)));
         }},
        // Shapes reaching far past the clip are worked only near it.
        {"Pie reaching past the canvas",
         [](HDC dc) {
             SelectObject(dc, CreatePen(PS_SOLID, 2, kBlack));
             Pie(dc, -900, -300, 40, 360, 60, 0, -900, 300);
             DeleteObject(SelectObject(dc, GetStockObject(NULL_PEN)));
         }},
        {"FrameRgn reaching past the canvas",
         [](HDC dc) {
             HRGN rgn = CreateEllipticRgn(-900, -300, 45, 360);
             FrameRgn(dc, rgn, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 4, 3);
             DeleteObject(rgn);
         }},
    };
    BITMAPINFO rgb{};
    // A positive height makes the section bottom-up, so its rows lie in memory in the opposite
    // order to the image.
    rgb.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, 64, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (const Case& c : cases) {
        // On white, R2_COPYPEN with black and R2_NOT give the same result if each pixel is painted
        // once. Only the second shows an even number of paintings.
        for (const auto& [mix, section] :
             {std::pair{R2_COPYPEN, false}, std::pair{R2_NOT, false}, std::pair{R2_NOT, true}}) {
            SCOPED_TRACE(std::string(c.shape) + (mix == R2_NOT ? ", R2_NOT" : "") +
                         (section ? ", 24-bit section" : ""));
            Canvas whole, clipped;
            if (section) {
                void* bits = nullptr;
                HBITMAP rows = CreateDIBSection(nullptr, &rgb, DIB_RGB_COLORS, &bits, nullptr, 0);
                ASSERT_TRUE(rows);
                // Frees the bitmap the section replaces. The section is then stored in the canvas,
                // whose destructor deletes it in place of the old one.
                DeleteObject(SelectObject(clipped.dc, rows));
                clipped.bitmap = rows;
                // The constructor cleared the earlier bitmap, not this one; a new section starts
                // with zero bytes, which is black.
                PatBlt(clipped.dc, 0, 0, 64, 64, WHITENESS);
            }
            for (Canvas* canvas : {&whole, &clipped}) SetROP2(canvas->dc, mix);
            SelectClipRgn(clipped.dc, clip);
            // The unclipped canvas is the reference: its pixels, cut down to the clip afterwards,
            // are what the clipped drawing has to match.
            c.draw(whole.dc);
            c.draw(clipped.dc);
            Pixels want;
            for (const auto& p : whole.Drawn())
                if (PtInRegion(clip, p.first, p.second)) want.insert(p);
            // A shape that paints nothing inside the clip would make the comparison below
            // meaningless.
            EXPECT_FALSE(want.empty());
            EXPECT_EQ(clipped.Drawn(), want);
        }
    }
    DeleteObject(clip);
}

// Ellipses from a few pixels across to boxes at the shapes' limit keep the
// exact edge: a pixel is drawn when its centre (X, Y from the box's centre,
// doubled) has X^2 B^2 + Y^2 A^2 <= A^2 B^2 for the box's doubled
// semi-axes A and B.
TEST_F(GdiRaster, EllipsesKeepTheirExactEdge) {
    // Thin boxes, ordinary ones, and boxes up to nearly 2^28 pixels wide or high, placed so that
    // their curve can be compared within the 64 x 64 canvas.
    const RECT boxes[] = {{3, 5, 30, 17},
                          {0, 0, 64, 64},
                          {10, 2, 12, 61},
                          {-7, 20, 71, 23},
                          {-(1 << 26), -(1 << 26), 40, 50},
                          {-(1 << 27), 10, (1 << 27) - 3, 54},
                          {5, -(1 << 27) + 7, 60, (1 << 27) - 11},
                          {-100000, -70000, 131072, 65536},
                          {-32700, -32700, 67, 67}};
    for (const RECT& r : boxes) {
        SCOPED_TRACE(r.left);
        Canvas canvas;
        ASSERT_TRUE(Ellipse(canvas.dc, r.left, r.top, r.right, r.bottom));
        // The null pen fills the box one pixel narrower and lower.
        const __int128 a = int64_t{r.right} - 1 - r.left, b = int64_t{r.bottom} - 1 - r.top;
        Pixels want;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Everything is doubled so that pixel centres and the box's centre are whole
                // numbers. For the box 0..64, a is 63: at x = 0, px is 1 - 63 = -62 and lies
                // within it, at x = 63 it is 127 - 63 = 64 and does not, so column 63 stays white.
                const __int128 px = 2 * int64_t{x} + 1 - (int64_t{r.left} + r.right - 1),
                               py = 2 * int64_t{y} + 1 - (int64_t{r.top} + r.bottom - 1);
                // With semi-axes near 2^26 the products reach about 2^104, hence the 128-bit
                // integers. No rounding enters, so a pixel exactly on the edge is decided too.
                if (px * px * b * b + py * py * a * a <= a * a * b * b) want.insert({x, y});
            }
        EXPECT_EQ(canvas.Drawn(), want);
    }
}

TEST_F(GdiRaster, CountsAndCoordinatesFromStoredDataAreChecked) {
    Canvas canvas;
    // A coordinate of 2^28 is past the limit, while boxes reaching 2^27 are drawn in the test
    // above.
    const POINT far[] = {{0, 0}, {1 << 28, 0}, {0, 5}};
    const POINT ok[] = {{0, 0}, {5, 0}, {0, 5}};
    // The second polygon has a single point and must be refused. The counts add up to 4 while ok
    // holds 3 points, so the refusal has to come before the points are read.
    const INT counts[] = {3, 1};
    // Cleared first, so the code found below can only come from the refused Polygon.
    SetLastError(0);
    EXPECT_FALSE(Polygon(canvas.dc, far, 3));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Polygon(canvas.dc, ok, 1));
    EXPECT_FALSE(Polygon(canvas.dc, ok, -5));
    EXPECT_FALSE(Polyline(canvas.dc, ok, 1));
    EXPECT_FALSE(PolyPolygon(canvas.dc, ok, counts, 2));
    EXPECT_FALSE(CreatePolygonRgn(ok, 2, ALTERNATE));
    EXPECT_FALSE(CreatePolygonRgn(far, 3, ALTERNATE));
    // 7 is neither ALTERNATE nor WINDING; the points themselves are valid, so only the fill mode
    // can be the reason for failing.
    EXPECT_FALSE(CreatePolygonRgn(ok, 3, 7));
    EXPECT_FALSE(CreatePolyPolygonRgn(ok, counts, 2, WINDING));
    EXPECT_FALSE(CreateEllipticRgn(0, 0, 1 << 28, 5));
    // A refused call draws nothing at all, not even the part of the figure that would have been
    // valid.
    EXPECT_EQ(canvas.Drawn(), Pixels{});
}

}  // namespace
