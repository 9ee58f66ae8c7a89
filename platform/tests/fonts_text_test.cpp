// Fonts and text: the relations between measuring and drawing, the face
// table's choices, raster faces, escapement and the fonts folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>
#include <vector>

#include "fonts/face_table.h"
#include "fonts/font_settings.h"
#include "fonts_canvas.h"
#include "qxtest/sandbox.h"
#include "plat/ui.h"
#include "win/files.h"
#include "win/metrics.h"
#include "win/mul_div.h"
#include "win/profile.h"

namespace {

using Fonts = qxtest::Sandbox;
using qxtest::Canvas;

// Checks text output by relations that need no stored pictures: extents against sums of character
// widths, the moved current position against the extent, and the box of drawn pixels against the
// metrics. UseDpi gives a DC another resolution or makes it a printer, and heights in points must
// be converted with that same resolution. Settings such as alignment, extra spacing and map mode
// stay in the DC, so the loops put them back before the next round. Other tests cover the mapping
// of names to faces, stock fonts, clipping, smoothing and the glyph cache.
void UseDpi(HDC dc, int dpi, bool printer = false, std::vector<plat::fonts::Face> deviceFaces = {}) {
    auto device = std::make_shared<plat::fonts::Device>();
    device->dpiX = device->dpiY = dpi;
    device->printer = printer;
    device->deviceFaces = std::move(deviceFaces);
    plat::fonts::SetDeviceOf(dc, device);
}

// Adds up the widths one character at a time, which equals the extent only while nothing is kerned
// or spaced. The loop takes unsigned char because a negative char would turn into a huge character
// code.
int Sum(HDC dc, const std::string& text) {
    int total = 0;
    for (unsigned char c : text) {
        INT w = 0;
        GetCharWidth32A(dc, c, c, &w);
        total += w;
    }
    return total;
}

const std::string kText = "Sphinx of black quartz, judge my vow!";
// Long enough that the rounding of single widths to whole pixels nearly cancels out in the one per
// cent comparison of resolutions.
const std::string kLongText =
    "The quick brown fox jumps over the lazy dog; 0123456789 (THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG).";

// The relations that must hold exactly, over faces, sizes and resolutions.
TEST_F(Fonts, MeasuringAgreesWithDrawing) {
    const char* faces[] = {"Arial", "Times New Roman", "Courier New", "MS Sans Serif", "MS Serif", "Courier"};
    const int points[] = {8, 9, 10, 12, 18, 36};
    struct Style {
        int weight;
        bool italic;
    };
    const Style styles[] = {{FW_NORMAL, false}, {FW_BOLD, false}, {FW_NORMAL, true}};
    Canvas canvas(1400, 320);
    HDC dc = canvas.dc;
    for (const char* face : faces)
        for (const Style& style : styles)
            for (int pt : points) {
                // Carries the extent from the 96 dpi round into the 300 dpi round, so 96 has to
                // stay first in the list below.
                double extent96 = 0;
                for (int dpi : {96, 300}) {
                    SCOPED_TRACE(std::string(face) + " " + std::to_string(pt) + "pt " + std::to_string(dpi) +
                                 "dpi weight " + std::to_string(style.weight) + (style.italic ? " italic" : ""));
                    UseDpi(dc, dpi);
                    // Negative heights measure the character without its internal leading: 12
                    // points are 16 pixels at 96 dpi and 50 at 300.
                    canvas.Use(-MulDiv(pt, dpi, 72), face, style.weight, style.italic);
                    const int extent = canvas.Extent(kText);
                    EXPECT_EQ(extent, Sum(dc, kText));

                    SetTextCharacterExtra(dc, 3);
                    // Four characters have three gaps: the extra is not counted after the last
                    // one.
                    EXPECT_EQ(canvas.Extent("iiii"), 4 * Sum(dc, "i") + 3 * 3);
                    SetTextCharacterExtra(dc, 0);

                    // TA_UPDATECP from x = 10: the position moves by the extent, and
                    // upright ink ends within it plus the overhang.
                    canvas.Clear();
                    // Under TA_UPDATECP the text starts at the current position, and the
                    // coordinates given to TextOutA are ignored.
                    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
                    MoveToEx(dc, 10, 300, nullptr);
                    TextOutA(dc, 0, 0, kText.data(), static_cast<int>(kText.size()));
                    POINT cp{};
                    GetCurrentPositionEx(dc, &cp);
                    EXPECT_EQ(cp.x, 10 + extent);
                    EXPECT_EQ(cp.y, 300);
                    // Slanted glyphs may lean out past their advance, and from 10 + 1390 = 1400 on
                    // the text would run off the canvas.
                    if (!style.italic && extent < 1390) {
                        EXPECT_LE(canvas.Ink()->right, 10 + extent + canvas.Metrics().tmOverhang);
                    }

                    // 7 over 3 blanks: 3, 2 and 2, then in every extent.
                    const std::string spaced = "a b c d";
                    const int plain = canvas.Extent(spaced);
                    SetTextJustification(dc, 7, 3);
                    INT dx[7] = {};
                    SIZE size{};
                    // The partial extents end behind each character, so dx[1] - dx[0] is the width
                    // of the first blank, at index 1. Of the 7 pixels every blank gets 2 and the
                    // first takes the one left over.
                    GetTextExtentExPointA(dc, spaced.data(), 7, -1, nullptr, dx, &size);
                    EXPECT_EQ(size.cx, plain + 7);
                    const int blank = Sum(dc, " ");
                    EXPECT_EQ(dx[1] - dx[0], blank + 3);
                    EXPECT_EQ(dx[3] - dx[2], blank + 2);
                    EXPECT_EQ(dx[5] - dx[4], blank + 2);
                    EXPECT_EQ(canvas.Extent(spaced), plain + 7);
                    // Left in place, the justification would widen every later text that holds
                    // blanks.
                    SetTextJustification(dc, 0, 0);

                    // Vertical alignment: baseline row and cell top.
                    const TEXTMETRICA tm = canvas.Metrics();
                    canvas.Clear();
                    SetTextAlign(dc, TA_BASELINE);
                    TextOutA(dc, 20, 100, "H", 1);
                    const RECT onBaseline = *canvas.Ink();
                    // H stands on the baseline without going below it. The ink's bottom is
                    // exclusive, so row 99 is the last one drawn.
                    EXPECT_EQ(onBaseline.bottom, 100);
                    canvas.Clear();
                    SetTextAlign(dc, TA_TOP);
                    TextOutA(dc, 20, 100, "H", 1);
                    // With TA_TOP the y is the top of the cell, and the baseline lies the ascent
                    // below it.
                    EXPECT_EQ(canvas.Ink()->bottom, 100 + tm.tmAscent);

                    // The same size in points (twips here) at both resolutions: the
                    // device extents keep the ratio of the resolutions within 1 %.
                    if (tm.tmPitchAndFamily & TMPF_TRUETYPE) {
                        // A twip is a twentieth of a point, 1440 to the inch, so 12 points are 240
                        // units at any resolution.
                        SetMapMode(dc, MM_TWIPS);
                        canvas.Use(-pt * 20, face, style.weight, style.italic);
                        // Back from twips to device pixels: 14400 units are 960 pixels at 96 dpi
                        // and 3000 at 300.
                        const double device = canvas.Extent(kLongText) * dpi / 1440.0;
                        if (dpi == 96) {
                            extent96 = device;
                        } else {
                            EXPECT_NEAR(device, extent96 * 300 / 96, extent96 * 300 / 96 * 0.01);
                        }
                        // The next round gives its heights and positions in pixels again.
                        SetMapMode(dc, MM_TEXT);
                    }
                }
            }
}

TEST_F(Fonts, RasterFacesComeInTheirSizes) {
    Canvas canvas(100, 100);
    // Selects the face at a point size, converted at 96 dpi, and returns the cell height of the
    // font that was really chosen.
    auto height = [&](int pt) {
        canvas.Use(-MulDiv(pt, 96, 72), "MS Sans Serif");
        return canvas.Metrics().tmHeight;
    };
    canvas.Use(-MulDiv(12, 96, 72), "MS Sans Serif");
    const TEXTMETRICA tm = canvas.Metrics();
    EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE), 0);
    EXPECT_EQ(canvas.Face(), "MS Sans Serif");
    // 11 points ask for 15 pixels and 10 points for 13, yet both get the same font: a raster face
    // has only fixed sizes, and this request falls back to the smaller one.
    EXPECT_EQ(height(11), height(10));
    EXPECT_NE(height(12), height(10));
    // A request for 30 points gets no more than the size for 24.
    EXPECT_EQ(height(30), height(24));
    // Never stretched by a width.
    canvas.Use(CreateFontA(-16, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif"));
    const int narrow = canvas.Extent(kText);
    canvas.Use(-16, "MS Sans Serif");
    // The width of 40 asked for above must change nothing, so both extents are equal.
    EXPECT_EQ(narrow, canvas.Extent(kText));

    // On a printer the same request is its TrueType counterpart.
    UseDpi(canvas.dc, 300, true);
    // The height is worked out for the printer's 300 dpi: 11 points become 46 pixels.
    canvas.Use(-MulDiv(11, 300, 72), "MS Sans Serif");
    EXPECT_EQ(canvas.Face(), "Arial");
    EXPECT_TRUE(canvas.Metrics().tmPitchAndFamily & TMPF_TRUETYPE);
}

TEST_F(Fonts, NamesMapToFaces) {
    struct Case {
        const char* name;
        BYTE pitchAndFamily;
        const char* face;
    };
    // Known names are replaced or matched without regard to case. An unknown name falls back on
    // the family, but a fixed pitch outweighs it: FF_SWISS alone gives Arial, with FIXED_PITCH it
    // gives Courier New.
    const Case cases[] = {
        {"Helv", 0, "MS Sans Serif"},
        {"Helvetica", 0, "Arial"},
        {"Tms Rmn", 0, "MS Serif"},
        {"Wingdings", 0, "Symbol"},
        {"times new roman", 0, "Times New Roman"},
        {"No Such Face", FF_ROMAN, "Times New Roman"},
        {"No Such Face", FF_MODERN, "Courier New"},
        {"No Such Face", FIXED_PITCH | FF_SWISS, "Courier New"},
        {"No Such Face", FF_SWISS, "Arial"},
        {"", 0, "Arial"},
    };
    Canvas canvas(10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Use(CreateFontA(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.pitchAndFamily, c.name));
        EXPECT_EQ(canvas.Face(), c.face);
    }
    // The defaults were written to WIN.INI, and an entry there is followed.
    char to[32] = "";
    GetProfileStringA("FontSubstitutes", "Helvetica", "", to, sizeof to);
    EXPECT_STREQ(to, "Arial");
    // Written after fonts have already been mapped, so the entry must take effect for the next
    // font without a restart.
    WriteProfileStringA("FontSubstitutes", "Geneva", "Courier New");
    canvas.Use(-12, "Geneva");
    EXPECT_EQ(canvas.Face(), "Courier New");
}

TEST_F(Fonts, StockFontsAndLogicalFonts) {
    Canvas canvas(10, 10);
    EXPECT_EQ(canvas.Face(), "System");  // a new DC's font
    for (int i : {SYSTEM_FONT, SYSTEM_FIXED_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT, OEM_FIXED_FONT,
                  DEVICE_DEFAULT_FONT, DEFAULT_GUI_FONT}) {
        HGDIOBJ f = GetStockObject(i);
        EXPECT_EQ(GetObjectType(f), static_cast<DWORD>(OBJ_FONT)) << i;
        // Deleting a stock object reports success but does nothing; the second type check proves
        // that the handle still names a font.
        EXPECT_TRUE(DeleteObject(f));
        EXPECT_EQ(GetObjectType(f), static_cast<DWORD>(OBJ_FONT)) << i;
    }
    SelectObject(canvas.dc, GetStockObject(OEM_FIXED_FONT));
    EXPECT_EQ(canvas.Metrics().tmCharSet, OEM_CHARSET);
    EXPECT_EQ(canvas.Metrics().tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // fixed pitch: bit clear

    HFONT f = CreateFontA(-20, 0, 0, 0, FW_BOLD, 1, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    canvas.Use(f);
    const TEXTMETRICA tm = canvas.Metrics();
    // A negative height asks for the character height, which is the cell less the internal
    // leading. The positive height further down is the cell itself.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_TRUE(tm.tmItalic && tm.tmUnderlined);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // The canvas still has the font selected, and a selected font cannot be deleted.
    EXPECT_FALSE(DeleteObject(f));  // selected

    // A positive height is the cell.
    canvas.Use(30, "Times New Roman");
    EXPECT_EQ(canvas.Metrics().tmHeight, 30);
    // Zero is twelve points.
    canvas.Use(0, "Arial");
    // Twelve points at 96 dpi are 12 * 96 / 72 = 16 pixels.
    EXPECT_EQ(canvas.Metrics().tmHeight - canvas.Metrics().tmInternalLeading, 16);
}

TEST_F(Fonts, EscapementTurnsTextAndPosition) {
    Canvas canvas(300, 300);
    // Escapement counts tenths of a degree anticlockwise, so 900 runs the text straight up.
    canvas.Use(-20, "Arial", FW_NORMAL, false, 900);
    const int extent = canvas.Extent("HHHHHH");
    SetTextAlign(canvas.dc, TA_UPDATECP | TA_BASELINE);
    MoveToEx(canvas.dc, 100, 250, nullptr);
    TextOutA(canvas.dc, 0, 0, "HHHHHH", 6);
    POINT cp{};
    GetCurrentPositionEx(canvas.dc, &cp);
    EXPECT_EQ(cp.x, 100);
    // Upwards means a smaller y: the position moves by the whole extent along the baseline, and x
    // stays as it was.
    EXPECT_EQ(cp.y, 250 - extent);
    const RECT ink = *canvas.Ink();
    // Six letters in a column are much taller than wide; upright text would fail here.
    EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left));
    EXPECT_LE(ink.right, 100);  // upwards, the glyphs' tops to the left
    EXPECT_NEAR(ink.bottom, 250, 2);
    EXPECT_NEAR(ink.top, 250 - extent, 3);

    // Opaque: the background box turns with the text, the cell across the
    // baseline and the extent along it.
    canvas.Clear();
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    // The first drawing moved the current position up by the extent, so it is set back before the
    // text is drawn again.
    MoveToEx(canvas.dc, 100, 250, nullptr);
    TextOutA(canvas.dc, 0, 0, "HHHHHH", 6);
    const TEXTMETRICA tm = canvas.Metrics();
    const RECT box = *canvas.Ink();
    // Turned by 90 degrees, the ascent extends to the left of the baseline at x = 100 and the
    // descent to the right.
    EXPECT_EQ(box.left, 100 - tm.tmAscent);
    EXPECT_EQ(box.right, 100 + tm.tmDescent);
    EXPECT_EQ(box.top, 250 - extent);
    EXPECT_EQ(box.bottom, 250);
    EXPECT_EQ(GetPixel(canvas.dc, 100 - tm.tmAscent, 250 - extent), RGB(0, 0, 255));
}

TEST_F(Fonts, OpaqueBoxesUnderlineAndClipping) {
    Canvas canvas(200, 60);
    canvas.Use(CreateFontA(-20, 0, 0, 0, 0, 0, TRUE, 0, 0, 0, 0, 0, 0, "Arial"));
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    TextOutA(canvas.dc, 10, 10, "ab", 2);
    const TEXTMETRICA tm = canvas.Metrics();
    // In opaque mode the background counts as ink, so the box found is the whole text cell and not
    // just the glyphs.
    const RECT ink = *canvas.Ink();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 10);
    EXPECT_EQ(ink.right, 10 + canvas.Extent("ab"));
    EXPECT_EQ(ink.bottom, 10 + tm.tmHeight);
    EXPECT_EQ(GetPixel(canvas.dc, 10, 10), RGB(0, 0, 255));

    // The underline runs under the whole text, inside the cell.
    canvas.Clear();
    // Dots stand on the baseline, so black pixels below it can only come from the underline.
    TextOutA(canvas.dc, 10, 10, "..", 2);
    bool underlined = true;
    for (int x = 10; x < 10 + canvas.Extent(".."); ++x) {
        bool any = false;
        // One black pixel anywhere in the descent is enough for a column, so neither the depth nor
        // the thickness of the line is fixed.
        for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight; ++y) any |= GetPixel(canvas.dc, x, y) == 0;
        underlined &= any;
    }
    EXPECT_TRUE(underlined);

    // ETO_CLIPPED keeps the glyphs inside the rectangle; ETO_OPAQUE fills it.
    canvas.Clear();
    canvas.Use(-20, "Arial");
    const RECT box{20, 15, 40, 30};
    SetBkColor(canvas.dc, RGB(255, 0, 0));
    // The text starts left of the box and above it and is wider than it, so without clipping the
    // ink would pass the edges checked below.
    ExtTextOutA(canvas.dc, 10, 10, ETO_CLIPPED | ETO_OPAQUE, &box, "WWWW", 4, nullptr);
    const RECT clipped = *canvas.Ink();
    EXPECT_EQ(clipped.left, 20);
    EXPECT_EQ(clipped.top, 15);
    EXPECT_EQ(clipped.right, 40);
    EXPECT_EQ(clipped.bottom, 30);
    // Right and bottom are exclusive: (39, 29) is the last pixel inside the box.
    EXPECT_EQ(GetPixel(canvas.dc, 39, 29), RGB(255, 0, 0));

    // A caller's advances place the glyphs; exactly count entries are read.
    canvas.Clear();
    SetBkMode(canvas.dc, TRANSPARENT);
    const INT dx[2] = {50, 50};
    SetTextAlign(canvas.dc, TA_UPDATECP);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    ExtTextOutA(canvas.dc, 0, 0, 0, nullptr, "ll", 2, dx);
    POINT cp{};
    GetCurrentPositionEx(canvas.dc, &cp);
    // The position moves by 50 + 50, the caller's advances, and not by the width of the two
    // letters.
    EXPECT_EQ(cp.x, 100);
}

