// Metafiles: recording drawing calls and playing them back, enumerating
// records, the bits in and out and in files, malformed bits, and escapes
// played onto a printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "metafile_drawings.h"
#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "win/draw.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_text.h"

namespace {

using GdiMetafiles = qxtest::Sandbox;
using qxtest::Canvas;
using qxtest::Drawing;
using qxtest::Record;

// Asks for the size with a null buffer first, then copies that many bytes. The second call has to
// return the same size, so a metafile whose reported and copied lengths differ fails here rather
// than in the caller.
std::vector<uint8_t> BitsOf(HMETAFILE mf) {
    std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    EXPECT_EQ(GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data()), bits.size());
    return bits;
}

// Plays onto a new canvas each time, so no selected object, mapping or pixel carries over from one
// playback to the next and two results can be compared directly.
plat::Image Played(HMETAFILE mf) {
    Canvas c;
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    return c.Image();
}

// The reference picture for Played: the same calls go straight to a canvas DC with no metafile
// between.
plat::Image Direct(const Drawing& draw) {
    Canvas c;
    draw(c.dc);
    return c.Image();
}

// Runs `draw` with a made object selected, then puts the old one back and
// deletes it.
template <class Make, class Draw>
Drawing With(Make make, Draw draw) {
    return [make, draw](HDC dc) {
        HGDIOBJ o = make();
        HGDIOBJ old = SelectObject(dc, o);
        draw(dc);
        // The old object goes back first because DeleteObject refuses one that is still selected
        // into an ordinary DC.
        SelectObject(dc, old);
        DeleteObject(o);
    };
}

