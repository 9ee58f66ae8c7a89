// Regions, DIBs and the arithmetic of mapping checked against references we
// did not write: pixman's regions, PIL's BMP reader and writer, and Python's
// exact integers and fractions (gdi_reference.py).
#include <gtest/gtest.h>
#include <pixman.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "tests/gdi_region_rects.h"
#include "win/gdi.h"
#include "win/mul_div.h"

namespace {

using GdiReference = qxtest::Sandbox;

// Passes a subcommand and its path to the script through the shell, which splits args at spaces.
// Returns the raw result of system(), so 0 means the script ran and exited with success; each test
// treats another value as failure.
int RunReference(const std::string& args) {
    const std::string command = std::string(QX_GDI_REFERENCE_SCRIPT) + " " + args;
    return std::system(command.c_str());
}

// A file that cannot be opened gives an empty vector instead of an error, so the size checks in
// the callers are what notice a missing file.
std::vector<BYTE> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A 32 x 1 monochrome row holding a word: pixel x is bit x, white is 1.
std::vector<BYTE> RowOf(uint32_t word) {
    std::vector<BYTE> row(4, 0);
    // Monochrome rows keep the leftmost pixel in the top bit of each byte, hence the 0x80 shift.
    // The word 0x101 has bits 0 and 8 set and becomes the bytes 80 80 00 00.
    for (int x = 0; x < 32; ++x)
        if (word >> x & 1) row[static_cast<size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    return row;
}

// Inverse of RowOf: WordOf(RowOf(w).data()) gives w back. It reads four bytes from row.
uint32_t WordOf(const BYTE* row) {
    uint32_t word = 0;
    for (int x = 0; x < 32; ++x)
        if (row[x / 8] & (0x80 >> (x % 8))) word |= 1u << x;
    return word;
}

// Every ROP3 code on random pattern, source and destination words, by
// BitBlt (and PatBlt where the code reads no source) on 32 x 1 monochrome
// surfaces, checked bit by bit against the codes' definition.
TEST_F(GdiReference, Rop3AgreesWithTheTruthTables) {
    std::mt19937 rng(3);
    HDC dest = CreateCompatibleDC(nullptr), source = CreateCompatibleDC(nullptr);
    HBITMAP d = CreateBitmap(32, 1, 1, 1, nullptr), s = CreateBitmap(32, 1, 1, 1, nullptr);
    SelectObject(dest, d);
    SelectObject(source, s);
    // A packed DIB as CreateDIBPatternBrushPt takes it: header, colour table and bits back to back
    // in one block. Index 0 is black and 1 is white, matching the monochrome surfaces, and the
    // height of -1 makes it a single top-down row.
    struct PackedDib {
        BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 32, -1, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        BYTE row[4] = {};
    };
    const std::string path = root() + "/rop3.txt";
    std::ofstream f(path);
    for (int code = 0; code < 256; ++code) {
        // The ROP3 index lives in bits 16 to 23 of the raster operation; the low word stays zero.
        const DWORD rop = static_cast<DWORD>(code) << 16;
        for (int round = 0; round < 8; ++round) {
            const auto P = static_cast<uint32_t>(rng()), S = static_cast<uint32_t>(rng()),
                       D = static_cast<uint32_t>(rng());
            PackedDib pattern;
            std::memcpy(pattern.row, RowOf(P).data(), 4);
            // The pattern is 32 pixels wide like the surface, so with the brush origin at 0 each
            // bit of P lines up with the same bit of S and D.
            HBRUSH brush = CreateDIBPatternBrushPt(&pattern, DIB_RGB_COLORS);
            HGDIOBJ old = SelectObject(dest, brush);
            SetBitmapBits(s, 4, RowOf(S).data());
            for (const bool pat : {false, true}) {
                // Bits of the code are results indexed by P, S, D as 4, 2, 1, so S is ignored when
                // bits 0, 1, 4, 5 equal bits 2, 3, 6, 7. For 0xF0, 0x3C ^ 0xF0 is 0xCC, and
                // masking with 0x33 leaves 0: PatBlt runs. For 0xCC the mask leaves 0x33: skipped.
                // Sixteen of the 256 codes pass.
                if (pat && (((code >> 2) ^ code) & 0x33)) continue;  // reads the source
                // The previous blit wrote its result here, so D is put back before each one; codes
                // that read the destination would otherwise start from the wrong word.
                SetBitmapBits(d, 4, RowOf(D).data());
                ASSERT_TRUE(pat ? PatBlt(dest, 0, 0, 32, 1, rop) : BitBlt(dest, 0, 0, 32, 1, source, 0, 0, rop));
                BYTE got[4];
                GetBitmapBits(d, 4, got);
                f << code << ' ' << P << ' ' << S << ' ' << D << ' ' << WordOf(got) << '\n';
            }
            // The brush has to leave the DC before it is deleted, since a selected object must not
            // be destroyed.
            SelectObject(dest, old);
            DeleteObject(brush);
        }
    }
    // Flushes the buffered lines to disk; the script is another process and would otherwise see a
    // truncated file.
    f.close();
    EXPECT_EQ(RunReference("rop3 " + path), 0);
    // The DCs go first, so the bitmaps are no longer selected anywhere when they are deleted.
    DeleteDC(dest);
    DeleteDC(source);
    DeleteObject(d);
    DeleteObject(s);
}

// 500 random polygons (both fill modes) and 500 random ellipses: the
// region and the pixels the shape fills (null pen) agree with each other,
// and with pixel-centre membership worked out by the script.
TEST_F(GdiReference, ShapeRegionsAgreeWithPixelCentres) {
    constexpr int kSide = 48;
    std::mt19937 rng(500);
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory DC holds a monochrome bitmap, and a bitmap made compatible with it would be
    // monochrome too. The screen DC gives a colour surface.
    HDC screen = GetDC(nullptr);
    HBITMAP surface = CreateCompatibleBitmap(screen, kSide, kSide);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, surface);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const std::string path = root() + "/shapes.txt";
    std::ofstream f(path);
    // Compares region and surface pixel by pixel and returns the tail of the record: the 48 x 48
    // frame and 2304 membership digits, row by row. It reads what dc holds now, so the same shape
    // must have been drawn just before the call. The check is EXPECT because a fatal ASSERT cannot
    // be used in a function that returns a value.
    auto rows = [&](HRGN rgn) {
        std::string bits;
        const auto image = plat::ImageOfDC(dc);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool in = PtInRegion(rgn, x, y);
                bits += in ? '1' : '0';
                EXPECT_EQ(image->At(x, y) == 0, in) << "filled pixel " << x << "," << y;
            }
        return " : 0 0 " + std::to_string(kSide) + " " + std::to_string(kSide) + " " + bits + "\n";
    };
    for (int i = 0; i < 500; ++i) {
        // Three to ten vertices with coordinates from 1 to 44, so polygons keep clear of the
        // surface's edges; they may cross themselves, which is where the two fill modes differ.
        const int n = 3 + static_cast<int>(rng() % 8);
        const int mode = i % 2 ? WINDING : ALTERNATE;
        std::vector<POINT> points;
        f << "poly " << mode;
        for (int k = 0; k < n; ++k) {
            points.push_back(POINT{static_cast<LONG>(rng() % 44) + 1, static_cast<LONG>(rng() % 44) + 1});
            f << ' ' << points.back().x << ' ' << points.back().y;
        }
        // Wipes the previous shape to white, so that a zero pixel can only come from the black
        // brush of this one.
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
        SetPolyFillMode(dc, mode);
        Polygon(dc, points.data(), n);
        HRGN rgn = CreatePolygonRgn(points.data(), n, mode);
        ASSERT_TRUE(rgn);
        f << rows(rgn);
        DeleteObject(rgn);
    }
    for (int i = 0; i < 500; ++i) {
        const int l = static_cast<int>(rng() % 40), t = static_cast<int>(rng() % 40);
        // The right edge is at most 47: with l = 39 the remainder is 0 to 8, giving 39 to 47. A
        // remainder of 0 makes a box without width or height, and the region must still be
        // created.
        const int r = l + static_cast<int>(rng() % static_cast<unsigned>(kSide - l)),
                  b = t + static_cast<int>(rng() % static_cast<unsigned>(kSide - t));
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
        Ellipse(dc, l, t, r, b);
        HRGN rgn = CreateEllipticRgn(l, t, r, b);
        ASSERT_TRUE(rgn);
        f << "ellipse " << l << ' ' << t << ' ' << r << ' ' << b << rows(rgn);
        DeleteObject(rgn);
    }
    f.close();
    EXPECT_EQ(RunReference("shapes " + path), 0);
    DeleteDC(dc);
    DeleteObject(surface);
}

