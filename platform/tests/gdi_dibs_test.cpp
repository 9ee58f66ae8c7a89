// DIBs: sections, conversions to and from bitmaps, and the checks every
// DIB entry point makes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/memory.h"

namespace {

using GdiDibs = qxtest::Sandbox;

// A BITMAPINFO with room for a 256-entry table.
struct Info {
    // The header must come first with the table directly behind it, because get() passes the two
    // off as one BITMAPINFO.
    BITMAPINFOHEADER header{};
    RGBQUAD colours[256]{};
    // Fields not set here stay 0, which means BI_RGB and, up to 8 bits, a full colour table. A
    // negative height makes the rows run top-down.
    Info(int width, int height, int bpp) {
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bpp);
    }
    // The pointer is into this object, so what GetDIBits writes through it shows up in header and
    // colours.
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

TEST_F(GdiDibs, EightBitSectionSharesItsBits) {
    Info info(4, 2, 8);
    // RGBQUAD lists blue first, so entry i is blue i, green 255 - i and red i / 2. Entry 3 is
    // therefore RGB(1, 252, 3).
    for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(section && bits);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, section);
    auto* b = static_cast<BYTE*>(bits);
    b[1] = 3;  // bottom-up: the first row of the bits is the bottom row
    const COLORREF entry3 = RGB(info.colours[3].rgbRed, info.colours[3].rgbGreen, info.colours[3].rgbBlue);
    EXPECT_EQ(GetPixel(dc, 1, 1), entry3);
    // Drawing through the DC has to show in the bits too. A row is 4 bytes, so x 2 in the top row
    // is byte 4 + 2.
    EXPECT_EQ(SetPixel(dc, 2, 0, entry3), entry3);
    EXPECT_EQ(b[4 + 2], 3) << "the top row is the second row of the bits";
    // Entry 6 is RGB(3, 249, 6), one step off in blue. Entry 5, RGB(2, 250, 5), is one step off in
    // both red and green.
    EXPECT_EQ(SetPixel(dc, 3, 0, RGB(3, 249, 5)), RGB(3, 249, 6)) << "the nearest entry, 6";
    EXPECT_EQ(b[4 + 3], 6);