// Runs each drawing twice, once into a metafile that is then played and once directly, and wants
// identical pixels. A new case must therefore be repeatable: it makes what it needs inside the
// lambda and leaves nothing that the second run would see.
TEST_F(GdiMetafiles, EachCallPlaysAsDrawnDirectly) {
    // Two of the cases capture this by reference, so it has to outlive the table below.
    const std::vector<uint8_t> dib = qxtest::PackedDib4(9, 7);
    struct Case {
        const char* name;
        Drawing draw;
    };
    const Case cases[] = {
        {"lines", With([] { return CreatePen(PS_DASH, 1, RGB(9, 90, 200)); },
                       [](HDC dc) {
                           MoveToEx(dc, 3, 60, nullptr);
                           LineTo(dc, 60, 4);
                           const POINT zig[] = {{1, 1}, {30, 20}, {5, 40}, {50, 50}};
                           Polyline(dc, zig, 4);
                       })},
        {"polygons", With([] { return CreateSolidBrush(RGB(250, 180, 0)); },
                          [](HDC dc) {
                              const POINT pts[] = {{5, 5},   {40, 8},  {20, 30}, {50, 40},
                                                   {10, 60}, {30, 50}, {60, 60}};
                              // Splits the seven points into a triangle and a quadrilateral. The
                              // counts must add up to the number of points in `pts`.
                              const INT counts[] = {3, 4};
                              // The outlines cross themselves, so the fill mode decides which
                              // inner areas are painted. A lost mode record would show in the
                              // pixels.
                              SetPolyFillMode(dc, WINDING);
                              PolyPolygon(dc, pts, counts, 2);
                              // Starts at the second point and takes five, so it ends at the sixth
                              // and stays inside the array.
                              Polygon(dc, pts + 1, 5);
                          })},
        {"shapes", With([] { return CreateHatchBrush(HS_CROSS, RGB(0, 120, 0)); },
                        [](HDC dc) {
                            Rectangle(dc, 2, 2, 30, 20);
                            Ellipse(dc, 32, 2, 62, 30);
                            RoundRect(dc, 2, 24, 30, 46, 10, 6);
                            Arc(dc, 34, 34, 62, 62, 62, 48, 34, 48);
                            Chord(dc, 2, 48, 30, 62, 30, 55, 2, 55);
                            Pie(dc, 30, 30, 50, 50, 50, 40, 40, 30);
                        })},
        {"pixels and raster operations",
         [](HDC dc) {
             // The colour parts stay within a byte: at i = 19 red is 228 and blue is 27, drawn at
             // (57, 38).
             for (int i = 0; i < 20; ++i) SetPixel(dc, i * 3, i * 2, RGB(i * 12, 0, 255 - i * 12));
             PatBlt(dc, 10, 10, 30, 30, DSTINVERT);
             // From here the pen and brush colours no longer matter, as the result is the inverse
             // of what is already there. The rectangle matches only if the pixels and the PatBlt
             // before it were played in the same order.
             SetROP2(dc, R2_NOT);
             Rectangle(dc, 20, 20, 50, 50);
         }},
        {"text", With(
                     [] {
                         return CreateFontA(-14, 0, 0, 0, FW_BOLD, TRUE, 0, 0, ANSI_CHARSET, 0, 0,
                                            0, 0, "Arial");
                     },
                     [](HDC dc) {
                         SetTextColor(dc, RGB(120, 0, 0));
                         SetBkColor(dc, RGB(200, 230, 255));
                         TextOutA(dc, 2, 2, "Quill", 5);
                         SetBkMode(dc, TRANSPARENT);
                         // With this alignment (62, 40) is the lower right corner of the text, so
                         // "ab" runs leftwards from it.
                         SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
                         SetTextCharacterExtra(dc, 2);
                         TextOutA(dc, 62, 40, "ab", 2);
                         SetTextAlign(dc, TA_LEFT | TA_TOP);
                         // One advance per character of "xyz": the three cells start at 0, 10 and
                         // 22 from the text origin, whatever widths the font has.
                         const INT dx[] = {10, 12, 8};
                         const RECT r{0, 44, 40, 62};
                         ExtTextOutA(dc, 2, 46, ETO_OPAQUE | ETO_CLIPPED, &r, "xyz", 3, dx);
                         // Nine extra pixels shared over one break character. "a b" has a single
                         // space, which gets all nine, on top of the character extra of 2 still in
                         // force.
                         SetTextJustification(dc, 9, 1);
                         TextOutA(dc, 30, 20, "a b", 3);
                     })},
        {"DIB copies",
         [&dib](HDC dc) {
             SetStretchBltMode(dc, COLORONCOLOR);
             // Doubles the 9 x 7 picture to 18 x 14. With COLORONCOLOR set above, pixels are
             // repeated or dropped rather than combined.
             StretchDIBits(dc, 2, 2, 18, 14, 0, 0, 9, 7, qxtest::BitsOf(dib), qxtest::InfoOf(dib),
                           DIB_RGB_COLORS, SRCCOPY);
             SetDIBitsToDevice(dc, 30, 2, 9, 7, 0, 0, 0, 7, qxtest::BitsOf(dib),
                               qxtest::InfoOf(dib), DIB_RGB_COLORS);
             // This canvas is local to the drawing and is gone by the time the metafile plays, so
             // the copies below can match only if their records carry the source pixels
             // themselves.
             Canvas source;
             Ellipse(source.dc, 0, 0, 20, 20);
             BitBlt(dc, 2, 30, 20, 20, source.dc, 0, 0, SRCCOPY);
             StretchBlt(dc, 30, 30, 30, 30, source.dc, 0, 0, 15, 15, SRCINVERT);
             // A null source DC works here because DSTINVERT uses nothing but the destination.
             BitBlt(dc, 40, 0, 20, 20, nullptr, 0, 0, DSTINVERT);
         }},
        {"region fills",
         [](HDC dc) {
             HRGN round = CreateEllipticRgn(4, 4, 40, 30);
             HRGN box = CreateRectRgn(30, 30, 60, 60);
             HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
             HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
             FillRgn(dc, round, red);
             FrameRgn(dc, box, blue, 3, 2);
             InvertRgn(dc, box);
             // PaintRgn takes no brush argument and uses the selected one, unlike FillRgn and
             // FrameRgn above.
             HGDIOBJ old = SelectObject(dc, blue);
             PaintRgn(dc, round);
             SelectObject(dc, old);
             // The casts give the four handle types one common type, which the braced list needs.
             // Blue was deselected just before, so it can be deleted with the rest.
             for (HGDIOBJ o : {HGDIOBJ(round), HGDIOBJ(box), HGDIOBJ(red), HGDIOBJ(blue)})
                 DeleteObject(o);
         }},
        {"rectangle fills, edges and frame controls",
         [](HDC dc) {
             HBRUSH green = CreateSolidBrush(RGB(0, 160, 60));
             // `c` crosses both other rectangles and the gap between them, so the inversion works
             // on filled, framed and untouched pixels at once.
             const RECT a{2, 2, 30, 20}, b{34, 2, 62, 20}, c{10, 10, 50, 14};
             FillRect(dc, &a, green);
             FrameRect(dc, &b, green);
             InvertRect(dc, &c);
             RECT edge{2, 24, 30, 44}, button{34, 24, 62, 44}, check{2, 46, 16, 60};
             DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
             DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
             DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
             DeleteObject(green);
         }},
        {"grey and disabled text",
         With(
             [] {
                 return CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                    "Arial");
             },
             [](HDC dc) {
                 // With no output function given, the LPARAM is taken as the string itself. The
                 // zero width and height ask for the size to be worked out from the text.
                 GrayStringA(dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), nullptr,
                             reinterpret_cast<LPARAM>("Grey"), 4, 2, 2, 0, 0);
                 DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>("Off"), 3, 2, 30, 0, 0,
                            DSS_DISABLED | DST_PREFIXTEXT);
             })},
        {"clip and nested saved states",
         [](HDC dc) {
             HRGN clip = CreateEllipticRgn(0, 0, 64, 64);
             SaveDC(dc);
             SelectClipRgn(dc, clip);
             SelectObject(dc, GetStockObject(GRAY_BRUSH));
             // Second level, saved with the ellipse clip and grey brush already set. The two
             // restores below come back to different levels, so they must see different clips and
             // brushes.
             SaveDC(dc);
             ExcludeClipRect(dc, 20, 20, 40, 40);
             // Moves the whole clip, hole included: the gap cut at x 20 to 40 now lies at 24 to
             // 44.
             OffsetClipRgn(dc, 4, 0);
             PatBlt(dc, 0, 0, 64, 32, PATCOPY);
             RestoreDC(dc, -1);
             PatBlt(dc, 0, 32, 64, 32, PATCOPY);
             // A positive number is an absolute level, not a step back. Level 1 is the state
             // before the clip and the grey brush, so the rectangle that follows is unclipped.
             RestoreDC(dc, 1);
             Rectangle(dc, 24, 24, 40, 40);
             DeleteObject(clip);
         }},
        {"mapping",
         [](HDC dc) {
             // Has to come first: under the default MM_TEXT the extent calls below would have no
             // effect.
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowOrgEx(dc, 10, 10, nullptr);
             SetWindowExtEx(dc, 100, 100, nullptr);
             SetViewportExtEx(dc, 64, 32, nullptr);
             OffsetViewportOrgEx(dc, 0, 8, nullptr);
             // Multiplies then divides per axis: x stays 100 * 1 / 1 = 100 and y becomes 100 * 2 /
             // 3 = 66, so the drawing grows vertically only.
             ScaleWindowExtEx(dc, 1, 1, 2, 3, nullptr);
             Ellipse(dc, 10, 10, 100, 90);
             SetViewportOrgEx(dc, 5, 5, nullptr);
             OffsetWindowOrgEx(dc, -20, 0, nullptr);
             // Halves the viewport width from 64 to 32 and keeps the height. The 40 x 40 rectangle
             // then covers about 13 x 19 pixels (40 * 32 / 100 and 40 * 32 / 66).
             ScaleViewportExtEx(dc, 1, 2, 1, 1, nullptr);
             Rectangle(dc, 0, 0, 40, 40);
         }},
        {"pattern brushes",
         [&dib](HDC dc) {
             HBRUSH dibBrush = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
             HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
             // Eight rows of one used byte and one padding byte, since the rows of a bitmap set
             // this way are aligned to 16 bits.
             const BYTE rows[16] = {0xF0, 0, 0x0F, 0, 0xCC, 0, 0x33, 0,
                                    0xAA, 0, 0x55, 0, 0xFF, 0, 0x81, 0};
             SetBitmapBits(mono, sizeof rows, rows);
             HBRUSH monoBrush = CreatePatternBrush(mono);
             HGDIOBJ old = SelectObject(dc, dibBrush);
             PatBlt(dc, 0, 0, 64, 30, PATCOPY);
             SelectObject(dc, monoBrush);
             // A monochrome pattern has no colours of its own: 0 bits take the text colour and 1
             // bits the background colour of the DC at the time of drawing. Setting them after the
             // brush is selected still affects the ellipse.
             SetTextColor(dc, RGB(0, 0, 200));
             SetBkColor(dc, RGB(255, 255, 0));
             Ellipse(dc, 4, 32, 60, 62);
             SelectObject(dc, old);
             DeleteObject(dibBrush);
             DeleteObject(monoBrush);
             DeleteObject(mono);
         }},
        {"palettes",
         [](HDC dc) {
             // LOGPALETTE declares room for one entry, so this struct repeats its layout with four
             // and is cast to it. The order and types of the fields have to stay as they are.
             struct {
                 WORD version = 0x300, count = 4;
                 PALETTEENTRY e[4] = {
                     {10, 20, 30, 0}, {200, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 200, 0}};
             } lp;
             HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
             HPALETTE old = SelectPalette(dc, pal, FALSE);
             RealizePalette(dc);
             // Names an entry, not a colour: index 2 is the green one of the palette selected
             // above.
             HBRUSH b = CreateSolidBrush(PALETTEINDEX(2));
             HGDIOBJ oldBrush = SelectObject(dc, b);
             Rectangle(dc, 4, 4, 30, 30);
             const PALETTEENTRY changed{255, 128, 0, 0};
             // Changes one entry, index 2, from green to orange between the two rectangles.
             // Playback can agree with the direct drawing only if the change itself is recorded,
             // and at this point in the order.
             SetPaletteEntries(pal, 2, 1, &changed);
             Rectangle(dc, 30, 30, 60, 60);
             SelectObject(dc, oldBrush);
             SelectPalette(dc, old, FALSE);
             DeleteObject(b);
             DeleteObject(pal);
         }},
        {"the whole scene", qxtest::SceneWithoutText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMETAFILE mf = Record(c.draw);
        ASSERT_TRUE(mf);
        const plat::Image direct = Direct(c.draw);
        // Guards against an empty pass: a case that drew nothing would give two blank pictures,
        // and the comparison below would succeed without proving anything.
        EXPECT_NE(direct, Canvas().Image()) << "the case draws";
        EXPECT_TRUE(Played(mf) == direct);
        DeleteMetaFile(mf);
    }
}