// 2,000 random sequences of the five combine modes over random rectangles,
// built with CombineRgn and with pixman side by side.
TEST_F(GdiReference, RegionsAgreeWithPixman) {
    std::mt19937 rng(20261214);
    // Coordinates run from -50 to 149, so negative positions are covered as well.
    auto coordinate = [&] { return static_cast<int>(rng() % 200) - 50; };
    for (int sequence = 0; sequence < 2000; ++sequence) {
        HRGN ours = CreateRectRgn(0, 0, 0, 0);
        pixman_region32_t theirs;
        pixman_region32_init(&theirs);
        for (int step = 0; step < 12; ++step) {
            const int x = coordinate(), y = coordinate();
            // Sizes from 0 to 59 let empty rectangles into the sequence as operands.
            const int w = static_cast<int>(rng() % 60), h = static_cast<int>(rng() % 60);
            // Relies on the five modes being consecutive values from RGN_AND to RGN_COPY.
            const int mode = RGN_AND + static_cast<int>(rng() % 5);
            HRGN rect = CreateRectRgn(x, y, x + w, y + h);
            pixman_region32_t other;
            pixman_region32_init_rect(&other, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
            // The destination is also the first source, so combining in place is tested at every
            // step.
            const int complexity = CombineRgn(ours, ours, rect, mode);
            switch (mode) {
                case RGN_AND: pixman_region32_intersect(&theirs, &theirs, &other); break;
                case RGN_OR: pixman_region32_union(&theirs, &theirs, &other); break;
                case RGN_DIFF: pixman_region32_subtract(&theirs, &theirs, &other); break;
                // RGN_COPY takes the first source and ignores rect. Here that source is the region
                // itself, so both sides must stay unchanged.
                case RGN_COPY: pixman_region32_copy(&theirs, &theirs); break;
                // RGN_XOR, put together as (theirs - other) | (other - theirs). Both differences
                // need the old value of theirs, so they go to temporaries before it is
                // overwritten.
                default: {
                    pixman_region32_t a, b;
                    pixman_region32_init(&a);
                    pixman_region32_init(&b);
                    pixman_region32_subtract(&a, &theirs, &other);
                    pixman_region32_subtract(&b, &other, &theirs);
                    pixman_region32_union(&theirs, &a, &b);
                    pixman_region32_fini(&a);
                    pixman_region32_fini(&b);
                }
            }
            pixman_region32_fini(&other);
            DeleteObject(rect);
            int count = 0;
            // The boxes belong to theirs and stay valid only until it changes, so they are
            // compared within this step and not freed.
            const pixman_box32_t* boxes = pixman_region32_rectangles(&theirs, &count);
            const std::vector<RECT> got = RectsOf(ours);
            // Compares the rectangle lists themselves, not just the area covered: both sides must
            // split the region into the same boxes in the same order. Checking the count first
            // also keeps the indexing below in range.
            ASSERT_EQ(got.size(), static_cast<size_t>(count)) << "sequence " << sequence << " step " << step;
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(got[i].left, boxes[i].x1);
                ASSERT_EQ(got[i].top, boxes[i].y1);
                ASSERT_EQ(got[i].right, boxes[i].x2);
                ASSERT_EQ(got[i].bottom, boxes[i].y2);
            }
            ASSERT_EQ(complexity, count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION);
        }
        pixman_region32_fini(&theirs);
        DeleteObject(ours);
    }
}

