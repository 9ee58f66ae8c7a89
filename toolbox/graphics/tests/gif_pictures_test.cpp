// GIF data as PICT: every image of the corpus (made by PIL, ImageMagick
// and giftool) against giflib's own decoding, the drawn forms of the
// special files, and the streams that must give no picture.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/tests/image_fixture.h"
#include "graphics/tests/pict_maps.h"
#include "graphics/tests/ppm_files.h"
#include "qxtest/images.h"
#include "toolbox/image_pictures.h"
#include "toolbox/pictures.h"

namespace qxtest {
namespace {

// The opening with its clip region takes 52 bytes, a colour opcode 2 + 6 and a rectangle opcode 2
// + 8, so the first image starts at 52 + 8 + 10 + 8 = 78.
constexpr size_t kFirstImage = 78;  // opening, background, paintRect, foreground

class GifPictures : public ImagePictureTest {
  protected:
    // The PICT of the GIF bytes; empty for none.
    std::vector<uint8_t> Convert(const std::vector<uint8_t>& gif) {
        // The input handle stays the caller's and is disposed here. The result belongs to the
        // caller too: Taken copies its bytes and disposes it, and turns a null handle into an
        // empty vector.
        Handle in = ToHandle(gif);
        Handle pict = GIFtoPICT(in);
        MemDisposeHandle(in);
        return Taken(pict);
    }
    // A parse error fails the test but does not stop it, so callers assert the number of maps
    // before they index the result.
    std::vector<PictMap> Maps(const std::vector<uint8_t>& pict) {
        PictMapReader reader(pict);
        std::vector<PictMap> maps = reader.Maps(kFirstImage);
        EXPECT_EQ(reader.error(), "");
        return maps;
    }
};

// Packs the colour as 0xRRGGBB, the form of the entries in a PictMap's table, so the two compare
// directly.
uint32_t Rgb(const GifColorType& c) {
    return uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
}

TEST_F(GifPictures, EveryCorpusImageMatchesGiflib) {
    for (const char* name : {"plain.gif", "interlaced.gif", "sort_flag.gif", "no_table.gif",
                             "narrow.gif", "animated.gif", "magick.gif", "local_table.gif"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> pict = Convert(FileBytes(Corpus(name)));
        ASSERT_FALSE(pict.empty());
        int error = 0;
        GifFileType* gif = DGifOpenFileName(Corpus(name).c_str(), &error);
        ASSERT_NE(gif, nullptr);
        // DGifSlurp decodes all images at once into SavedImages, one byte a pixel, with interlaced
        // rows already in display order.
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        // The picture's first word is big-endian and holds only the low 16 bits of its size: a
        // picture of 70000 bytes says 4464.
        EXPECT_EQ(pict[0] << 8 | pict[1], int(pict.size() & 0xFFFF));
        PictMapReader header(pict);
        // A braced list is evaluated left to right, so the words come in stream order: size, top,
        // left, bottom, right. With the origin at 0, bottom is the height and right the width.
        const std::vector<uint16_t> frame = {header.Word(), header.Word(), header.Word(),
                                             header.Word(), header.Word()};
        EXPECT_EQ(frame[3], gif->SHeight);
        EXPECT_EQ(frame[4], gif->SWidth);
        // The background: the screen's colour at its index, white without a table.
        const uint32_t background =
            gif->SColorMap ? Rgb(gif->SColorMap->Colors[gif->SBackGroundColor]) : 0xFFFFFF;
        // The background's three components are 16 bits each, from byte 54 on. Bytes 54, 56 and 58
        // are their high bytes, which carry the GIF's 8-bit values.
        EXPECT_EQ(uint32_t(pict[54]) << 16 | uint32_t(pict[56]) << 8 | pict[58], background);
        const std::vector<PictMap> maps = Maps(pict);
        // An assertion, because the loop below indexes maps by giflib's image number.
        ASSERT_EQ(int(maps.size()), gif->ImageCount);
        for (int i = 0; i < gif->ImageCount; ++i) {
            SCOPED_TRACE("image " + std::to_string(i));
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& d = image.ImageDesc;
            const PictMap& m = maps[size_t(i)];
            EXPECT_EQ(m.top, d.Top);
            EXPECT_EQ(m.left, d.Left);
            EXPECT_EQ(m.Height(), d.Height);
            EXPECT_EQ(m.Width(), d.Width);
            // Row bytes are rounded up to an even number: a width of 5 gives 6, a width of 6 stays
            // 6.
            EXPECT_EQ(m.rowBytes, (d.Width + 1) & ~1);
            // giflib's raster has no padding between rows, so the comparison also requires the
            // map's pixels to come without the pad byte of odd widths.
            const std::vector<uint8_t> raster(image.RasterBits,
                                              image.RasterBits + size_t(d.Width) * d.Height);
            EXPECT_EQ(m.pixels, raster);
            // The table ends at the highest index the image uses, not at the size of the GIF's own
            // table. If the largest pixel is 3, it has 4 entries.
            const int largest = *std::max_element(raster.begin(), raster.end());
            ASSERT_EQ(int(m.table.size()), largest + 1);
            // An image's local table takes precedence over the screen's; with neither, colours is
            // null.
            const ColorMapObject* colours = d.ColorMap ? d.ColorMap : gif->SColorMap;
            for (int c = 0; c <= largest; ++c) {
                // Without any table, index 1 is white and the others black. With one, an index
                // past its end becomes black, so such pixels still have an entry.
                const uint32_t expected = !colours                  ? (c == 1 ? 0xFFFFFF : 0)
                                          : c < colours->ColorCount ? Rgb(colours->Colors[c])
                                                                    : 0;
                EXPECT_EQ(m.table[size_t(c)], expected) << "entry " << c;
            }
        }
        // Closing frees the saved images and colour tables, so it comes after the last use of
        // image and colours.
        DGifCloseFile(gif, &error);
    }
}

TEST_F(GifPictures, InterlaceSortFlagAndNarrowImagesAreWrittenAsThePlainForm) {
    const std::vector<PictMap> plain = Maps(Convert(FileBytes(Corpus("plain.gif"))));
    ASSERT_EQ(plain.size(), 1u);
    // Pixels and table must both agree: equal indices with another table would still be another
    // picture.
    for (const char* twin : {"interlaced.gif", "sort_flag.gif"}) {
        const std::vector<PictMap> maps = Maps(Convert(FileBytes(Corpus(twin))));
        ASSERT_EQ(maps.size(), 1u) << twin;
        EXPECT_EQ(maps[0].pixels, plain[0].pixels) << twin;
        EXPECT_EQ(maps[0].table, plain[0].table) << twin;
    }
    EXPECT_EQ(plain[0].opcode, 0x0098);
    // Five pixels wide: row bytes 6, a BitsRect of unpacked rows; the
    // image uses values 0..3 only, so its table has 4 entries.
    const std::vector<PictMap> narrow = Maps(Convert(FileBytes(Corpus("narrow.gif"))));
    ASSERT_EQ(narrow.size(), 1u);
    // PICT packs rows only from 8 row bytes up, so 6 row bytes call for the unpacked opcode, where
    // plain.gif gets the packed 0x0098.
    EXPECT_EQ(narrow[0].opcode, 0x0090);
    EXPECT_EQ(narrow[0].rowBytes, 6);
    EXPECT_EQ(narrow[0].table.size(), 4u);
}

TEST_F(GifPictures, DrawnPicturesShowTheirImagesOnTheBackground) {
    // No colour table: index 0 black, 1 white, on white.
    const plat::Image bits = Draw(Convert(FileBytes(Corpus("no_table.gif"))), 19, 11);
    // The mask drops the top byte, so only the 24 colour bits are compared.
    EXPECT_EQ(bits.At(5, 4) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(bits.At(14, 8) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(bits.At(18, 0) & 0xFFFFFF, 0x000000u);
    // An animation: every frame at its place, the last on top.
    const plat::Image frames = Draw(Convert(FileBytes(Corpus("animated.gif"))), 40, 30);
    EXPECT_EQ(frames.At(6, 6) & 0xFFFFFF, 0xFF0000u) << "the red frame";
    EXPECT_EQ(frames.At(28, 16) & 0xFFFFFF, 0x0000FFu) << "the blue frame";
    EXPECT_EQ(frames.At(24, 12) & 0xFFFFFF, 0x008000u) << "green, last, over blue";
    EXPECT_EQ(frames.At(38, 28) & 0xFFFFFF, 0xFFFFFFu);
    ExpectImage(Cropped(frames, 40, 30), "toolbox/graphics/tests/golden/gif_animated.png");
    for (const char* name : {"plain", "magick", "local_table"}) {
        const std::vector<uint8_t> pict = Convert(FileBytes(Corpus(std::string(name) + ".gif")));
        // Guards the reads of bytes 6 to 9 below, since a failed conversion gives an empty vector.
        ASSERT_GT(pict.size(), 10u);
        // Bytes 2 to 9 are the frame as big-endian top, left, bottom, right. Its origin is taken
        // as (0, 0), so bottom and right serve as height and width.
        const int height = pict[6] << 8 | pict[7], width = pict[8] << 8 | pict[9];
        ExpectImage(Cropped(Draw(pict, width, height), width, height),
                    "toolbox/graphics/tests/golden/gif_" + std::string(name) + ".png");
    }
}

// A one-row image of `width` pixels on a two-colour screen, minimum code
// size 2 (codes of 3 bits: clear 4, end 5, first free 6), its LZW bytes given.
std::vector<uint8_t> HandMade(int width, std::vector<uint8_t> lzw, uint8_t minCodeSize = 2) {
    // The flag byte 0x80 announces a global table of two entries, the black and white appended
    // next. The width fills only the low byte of its field, so it must stay below 256.
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), 0, 1, 0, 0x80, 0, 0};
    b.insert(b.end(), {0, 0, 0, 0xFF, 0xFF, 0xFF});
    // The descriptor places the image at (0, 0), `width` wide and 1 high, with no local table and
    // no interlace. The minimum code size follows it directly.
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, uint8_t(width), 0, 1, 0, 0, minCodeSize});
    // The data goes into a single sub-block whose length is one byte, so lzw may hold at most 255
    // bytes.
    b.push_back(uint8_t(lzw.size()));
    b.insert(b.end(), lzw.begin(), lzw.end());
    // The zero-length sub-block ends the image data and 0x3B ends the file.
    b.insert(b.end(), {0, 0x3B});
    return b;
}

TEST_F(GifPictures, BadStreamsGiveNoPicture) {
    const std::vector<uint8_t> plain = FileBytes(Corpus("plain.gif"));
    // Works on a copy, so each case differs from the good file in one byte only.
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = plain;
        b[at] = value;
        return b;
    };
    auto cut = [&](size_t n) {
        return std::vector<uint8_t>(plain.begin(), plain.begin() + long(n));
    };
    const size_t image = 13 + 3 * 64;  // plain.gif's 64-entry global table
    // The offsets of the changed bytes count from this separator, so another corpus file must not
    // shift them unnoticed.
    ASSERT_EQ(plain[image], 0x2C);
    std::vector<uint8_t> unknownBlock = plain;
    // Inserted just before the trailer, where the reader expects the start of a block.
    unknownBlock.insert(unknownBlock.end() - 1, 0x99);
    std::vector<uint8_t> huge = plain;
    // After the separator and four bytes of position come width and height, two bytes each, so the
    // image claims 65535 x 65535 pixels.
    huge[image + 5] = huge[image + 6] = huge[image + 7] = huge[image + 8] = 0xFF;
    struct Case {
        const char* name;
        std::vector<uint8_t> gif;
    };
    // The minimum code size is at image + 10: separator 1, position and size 8, flags 1. The
    // handmade codes are packed from the low bit up: 0xC4, 0x0B is 0xBC4, which reads as 4, 0, 7,
    // 5, and 0x74, 0x01 is 0x174, which reads as 4, 6, 5.
    const Case cases[] = {
        {"a signature other than GIF", changed(0, 'J')},
        {"fewer than 13 bytes", cut(12)},
        {"a global table cut short", cut(100)},
        {"data cut inside the image", cut(plain.size() / 2)},
        {"no trailer", cut(plain.size() - 1)},
        {"an unknown block byte", unknownBlock},
        {"a minimum code size of 1", changed(image + 10, 1)},
        {"a minimum code size of 9", changed(image + 10, 9)},
        {"an image beyond the picture limit", huge},
        // clear, 0, then 7 while the next free code is 6.
        {"a code beyond the next free one", HandMade(2, {0xC4, 0x0B})},
        // clear, then 6: no string is defined after a clear.
        {"a first code after a clear that is no pixel", HandMade(2, {0x74, 0x01})},
    };
    for (const Case& c : cases) EXPECT_TRUE(Convert(c.gif).empty()) << c.name;
    // clear, 0, then 6, the next free code itself: 0 and 0 again.
    const std::vector<PictMap> maps = Maps(Convert(HandMade(3, {0x84, 0x0B})));
    ASSERT_EQ(maps.size(), 1u);
    // The bytes 0x84, 0x0B read as 4, 0, 6, 5. Code 0 gives one pixel, and code 6 is defined by
    // the very step that uses it: the previous string plus its own first pixel, so two more.
    EXPECT_EQ(maps[0].pixels, std::vector<uint8_t>({0, 0, 0}));
}

TEST_F(GifPictures, RectIsTheLogicalScreen) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Rect expected;
    };
    const std::vector<uint8_t> plain = FileBytes(Corpus("plain.gif"));
    // Rect lists left, top, right, bottom, unlike the frame in a PICT, so plain.gif is 37 wide and
    // 29 high.
    const Case cases[] = {
        {"a GIF file", plain, Rect{0, 0, 37, 29}},
        {"GIF and a short header", {'G', 'I', 'F', '8', '9'}, Rect{0, 0, 0, 0}},
        {"another signature", FileBytes(Corpus("colour.jpg")), Rect{0, 0, 0, 0}},
        {"no bytes", {}, Rect{0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Handle h = ToHandle(c.bytes);
        // Starts with other values, so the zeros expected for bad data show that GIFRect wrote
        // them.
        Rect r{1, 2, 3, 4};
        GIFRect(h, &r);
        MemDisposeHandle(h);
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int>(
                      {c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.name;
    }
}

}  // namespace
}  // namespace qxtest
