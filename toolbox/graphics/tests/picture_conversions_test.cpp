// Pictures converted between their forms: PICT written from bitmaps of
// each depth (read back by our interpreter and by ImageMagick), PackBits
// rows (unpacked by an outside decoder), DIBs written by PIL, the
// flattened-metafile header, metafile pictures to PICT at falling
// resolutions, and the bitmaps drawn from pictures.
#include "toolbox/picture_conversions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graphics/tests/port_fixture.h"
#include "graphics/tests/ppm_files.h"
#include "toolbox/memory.h"
#include "toolbox/scrap.h"

namespace qxtest {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the block's bytes out of the handle, so the result stays valid after a later conversion
// resizes or rewrites the same handle. A handle of size 0 gives an empty vector, which the refusal
// tests rely on.
Bytes Of(Handle h) {
    uint32_t size = 0;
    MemGetHandleSize(h, &size);
    const auto* at = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(at, at + size);
}

// Reads a big-endian word as 0 to 65535, so bytes 0x11 0x01 give 0x1101. There is no bounds check:
// both `at` and `at + 1` must lie inside the vector.
int Word(const Bytes& b, size_t at) {
    return b[at] << 8 | b[at + 1];
}

std::string TempFolder() {
    // mkdtemp replaces the X's in place, so the template has to be a writable array. The result is
    // an empty string when no folder could be made.
    char folder[] = "/tmp/qxconvXXXXXX";
    return mkdtemp(folder) ? folder : "";
}

// Tests here compare pictures as row-major vectors of 0xRRGGBB. Expected computes them from the
// test's own pixel function, DrawnBack gets them from our interpreter and MagickRead from
// ImageMagick, so equal vectors mean that the colours and their order survived the conversion.
class ConversionTest : public PortTest {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        scrap_.owner = Window(0, 0, 200, 100);
        // The handle starts at size 0 and is the target of each PICT conversion in a test, so a
        // test must read it with Of before converting again.
        MemNewHandle(&pict_, 0, 0);
    }
    void TearDown() override {
        MemDisposeHandle(pict_);
        PortTest::TearDown();
    }