// 100,000 random MulDiv and LPtoDP cases each, overflow included, checked
// by Python's exact arithmetic.
TEST_F(GdiReference, MulDivAndLPtoDPAgreeWithExactArithmetic) {
    std::mt19937_64 rng(77);
    // Mostly full-range values, some small ones so that results fit.
    auto value = [&] {
        const uint64_t r = rng();
        // The low two bits pick the range and the high bits supply the value: full 32-bit, 16-bit,
        // -1000 to 1000, or -10 to 10. Zero can come up, so MulDiv also meets zero divisors.
        switch (r % 4) {
            case 0: return static_cast<int>(static_cast<int32_t>(r >> 32));
            case 1: return static_cast<int>(static_cast<int32_t>(r >> 32) >> 16);
            case 2: return static_cast<int>(static_cast<int64_t>(r >> 40) % 2001) - 1000;
            default: return static_cast<int>(static_cast<int64_t>(r >> 40) % 21) - 10;
        }
    };
    const std::string muldiv = root() + "/muldiv.txt";
    {
        // The inner block destroys the stream, and so flushes the file, before the script opens
        // it.
        std::ofstream f(muldiv);
        for (int i = 0; i < 100000; ++i) {
            const int a = value(), b = value(), c = value();
            f << a << ' ' << b << ' ' << c << ' ' << MulDiv(a, b, c) << '\n';
        }
    }
    EXPECT_EQ(RunReference("muldiv " + muldiv), 0);

    const std::string lptodp = root() + "/lptodp.txt";
    {
        std::ofstream f(lptodp);
        HDC dc = CreateCompatibleDC(nullptr);
        // The window and viewport extents can be set freely and independently only in this mode;
        // fixed modes ignore them.
        SetMapMode(dc, MM_ANISOTROPIC);
        for (int i = 0; i < 100000; ++i) {
            int ext[4];
            for (int& e : ext) {
                // Draws again on zero, as an extent of 0 is not valid and a zero window extent
                // would be a divisor in the mapping.
                do e = value();
                while (e == 0);
            }
            const int wox = value(), woy = value(), vox = value(), voy = value();
            SetWindowExtEx(dc, ext[0], ext[1], nullptr);
            SetViewportExtEx(dc, ext[2], ext[3], nullptr);
            SetWindowOrgEx(dc, wox, woy, nullptr);
            SetViewportOrgEx(dc, vox, voy, nullptr);
            POINT p{value(), value()};
            // LPtoDP overwrites the point in place, so the input is kept for the record.
            const POINT logical = p;
            const BOOL ok = LPtoDP(dc, &p, 1);
            // Field order is window origin and extent, viewport origin and extent, logical point,
            // return value, device point. The mapping is (logical - window origin) * viewport
            // extent / window extent + viewport origin: 60 with origins 10 and 5 and extents 100
            // and 200 gives 50 * 200 / 100 + 5 = 105.
            f << wox << ' ' << woy << ' ' << ext[0] << ' ' << ext[1] << ' ' << vox << ' ' << voy << ' '
              << ext[2] << ' ' << ext[3] << ' ' << logical.x << ' ' << logical.y << ' ' << ok << ' ' << p.x
              << ' ' << p.y << '\n';
        }
        DeleteDC(dc);
    }
    EXPECT_EQ(RunReference("lptodp " + lptodp), 0);
}