TEST_F(GdiMetafiles, MetafileDcAnswersAsOne) {
    // No file name, so the recording is kept in memory.
    HDC meta = CreateMetaFileA(nullptr);
    ASSERT_TRUE(meta);
    EXPECT_EQ(GetObjectType(meta), static_cast<DWORD>(OBJ_METADC));
    EXPECT_EQ(GetDeviceCaps(meta, TECHNOLOGY), DT_METAFILE);
    EXPECT_FALSE(DeleteObject(meta));
    EXPECT_EQ(SaveDC(meta), 1);
    // One save exists, so two steps back is out of range. The refused call must leave that save in
    // place, as the next line still restores it.
    EXPECT_FALSE(RestoreDC(meta, -2)) << "deeper than saved";
    EXPECT_TRUE(RestoreDC(meta, -1));
    EXPECT_FALSE(SelectObject(meta, CreateBitmap(2, 2, 1, 1, nullptr)))
        << "no bitmap on a metafile";
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    EXPECT_EQ(GetObjectType(meta), 0u) << "closing ends the DC";
    EXPECT_EQ(GetObjectType(mf), static_cast<DWORD>(OBJ_METAFILE));
    EXPECT_TRUE(DeleteMetaFile(mf));
    EXPECT_FALSE(DeleteMetaFile(mf));
}