// Text ignores the DC's mix: glyphs, opaque boxes and backgrounds,
// underlines and strike-outs, upright and turned, come out as under
// R2_COPYPEN.
TEST_F(Fonts, TextIgnoresTheMix) {
    // Draws the same scene on a fresh canvas for each mix, so that no result depends on the one
    // before, and returns its raw 32-bit pixels.
    auto draw = [](int rop2) {
        Canvas canvas(160, 120);
        SetROP2(canvas.dc, rop2);
        SetBkMode(canvas.dc, OPAQUE);
        SetBkColor(canvas.dc, RGB(0, 0, 255));
        SetTextColor(canvas.dc, RGB(200, 30, 0));
        // Lies above the text, so the rectangle of ETO_OPAQUE and the background of the text cell
        // are both seen on their own.
        const RECT box{5, 5, 60, 20};
        canvas.Use(CreateFontA(-16, 0, 0, 0, 0, 0, TRUE, TRUE, 0, 0, 0, 0, 0, "Arial"));
        ExtTextOutA(canvas.dc, 8, 30, ETO_OPAQUE, &box, "Mix", 3, nullptr);
        // The same font turned by 45 degrees, which takes the background, underline and strike-out
        // off the pixel grid.
        canvas.Use(CreateFontA(-16, 0, 450, 450, 0, 0, TRUE, TRUE, 0, 0, 0, 0, 0, "Arial"));
        TextOutA(canvas.dc, 70, 100, "Turned", 6);
        std::vector<uint32_t> pixels(160 * 120);
        GetBitmapBits(canvas.bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data());
        return pixels;
    };
    const std::vector<uint32_t> copied = draw(R2_COPYPEN);
    // If text went through the mix, R2_NOP would leave the canvas as it was and R2_BLACK would
    // lose the colours.
    for (int rop2 : {R2_NOT, R2_XORPEN, R2_BLACK, R2_NOP, R2_MERGEPEN}) {
        SCOPED_TRACE(rop2);
        EXPECT_TRUE(draw(rop2) == copied);
    }
}