// BMP files written by PIL read through CreateDIBitmap give PIL's pixels
// back from GetDIBits.
TEST_F(GdiReference, BmpFilesFromPil) {
    ASSERT_EQ(RunReference("write-bmps " + root()), 0);
    HDC screen = GetDC(nullptr);
    int files = 0;
    for (const char* name : {"bits1", "bits8", "grey8", "bits24", "bits32"}) {
        for (const char* order : {"", "_topdown"}) {
            const std::string path = root() + "/" + name + order + ".bmp";
            SCOPED_TRACE(path);
            const std::vector<BYTE> file = ReadFile(path);
            const std::vector<BYTE> rgb = ReadFile(path + ".rgb");
            // 14 bytes of file header plus 40 of BITMAPINFOHEADER, with at least one byte after
            // them.
            ASSERT_GT(file.size(), 54u);
            DWORD offset;
            // Bytes 10 to 13 of the file header hold the offset of the pixel bits; what lies
            // between byte 14 and there is the info header and colour table.
            std::memcpy(&offset, file.data() + 10, 4);
            // The header sits at offset 14 of the file: copied to aligned memory.
            std::vector<uint32_t> aligned((offset - 14 + 3) / 4);
            std::memcpy(aligned.data(), file.data() + 14, offset - 14);
            const auto* info = reinterpret_cast<const BITMAPINFO*>(aligned.data());
            HBITMAP bitmap =
                CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, file.data() + offset, info, DIB_RGB_COLORS);
            ASSERT_TRUE(bitmap);
            // biHeight is negative in a top-down file, so its magnitude is the row count.
            const int width = info->bmiHeader.biWidth, height = std::abs(info->bmiHeader.biHeight);
            BITMAPINFO out{};
            // The negative height asks for rows from the top, so both file orders are compared
            // with the .rgb data in one layout.
            out.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
            ASSERT_EQ(GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &out, DIB_RGB_COLORS),
                      height);
            ASSERT_EQ(rgb.size(), pixels.size() * 3);
            for (size_t i = 0; i < pixels.size(); ++i) {
                // Three bytes in the order red, green, blue become 0xRRGGBB, the value a 32-bit
                // BI_RGB pixel has when read as an integer: 12 34 56 gives 0x123456.
                const uint32_t want = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
                // The top byte of a 32-bit BI_RGB pixel carries no colour and is masked off.
                ASSERT_EQ(pixels[i] & 0xFFFFFF, want) << "pixel " << i;
            }
            DeleteObject(bitmap);
            ++files;
        }
    }
    EXPECT_EQ(files, 10);
    ReleaseDC(nullptr, screen);
}

