// JPEG data as PICT and bitmaps as JPEG: pictures drawn at their own size
// against libjpeg-turbo's djpeg decoding the same files (made by cjpeg) with
// the same settings, the forms chosen by depth and target, the error
// picture, and compressed bitmaps read back by djpeg and PIL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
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

// Size and frame take 10 bytes, the version 4, the header opcode 26 and the clip region 12,
// together 52. The error picture has its text opcode at the same place.
constexpr size_t kPixMapAt = 52;  // after the opening and clip region

// Writes a binary PPM, top row first, three bytes a pixel, from colours given as 0xRRGGBB. It
// makes both the input for cjpeg and the one-row colour map for djpeg.
void WritePpm(const std::string& path, int width, int height,
              const std::function<uint32_t(int, int)>& colour) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    std::vector<char> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            // The cast to char keeps the low byte of each shifted value, so the higher components
            // need no mask.
            row[3 * size_t(x)] = char(c >> 16), row[3 * size_t(x) + 1] = char(c >> 8);
            row[3 * size_t(x) + 2] = char(c);
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// Red follows x, green y and blue their sum, each wrapping at 256. At (37, 52), red is 259 - 256 =
// 3, green 260 - 256 = 4 and blue 89.
uint32_t Pattern(int x, int y) {
    return uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 |
           uint32_t((x + y) & 0xFF);
}