    // A DIB section of the depth: indexed depths with `table` (0xRRGGBB)
    // and pixels `index(x, y)`; 24 bits with colours `index(x, y)`.
    static HBITMAP Section(int bits, int width, int height, const std::vector<uint32_t>& table,
                           const std::function<uint32_t(int, int)>& pixel) {
        // Room for a header and at most 256 colours; a longer table would run past the end. The
        // zero fill also leaves biCompression at BI_RGB and the other unset fields at 0.
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        h->biSize = sizeof *h;
        h->biWidth = width;
        // A negative height makes the section top-down, so row y begins at y * stride without
        // flipping.
        h->biHeight = -height;
        h->biPlanes = 1;
        h->biBitCount = WORD(bits);
        h->biClrUsed = DWORD(table.size());
        auto* quads = reinterpret_cast<RGBQUAD*>(info.data() + sizeof *h);
        for (size_t i = 0; i < table.size(); ++i)
            quads[i] = RGBQUAD{BYTE(table[i]), BYTE(table[i] >> 8), BYTE(table[i] >> 16), 0};
        void* bitsOut = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()),
                                           DIB_RGB_COLORS, &bitsOut, nullptr, 0);
        auto* base = static_cast<uint8_t*>(bitsOut);
        // DIB rows are padded to whole 32-bit words: 100 pixels of 1 bit take (100 + 31) / 32 * 4
        // = 16 bytes, and 7 pixels of 24 bits take 24.
        const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* row = base + size_t(y) * stride;
                const uint32_t v = pixel(x, y);
                if (bits == 24) {
                    // The low byte of 0xRRGGBB is blue, and 24-bit DIB pixels are stored blue,
                    // green, red.
                    row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8);
                    row[3 * x + 2] = uint8_t(v >> 16);
                } else {
                    // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 0 is
                    // shifted by 4 and x = 1 by 0; at 1 bit, x = 0 is shifted by 7.
                    const int per = 8 / bits, shift = 8 - bits * (x % per + 1);
                    // OR keeps the neighbours already placed in the byte. It counts on the section
                    // starting out zeroed, on each pixel being written once and on `v` fitting in
                    // `bits` bits.
                    row[x / per] = uint8_t(row[x / per] | v << shift);
                }
            }
        return section;
    }
    // The bitmap's pixels as 0xRRGGBB, top row first.
    static std::vector<uint32_t> PixelsOf(HBITMAP bitmap) {
        BITMAP bm{};
        GetObjectA(bitmap, sizeof bm, &bm);
        BITMAPINFO info{};
        // Asking for 32 bits and a negative height gives top-down rows that need no padding, so
        // width * height elements hold exactly the whole image.
        info.bmiHeader = BITMAPINFOHEADER{
            sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<uint32_t> out(size_t(bm.bmWidth) * size_t(bm.bmHeight));
        HDC screen = GetDC(nullptr);
        GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), out.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        // The fourth byte of a BI_RGB pixel carries no colour, so it is cleared before values are
        // compared with 0xRRGGBB.
        for (auto& p : out) p &= 0xFFFFFF;
        return out;
    }
    static std::vector<uint32_t> Expected(int width, int height, const std::vector<uint32_t>& table,
                                          const std::function<uint32_t(int, int)>& pixel) {
        std::vector<uint32_t> out;
        // Rows go top to bottom and pixels left to right, the order PixelsOf returns. An empty
        // table means that `pixel` gives colours rather than indexes.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(table.empty() ? pixel(x, y) : table[pixel(x, y)]);
        return out;
    }
    // The PICT drawn back at its own size by our interpreter.
    std::vector<uint32_t> DrawnBack() {
        HBITMAP bitmap = nullptr;
        EXPECT_EQ(ML_PictToBitmap(&scrap_, pict_, &bitmap), noErr);
        // A failed conversion has already been reported above; the empty vector then fails the
        // caller's comparison too, instead of a null bitmap being read.
        std::vector<uint32_t> out = bitmap ? PixelsOf(bitmap) : std::vector<uint32_t>{};
        DeleteObject(bitmap);
        return out;
    }
    // The PICT as ImageMagick reads it (a file with a 512-byte zero header).
    static Ppm MagickRead(const Bytes& pict, const std::string& folder, const std::string& name) {
        const std::string base = folder + "/" + name;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the command below opens it.
        std::ofstream(base + ".pict", std::ios::binary)
            .write(std::string(512, '\0').data(), 512)
            .write(reinterpret_cast<const char*>(pict.data()), std::streamsize(pict.size()));
        const std::string command = "convert PICT:" + base + ".pict " + base + ".ppm 2>/dev/null";
        // Returning early matters when a name is reused, as in the test of all depths: the .ppm of
        // an earlier case may still be there and would be read as this one's result.
        if (std::system(command.c_str()) != 0) return Ppm{};
        return ReadPpm(base + ".ppm");
    }
    static std::vector<uint32_t> PixelsOf(const Ppm& ppm) {
        std::vector<uint32_t> out;
        for (int y = 0; y < ppm.height; ++y)
            for (int x = 0; x < ppm.width; ++x) out.push_back(ppm.At(x, y));
        return out;
    }

    ScrapRecord scrap_{};
    Handle pict_ = nullptr;
};

// Gives each channel its own pattern, so swapped channels or swapped axes change the result. At
// (1, 2) red is 7, green 26 and blue 3 % 3 * 100 = 0, giving 0x071A00.
uint32_t Colour(int x, int y) {
    return uint32_t((x * 7) % 256) << 16 | uint32_t((y * 13) % 256) << 8 |
           uint32_t((x + y) % 3 * 100);
}