// BMP files built from GetDIBits at 1, 4, 8, 24 and 32 bits, both row
// orders, open in PIL with the bitmap's pixels.
TEST_F(GdiReference, BmpFilesForPil) {
    const int width = 11, height = 6;
    std::mt19937 rng(5);
    HDC dc = CreateCompatibleDC(nullptr);
    for (int bpp : {1, 4, 8, 24, 32}) {
        for (int sign : {1, -1}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, height sign " << sign);
            // BITMAPINFO declares room for one colour only; this gives the table the 256 entries
            // that 8 bits need, directly after the header.
            struct {
                BITMAPINFOHEADER h;
                RGBQUAD table[256];
            } info{};
            info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, sign * height, 1, static_cast<WORD>(bpp),
                                      BI_RGB, 0, 0, 0, 0, 0};
            auto* bmi = reinterpret_cast<BITMAPINFO*>(&info);
            // Pixels the depth holds exactly: entries of its colour table.
            HBITMAP probe = CreateBitmap(1, 1, 1, 32, nullptr);
            // With null bits no pixels are copied; the call is made for the colour table, which
            // the loop below draws from. A 1 x 1 bitmap stands in as the source, since the real
            // one cannot be built until its colours are picked.
            ASSERT_NE(GetDIBits(dc, probe, 0, 1, nullptr, bmi, DIB_RGB_COLORS), 0);
            DeleteObject(probe);
            std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
            for (uint32_t& p : pixels) {
                if (bpp <= 8) {
                    // The index stays below 2, 16 or 256, the number of entries the depth can
                    // address.
                    const RGBQUAD& q = info.table[rng() % (1u << bpp)];
                    p = uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
                } else {
                    p = rng() & 0xFFFFFF;
                }
            }
            HBITMAP bitmap = CreateBitmap(width, height, 1, 32, pixels.data());
            // Rows are padded to whole 32-bit words. With 11 pixels, 4 bits give (44 + 31) / 32 *
            // 4 = 8 bytes and 24 bits give (264 + 31) / 32 * 4 = 36, so the padding is exercised.
            const size_t stride = (width * static_cast<size_t>(bpp) + 31) / 32 * 4;
            std::vector<BYTE> bits(stride * height);
            ASSERT_EQ(GetDIBits(dc, bitmap, 0, height, bits.data(), bmi, DIB_RGB_COLORS), height);
            DeleteObject(bitmap);

            // Four bytes for each of the 2^bpp entries: 8, 64 or 1024. The deeper formats have no
            // table, so their bits start at 14 + 40 = 54; at 1 bit they start at 62.
            const size_t tableBytes = bpp <= 8 ? (size_t{4} << bpp) : 0;
            const DWORD offset = static_cast<DWORD>(14 + sizeof(BITMAPINFOHEADER) + tableBytes);
            const DWORD fileSize = static_cast<DWORD>(offset + bits.size());
            // The file header is written byte by byte, because a struct with its 2-byte signature
            // before a 4-byte size could get padding. The reserved bytes 6 to 9 stay zero.
            std::vector<BYTE> file(14);
            file[0] = 'B', file[1] = 'M';
            std::memcpy(&file[2], &fileSize, 4);
            std::memcpy(&file[10], &offset, 4);
            const BYTE* head = reinterpret_cast<const BYTE*>(&info);
            file.insert(file.end(), head, head + sizeof(BITMAPINFOHEADER) + tableBytes);
            file.insert(file.end(), bits.begin(), bits.end());
            const std::string path = root() + "/ours" + std::to_string(bpp) + (sign < 0 ? "td" : "") + ".bmp";
            // The temporary stream is destroyed at the end of this statement, which closes the
            // file before the script reads it.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                        static_cast<std::streamsize>(file.size()));
            ASSERT_EQ(RunReference("read-bmp " + path), 0);
            const std::vector<BYTE> rgb = ReadFile(path + ".rgb");
            ASSERT_EQ(rgb.size(), pixels.size() * 3);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const uint32_t got = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
                // No mask is needed: the pixels were made with a zero top byte, and got has one
                // too.
                ASSERT_EQ(got, pixels[i]) << "pixel " << i;
            }
        }
    }
    DeleteDC(dc);
}

}  // namespace