// Each test gets its own temporary folder for the files passed to and from cjpeg and djpeg, which
// must be on the path. Convert, Map and Draw form the chain from JPEG bytes to pixels.
class JpegPictures : public ImagePictureTest {
  protected:
    void SetUp() override {
        ImagePictureTest::SetUp();
        char name[] = "/tmp/qxjpegXXXXXX";
        // mkdtemp writes the chosen name over the X's, so name must be a writable array. folder_
        // is set only after success; otherwise it stays empty and TearDown's command names no
        // folder.
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override {
        std::system(("rm -rf " + folder_).c_str());
        ImagePictureTest::TearDown();
    }
    std::string Temp(const std::string& name) const { return folder_ + "/" + name; }
    // A JPEG made by cjpeg from a generated picture of that size.
    std::string Made(const std::string& name, int width, int height, const std::string& options) {
        // Both files take their names from `name`, so two calls in one test need different names
        // or the second overwrites the first.
        WritePpm(Temp(name + ".ppm"), width, height, Pattern);
        const std::string jpeg = Temp(name + ".jpg");
        EXPECT_EQ(
            std::system(
                ("cjpeg " + options + " -outfile " + jpeg + " " + Temp(name + ".ppm")).c_str()),
            0);
        return jpeg;
    }
    // A null target means no size to scale down to, and a null depth means that none was asked
    // for. Neither is the same as passing zeros.
    std::vector<uint8_t> Convert(const std::vector<uint8_t>& jpeg, const Rect* target,
                                 const int16_t* depth) {
        Handle in = ToHandle(jpeg);
        Handle pict = JPEGtoPICT(in, target, depth);
        int8_t state = 0;
        // Read after the conversion and before the handle is disposed. As every conversion in
        // these tests goes through here, the check covers failed ones as well.
        MemGetHandleState(in, &state);
        EXPECT_EQ(state, 0) << "the JPEG handle's lock is given back";
        MemDisposeHandle(in);
        return Taken(pict);
    }
    // Skips the size word and returns top, left, bottom, right. The braces fix the order of the
    // reads, so a picture at the origin gives {0, 0, height, width}.
    static std::vector<int> Frame(const std::vector<uint8_t>& pict) {
        PictMapReader r(pict);
        r.Word();
        return {r.Word(), r.Word(), r.Word(), r.Word()};
    }
    static bool IsErrorPicture(const std::vector<uint8_t>& pict) {
        // The error picture is 200 wide and 16 high, and its first opcode after the opening is the
        // text opcode 0x002B. The size test comes first because it guards the reads at 52 and 53.
        return pict.size() > 54 && Frame(pict) == std::vector<int>{0, 0, 16, 200} &&
               pict[52] == 0x00 && pict[53] == 0x2B;
    }
    // Expects exactly one map. For another number it returns an empty PictMap, whose table size
    // and opcode then fail the caller's checks.
    static PictMap Map(const std::vector<uint8_t>& pict) {
        PictMapReader reader(pict);
        const std::vector<PictMap> maps = reader.Maps(kPixMapAt);
        EXPECT_EQ(reader.error(), "");
        return maps.size() == 1 ? maps[0] : PictMap{};
    }

  private:
    std::string folder_;
};

TEST_F(JpegPictures, DrawnPicturesEqualDjpegWithTheSameSettings) {
    // The 256-colour map file for djpeg: the palette the picture carries,
    // whose entries are checked against the palette resource below.
    const int16_t eight = 8, deep = 32;
    const PictMap mapped = Map(Convert(FileBytes(Corpus("colour.jpg")), nullptr, &eight));
    // An assertion, since the colour map file below reads entries 0 to 255.
    ASSERT_EQ(mapped.table.size(), 256u);
    // Pixel x of this single row is palette entry x, so djpeg maps to the very colours that the
    // picture carries.
    WritePpm(Temp("clut.ppm"), 256, 1, [&](int x, int) { return mapped.table[size_t(x)]; });
    const std::string big = Made("big", 1600, 1200, "");
    const std::string odd = Made("odd", 61, 37, "");
    const Rect small{0, 0, 200, 150};
    struct Case {
        const char* name;
        std::string file;
        const Rect* target;
        const int16_t* depth;
        std::string djpeg;
        const char* golden;  // of a corpus file's picture
    };
    // The pixels must match exactly, so djpeg needs -dct float: other transforms round
    // differently. In the scaled case 1600 / 8 = 200 and 1200 / 8 = 150, so the 1/8 picture just
    // fills the target.
    const Case cases[] = {
        {"colour at 32 bits", Corpus("colour.jpg"), nullptr, &deep, "-dct float", "colour"},
        {"progressive without a depth", Corpus("progressive.jpg"), nullptr, nullptr, "-dct float",
         nullptr},
        {"restart markers", Corpus("restart.jpg"), nullptr, &deep, "-dct float", nullptr},
        {"truncated data, as far as it goes", Corpus("truncated.jpg"), nullptr, &deep, "-dct float",
         "truncated"},
        {"a 200 x 150 target of 1600 x 1200 at 1/8", big, &small, &deep, "-dct float -scale 1/8",
         nullptr},
        {"256 colours", Corpus("colour.jpg"), nullptr, &eight,
         "-dct float -map " + Temp("clut.ppm"), "colour_256"},
        {"an odd width: rows of odd length", odd, nullptr, &eight,
         "-dct float -map " + Temp("clut.ppm"), nullptr},
        {"grey in 16 levels", Corpus("grey.jpg"), nullptr, &eight,
         "-dct float -grayscale -colors 16", "grey_16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // djpeg warns (status 2) about truncated data and still writes it.
        std::system(("djpeg " + c.djpeg + " -outfile " + Temp("reference.pnm") + " " + c.file +
                     " 2>/dev/null")
                        .c_str());
        const Ppm reference = ReadPpm(Temp("reference.pnm"));
        ASSERT_GT(reference.width, 0);
        const std::vector<uint8_t> pict = Convert(FileBytes(c.file), c.target, c.depth);
        ASSERT_FALSE(IsErrorPicture(pict));
        // The frame lists bottom before right, hence height before width.
        EXPECT_EQ(Frame(pict), std::vector<int>({0, 0, reference.height, reference.width}));
        const plat::Image image = Draw(pict, reference.width, reference.height);
        int wrong = 0;
        // Counts the differing pixels and checks once, so a wrong picture gives one failure
        // instead of one for each pixel.
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < reference.width; ++x)
                wrong += (image.At(x, y) & 0xFFFFFF) != reference.At(x, y);
        EXPECT_EQ(wrong, 0);
        if (c.golden)
            ExpectImage(Cropped(image, reference.width, reference.height),
                        "toolbox/graphics/tests/golden/jpeg_" + std::string(c.golden) + ".png");
    }
}

TEST_F(JpegPictures, DepthAndTargetChooseTheForm) {
    const std::vector<uint8_t> colour = FileBytes(Corpus("colour.jpg"));
    const int16_t two = 2, four = 4, eight = 8, deep = 32;

    const PictMap grey = Map(Convert(FileBytes(Corpus("grey.jpg")), nullptr, nullptr));
    EXPECT_EQ(grey.opcode, 0x0098);
    ASSERT_EQ(grey.table.size(), 256u);
    // Entry i is the grey with i in all three components: entry 0x80 is 0x808080.
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(grey.table[i], i * 0x010101) << i;

    // The palette resource's colours, some of them.
    const PictMap palette = Map(Convert(colour, nullptr, &eight));
    ASSERT_EQ(palette.table.size(), 256u);
    for (auto [index, rgb] : {std::pair{0, 0x000000u},
                              {8, 0xC0DCC0u},
                              {9, 0xA6CAF0u},
                              {128, 0x66CC00u},
                              {246, 0xFFFBF0u},
                              {255, 0xFFFFFFu}})
        EXPECT_EQ(palette.table[size_t(index)], rgb) << index;

    // At depth 2 the table has just two entries, white at index 0 and black at index 1, the
    // reverse of the 256-colour palette, which starts with black.
    EXPECT_EQ(Map(Convert(colour, nullptr, &two)).table, std::vector<uint32_t>({0xFFFFFF, 0}));
    EXPECT_LE(Map(Convert(colour, nullptr, &four)).table.size(), 16u);

    // A colour JPEG gives direct pixels both at depth 32 and with no depth, so the two runs share
    // their expectations.
    for (const int16_t* depth : {&deep, static_cast<const int16_t*>(nullptr)}) {
        const PictMap direct = Map(Convert(colour, nullptr, depth));
        EXPECT_EQ(direct.opcode, 0x009A);
        EXPECT_EQ(direct.pixelSize, 32);
        // Pack type 2 leaves out the unused byte of each 32-bit pixel. The data is therefore 3 x
        // 96 x 64 = 18432 bytes, while the row bytes still count four a pixel, 384.
        EXPECT_EQ(direct.packType, 2);
        EXPECT_EQ(direct.rowBytes, 4 * 96);
        EXPECT_EQ(direct.packSize, 3u * 96 * 64);
    }

    // A target halves the scale while it stays below the image, up to 1/8.
    struct Scale {
        Rect target;
        std::vector<int> frame;
    };
    // The expected frames count a target one larger than right - left. For the 96 wide image, 95
    // counts as 96 and nothing is halved; 47 counts as 48, so 96 halves to 48 and stops; 46 counts
    // as 47, so 48 halves again to 24. The last target would need more but stops at 96 / 8 = 12.
    // Targets list left, top, right, bottom, frames top, left, bottom, right.
    for (const Scale& s :
         {Scale{{0, 0, 95, 63}, {0, 0, 64, 96}}, Scale{{0, 0, 47, 31}, {0, 0, 32, 48}},
          Scale{{0, 0, 46, 30}, {0, 0, 16, 24}}, Scale{{5, 5, 10, 10}, {0, 0, 8, 12}}})
        EXPECT_EQ(Frame(Convert(colour, &s.target, &deep)), s.frame);
}

TEST_F(JpegPictures, BadDataGivesTheErrorPicture) {
    const std::vector<uint8_t> whole = FileBytes(Corpus("colour.jpg"));
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
    };
    // The first case is a start marker and a frame marker of length 2, which covers only the
    // length field itself, so the frame's fields are absent. The second drops the two bytes of the
    // start marker from a good file.
    const Case cases[] = {
        {"a start-of-frame marker too short", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02}},
        {"no start marker", std::vector<uint8_t>(whole.begin() + 2, whole.end())},
        {"no bytes", {}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> pict = Convert(c.jpeg, nullptr, nullptr);
        ASSERT_TRUE(IsErrorPicture(pict)) << c.name;
        // After the opcode at 52 come two offset bytes and the length of the text at 56, so the
        // text starts at 57.
        const std::string text(pict.begin() + 57, pict.begin() + 57 + pict[56]);
        EXPECT_EQ(text.rfind("JPEG error #", 0), 0u) << c.name << ": " << text;
        // 57 bytes precede the text and the 2-byte end opcode follows it, 59 in all, rounded up to
        // even. A text of 14 characters gives 73, so 74 with a pad byte; one of 15 gives 74
        // exactly.
        EXPECT_EQ(pict.size(), (59 + text.size() + 1) & ~size_t(1)) << c.name;
        EXPECT_EQ(pict.size() % 2, 0u);
    }
    const std::vector<uint8_t> pict = Convert(cases[0].jpeg, nullptr, nullptr);
    ExpectImage(Cropped(Draw(pict, 200, 16), 200, 16),
                "toolbox/graphics/tests/golden/jpeg_error.png");
}