TEST_F(ConversionTest, PackBitsRowsTakeRunsLiteralsAndTheLiteralFallback) {
    struct Case {
        const char* name;
        Bytes row, packed;
    };
    // A count byte n of 0 to 127 is followed by n + 1 literal bytes; a negative one repeats the
    // next byte 1 - n times. So 0x82 (-126) is 127 copies, the longest run expected here, and 0xFE
    // (-2) is 3. In the fallback case, runs and literals would take 8 bytes against 7 for one
    // literal of six.
    const Case cases[] = {
        {"127 equal bytes are one run", Bytes(127, 0), {0x82, 0x00}},
        {"128 equal bytes are a run and a literal", Bytes(128, 7), {0x82, 7, 0x00, 7}},
        {"a literal stretch ends before two equal bytes", {1, 2, 3, 3, 3}, {1, 1, 2, 0xFE, 3}},
        {"short runs that would grow the row fall back to literals",
         {1, 1, 2, 3, 3, 4},
         {5, 1, 1, 2, 3, 3, 4}},
        {"an empty row packs to nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The packed length is not known in advance, so the buffer is first sized by the bound and
        // then cut to the count that PackBitsRow returns.
        Bytes out(PackBitsBound(c.row.size()));
        out.resize(PackBitsRow(c.row.data(), c.row.size(), out.data()));
        EXPECT_EQ(out, c.packed);
    }

    // Random rows, runs up to 127 and beyond among them, unpacked by the
    // outside decoder.
    std::mt19937 random(61);
    const std::string folder = TempFolder();
    std::ofstream file(folder + "/rows.bin", std::ios::binary);
    // Each block is a 4-byte length in the host's byte order and then its bytes. The row goes
    // first and its packed form second, and the decoder needs that order to pair them.
    auto put = [&](const Bytes& b) {
        const uint32_t n = uint32_t(b.size());
        file.write(reinterpret_cast<const char*>(&n), 4);
        file.write(reinterpret_cast<const char*>(b.data()), std::streamsize(n));
    };
    for (int i = 0; i < 300; ++i) {
        Bytes row;
        const size_t length = random() % 700;
        while (row.size() < length) {
            // About a third of the draws make a run of 0 to 199 bytes and the rest a single byte.
            // With only four values neighbouring draws often join up, and a run of 0 adds nothing
            // and just goes round again.
            const size_t run = random() % 3 == 0 ? random() % 200 : 1;
            row.insert(row.end(), std::min(run, length - row.size()), uint8_t(random() % 4));
        }
        Bytes packed(PackBitsBound(row.size()));
        packed.resize(PackBitsRow(row.data(), row.size(), packed.data()));
        // The worst case is all literals, with one count byte for every 127 bytes begun: 127 bytes
        // may grow by 1 and 128 by 2.
        EXPECT_LE(packed.size(), row.size() + (row.size() + 126) / 127);
        put(row);
        put(packed);
    }
    // Closing flushes the rows to disk; the decoder started next would otherwise see a truncated
    // file.
    file.close();
    FILE* check =
        popen((std::string(QX_PICT_CHECK) + " packbits " + folder + "/rows.bin").c_str(), "r");
    char verdict[64] = {};
    // fgets gives null when the decoder prints nothing, for instance because it could not be
    // started, so the test stops here rather than comparing an empty verdict.
    ASSERT_NE(fgets(verdict, sizeof verdict, check), nullptr);
    pclose(check);
    EXPECT_STREQ(verdict, "ok\n");
    std::system(("rm -rf " + folder).c_str());
}

TEST_F(ConversionTest, OneBitBitmapsChooseOpcodeByRowBytes) {
    struct Case {
        int width, height, rowBytes, opcode;
        bool packed;
    };
    const std::vector<uint32_t> table = {0x000000, 0xFFFFFF};
    auto pixel = [](int x, int y) { return uint32_t((x + y) % 3 != 0); };
    // PICT row bytes are rounded up to 16 bits, unlike the 32 bits of a DIB: 7 pixels take 2 bytes
    // and 100 take 14. Rows shorter than 8 bytes are stored unpacked under opcode 0x90, longer
    // ones packed under 0x98.
    for (const Case& c : {Case{7, 7, 2, 0x90, false}, Case{100, 1, 14, 0x98, true}}) {
        SCOPED_TRACE(c.width);
        HBITMAP bitmap = Section(1, c.width, c.height, table, pixel);
        ASSERT_EQ(ML_BitmapToPict(&scrap_, bitmap, nullptr, pict_), noErr);
        const Bytes b = Of(pict_);
        // The leading word has room for only the low 16 bits of the picture's size, hence the
        // mask.
        EXPECT_EQ(Word(b, 0), int(b.size() & 0xFFFF));
        EXPECT_EQ(Word(b, 10), 0x1101);
        // In this version 1 picture opcodes are single bytes. The frame takes bytes 2 to 9, the
        // version 10 and 11, and the clip opcode with its 10-byte rectangular region 12 to 22,
        // which puts the bitmap opcode at 23.
        EXPECT_EQ(b[23], c.opcode);
        EXPECT_EQ(Word(b, 24), c.rowBytes);
        // The first row: stored as it is, or packed behind a one-byte count.
        if (!c.packed) {
            // Pixel data begins at byte 52 and one end opcode closes the picture, so the 7 x 7
            // case is 52 + 14 + 1 = 67 bytes.
            EXPECT_EQ(b.size(), 52u + size_t(c.height * c.rowBytes) + 1);
        } else {
            EXPECT_EQ(size_t(b[52]) + 53 + 1, b.size());
        }
        EXPECT_EQ(b.back(), 0xFF);
        EXPECT_EQ(DrawnBack(), Expected(c.width, c.height, table, pixel));
        DeleteObject(bitmap);
    }
}

TEST_F(ConversionTest, EightBitTablesPutWhiteFirstAndBlackLast) {
    std::vector<uint32_t> table(256);
    // The mask clears the low bit of every channel, so no computed entry can be white. After the
    // four assignments below, white is found only at 17 and black only at 3.
    for (size_t i = 0; i < 256; ++i) table[i] = uint32_t(i) * 0x010203u & 0xFEFEFE;
    table[17] = 0xFFFFFF;
    table[3] = 0x000000;
    table[0] = 0x123456;
    table[255] = 0x654321;
    // The pixels use the four entries that have to move and one, 40, that has to stay, so an index
    // left unmapped shows up in the row.
    const int used[] = {17, 3, 0, 255, 40};
    auto pixel = [&](int x, int) { return uint32_t(used[x % 5]); };
    HBITMAP bitmap = Section(8, 10, 2, table, pixel);
    ASSERT_EQ(ML_BitmapToPict(&scrap_, bitmap, nullptr, pict_), noErr);
    const Bytes b = Of(pict_);
    // Colour pictures are version 2, with opcodes of two bytes, so the offsets differ from the
    // one-bit case. The high bit of the row bytes at 54 marks a pixel map, and 106 holds the
    // number of table entries less one.
    ASSERT_EQ(Word(b, 52), 0x0098);
    EXPECT_EQ(Word(b, 54), 0x8000 | 10);
    EXPECT_EQ(Word(b, 106), 255);
    auto entry = [&](int i) {
        // Each table entry is 8 bytes: its index and then red, green and blue as 16-bit values,
        // made by doubling the byte (0x12 becomes 0x1212).
        const size_t at = 108 + 8 * size_t(i);
        return std::vector<int>{Word(b, at), Word(b, at + 2), Word(b, at + 4), Word(b, at + 6)};
    };
    EXPECT_EQ(entry(0), (std::vector<int>{0, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(entry(255), (std::vector<int>{255, 0, 0, 0}));
    // White and index 0 trade places, as do black and index 255. So 17 now holds the 0x123456 that
    // was at 0, and 3 holds the 0x654321 that was at 255.
    EXPECT_EQ(entry(17), (std::vector<int>{17, 0x1212, 0x3434, 0x5656}));
    EXPECT_EQ(entry(3), (std::vector<int>{3, 0x6565, 0x4343, 0x2121}));
    // The first row, packed: pixels 17 3 0 255 40 twice become 0 255 17 3 40.
    const size_t row = 108 + 8 * 256 + 18;
    Bytes unpacked;
    // Byte `row` is the packed length of the first row, and its data starts one byte later. A
    // literal uses up n + 2 bytes including its count, a run always 2.
    for (size_t at = row + 1; at < row + 1 + b[row];) {
        const int n = b[at] > 127 ? b[at] - 256 : b[at];
        if (n >= 0) {
            unpacked.insert(unpacked.end(), b.begin() + long(at) + 1, b.begin() + long(at) + 2 + n);
            at += size_t(n) + 2;
        } else {
            unpacked.insert(unpacked.end(), size_t(1 - n), b[at + 1]);
            at += 2;
        }
    }
    EXPECT_EQ(unpacked, (Bytes{0, 255, 17, 3, 40, 0, 255, 17, 3, 40}));
    EXPECT_EQ(DrawnBack(), Expected(10, 2, table, pixel));
    DeleteObject(bitmap);
}

TEST_F(ConversionTest, BitmapsOfEveryDepthReadBackByUsAndByImageMagick) {
    const std::string folder = TempFolder();
    std::vector<uint32_t> table16, table256;
    // Flipping the red of odd entries keeps the table from being all greys, where mixed-up
    // channels would go unseen: entry 1 is 0x111111 ^ 0xFF0000 = 0xEE1111. The 256-colour table
    // flips green in the same way.
    for (uint32_t i = 0; i < 16; ++i) table16.push_back(i * 0x111111u ^ (i & 1 ? 0xFF0000 : 0));
    for (uint32_t i = 0; i < 256; ++i) table256.push_back(i * 0x010101u ^ (i & 1 ? 0x00FF00 : 0));
    struct Depth {
        int bits;
        std::vector<uint32_t> table;
        std::function<uint32_t(int, int)> pixel;
    };
    const Depth depths[] = {
        {1, {0x000000, 0xFFFFFF}, [](int x, int y) { return uint32_t((x * y + x) % 3 == 0); }},
        {4, table16, [](int x, int y) { return uint32_t(x / 3 + y) % 16; }},
        {8, table256, [](int x, int y) { return uint32_t(x * 5 + y * 3 + (x / 9)) % 256; }},
        {24, {}, Colour},
    };
    for (const Depth& d : depths)
        for (int width : {1, 7, 100, 1000}) {
            const int height = width == 1000 ? 3 : 5;
            SCOPED_TRACE(std::to_string(d.bits) + " bits, width " + std::to_string(width));
            HBITMAP bitmap = Section(d.bits, width, height, d.table, d.pixel);
            ASSERT_EQ(ML_BitmapToPict(&scrap_, bitmap, nullptr, pict_), noErr);
            const std::vector<uint32_t> expected = Expected(width, height, d.table, d.pixel);
            EXPECT_EQ(DrawnBack(), expected);
            // ImageMagick draws one-bit bit maps all black, and reads the
            // unpacked 32-bit pixels of a picture one pixel wide as planes.
            if (d.bits == 1 || (d.bits == 24 && width == 1)) {
                // This path leaves the iteration early, so it has to free the bitmap itself.
                DeleteObject(bitmap);
                continue;
            }
            const Ppm magick = MagickRead(Of(pict_), folder, "p");
            EXPECT_EQ(magick.width, width);
            EXPECT_EQ(magick.height, height);
            EXPECT_EQ(PixelsOf(magick), expected);
            DeleteObject(bitmap);
        }
    std::system(("rm -rf " + folder).c_str());
}

TEST_F(ConversionTest, DibsFromPilBecomePictsOfTheirPixels) {
    const std::string folder = TempFolder();
    // The helper has to succeed first: it leaves a .dib and a .ppm of the same image for each name
    // used below.
    ASSERT_EQ(std::system((std::string(QX_PICT_CHECK) + " dib " + folder + " >/dev/null").c_str()),
              0);
    for (const char* name : {"rgb24", "pal8"}) {
        SCOPED_TRACE(name);
        const Bytes dib = FileBytes(folder + "/" + name + ".dib");
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
        std::memcpy(GlobalLock(block), dib.data(), dib.size());
        GlobalUnlock(block);
        ASSERT_EQ(ML_DIBToPict(&scrap_, block, nullptr, pict_), noErr);
        const Ppm pil = ReadPpm(folder + "/" + name + ".ppm");
        const Ppm magick = MagickRead(Of(pict_), folder, name);
        EXPECT_EQ(magick.width, pil.width);
        EXPECT_EQ(PixelsOf(magick), PixelsOf(pil));
        EXPECT_EQ(DrawnBack(), PixelsOf(pil));

        // The same DIB claiming more rows than its block holds is refused.
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
        // Only the header changes, not the block's size, so the rows it now claims would lie
        // beyond the data.
        header->biHeight *= 4;
        GlobalUnlock(block);
        EXPECT_EQ(ML_DIBToPict(&scrap_, block, nullptr, pict_), memFullErr);
        // The handle still held the good picture from the first conversion; a refusal must empty
        // it rather than leave old bytes that look like a result.
        EXPECT_EQ(Of(pict_).size(), 0u);
        // The conversion does not take over the block: the test passes it twice and frees it
        // itself.
        GlobalFree(block);
    }
    std::system(("rm -rf " + folder).c_str());
}

TEST_F(ConversionTest, FlatHeaderSizesByMappingMode) {
    struct Case {
        const char* name;
        int32_t mm, x, y;
        int16_t width, height, units;
    };
    // Fixed modes convert extents to points by units per inch and drop the sign: 1270 * 72 / 254 =
    // 360. For the isotropic and anisotropic modes, two positive extents are a size in 0.01 mm
    // (6350 * 72 / 2540 = 180), two negative ones only a ratio, so -200 by -100 becomes 512 x 256,
    // and mixed or zero extents give 256 x 256.
    const Case cases[] = {
        {"low metric", MM_LOMETRIC, 1270, -635, 360, 180, 254},
        {"high metric", MM_HIMETRIC, 6350, -3175, 180, 90, 2540},
        {"low English", MM_LOENGLISH, 250, -100, 180, 72, 100},
        {"high English", MM_HIENGLISH, 2500, -1000, 180, 72, 1000},
        {"twips", MM_TWIPS, 2880, -1440, 144, 72, 1440},
        {"aspect ratio: the smaller side 256", MM_ANISOTROPIC, -200, -100, 512, 256, 2540},
        {"suggested size in 0.01 mm", MM_ISOTROPIC, 6350, 3175, 180, 90, 2540},
        {"mixed signs", MM_ANISOTROPIC, 100, -100, 256, 256, 2540},
        {"no extents", MM_ISOTROPIC, 0, 0, 256, 256, 2540},
        {"other modes take the extents", MM_TEXT, 120, 80, 120, 80, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const METAFILEPICT picture{c.mm, c.x, c.y, nullptr};
        MetaFlatHeader h;
        BuildMetaFlatHeader(&picture, &h);
        EXPECT_EQ(h.left, 0);
        EXPECT_EQ(h.top, 0);
        EXPECT_EQ(h.right, c.width);
        EXPECT_EQ(h.bottom, c.height);
        EXPECT_EQ(h.unitsPerInch, c.units);
        EXPECT_EQ(h.signature, 0x4A4C);
        uint8_t bytes[24];
        WriteMetaFlatHeader(h, bytes);
        // The stored header is little-endian whatever the host. The right edge is at byte 4, the
        // signature at 10 and the mapping mode at 12, so 0x4A4C is written as 0x4C, 0x4A.
        EXPECT_EQ(bytes[4] | bytes[5] << 8, c.width);
        EXPECT_EQ(bytes[10], 0x4C);
        EXPECT_EQ(bytes[11], 0x4A);
        EXPECT_EQ(int32_t(bytes[12] | bytes[13] << 8 | bytes[14] << 16 | bytes[15] << 24), c.mm);
    }
    Rect r;
    // Four big-endian words in the order top, left, bottom, right. The last, 0xFFFE, must come out
    // as -2, which checks that the sign survives the swap.
    const uint8_t swapped[8] = {0, 1, 0, 2, 0x01, 0x00, 0xFF, 0xFE};
    CopySwapRect(swapped, &r);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 256);
    EXPECT_EQ(r.right, -2);
}

// A metafile whose window is 0..100 with a black square in its top-left quarter.
HMETAFILE QuarterMetafile() {
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    // With a null pen Rectangle stops one unit short at the right and bottom, so 51 fills exactly
    // 0 to 50. The caller owns the returned metafile and must delete it.
    Rectangle(dc, 0, 0, 51, 51);
    return CloseMetaFile(dc);
}

TEST_F(ConversionTest, FlattenedMetafilesRoundTripAndBadOnesAreRefused) {
    HMETAFILE metafile = QuarterMetafile();
    // The extents are in 0.01 mm: 3528 * 72 / 2540 is 100 points and 1764 gives 50, the bitmap
    // size expected below.
    const METAFILEPICT picture{MM_ANISOTROPIC, 3528, 1764, metafile};
    Handle flat = nullptr;
    MemNewHandle(&flat, 0, 0);
    ASSERT_EQ(ML_MetaToMetaFlat(nullptr, &picture, flat), noErr);
    const Bytes stored = Of(flat);
    MetaFlatHeader header;
    HMETAFILE restored = nullptr;
    ASSERT_EQ(ReadMetaFlat(stored.data(), stored.size(), &header, &restored), noErr);
    HGLOBAL block = nullptr;
    ASSERT_EQ(ML_MetaFlatToMeta(nullptr, &header, restored, &block), noErr);
    const auto* back = static_cast<const METAFILEPICT*>(GlobalLock(block));
    EXPECT_EQ(back->mm, MM_ANISOTROPIC);
    EXPECT_EQ(back->xExt, 3528);
    EXPECT_EQ(back->yExt, 1764);
    // The new picture refers to `restored` itself, not to a copy. Freeing the block therefore
    // leaves the metafile alive for the drawing below, and the test deletes it once at the end of
    // that step.
    EXPECT_EQ(back->hMF, restored);
    GlobalUnlock(block);
    GlobalFree(block);
    // The restored metafile draws like the first: 100 x 50 points, the left
    // half of the top black.
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(DrawPictureToBitmap(&scrap_, &header, restored, nullptr, &bitmap), noErr);
    const std::vector<uint32_t> pixels = PixelsOf(bitmap);
    ASSERT_EQ(pixels.size(), 100u * 50u);
    // Indexes are row * 100 + column. The square covers columns 0 to 49 and rows 0 to 24 once the
    // window is squeezed to half height, so (10, 10) is black and (80, 10) is outside it.
    EXPECT_EQ(pixels[10 * 100 + 10], 0u);
    EXPECT_EQ(pixels[10 * 100 + 80], 0xFFFFFFu);
    DeleteObject(bitmap);
    DeleteMetaFile(restored);

    struct Bad {
        const char* name;
        Bytes bytes;
    };
    Bytes badSignature = stored, badBits = stored;
    badSignature[10] = 0;
    // Thirty bytes keep the 24-byte header whole but leave only 6 of the metafile, less than its
    // own 18-byte header. The failure thus comes from the bits and not from the checks before
    // them.
    badBits.resize(30);
    for (const Bad& bad :
         {Bad{"a header shorter than 24 bytes", Bytes(stored.begin(), stored.begin() + 20)},
          Bad{"a wrong signature", badSignature}, Bad{"bits the platform refuses", badBits}}) {
        SCOPED_TRACE(bad.name);
        HMETAFILE made = nullptr;
        EXPECT_EQ(ReadMetaFlat(bad.bytes.data(), bad.bytes.size(), &header, &made), memFullErr);
        EXPECT_EQ(made, nullptr);
    }
    MemDisposeHandle(flat);
    DeleteMetaFile(metafile);
}

TEST_F(ConversionTest, MetafilePicturesFallBackFrom300To150To72Dpi) {
    HMETAFILE metafile = QuarterMetafile();
    struct Case {
        const char* name;
        int points;  // square pictures, in points
        OSErr result;
        int dpi;
    };
    const Case cases[] = {
        {"small pictures at 300 dpi", 100, noErr, 300},
        {"medium ones at 150", 200, noErr, 150},
        {"large ones at 72", 400, noErr, 72},
        {"too large even at 72", 3000, memFullErr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One point is 2540 / 72 = 635 / 18 hundredths of a millimetre, so 100 points become 3527
        // after truncation.
        const int32_t extent = c.points * 635 / 18;
        const METAFILEPICT picture{MM_ANISOTROPIC, extent, extent, metafile};
        // All cases write to the same handle, so the refused last one also has to clear the
        // picture left by the one before it.
        ASSERT_EQ(ML_MetaToPict(&scrap_, &picture, pict_), c.result);
        const Bytes b = Of(pict_);
        if (c.result != noErr) {
            EXPECT_EQ(b.size(), 0u);
            continue;
        }
        // Direct pixels: the bounds and resolution at dpi, the frame those
        // pixels' size in points.
        const int pixels = c.points * c.dpi / 72;
        EXPECT_EQ(Word(b, 52), 0x009A);
        EXPECT_EQ(Word(b, 66), pixels);
        // The frame follows from the whole pixels and not from the requested size: 100 points at
        // 300 dpi are 416 pixels, and 416 * 72 / 300 gives 99.
        EXPECT_EQ(Word(b, 8), pixels * 72 / c.dpi);
        EXPECT_EQ(Word(b, 76), c.dpi);
    }
    DeleteMetaFile(metafile);
}

TEST_F(ConversionTest, PicturesBecomeMetafilesRecordsAndBitmaps) {
    // Index 1 is white in the table below, so the picture is black with a white top-left quarter.
    auto pixel = [](int x, int y) { return uint32_t(x < 20 && y < 10); };
    HBITMAP source = Section(1, 40, 20, {0x000000, 0xFFFFFF}, pixel);
    ASSERT_EQ(ML_BitmapToPict(&scrap_, source, nullptr, pict_), noErr);
    DeleteObject(source);

    // PICT -> metafile picture, drawn back through a bitmap.
    HGLOBAL block = nullptr;
    ASSERT_EQ(ML_PictToMeta(&scrap_, pict_, &block), noErr);
    // The structure is copied out because its block is freed at once. The metafile it names is
    // separate, stays in use through the whole test and is deleted on the last line.
    METAFILEPICT picture = *static_cast<METAFILEPICT*>(GlobalLock(block));
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(picture.mm, MM_ANISOTROPIC);
    EXPECT_EQ(picture.xExt, 40 * 635 / 18);
    EXPECT_EQ(picture.yExt, 20 * 635 / 18);
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(ML_MetaToBitmap(&scrap_, &picture, &bitmap), noErr);
    const std::vector<uint32_t> pixels = PixelsOf(bitmap);
    ASSERT_EQ(pixels.size(), 40u * 20u);
    // Two points lie inside the white quarter and two outside it, all clear of its edges, where
    // scaling may round differently.
    for (const auto& [x, y] :
         {std::pair{3, 3}, std::pair{16, 8}, std::pair{24, 3}, std::pair{36, 16}})
        EXPECT_EQ(pixels[size_t(y * 40 + x)], pixel(x, y) ? 0xFFFFFFu : 0x000000u) << x << "," << y;
    DeleteObject(bitmap);

    // Metafile picture -> picture record, shared or copied, and back.
    Handle record = nullptr;
    MemNewHandle(&record, 0, 0);
    for (Boolean copy : {Boolean(false), Boolean(true)}) {
        SCOPED_TRACE(int(copy));
        ASSERT_EQ(ML_MetaToPicMeta(nullptr, &picture, record, copy), noErr);
        // The pointer leads into the handle's block, so it is fetched again after each conversion,
        // which may have resized the handle.
        const auto* r = reinterpret_cast<const PictureRecord*>(*record);
        EXPECT_EQ(r->size, 338);
        // The extent 1411 is 39.99 points and 705 is 19.98, so the frame comes back as 40 x 20
        // only if the conversion rounds to the nearest point.
        EXPECT_EQ(r->frame.right, 40);
        EXPECT_EQ(r->frame.bottom, 20);
        EXPECT_EQ(r->unitsPerInch, 2540);
        EXPECT_EQ(r->signature, 0x4A4C);
        EXPECT_EQ(r->metafile.hMF == picture.hMF, !copy);
        ASSERT_EQ(ML_PicMetaToMeta(nullptr, r, &block, copy), noErr);
        const METAFILEPICT back = *static_cast<METAFILEPICT*>(GlobalLock(block));
        GlobalUnlock(block);
        GlobalFree(block);
        EXPECT_EQ(back.xExt, picture.xExt);
        EXPECT_EQ(back.hMF == r->metafile.hMF, !copy);
        // When copying, the record and the returned picture each have a metafile of their own to
        // delete. When sharing, all three handles are the same one, and deleting it here would
        // take it away from the second pass.
        if (copy) {
            DeleteMetaFile(back.hMF);
            DeleteMetaFile(r->metafile.hMF);
        }
    }
    MemDisposeHandle(record);
    DeleteMetaFile(picture.hMF);
}

}  // namespace
}  // namespace qxtest