// A playing metafile's own objects: those it deletes and those it leaves
// are all gone after it, and its RESTOREDC cannot reach the player's saves.
TEST_F(GdiMetafiles, PlayingLeavesNoObjectsOrSavesBehind) {
    // The recording ends with a brush and a font still in the handle table and a save still open,
    // so playback has to clean up all three by itself.
    HMETAFILE mf = Record([](HDC dc) {
        HPEN a = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
        HBRUSH b = CreateSolidBrush(RGB(4, 5, 6));
        SelectObject(dc, a);
        SelectObject(dc, b);
        Rectangle(dc, 1, 1, 9, 9);
        DeleteObject(a);  // still selected while played
        SaveDC(dc);
        SelectObject(dc, CreateFontA(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    });
    Canvas c;
    // Kept so that the end of the test can restore to exactly this level, which fails if playback
    // has popped it.
    const int level = SaveDC(c.dc);
    std::vector<HGDIOBJ> made;
    auto collect = [](HDC hdc, HANDLETABLE* table, METARECORD* record, int n, LPARAM param) -> int {
        PlayMetaFileRecord(hdc, table, record, static_cast<UINT>(n));
        auto& out = *reinterpret_cast<std::vector<HGDIOBJ>*>(param);
        // The table is scanned after each record is played, since a later record may free a slot.
        // The search keeps a handle that stays in the table over several records from being
        // counted again.
        for (int i = 0; i < n; ++i)
            if (table->objectHandle[i] &&
                std::find(out.begin(), out.end(), table->objectHandle[i]) == out.end())
                out.push_back(table->objectHandle[i]);
        return 1;
    };
    ASSERT_TRUE(EnumMetaFile(c.dc, mf, collect, reinterpret_cast<LPARAM>(&made)));
    // The pen, the brush and the font. Their handles are kept past the end of playback so that the
    // next line can ask whether each is dead.
    EXPECT_EQ(made.size(), 3u);
    for (HGDIOBJ o : made) EXPECT_EQ(GetObjectType(o), 0u);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_TRUE(RestoreDC(c.dc, level)) << "the player's own save is still there";
    DeleteMetaFile(mf);
}

TEST_F(GdiMetafiles, PlayingIntoAnisotropicMappingScales) {
    // Sets window extents but no mapping mode or viewport, which leaves the final size to whoever
    // plays it.
    HMETAFILE mf = Record([](HDC dc) {
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, 100, 100, nullptr);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 0, 0, 50, 50);
    });
    Canvas c;
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetViewportExtEx(c.dc, 64, 32, nullptr);
    ASSERT_TRUE(PlayMetaFile(c.dc, mf));
    const plat::Image image = c.Image();
    // 100 logical units cover 64 x 32 pixels, so the 50 x 50 square becomes 32 x 16. (31, 15) is
    // its last pixel, (33, 10) lies just right of it and (10, 17) just below.
    EXPECT_EQ(image.At(31, 15), 0u);
    EXPECT_EQ(image.At(33, 10), 0xFFFFFFu);
    EXPECT_EQ(image.At(10, 17), 0xFFFFFFu);
    DeleteMetaFile(mf);
}