TEST_F(JpegPictures, LargeImagesDecodeInMemoryWithinThePictureLimits) {
    // Their working data passes any small memory limit: the library has no
    // backing store to spill to.
    const std::vector<uint8_t> jpeg = FileBytes(Made("large", 4000, 3000, "-progressive"));
    const std::vector<uint8_t> grey =
        FileBytes(Made("large_grey", 4000, 3000, "-progressive -grayscale"));
    const int16_t four = 4;
    // Both images stay under the limits because they are stored as indices. They are checked by
    // their frame only, not drawn.
    for (const auto& [name, bytes, depth] :
         {std::tuple{"colour at depth 4", &jpeg, &four},
          std::tuple{"grey without a depth", &grey, static_cast<const int16_t*>(nullptr)}}) {
        const std::vector<uint8_t> pict = Convert(*bytes, nullptr, depth);
        EXPECT_FALSE(IsErrorPicture(pict)) << name;
        EXPECT_EQ(Frame(pict), std::vector<int>({0, 0, 3000, 4000})) << name;
    }
    // Direct pixels of that size pass the largest handle: out of memory.
    const int16_t deep = 32, eight = 8;
    // A row of 4 x 4000 = 16000 bytes still fits the 14 bits, below 16384, so this failure comes
    // from the total size and not from the row bytes.
    EXPECT_TRUE(IsErrorPicture(Convert(jpeg, nullptr, &deep)));
    // 5000 direct pixels a row pass a pixel map's 14-bit row bytes; as 8-bit
    // indices they fit.
    const std::vector<uint8_t> wide = FileBytes(Made("wide", 5000, 8, ""));
    // Here 4 x 5000 = 20000 passes 16383, while the image is only 8 rows high, so its total size
    // is no obstacle.
    EXPECT_TRUE(IsErrorPicture(Convert(wide, nullptr, &deep)));
    EXPECT_EQ(Frame(Convert(wide, nullptr, &eight)), std::vector<int>({0, 0, 8, 5000}));
}