// Text on a section below 32 bits reaches its bits: the background box and
// the glyphs, in the section's own colours.
TEST_F(Fonts, OpaqueTextOnAMonochromeSection) {
    // BITMAPINFO has room for one colour only, so the header is followed here by the two that a
    // one-bit image needs.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } info{};
    // The negative height puts the top row first in memory, which lets the lookup below count y
    // from the start of the bits. A row of 64 pixels at one bit each takes 8 bytes.
    info.h = {sizeof(BITMAPINFOHEADER), 64, -32, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    // Entry 0 stays zero and so is black: a clear bit means black and a set bit white.
    info.colours[1] = {255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(section && bits);
    std::memset(bits, 0xFF, 8 * 32);  // white
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, section);
    HFONT font = CreateFontA(-16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    SIZE size{};
    GetTextExtentPoint32A(dc, "HH", 2, &size);
    TextOutA(dc, 0, 0, "HH", 2);
    const auto* row = static_cast<const BYTE*>(bits);
    // The leftmost pixel is the highest bit of its byte: x = 10 is byte 1 with the mask 0x80 >> 2
    // = 0x20.
    auto black = [&](int x, int y) { return !(row[y * 8 + x / 8] & (0x80 >> (x % 8))); };
    EXPECT_TRUE(black(0, 0));                     // the background box
    EXPECT_TRUE(black(size.cx - 1, size.cy - 1));
    EXPECT_FALSE(black(size.cx, 0));              // and no further
    int white = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) white += !black(x, y);
    EXPECT_GT(white, 20);  // the glyphs
    // The DC goes first, because the font and the section are still selected in it and cannot be
    // deleted until then.
    DeleteDC(dc);
    DeleteObject(font);
    DeleteObject(section);
}

TEST_F(Fonts, SymbolFaceAndMetricsCalls) {
    Canvas canvas(200, 60);
    canvas.Use(CreateFontA(-40, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol"));
    EXPECT_EQ(canvas.Metrics().tmCharSet, SYMBOL_CHARSET);
    TextOutA(canvas.dc, 0, 0, "abg", 3);
    const std::optional<RECT> greek = canvas.Ink();
    ASSERT_TRUE(greek);
    // gamma descends below the baseline, g's Latin counterpart in Arial too,
    // but alpha and beta differ in width from a and b.
    INT symbol[2], latin[2];
    GetCharWidth32A(canvas.dc, 'a', 'b', symbol);
    canvas.Use(-40, "Arial");
    GetCharWidth32A(canvas.dc, 'a', 'b', latin);
    EXPECT_NE(symbol[0], latin[0]);

    // Outline metrics for TrueType only; ABC widths add up to the advance.
    OUTLINETEXTMETRICA otm{};
    EXPECT_GT(GetOutlineTextMetricsA(canvas.dc, sizeof otm, &otm), 0u);
    EXPECT_EQ(otm.otmEMSquare, 2048u);
    ABC abc{};
    ASSERT_TRUE(GetCharABCWidthsA(canvas.dc, 'W', 'W', &abc));
    // abcB is unsigned while the bearings abcA and abcC may be negative, so it is cast to keep the
    // sum signed.
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, Sum(canvas.dc, "W"));
    canvas.Use(-16, "MS Sans Serif");
    // The raster face has no outlines: the size returned is 0, and the ABC widths fail as well.
    EXPECT_EQ(GetOutlineTextMetricsA(canvas.dc, sizeof otm, &otm), 0u);
    EXPECT_FALSE(GetCharABCWidthsA(canvas.dc, 'W', 'W', &abc));

    // Fit and partial extents.
    INT fit = 0, dx[4] = {};
    SIZE size{};
    const int two = canvas.Extent("ab");
    // The limit is exactly the width of "ab" and is inclusive, so two characters fit. The size
    // still covers all four, since it does not depend on the limit.
    ASSERT_TRUE(GetTextExtentExPointA(canvas.dc, "abcd", 4, two, &fit, dx, &size));
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(dx[1], two);
    EXPECT_EQ(size.cx, canvas.Extent("abcd"));
}

// Files in the fonts folder join the table by family name; one FreeType
// cannot read is left out and the rest still work.
TEST_F(Fonts, FontsFolderFilesJoinTheTable) {
    CreateDirectoryA("C:\\WINDOWS\\FONTS", nullptr);
    {
        std::ofstream(host("WINDOWS\\FONTS\\broken.ttf")) << "not a font";
    }
    const std::string sans = plat::fonts::FontFolders().front() + "/LiberationSans-Regular.ttf";
    std::ifstream in(sans, std::ios::binary);
    // The temporary stream closes at the end of the statement, so the copy is complete before the
    // canvas asks for it.
    std::ofstream(host("WINDOWS\\FONTS\\extra.ttf"), std::ios::binary) << in.rdbuf();
    Canvas canvas(10, 10);
    // The face is found by the family name inside the file; the file's own name, extra.ttf, plays
    // no part.
    canvas.Use(-12, "Liberation Sans");
    EXPECT_EQ(canvas.Face(), "Liberation Sans");
    canvas.Use(-12, "broken");
    // The unreadable file adds no face, so its name is treated like any unknown one.
    EXPECT_EQ(canvas.Face(), "Arial");
}

TEST_F(Fonts, NonClientFontsSmoothingAndTheGlyphBound) {
    NONCLIENTMETRICSA m{};
    m.cbSize = sizeof m;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, &m, 0));
    EXPECT_STREQ(m.lfCaptionFont.lfFaceName, "MS Sans Serif");
    // Eight points at 96 dpi, 10.67 rounded to 11.
    EXPECT_EQ(m.lfCaptionFont.lfHeight, -11);
    EXPECT_EQ(m.lfCaptionFont.lfWeight, FW_BOLD);
    EXPECT_EQ(m.lfMenuFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(m.lfMessageFont.lfHeight, -11);
    // The structure's size is checked, and a wrong one makes the call fail.
    m.cbSize = 0;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, &m, 0));

    // Grey levels on the screen only, once switched on.
    auto levels = [](HDC dc, int width) {
        int grey = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                grey += c != RGB(255, 255, 255) && c != 0;
            }
        return grey;
    };
    HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, CreateFontA(-20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    const RECT area{0, 0, 200, 30};
    // ETO_OPAQUE fills the area with the background first, so the second drawing does not lie on
    // top of the first.
    ExtTextOutA(screen, 0, 0, ETO_OPAQUE, &area, "Smooth", 6, nullptr);
    EXPECT_EQ(levels(screen, 200), 0);
    BOOL on = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0));
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
    EXPECT_TRUE(on);
    // Same font and text as before the switch: glyphs rendered without grey levels must not be
    // used again.
    ExtTextOutA(screen, 0, 0, ETO_OPAQUE, &area, "Smooth", 6, nullptr);
    EXPECT_GT(levels(screen, 200), 10);
    // Selecting the old font back returns the Arial one, which can be deleted now that it is no
    // longer selected.
    DeleteObject(SelectObject(screen, old));
    ReleaseDC(nullptr, screen);
    Canvas canvas(200, 30);
    canvas.Use(-20, "Arial");
    TextOutA(canvas.dc, 0, 0, "Smooth", 6);
    // Smoothing is still on here, but a memory canvas keeps to pure black and white.
    EXPECT_EQ(levels(canvas.dc, 200), 0);

    // The glyph bitmaps stay within the bound.
    plat::SetGlyphCacheLimit(64 * 1024);
    for (int size = 10; size < 60; size += 5) {
        canvas.Use(-size, "Times New Roman");
        TextOutA(canvas.dc, 0, 0, kText.data(), static_cast<int>(kText.size()));
        // Checked after every size, from 10 to 55, so the bound has to hold while glyphs are being
        // added and not only at the end.
        EXPECT_LE(plat::GlyphCacheBytes(), 64u * 1024);
    }
}