// Records as EnumMetaFile hands them, in order; slots are reused lowest
// first as objects are deleted.
TEST_F(GdiMetafiles, EnumeratesRecordsWithTheirFunctionNumbers) {
    // The order of creating, selecting and deleting is chosen for the slots: `a` gets 0 and `b`
    // gets 1, deleting `a` frees 0, and `c` takes it.
    HMETAFILE mf = Record([](HDC dc) {
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, 640, 480, nullptr);
        SaveDC(dc);
        HPEN a = CreatePen(PS_SOLID, 1, 0);
        HBRUSH b = CreateSolidBrush(0);
        SelectObject(dc, a);
        SelectObject(dc, b);
        DeleteObject(a);
        HPEN c = CreatePen(PS_DOT, 1, 0);
        SelectObject(dc, c);
        LineTo(dc, 5, 6);
        RestoreDC(dc, -1);
        DeleteObject(c);
        DeleteObject(b);
    });
    struct Seen {
        WORD function;
        std::vector<WORD> params;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    auto each = [](HDC, HANDLETABLE*, METARECORD* r, int, LPARAM param) -> int {
        const WORD* p = r->rdParm;
        // rdSize counts 16-bit words and includes the three of the record's own header (two for
        // the size, one for the function), so the rest are parameters.
        reinterpret_cast<std::vector<Seen>*>(param)->push_back(
            Seen{r->rdFunction, std::vector<WORD>(p, p + (r->rdSize - 3))});
        return 1;
    };
    // A null DC is enough because the call-back only copies the records and plays none.
    ASSERT_TRUE(EnumMetaFile(nullptr, mf, each, reinterpret_cast<LPARAM>(&seen)));
    std::vector<WORD> functions;
    for (const Seen& s : seen) functions.push_back(s.function);
    // Creation records appear at the first selection, not at the Create call: both `a` and `b` are
    // made before either is selected, yet the brush record comes after the pen has been selected.
    const std::vector<WORD> expected = {
        META_SETWINDOWORG,      META_SETWINDOWEXT,        META_SAVEDC,       META_CREATEPENINDIRECT,
        META_SELECTOBJECT,      META_CREATEBRUSHINDIRECT, META_SELECTOBJECT, META_DELETEOBJECT,
        META_CREATEPENINDIRECT, META_SELECTOBJECT,        META_LINETO,       META_RESTOREDC,
        META_DELETEOBJECT,      META_DELETEOBJECT};
    EXPECT_EQ(functions, expected);
    ASSERT_EQ(seen.size(), expected.size());
    // Parameters are stored last argument first, so (640, 480) reads back as 480, 640, and
    // LineTo(5, 6) below as 6, 5.
    EXPECT_EQ(seen[1].params, (std::vector<WORD>{480, 640})) << "y then x";
    EXPECT_EQ(seen[6].params, (std::vector<WORD>{1}));
    EXPECT_EQ(seen[7].params, (std::vector<WORD>{0})) << "the pen's slot freed";
    EXPECT_EQ(seen[9].params, (std::vector<WORD>{0})) << "and reused";
    EXPECT_EQ(seen[10].params, (std::vector<WORD>{6, 5}));
    // The relative level -1 as an unsigned word.
    EXPECT_EQ(seen[11].params, (std::vector<WORD>{0xFFFF}));
    const std::vector<uint8_t> bits = BitsOf(mf);
    // Byte 10 is the low byte of the header's object count, after type, header size, version and
    // the four-byte total size. Three objects were recorded but no more than two lived at once.
    EXPECT_EQ(bits[10], 2) << "two slots at most";
    // A call-back answering 0 stops the enumeration.
    int calls = 0;
    EXPECT_FALSE(EnumMetaFile(
        nullptr, mf,
        [](HDC, HANDLETABLE*, METARECORD*, int, LPARAM p) -> int {
            // Answers 1, 1, then 0 as the count reaches 1, 2 and 3, so the third call is the last
            // although more records follow.
            return ++*reinterpret_cast<int*>(p) < 3;
        },
        reinterpret_cast<LPARAM>(&calls)));
    EXPECT_EQ(calls, 3);
    DeleteMetaFile(mf);
}