TEST_F(JpegPictures, RectIsTheHeadersSize) {
    Handle jpeg = ToHandle(FileBytes(Made("vga", 640, 480, "")));
    Rect r{};
    JPEGRect(jpeg, &r);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({0, 0, 640, 480}));
    MemDisposeHandle(jpeg);
    // A hundred equal bytes hold no start marker, so there is no header to read a size from.
    Handle garbage = ToHandle(std::vector<uint8_t>(100, 0x5A));
    // Set to other values first, so the zeros below show that JPEGRect clears the rectangle on bad
    // data.
    r = Rect{1, 2, 3, 4};
    JPEGRect(garbage, &r);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({0, 0, 0, 0}));
    MemDisposeHandle(garbage);
}

TEST_F(JpegPictures, BitmapsCompressToJpegThatOthersRead) {
    // The stride is 3 bytes more than the width, so code that took one for the other would shift
    // each row against the one before.
    constexpr int kWidth = 61, kHeight = 37, kStride = 64;
    RGBQUAD palette[256];
    // RGBQUAD lists blue, green, red, so entry 100 has blue 100, green 155 and red 110. The three
    // differ, which makes swapped components show up as a large error.
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2 + 60), 0};
    std::vector<uint8_t> pixels(size_t(kStride) * kHeight, 0xEE);  // the padding is never read
    // The largest index is 60 x 3 + 36 = 216, so no index wraps, and the padding value 0xEE (238)
    // never occurs as a pixel.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels[size_t(y * kStride + x)] = uint8_t(x * 3 + y);
    BitmapDescription bitmap{pixels.data(), palette, kStride, 8, kWidth, kHeight};

    Handle jpeg = BitmapToJPEG(&bitmap);
    ASSERT_NE(jpeg, nullptr);
    uint32_t size = 0;
    MemGetHandleSize(jpeg, &size);
    {
        // The inner scope closes the stream, so all bytes are in the file before djpeg opens it.
        std::ofstream out(Temp("bitmap.jpg"), std::ios::binary);
        out.write(*jpeg, size);
    }
    MemDisposeHandle(jpeg);
    ASSERT_EQ(
        std::system(("djpeg -outfile " + Temp("bitmap.ppm") + " " + Temp("bitmap.jpg")).c_str()),
        0);
    const Ppm decoded = ReadPpm(Temp("bitmap.ppm"));
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    // JPEG is lossy, so the decoded picture is judged by its mean squared error over all pixels
    // and components, not by equality.
    double squares = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const RGBQUAD& q = palette[pixels[size_t(y * kStride + x)]];
            const uint32_t got = decoded.At(x, y);
            for (auto [a, b] : {std::pair{int(q.rgbRed), int(got >> 16)},
                                {int(q.rgbGreen), int(got >> 8 & 0xFF)},
                                {int(q.rgbBlue), int(got & 0xFF)}})
                squares += double((a - b) * (a - b));
        }
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / (3.0 * kWidth * kHeight)));
    // 30 dB stands for a mean squared error of 65025 / 1000, about 65, or roughly 8 levels of 255
    // a component.
    EXPECT_GE(psnr, 30.0);
    const std::string pil =
        "/usr/bin/python3 -c \"from PIL import Image; import sys; "
        "sys.exit(Image.open('" +
        Temp("bitmap.jpg") + "').size != (61, 37))\"";
    // The script exits with the result of the comparison: 0 for the right size and 1 for another.
    // A file that PIL cannot open also gives a status other than 0.
    EXPECT_EQ(std::system(pil.c_str()), 0) << "PIL reads the size";

    // Each case changes the description that worked above in one field, so the null result is due
    // to that field: a depth of 24 instead of 8, or a width of 0.
    for (const auto& [name, bits, width] :
         {std::tuple{"24 bits a pixel", 24, kWidth}, std::tuple{"no width", 8, 0}}) {
        BitmapDescription other = bitmap;
        other.bitsPerPixel = bits;
        other.width = width;
        EXPECT_EQ(BitmapToJPEG(&other), nullptr) << name;
    }
}

}  // namespace
}  // namespace qxtest