// Glyphs past the bound of whole bitmaps are rendered only where the clip
// (a region or an ETO_CLIPPED box) lets them show, with the pixels the whole
// glyph has there: against the same text drawn whole, monochrome and in grey
// levels, over the hinting, emboldening, shearing and turning of glyphs.
TEST_F(Fonts, GlyphsPastTheBoundDrawTheirVisiblePart) {
    struct Case {
        const char* face;
        int height, weight;
        bool italic;
        int escapement;
        bool grey;
    };
    const Case cases[] = {
        {"Arial", -300, FW_NORMAL, false, 0, false},
        {"Times New Roman", -280, FW_BOLD, true, 0, false},
        {"Courier New", -260, FW_NORMAL, false, 300, false},
        {"MS Sans Serif", -12, FW_BOLD, false, 0, false},  // screen-hinted, emboldened
        {"MS Serif", -16, FW_NORMAL, false, 0, false},     // screen-hinted, moved
        {"Symbol", -240, FW_BOLD, true, 0, false},         // emboldened, sheared
        {"Arial", -300, FW_BOLD, false, 0, true},
        {"Times New Roman", -250, FW_NORMAL, true, 450, true},
    };
    // The whole canvas, small windows, and strips only 6 pixels wide or 4 high that cut through
    // the glyphs.
    const RECT clips[] = {{0, 0, 400, 400}, {60, 40, 100, 70},  {150, 90, 190, 260},
                          {23, 15, 29, 330}, {0, 200, 400, 204}, {300, 0, 330, 400}};
    constexpr int kSize = 400;
    const std::string text = "Wg&mil1";
    // The pixels of `dc`'s first kSize rows and columns (0x00RRGGBB).
    Canvas copy(kSize, kSize);
    // Copies into one bitmap first, so that the screen and a canvas are read the same way. The top
    // byte is masked off because it carries no colour.
    auto pixels = [&copy](HDC dc) {
        BitBlt(copy.dc, 0, 0, kSize, kSize, dc, 0, 0, SRCCOPY);
        std::vector<uint32_t> out(kSize * kSize);
        GetBitmapBits(copy.bitmap, kSize * kSize * 4, out.data());
        for (uint32_t& p : out) p &= 0xFFFFFF;
        return out;
    };
    constexpr uint32_t kWhite = 0xFFFFFF;
    HDC screen = GetDC(nullptr);
    const RECT all{0, 0, kSize, kSize};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height) + (c.grey ? " grey" : ""));
        Canvas canvas(kSize, kSize);
        // Set for every case, on or off, so that no case inherits the smoothing of the one before.
        SystemParametersInfoA(SPI_SETFONTSMOOTHING, c.grey, nullptr, 0);
        // Grey levels only show on the screen.
        HDC dc = c.grey ? screen : canvas.dc;
        const HFONT font = CreateFontA(c.height, 0, c.escapement, 0, c.weight, c.italic, 0, 0,
                                       ANSI_CHARSET, 0, 0, 0, 0, c.face);
        const HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, 0);
        // Turned text climbs to the right and so starts lower down, which keeps part of it on the
        // canvas.
        const int x = c.escapement ? 60 : 20, y = c.escapement ? 150 : 20;
        // Clears to white, draws the text under an optional clip and returns the pixels. The clip
        // is set either as a region of the DC or as the rectangle of ETO_CLIPPED; a null clip
        // draws everything.
        auto draw = [&](const RECT* clip, bool region) {
            SetBkColor(dc, RGB(255, 255, 255));
            ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
            // The clip region has to be gone before the pixels are read and before the next
            // drawing clears the area, so it lives only between SaveDC and RestoreDC.
            SaveDC(dc);
            if (clip && region) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
            ExtTextOutA(dc, x, y, clip && !region ? ETO_CLIPPED : 0, clip, text.data(),
                        static_cast<UINT>(text.size()), nullptr);
            RestoreDC(dc, -1);
            return pixels(dc);
        };
        // Parts first: they leave nothing cached for the whole drawing to find.
        plat::fonts::SetWholeGlyphPixels(c.height < -100 ? 4096 : 0);
        const size_t cached = plat::GlyphCacheBytes();
        std::vector<std::vector<uint32_t>> parts;
        // Even clips go through ETO_CLIPPED and odd ones through a region, so both ways are used
        // in every case.
        for (size_t i = 0; i < std::size(clips); ++i) parts.push_back(draw(&clips[i], i % 2 == 1));
        // Drawing parts must store nothing, or a cut glyph could later be taken for a whole one.
        EXPECT_EQ(plat::GlyphCacheBytes(), cached);
        // A million pixels is more than six times the canvas of 160000, so the reference is drawn
        // from whole glyphs.
        plat::fonts::SetWholeGlyphPixels(size_t{1} << 20);
        const std::vector<uint32_t> whole = draw(nullptr, false);
        int inked = 0, levels = 0;
        for (size_t i = 0; i < std::size(clips); ++i) {
            SCOPED_TRACE("clip " + std::to_string(i));
            const RECT& r = clips[i];
            int wrong = 0;
            for (int py = 0; py < kSize; ++py)
                for (int px = 0; px < kSize; ++px) {
                    const bool inside = px >= r.left && px < r.right && py >= r.top && py < r.bottom;
                    // Inside the clip the pixel must equal the whole drawing's, outside it must
                    // still be white, so ink that leaks past the clip counts as wrong too.
                    const uint32_t want = inside ? whole[py * kSize + px] : kWhite;
                    wrong += parts[i][py * kSize + px] != want;
                    inked += inside && want != kWhite;
                    levels += inside && want != kWhite && want != 0;
                }
            EXPECT_EQ(wrong, 0);
        }
        // Guards against an empty comparison: if nothing were drawn, parts and whole would agree
        // as well.
        EXPECT_GT(inked, 20);
        // Levels between black and white must appear in the grey cases and in no other, which
        // proves that the smoothing setting took effect.
        EXPECT_EQ(levels > 0, c.grey);
        DeleteObject(SelectObject(dc, old));
    }
    // Smoothing applies to the whole system and not to one DC, so it is switched off again at the
    // end.
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0);
    ReleaseDC(nullptr, screen);
}

}  // namespace