    DIBSECTION ds{};
    // Asking for the full DIBSECTION size also gives the header, and bmBits must be the same
    // pointer CreateDIBSection handed out.
    ASSERT_EQ(GetObjectA(section, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 4);
    EXPECT_EQ(ds.dsBmih.biBitCount, 8);
    DeleteDC(dc);
    DeleteObject(section);
}

// Only the entries the header gives are matched, not the black ones past them.
TEST_F(GdiDibs, ShortColourTableMatchesItsOwnEntries) {
    Info info(2, 1, 8);
    // The rest of the 256 entries are zero, which is black, so a search past the second would find
    // an exact match for the black drawn below.
    info.header.biClrUsed = 2;
    info.colours[0] = RGBQUAD{255, 255, 255, 0};
    info.colours[1] = RGBQUAD{0, 0, 255, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, section);
    // Black differs from red in one channel and from white in three, so red, entry 1, is nearest.
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(0, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(static_cast<BYTE*>(bits)[1], 1);
    DeleteDC(dc);
    DeleteObject(section);
}

// Runs the same drawing on a bottom-up section and a top-down one; just the place in memory may
// differ.
TEST_F(GdiDibs, ThirtyTwoBitSectionDrawnInPlaceEitherRowOrder) {
    for (int height : {2, -2}) {
        SCOPED_TRACE(height);
        Info info(3, height, 32);
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, section);
        SetPixel(dc, 1, 0, RGB(0x11, 0x22, 0x33));
        const uint32_t* px = static_cast<const uint32_t*>(bits);
        // With a positive height the top row is stored last of the two, so the pixel is px[4];
        // with a negative height it is px[1].
        const int topRow = height > 0 ? 1 : 0;
        // The mask drops the unused fourth byte. A DIB keeps blue in the lowest byte, so the value
        // reads 0x112233, whereas the COLORREF drawn is 0x332211.
        EXPECT_EQ(px[topRow * 3 + 1] & 0xFFFFFF, 0x112233u);
        DeleteDC(dc);
        DeleteObject(section);
    }
}

// Pixels of every depth through SetDIBits into a 32-bit bitmap and back out
// with GetDIBits at the same depth.
TEST_F(GdiDibs, RoundTripAtEveryDepth) {
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        for (int height : {3, -3}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, height " << height);
            Info info(5, height, bpp);
            // Depths up to 8 bits index a table of 2^bpp entries; deeper pixels hold their colour
            // directly and need no table.
            const int colours = bpp <= 8 ? 1 << bpp : 0;
            // Red, 255 - i, differs for each index, so no two entries share a colour and a pixel
            // can map back to just one index.
            for (int i = 0; i < colours; ++i) info.colours[i] = RGBQUAD{BYTE(i * 7), BYTE(i * 3), BYTE(255 - i), 0};
            // Rows are padded to 4 bytes. Five pixels at 24 bits take 120 bits: (120 + 31) / 32 *
            // 4 = 16 bytes. At 1 bit they take (5 + 31) / 32 * 4 = 4.
            const size_t stride = (5 * static_cast<size_t>(bpp) + 31) / 32 * 4;
            std::vector<BYTE> bits(stride * 3);
            // 37 is odd, so no byte value repeats within 256 bytes. The largest image here has 60,
            // so rows that are swapped or shifted show up.
            for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i * 37 + 11);
            // Padding and the unused byte of 32-bit pixels are not pixels.
            for (size_t row = 0; row < 3; ++row) {
                // Bytes that hold pixel bits, rounded up: 3 of the 4 in a 4-bit row, 15 of the 16
                // in a 24-bit one. The padding after them is zeroed because the comparison covers
                // whole rows.
                const size_t used = (5 * static_cast<size_t>(bpp) + 7) / 8;
                for (size_t k = used; k < stride; ++k) bits[row * stride + k] = 0;
                // Uncompressed 16-bit pixels are 5-5-5, which leaves the top bit of the second
                // byte unused.
                if (bpp == 16)
                    for (size_t x = 0; x < 5; ++x) bits[row * stride + 2 * x + 1] &= 0x7F;
                if (bpp == 32)
                    for (size_t x = 0; x < 5; ++x) bits[row * stride + 4 * x + 3] = 0;
                // Five 1-bit pixels fill the top five bits of the byte, hence 0xF8.
                if (bpp == 1) bits[row * stride] &= 0xF8;
                // The fifth 4-bit pixel is the high half of the third byte; the low half is
                // padding.
                if (bpp == 4) bits[row * stride + 2] &= 0xF0;
            }
            // This bitmap takes the same bits at 32 bits deep and is compared with the section at
            // the end of the pass.
            HBITMAP bitmap = CreateBitmap(5, 3, 1, 32, nullptr);
            ASSERT_EQ(SetDIBits(nullptr, bitmap, 0, 3, bits.data(), info.get(), DIB_RGB_COLORS), 3);
            Info out(5, height, bpp);
            if (bpp <= 8) std::memcpy(out.colours, info.colours, sizeof out.colours);
            // A 32-bit bitmap gives out the default table; read back through ours.
            std::vector<BYTE> back(bits.size(), 0xEE);
            // A section of the same depth and table keeps the pixels as they were given, so
            // reading them back should give the same bytes.
            HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
            HDC dc = CreateCompatibleDC(nullptr);
            SelectObject(dc, section);
            ASSERT_EQ(SetDIBits(nullptr, section, 0, 3, bits.data(), info.get(), DIB_RGB_COLORS), 3);
            ASSERT_EQ(GetDIBits(dc, section, 0, 3, back.data(), out.get(), DIB_RGB_COLORS), 3);
            EXPECT_EQ(back, bits);
            // A line at a time: each call decodes and stores only its own
            // rows, so the lines land where the whole-image calls put them.
            HBITMAP lined = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
            // Scan line n pairs with row n of the bits for both signs of the height, so the same
            // offset serves both directions.
            for (UINT line = 0; line < 3; ++line)
                ASSERT_EQ(SetDIBits(nullptr, lined, line, 1, bits.data() + line * stride, info.get(), DIB_RGB_COLORS), 1);
            // The 0xEE fill differs from the zeroed padding, so a row or a padding byte that
            // GetDIBits leaves unwritten fails the comparison.
            std::vector<BYTE> byLine(bits.size(), 0xEE);
            for (UINT line = 0; line < 3; ++line)
                ASSERT_EQ(GetDIBits(dc, lined, line, 1, byLine.data() + line * stride, out.get(), DIB_RGB_COLORS), 1);
            EXPECT_EQ(byLine, bits);
            DeleteObject(lined);
            // And the 32-bit bitmap holds the same colours as the section.
            Info wide(5, height, 32);
            // 5 x 3 pixels make 15 values. Both reads use the same header, so their rows come out
            // in the same order and the depth conversions alone are compared.
            std::vector<uint32_t> a(15), b(15);
            GetDIBits(dc, bitmap, 0, 3, a.data(), wide.get(), DIB_RGB_COLORS);
            GetDIBits(dc, section, 0, 3, b.data(), wide.get(), DIB_RGB_COLORS);
            EXPECT_EQ(a, b);
            // The section is still selected, so the DC has to go before it.
            DeleteDC(dc);
            DeleteObject(section);
            DeleteObject(bitmap);
        }
    }
}