TEST_F(GdiMetafiles, PlayingAFilteredSubsetDrawsThatSubset) {
    // One brush serves all the shapes, so leaving out the ellipse changes no creation, selection
    // or slot number, and the direct drawing without it is a fair reference.
    auto draw = [](bool second) {
        return [second](HDC dc) {
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            HGDIOBJ old = SelectObject(dc, red);
            Rectangle(dc, 2, 2, 20, 20);
            if (second) Ellipse(dc, 20, 20, 40, 40);
            Rectangle(dc, 40, 40, 60, 60);
            SelectObject(dc, old);
            DeleteObject(red);
        };
    };
    HMETAFILE mf = Record(draw(true));
    Canvas c;
    auto skipEllipse = [](HDC hdc, HANDLETABLE* table, METARECORD* r, int n, LPARAM) -> int {
        // Everything but the ellipse must be played, including creation and selection records.
        // Skipping one of those would leave later records pointing at an empty or wrong slot of
        // the table.
        if (r->rdFunction != META_ELLIPSE) PlayMetaFileRecord(hdc, table, r, static_cast<UINT>(n));
        return 1;
    };
    ASSERT_TRUE(EnumMetaFile(c.dc, mf, skipEllipse, 0));
    EXPECT_TRUE(c.Image() == Direct(draw(false)));
    DeleteMetaFile(mf);
}

TEST_F(GdiMetafiles, BitsAndFilesPlayTheSame) {
    HMETAFILE mf = Record(qxtest::SceneWithoutText);
    const plat::Image original = Played(mf);
    const std::vector<uint8_t> bits = BitsOf(mf);
    // One byte short: the call must answer 0 rather than copy a part.
    std::vector<uint8_t> small(bits.size() - 1);
    EXPECT_EQ(GetMetaFileBitsEx(mf, static_cast<UINT>(small.size()), small.data()), 0u);

    HMETAFILE fromBits = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
    ASSERT_TRUE(fromBits);
    EXPECT_TRUE(Played(fromBits) == original);

    HMETAFILE copy = CopyMetaFileA(mf, "C:\\PICTURE.WMF");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(Played(copy) == original);
    HMETAFILE read = GetMetaFileA("C:\\PICTURE.WMF");
    ASSERT_TRUE(read);
    EXPECT_TRUE(Played(read) == original);
    // The first header field is the type, 1 for a memory metafile and 2 for one on disk.
    EXPECT_EQ(BitsOf(read)[0], 2) << "a disk metafile";

    // Recorded straight to a file.
    HMETAFILE toFile = Record(qxtest::SceneWithoutText, "C:\\DIRECT.WMF");
    ASSERT_TRUE(toFile);
    HMETAFILE back = GetMetaFileA("C:\\DIRECT.WMF");
    ASSERT_TRUE(back);
    EXPECT_TRUE(Played(back) == original);
    // The handle returned by the recording and the one opened from its file must give the same
    // bytes, header included.
    EXPECT_EQ(BitsOf(back), BitsOf(toFile));

    EXPECT_FALSE(GetMetaFileA("C:\\MISSING.WMF"));
    for (HMETAFILE m : {mf, fromBits, copy, read, toFile, back}) EXPECT_TRUE(DeleteMetaFile(m));
}