TEST_F(GdiDibs, GetDIBitsFillsTheHeader) {
    HBITMAP bitmap = CreateBitmap(7, 5, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // A bit count of 0 with null bits asks GetDIBits to describe the bitmap in the header rather
    // than copy pixels.
    Info info(0, 0, 0);
    ASSERT_NE(GetDIBits(dc, bitmap, 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.header.biWidth, 7);
    EXPECT_EQ(info.header.biHeight, 5);
    EXPECT_EQ(info.header.biBitCount, 32);
    EXPECT_EQ(info.header.biSizeImage, 7u * 4 * 5);
    // With a bit count given and null bits, the size and colour table are worked out for that
    // format. Seven 1-bit pixels pad to 4 bytes a row, so five rows take 20.
    Info mono(7, 5, 1);
    ASSERT_NE(GetDIBits(dc, bitmap, 0, 5, nullptr, mono.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(mono.header.biSizeImage, 4u * 5) << "computed when 0";
    EXPECT_EQ(mono.colours[1].rgbRed, 255) << "the colour table filled";
    // Scan lines count from the bottom.
    SelectObject(dc, bitmap);
    SetPixel(dc, 0, 4, RGB(1, 2, 3));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // Deleting the DC lets go of the bitmap, so the read below uses a DC that doesn't have it
    // selected.
    DeleteDC(dc);
    dc = CreateCompatibleDC(nullptr);
    Info wide(7, 5, 32);
    uint32_t line[7] = {};
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 1, line, wide.get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(line[0], 0x010203u);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(GdiDibs, PaletteColoursAndMonochromeTargets) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The second element gives room for palette entry 1, as LOGPALETTE itself holds a single
    // entry.
    LOGPALETTE lp[2] = {};
    lp[0].palVersion = 0x300;
    lp[0].palNumEntries = 2;
    lp[0].palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
    lp[0].palPalEntry[1] = PALETTEENTRY{0x40, 0x50, 0x60, 0};
    HPALETTE palette = CreatePalette(lp);
    SelectPalette(dc, palette, FALSE);
    struct {
        BITMAPINFOHEADER header;
        // With DIB_PAL_COLORS the table behind the header holds 16-bit indexes into the DC's
        // palette in place of RGBQUADs. Here table entry 0 names palette entry 1, and entry 1
        // names entry 0.
        WORD indexes[2];
    } info{{sizeof(BITMAPINFOHEADER), 1, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {1, 0}};
    const BYTE bits[4] = {0, 0, 0, 0};  // table entry 0: palette entry 1
    const auto* packed = reinterpret_cast<BITMAPINFO*>(&info);
    // Clearing the last error first ties the code checked below to this call.
    SetLastError(0);
    EXPECT_EQ(CreateDIBitmap(nullptr, &info.header, CBM_INIT, bits, packed, DIB_PAL_COLORS), nullptr)
        << "palette indexes need a DC";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HDC screen = GetDC(nullptr);
    // The indexes are looked up in the palette selected into the DC that is passed, so the screen
    // DC needs it as well.
    SelectPalette(screen, palette, FALSE);
    HBITMAP made = CreateDIBitmap(screen, &info.header, CBM_INIT, bits, packed, DIB_PAL_COLORS);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(made);
    // A DC still holding its first bitmap makes monochrome bitmaps.
    HBITMAP mono = CreateDIBitmap(dc, &info.header, CBM_INIT, bits, packed, DIB_PAL_COLORS);
    BITMAP bm{};
    GetObjectA(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HGDIOBJ old = SelectObject(dc, made);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x40, 0x50, 0x60));
    SelectObject(dc, mono);
    // 0x40, 0x50 and 0x60 are all below half of 255, so the pixel turned black when the monochrome
    // bitmap was made.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << "dark grey: nearer black";
    // Both bitmaps are out of the DC once the first one is back, so they can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(made);
    DeleteObject(mono);
    DeleteObject(palette);
}

// Every DIB entry point refuses a bad header, and bits shorter than their
// global memory block says, without reading past them.
TEST_F(GdiDibs, BadHeadersAndShortBlocksRefused) {
    struct Case {
        const char* what;
        // Breaks one field of a header that is otherwise valid. The header is built afresh for
        // each case, so a refusal can be put down to that field.
        void (*spoil)(BITMAPINFOHEADER&);
    };
    // Several values sit just past a limit: 32768 against 32767, and 257 colours where 8 bits
    // allow 256. A header size of 20 is short of the 40 bytes of a BITMAPINFOHEADER, and bit
    // fields apply to 16 and 32 bits, not 8.
    const Case cases[] = {
        {"header size", [](BITMAPINFOHEADER& h) { h.biSize = 20; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }},
        {"width past 32767", [](BITMAPINFOHEADER& h) { h.biWidth = 32768; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"height past -32767", [](BITMAPINFOHEADER& h) { h.biHeight = -32768; }},
        {"bit count", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
        {"run-length compression", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
        {"bit fields at 8 bits", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
        {"more colours than 2^bits", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateBitmap(4, 4, 1, 32, nullptr);
    SelectObject(dc, target);
    // Kept out of any DC, so being selected can't be why SetDIBits or GetDIBits refuses it.
    HBITMAP spare = CreateBitmap(4, 4, 1, 32, nullptr);
    std::vector<BYTE> bits(64, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A valid 4 x 4 image at 8 bits needs 16 bytes, well within the 64 supplied, so the
        // buffer's size plays no part in these refusals.
        Info info(4, 4, 8);
        c.spoil(info.header);
        SetLastError(0);
        EXPECT_EQ(CreateDIBitmap(dc, &info.header, CBM_INIT, bits.data(), info.get(), DIB_RGB_COLORS), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(CreateDIBSection(dc, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
        EXPECT_EQ(SetDIBits(dc, spare, 0, 4, bits.data(), info.get(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(GetDIBits(dc, spare, 0, 4, bits.data(), info.get(), DIB_RGB_COLORS), 0);
    }

    // A packed DIB in a global block: its bits must fit in the block.
    Info info(4, 4, 24);
    const size_t header = sizeof(BITMAPINFOHEADER);
    // Four 24-bit pixels are exactly 12 bytes and need no padding, so the whole DIB is 40 + 48 =
    // 88 bytes.
    const size_t full = header + 4 * 12;  // rows of 12 bytes
    // Cut in the bits, at their start (the pointer at the block's end), in the header.
    for (size_t size : {full, full - 1, header, header - 1}) {
        SCOPED_TRACE(size);
        // GMEM_FIXED makes the handle the memory's own address, which is why it can be cast to a
        // byte pointer.
        HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
        auto* p = static_cast<BYTE*>(block);
        // The smallest block is one byte short of a header, so the copy stops at the block's size.
        std::memcpy(p, &info.header, std::min(size, header));
        const auto* packed = reinterpret_cast<const BITMAPINFO*>(p);
        // Of 88, 87, 40 and 39 bytes, just the first holds all four rows; one missing byte is
        // enough for a refusal.
        const bool fits = size == full;
        EXPECT_EQ(CreateDIBitmap(dc, &info.header, CBM_INIT, p + header, packed, DIB_RGB_COLORS) != nullptr,
                  fits);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, p + header, packed, DIB_RGB_COLORS, SRCCOPY) != 0, fits);
        // This call gets the start of the block and finds the bits behind the header itself,
        // whereas the two above are given a pointer to them.
        EXPECT_EQ(CreateDIBPatternBrushPt(p, DIB_RGB_COLORS) != nullptr, fits);
        GlobalFree(block);
    }
    DeleteDC(dc);
    DeleteObject(target);
    DeleteObject(spare);
}

TEST_F(GdiDibs, StretchDIBitsScalesMirrorsAndClips) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateBitmap(8, 8, 1, 32, nullptr);
    SelectObject(dc, target);
    Info info(2, 2, 32);  // bottom-up: the first row of the bits is the bottom row
    // The bottom row is 1, 2 and the top row 3, 4. The values sit in the blue channel, so 3 reads
    // back as RGB(0, 0, 3).
    const uint32_t bits[4] = {0x000001, 0x000002, 0x000003, 0x000004};
    // Rows 0 to 2 stay drawable, which cuts off the last row of the 4 x 4 destination.
    IntersectClipRect(dc, 0, 0, 8, 3);
    // The result counts scan lines of the source, 2, not the rows drawn.
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 3));
    // Each source pixel covers 2 x 2, so (3, 2) falls in the right column of the bottom row, which
    // is 2.
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(0, 0, 2));
    EXPECT_EQ(GetPixel(dc, 3, 3), CLR_INVALID) << "clipped";
    // The next image covers rows 4 to 7, all outside the old clip.
    SelectClipRgn(dc, nullptr);
    // Mirrored by a negative destination width; the source's right column only.
    StretchDIBits(dc, 8, 4, -4, 4, 1, 0, 1, 2, bits, info.get(), DIB_RGB_COLORS, SRCCOPY);
    // From x 8 with width -4 the image covers columns 4 to 7. The source's right column is 4 above
    // 2, so rows 4 and 5 show 4 and rows 6 and 7 show 2.
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 4));
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(0, 0, 2));
    DeleteDC(dc);
    DeleteObject(target);
}

TEST_F(GdiDibs, DeviceDependentBitsAndPatterns) {
    // Monochrome rows are padded to 16 bits; a set bit is white.
    const BYTE rows[4] = {0x80, 0x00, 0x40, 0x00};
    // Each row takes 2 bytes with the leftmost pixel in the highest bit: 0x80 sets x 0 in the
    // first row, 0x40 sets x 1 in the second.
    HBITMAP mono = CreateBitmap(3, 2, 1, 1, rows);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, mono);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(dc, 2, 1, RGB(200, 200, 200)), RGB(255, 255, 255)) << "the nearest of black and white";
    BYTE back[4] = {};
    EXPECT_EQ(GetBitmapBits(mono, sizeof back, back), 4);
    // Byte 2 starts the second row. The bit given for x 1 and the one just drawn at x 2 make 0x40
    // + 0x20 = 0x60.
    EXPECT_EQ(back[1 * 2], 0x60);
    // Other depths hold the given bits' colours in 32 bits.
    const BYTE rgb[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0};
    HBITMAP deep = CreateBitmap(2, 1, 1, 24, rgb);
    BITMAP bm{};
    GetObjectA(deep, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    uint32_t px[2];
    GetBitmapBits(deep, sizeof px, px);
    // The second pixel's bytes are 0x40, 0x50, 0x60, blue first, which reads as 0x605040. The mask
    // leaves the fourth byte out.
    EXPECT_EQ(px[1] & 0xFFFFFF, 0x605040u);

    HBRUSH pattern = CreatePatternBrush(mono);
    LOGBRUSH lb{};
    GetObjectA(pattern, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_PATTERN));
    EXPECT_TRUE(UnrealizeObject(pattern));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // The DC still holds mono, so it has to go before mono can be deleted.
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(mono)) << "the brush keeps a copy";
    LOGBRUSH hatch{BS_HATCHED, RGB(1, 1, 1), HS_CROSS};
    HBRUSH h = CreateBrushIndirect(&hatch);
    GetObjectA(h, sizeof lb, &lb);
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
    // The casts give the list a single element type, since the handles are declared with different
    // ones.
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(pattern), static_cast<HGDIOBJ>(h), static_cast<HGDIOBJ>(deep)})
        EXPECT_TRUE(DeleteObject(o));
}

}  // namespace