TEST_F(GdiMetafiles, HeaderIsChecked) {
    HMETAFILE mf = Record([](HDC dc) { LineTo(dc, 3, 3); });
    const std::vector<uint8_t> good = BitsOf(mf);
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    // Each case spoils one byte of a good header: type 3 is neither memory nor disk, a header of 8
    // words should be 9, and 2 in the high byte turns version 0x300 into 0x200.
    for (const Case c : {Case{"type", 0, 3}, Case{"header size", 2, 8}, Case{"version", 5, 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        // Cleared so that the code read below must come from this call and not from the case
        // before.
        SetLastError(0);
        EXPECT_FALSE(SetMetaFileBitsEx(static_cast<UINT>(bad.size()), bad.data()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    // The header is nine words, 18 bytes, so 17 is the longest input that cannot hold one.
    EXPECT_FALSE(SetMetaFileBitsEx(17, good.data())) << "shorter than a header";
    DeleteMetaFile(mf);
}

// Malformed records from outside: each is skipped or ends the metafile,
// never read past; records after a skipped one still play.
TEST_F(GdiMetafiles, MalformedRecordsAreSkippedOrEndPlayback) {
    // A red rectangle, the record under test, a blue rectangle. The middle
    // record is its function and parameters; its size is theirs unless given.
    auto build = [](const std::vector<WORD>& middle, DWORD size) {
        // Header words: memory type, nine-word header, version 0x300, two words of total size
        // filled in at the end, two object slots, then the largest record and parameter count left
        // at 0.
        std::vector<WORD> w = {1, 9, 0x300, 0, 0, 2, 0, 0, 0};
        auto add = [&w](std::vector<WORD> r, DWORD words = 0) {
            // `r` starts with the function number, so two words are added for the size field
            // itself: a selection with one parameter makes four words. A non-zero `words` is
            // written as given, which is how a record gets a false size.
            if (!words) words = static_cast<DWORD>(r.size() + 2);
            w.push_back(static_cast<WORD>(words));
            w.push_back(static_cast<WORD>(words >> 16));
            w.insert(w.end(), r.begin(), r.end());
        };
        // The colour is a COLORREF split low word first, so 0x00FF, 0 is red. The second brush has
        // 0x00FF in the high word and is blue.
        add({META_CREATEBRUSHINDIRECT, BS_SOLID, 0x00FF, 0, 0});
        add({META_SELECTOBJECT, 0});
        // Bottom, right, top, left: the reverse of the Rectangle arguments.
        add({META_RECTANGLE, 20, 20, 0, 0});
        add(middle, size);
        // Frees slot 0 so that the blue brush lands there and the selection after it can again
        // name 0. The blue rectangle thus depends on the handle table surviving the middle record.
        add({META_DELETEOBJECT, 0});
        add({META_CREATEBRUSHINDIRECT, BS_SOLID, 0, 0x00FF, 0});
        add({META_SELECTOBJECT, 0});
        add({META_RECTANGLE, 60, 60, 40, 40});
        add({META_EOF});
        w[3] = static_cast<WORD>(w.size());
        std::vector<uint8_t> bytes;
        // Low byte first, as the format stores its words.
        for (WORD v : w)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
        return bytes;
    };
    // A 100 x 100 24-bit DIB header: 20 words.
    std::vector<WORD> dibbitblt = {
        META_DIBBITBLT, 0x20, 0xCC, 0, 0, 8, 8, 0, 0, 40, 0, 100, 0, 100, 0, 1, 24};
    dibbitblt.resize(dibbitblt.size() + 14, 0);
    struct Case {
        const char* name;
        std::vector<WORD> middle;
        DWORD size;
        bool laterPlays;
    };
    // The first entry is a valid record and shows that the frame built around the middle one
    // plays. In the others a size of 0 means the record length is true and its contents are wrong,
    // while the last two give a false length, after which the next record cannot be found.
    const Case cases[] = {
        {"a sound record", {META_LINETO, 0, 30}, 0, true},
        {"polygon count past the record", {META_POLYGON, 500, 1, 2}, 0, true},
        {"poly-polygon counts past the record", {META_POLYPOLYGON, 2, 3, 0x7FFF, 1, 1}, 0, true},
        {"text length past the record", {META_TEXTOUT, 4000, 0x4141, 1}, 0, true},
        {"extended text past the record", {META_EXTTEXTOUT, 1, 1, 900, ETO_OPAQUE, 0}, 0, true},
        {"object slot past the table", {META_SELECTOBJECT, 7}, 0, true},
        {"region slot past the table", {META_FILLREGION, 9, 0}, 0, true},
        {"region scans past the record",
         {META_CREATEREGION, 0, 6, 0, 0, 40, 5, 0, 0, 0, 9, 9, 60, 0},
         0,
         true},
        {"palette entries past the record", {META_SETPALENTRIES, 0, 300, 1}, 0, true},
        {"DIB header past the record",
         {META_STRETCHDIB, 0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0, 40},
         0,
         true},
        {"DIB bits past the record", dibbitblt, 0, true},
        {"escape bytes past the record", {META_ESCAPE, POSTSCRIPT_PASSTHROUGH, 2000, 0}, 0, true},
        {"unknown function", {0x0999, 1}, 0, true},
        {"size below three words", {META_LINETO, 30, 30}, 2, false},
        {"size past the end", {META_LINETO, 30, 30}, 0x7FFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = build(c.middle, c.size);
        HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
        // Loading looks at the header and accepts these bits; the bad record is met during
        // playback and enumeration.
        ASSERT_TRUE(mf);
        const plat::Image image = Played(mf);
        EXPECT_EQ(image.At(10, 10), 0xFF0000u) << "the first rectangle";
        // Image pixels are 0xRRGGBB, unlike a COLORREF. Where the middle record ends playback, the
        // spot keeps the white of the empty canvas.
        EXPECT_EQ(image.At(50, 50), c.laterPlays ? 0x0000FFu : 0xFFFFFFu);
        int records = 0;
        EXPECT_TRUE(EnumMetaFile(
            nullptr, mf,
            [](HDC, HANDLETABLE*, METARECORD*, int, LPARAM p) -> int {
                ++*reinterpret_cast<int*>(p);
                return 1;
            },
            reinterpret_cast<LPARAM>(&records)));
        // Three records before the middle one, itself, and four after; META_EOF is not handed out.
        // A well-sized but malformed record is still enumerated, while a bad size stops after
        // three, and the call succeeds either way.
        EXPECT_EQ(records, c.laterPlays ? 8 : 3);
        DeleteMetaFile(mf);
    }
}

TEST_F(GdiMetafiles, PostScriptEscapeReachesThePrintJob) {
    // The data starts with a 16-bit length, low byte first: 0x0b is the 11 bytes of "%%Metafile"
    // and its newline. `sizeof data - 1` drops the literal's terminator, leaving 13 bytes.
    const char data[] = "\x0b\x00%%Metafile\n";
    HMETAFILE mf = Record([&](HDC dc) {
        EXPECT_GT(Escape(dc, POSTSCRIPT_PASSTHROUGH, sizeof data - 1, data, nullptr), 0);
        EXPECT_GT(ExtEscape(dc, PASSTHROUGH, sizeof data - 1, data, 0, nullptr), 0);
        PatBlt(dc, 0, 0, 10, 10, BLACKNESS);
    });
    HDC printer = CreateDCA(nullptr, "PostScript Printer", nullptr, nullptr);
    ASSERT_TRUE(printer);
    DOCINFOA doc{sizeof doc, "Picture", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(printer, &doc), 0);
    ASSERT_GT(StartPage(printer), 0);
    // Played inside an open page, so the drawing and the escapes have a print job to go to.
    EXPECT_TRUE(PlayMetaFile(printer, mf));
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    const std::vector<plat::PrintJob> jobs = plat::TakePrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The text comes twice, once from Escape and once from ExtEscape, in recorded order and
    // without the length words.
    EXPECT_EQ(jobs[0].postScript, "%%Metafile\n%%Metafile\n");
    EXPECT_EQ(jobs[0].pages[0].At(5, 5), 0u);
    DeleteMetaFile(mf);
}

}  // namespace
