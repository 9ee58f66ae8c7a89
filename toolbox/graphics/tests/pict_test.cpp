// PICT data drawn into ports: clipping and suppressed drawing, alignment of
// version 2, fonts by name, shapes, pixel maps of every depth (against
// pixel values computed from the data written), banding, and the
// procedure record's reader and colour hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/pict_player.h"
#include "graphics/tests/pict_bytes.h"
#include "graphics/tests/port_fixture.h"
#include "graphics/tests/ppm_files.h"
#include "qxtest/images.h"
#include "toolbox/pictures.h"

namespace qxtest {
namespace {

// Builds PICT data byte by byte, plays it into a fresh window port and compares chosen pixels, or
// the whole image, with values worked out from the data. The fixture carries each picture from
// bytes to handle to drawn image, and the helpers below it write the longer opcodes, so a test
// mostly states its data and the pixels it expects. Rectangles in the data run top, left, bottom,
// right, while the Rect passed as a destination runs left, top, right, bottom. The procedure
// record test is the exception in its input: its handle holds only the first ten bytes, and a
// callback supplies the rest from file-level state that must be set before drawing.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

class PictTest : public PortTest {
  protected:
    // The caller owns the returned handle and must dispose of it, as Draw does. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    Handle ToHandle(const std::vector<uint8_t>& bytes) {
        Handle h = nullptr;
        EXPECT_EQ(MemNewHandle(&h, static_cast<uint32_t>(bytes.size()), 0), noErr);
        std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }
    // Draws the data into a fresh window port at the destination.
    plat::Image Draw(const std::vector<uint8_t>& pict, Rect destination, int width = 160,
                     int height = 120, const std::function<void(GrafPtr)>& prepare = {}) {
        GrafPtr port = WindowPort(width, height);
        // Runs after the port exists and before the picture is played, which is the only point
        // where a test can install its drawing procedures.
        if (prepare) prepare(port);
        Handle h = ToHandle(pict);
        EXPECT_EQ(ML_DrawPicture(port, h, &destination), noErr);
        int8_t state = 0;
        MemGetHandleState(h, &state);
        // Playing the picture must leave the handle's state as it was, so every lock taken on the
        // way has to be released.
        EXPECT_EQ(state, 0) << "fully unlocked";
        MemDisposeHandle(h);
        return Pixels(port);
    }
    // Drops the top byte, so that pixels compare directly with 0xRRGGBB constants.
    static uint32_t At(const plat::Image& image, int x, int y) { return image.At(x, y) & 0xFFFFFF; }
};

// The frame is 100 x 100 and the tests draw it into a destination of the same size, so picture
// coordinates equal port pixels.
PictBytes Framed(int version = 1) {
    return PictBytes(0, 0, 100, 100, version);
}

// Each case puts its opcodes in front of the same painted rectangle. If the player loses its place
// in those opcodes, the rectangle goes missing or lands elsewhere.
TEST_F(PictTest, ClipVersionsAndAlignmentDecideWhatIsDrawn) {
    struct Case {
        const char* name;
        std::vector<uint8_t> pict;
        bool painted;  // the rectangle (10,10)-(50,50) at (20, 20)
    };
    // Takes the builder by value, so the probe rectangle and the end opcode are added to a copy.
    auto paint = [](PictBytes b) { return b.Op(0x31).Rect(10, 10, 50, 50).End(); };
    auto pixPattern = [] {
        PictBytes b = Framed();
        // Type 1 announces a pattern map; the two longs are the eight bytes of the plain pattern
        // that comes before it.
        b.Clip(0, 0, 100, 100).Op(0x13).Word(1).Long(0xFFFFFFFF).Long(0xFFFFFFFF);
        // A one-pixel pattern map with a two-entry table and one row.
        b.Word(0x8002).Rect(0, 0, 1, 1).Word(0).Word(0).Long(0).Long(72 << 16).Long(72 << 16);
        // Pixel type 0, then one bit a pixel in one component of one bit. With row bytes of 2,
        // below 8, the single row at the end is stored raw, without a PackBits count.
        b.Word(0).Word(1).Word(1).Word(1).Long(0).Long(0).Long(0);
        // The table's count is stored less one, so 1 means two entries: index 0 white, then index
        // 1 black on the next line.
        b.Long(0).Word(0).Word(1).Word(0).Word(0xFFFF).Word(0xFFFF).Word(0xFFFF);
        b.Word(1).Word(0).Word(0).Word(0).Bytes({0x80, 0});
        return b;
    };
    // Some data is chosen to betray a wrong skip. The reserved opcode's three bytes are 0x31,
    // which would be read as paint opcodes if its length were ignored. The 16-pixel bit map needs
    // 2 row bytes but declares 1, so its two rows take 2 bytes. The inversion regions have size
    // 28: 10 for size and box, then nine words. Points -500 and 5000 clamp to 10 and 90, which
    // leaves the whole box open.
    const Case cases[] = {
        {"no clip region: nothing is drawn", paint(Framed()), false},
        {"a clip region lets drawing through", paint(Framed().Clip(0, 0, 100, 100)), true},
        {"a clip box of no size suppresses drawing", paint(Framed().Clip(5, 5, 5, 5)), false},
        {"a version-3 opcode ends the picture",
         paint(Framed().Clip(0, 0, 100, 100).Op(0x11).Byte(3)), false},
        {"version 2: a DHText of even length",
         paint(Framed(2).Clip(0, 0, 100, 100).Op(0x29).Byte(4).Text("ab")), true},
        {"version 2: a DHText of odd length is padded",
         paint(Framed(2).Clip(0, 0, 100, 100).Op(0x29).Byte(4).Text("abc")), true},
        {"a pen pattern map is passed over", paint(pixPattern()), true},
        {"a reserved opcode's data is skipped by its length word",
         paint(Framed().Clip(0, 0, 100, 100).Op(0x24).Word(3).Bytes({0x31, 0x31, 0x31})), true},
        {"a polygon size below 10 draws nothing and its data is passed over",
         paint(Framed().Clip(0, 0, 100, 100).Op(0x71).Word(8).Bytes({0, 0, 0, 0, 0, 0})), true},
        {"a bit map whose row bytes are too small for its width is passed over",
         paint(Framed()
                   .Clip(0, 0, 100, 100)
                   .Op(0x90)
                   .Word(1)
                   .Rect(0, 0, 2, 16)
                   .Rect(0, 0, 2, 16)
                   .Rect(60, 60, 62, 76)
                   .Word(0)
                   .Bytes({0xFF, 0xFF})),
         true},
        {"inversion points outside the box are clamped into it",
         paint(Framed()
                   .Op(0x01)
                   .Word(28)
                   .Rect(10, 10, 90, 90)
                   .Word(10)
                   .Word(-500)
                   .Word(5000)
                   .Word(0x7FFF)
                   .Word(90)
                   .Word(-500)
                   .Word(5000)
                   .Word(0x7FFF)
                   .Word(0x7FFF)),
         true},
        {"inversion lines in falling y end the region",
         paint(Framed()
                   .Op(0x01)
                   .Word(28)
                   .Rect(10, 10, 90, 90)
                   .Word(90)
                   .Word(10)
                   .Word(90)
                   .Word(0x7FFF)
                   .Word(10)
                   .Word(10)
                   .Word(90)
                   .Word(0x7FFF)
                   .Word(0x7FFF)),
         false},
        {"a truncated picture draws what came before",
         [&] {
             // The last byte is the one-byte end opcode of version 1, so the data stops right
             // behind the rectangle and the player has to stop at the handle's size.
             std::vector<uint8_t> d = paint(Framed().Clip(0, 0, 100, 100));
             d.pop_back();
             return d;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::Image image = Draw(c.pict, Rect{0, 0, 100, 100});
        EXPECT_EQ(At(image, 20, 20), c.painted ? kBlack : kWhite);
        // This point lies outside the painted rectangle but inside the destination of the
        // malformed bit map, whose set bits would blacken it if it were drawn.
        EXPECT_EQ(At(image, 60, 60), kWhite);
    }
}

// Points are written y first. The suppressed line runs down x = 10 from y = 10 to 50, and the
// second goes from there along y = 50 to x = 50, so the two probes each lie on one line alone.
TEST_F(PictTest, SuppressedLinesStillMoveThePen) {
    // Line without a clip: the pen moves to its end; after the clip, a
    // LineFrom starts there.
    const auto pict = Framed()
                          .Op(0x20)
                          .Word(10)
                          .Word(10)
                          .Word(50)
                          .Word(10)
                          .Clip(0, 0, 100, 100)
                          .Op(0x21)
                          .Word(50)
                          .Word(50)
                          .End();
    const plat::Image image = Draw(pict, Rect{0, 0, 100, 100});
    EXPECT_EQ(At(image, 10, 30), kWhite) << "the suppressed line";
    EXPECT_EQ(At(image, 30, 50), kBlack) << "the line from the moved pen";
}

TEST_F(PictTest, ShapesAndFontsMatchTheirPlainForms) {
    struct Case {
        const char* name;
        std::vector<uint8_t> pict, same;
    };
    // Size 24, then "Ag" with its origin at y = 60, x = 5. Both pictures of a font case go through
    // this, so they can differ only in how the font was selected.
    auto text = [](PictBytes b) {
        return b.Op(0x0D).Word(24).Op(0x28).Word(60).Word(5).Text("Ag").End();
    };
    // The length word covers the two-byte id, the name's count byte and its characters: "Arial"
    // gives 5 + 3 = 8. It appends to the caller's builder and returns it, so calls can nest, the
    // innermost written first.
    auto fontName = [](PictBytes& b, int id, const std::string& name) -> PictBytes& {
        return b.Op(0x2C).Word(static_cast<int>(name.size()) + 3).Word(id).Text(name);
    };
    PictBytes named = Framed().Clip(0, 0, 100, 100);
    fontName(named, 300, "Arial").Op(0x03).Word(300);
    PictBytes renamed = Framed().Clip(0, 0, 100, 100);
    fontName(fontName(renamed, 300, "Arial"), 300, "Courier New").Op(0x03).Word(300);
    const Case cases[] = {
        {"a round rectangle with oval 0 x 0 is a rectangle",
         Framed().Clip(0, 0, 100, 100).Op(0x0B).Word(0).Word(0).Op(0x41).Rect(10, 10, 50, 60).End(),
         Framed().Clip(0, 0, 100, 100).Op(0x31).Rect(10, 10, 50, 60).End()},
        {"FontName then TxFont with its id selects the named face", text(named),
         text(Framed().Clip(0, 0, 100, 100).Op(0x03).Word(3))},
        {"a second FontName for the id replaces the first", text(renamed),
         text(Framed().Clip(0, 0, 100, 100).Op(0x03).Word(4))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drawn = Marked(Draw(c.pict, Rect{0, 0, 100, 100}));
        // Two blank images would compare equal, so the picture must first have drawn something.
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(drawn, Marked(Draw(c.same, Rect{0, 0, 100, 100})));
    }
}

TEST_F(PictTest, FontMapIsARingSearchedNewestFirst) {
    graphics::PictFontMap map;
    graphics::PictFontsStart(map);
    EXPECT_EQ(map.count, 15);
    EXPECT_EQ(graphics::PictFontsFind(map, 0), 0) << "id 0 unknown: 0";
    EXPECT_EQ(graphics::PictFontsFind(map, 1000), 1) << "other unknown ids: 1";
    // The map starts with 15 entries and holds 32. Twenty more fill the 17 free slots and wrap
    // onto slots 0 to 2, which leaves next at 15 + 20 - 32 = 3. The entry for id 2 is among those
    // lost, so looking it up gives the fallback 1.
    for (int16_t i = 0; i < 20; ++i) graphics::PictFontsAdd(map, static_cast<int16_t>(100 + i), i);
    EXPECT_EQ(map.count, 32);
    EXPECT_EQ(map.next, 3) << "wrapped";
    EXPECT_EQ(graphics::PictFontsFind(map, 2), 1) << "the oldest entry was overwritten";
    EXPECT_EQ(graphics::PictFontsFind(map, 119), 19);
    // Adds a second entry for an id that is still in the ring; the search must meet the newer one
    // first.
    graphics::PictFontsAdd(map, 119, 77);
    EXPECT_EQ(graphics::PictFontsFind(map, 119), 77);
}

// A version-2 picture holding one pixel map opcode of the given rows.
PictBytes PixMapPicture(int op, int width, int height, int rowBytes, int packType, int pixelSize,
                        int components, const std::vector<uint32_t>& table) {
    // Writes everything up to the transfer mode and stops there; the caller appends the rows and
    // then the end opcode.
    PictBytes b(0, 0, height, width, 2);
    b.Clip(0, 0, height, width).Op(op);
    // Only the direct opcode carries a base address in front of its row bytes.
    if (op == 0x9A) b.Long(0xFF);
    // The 0x8000 bit marks a pixel map rather than a bit map; the remaining bits are the row
    // bytes.
    b.Word(0x8000 | rowBytes).Rect(0, 0, height, width).Word(0).Word(packType).Long(0);
    // The resolutions are 16.16 fixed point, hence 72 << 16. Pixel type 16 means direct colour and
    // 0 indexed.
    b.Long(72 << 16).Long(72 << 16).Word(pixelSize > 8 ? 16 : 0).Word(pixelSize);
    b.Word(components).Word(pixelSize > 8 ? 8 : pixelSize).Long(0).Long(0).Long(0);
    if (pixelSize <= 8) {
        b.Long(0).Word(0).Word(static_cast<int>(table.size()) - 1);
        for (size_t i = 0; i < table.size(); ++i) {
            b.Word(static_cast<int>(i));
            // Multiplying by 257 repeats the byte in both halves of the word: 0x12 becomes 0x1212,
            // so the high byte gives the component back exactly.
            for (int shift : {16, 8, 0}) b.Word(static_cast<int>((table[i] >> shift & 0xFF) * 257));
        }
    }
    // Source and destination are both the full map, so the map itself is not scaled within the
    // picture.
    b.Rect(0, 0, height, width).Rect(0, 0, height, width).Word(0);
    return b;
}

// Literal PackBits runs of at most 128 bytes behind the row's count.
void PackedRow(PictBytes& b, const std::vector<uint8_t>& row) {
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < row.size(); i += 128) {
        const size_t n = std::min<size_t>(128, row.size() - i);
        // A flag of 0 to 127 announces flag + 1 literal bytes. A 300-byte row becomes runs of 128,
        // 128 and 44 with flags 127, 127 and 43, 303 bytes in all.
        packed.push_back(static_cast<uint8_t>(n - 1));
        packed.insert(packed.end(), row.begin() + static_cast<long>(i),
                      row.begin() + static_cast<long>(i + n));
    }
    // The unpacked row length decides the count's width, not the packed length; a reader knows
    // only the row bytes at this point.
    if (row.size() < 251) {
        b.Byte(static_cast<int>(packed.size()));
    } else {
        b.Word(static_cast<int>(packed.size()));
    }
    for (uint8_t v : packed) b.Byte(v);
}

TEST_F(PictTest, DirectPixelsConvertToTheirColours) {
    // 16 bits, word PackBits: a literal run of four words and a repeat.
    PictBytes b = PixMapPicture(0x9A, 8, 2, 16, 0, 16, 3, {});
    // The count 12 covers this run's 9 bytes and the repeat's 3. Runs count 16-bit words here, so
    // flag 3 means four words: white, blue, green and red in 5-5-5 form.
    b.Byte(12).Bytes({3, 0x7F, 0xFF, 0x00, 0x1F, 0x03, 0xE0, 0x7C, 0x00});
    // 0xFD is -3 as a signed byte, and 1 - (-3) gives four repeats.
    b.Bytes({0xFD, 0x7F, 0xFF});          // 4 x 0x7FFF
    // 0xF9 is -7, so the word is repeated eight times and fills the row.
    b.Byte(3).Bytes({0xF9, 0x00, 0x00});  // row 2: 8 x black
    const plat::Image image = Draw(b.End(), Rect{0, 0, 8, 2});
    const uint32_t expected[] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(image, x, 0), expected[x]) << x;
    EXPECT_EQ(At(image, 7, 0), kWhite);
    EXPECT_EQ(At(image, 3, 1), kBlack);

    // 32 bits packed as planes (alpha, red, green, blue), and unpacked.
    PictBytes planes = PixMapPicture(0x9A, 2, 1, 8, 4, 32, 4, {});
    // Flag 7 takes eight literals, two for each plane. Pixel 1 has the second byte of each: red
    // 0x56, green 0x78, blue 0x9A.
    planes.Byte(9).Bytes({7, 0, 0, 0x12, 0x56, 0x34, 0x78, 0xFF, 0x9A});
    EXPECT_EQ(At(Draw(planes.End(), Rect{0, 0, 2, 1}), 1, 0), 0x5678'9Au);
    PictBytes raw = PixMapPicture(0x9A, 1, 1, 4, 1, 32, 3, {});
    // Pack type 1 stores the row as it is, with no count, and the leading byte of the pixel is not
    // part of the colour.
    raw.Bytes({0, 0x11, 0x22, 0x33});
    EXPECT_EQ(At(Draw(raw.End(), Rect{0, 0, 1, 1}), 0, 0), 0x112233u);
}

TEST_F(PictTest, MapsTallerThanABandAreDrawnInHalves) {
    // 300 x 250 eight-bit: 75000 DIB bytes, more than one band holds.
    const int width = 300, height = 250;
    std::vector<uint32_t> greys(256);
    for (uint32_t i = 0; i < 256; ++i) greys[i] = i * 0x010101;
    PictBytes b = PixMapPicture(0x98, width, height, width, 0, 8, 1, greys);
    // Each row starts 3 greys after the one above. As 3 is odd and there are fewer than 256 rows,
    // no two rows are alike, so a half drawn at the wrong height shows up.
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(width);
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint8_t>(x + 3 * y);
        PackedRow(b, row);
    }
    const plat::Image image = Draw(b.End(), Rect{0, 0, width, height}, width, height);
    // Mismatches are counted so that a failure gives one report rather than one for each of 75000
    // pixels.
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            wrong += At(image, x, y) != (static_cast<uint8_t>(x + 3 * y) * 0x010101u);
    EXPECT_EQ(wrong, 0);
}

// The procedure record's reader supplies everything after the frame, and
// its colour hook turns the foreground red.
std::vector<uint8_t> g_stream;
// The reader callback has no context argument, so its data and position live at file level; a test
// must reset both before it draws.
size_t g_read = 0;
// Past the end it supplies 0xFF, the version-1 end opcode, without moving g_read.
void StreamReader(void* buffer, int16_t count) {
    for (int16_t i = 0; i < count; ++i)
        static_cast<uint8_t*>(buffer)[i] = g_read < g_stream.size() ? g_stream[g_read++] : 0xFF;
}
void RedForeground(RGBColor* fore, RGBColor*, int16_t*) {
    *fore = RGBColor{0xFFFF, 0, 0};
}

TEST_F(PictTest, ProcedureRecordReadsAndRecolours) {
    // The bit map's rows are 0xFF, 0x00: at x = 10 to 25 the left eight pixels are foreground and
    // the right eight background. The probes at x = 12 and x = 20 take one of each, so only the
    // first turns red.
    PictBytes b = Framed();
    b.Clip(0, 0, 100, 100).Op(0x90).Word(2).Rect(0, 0, 4, 16).Rect(0, 0, 4, 16);
    b.Rect(10, 10, 14, 26).Word(0);
    for (int y = 0; y < 4; ++y) b.Bytes({0xFF, 0x00});
    const std::vector<uint8_t> all = b.End();
    // The first ten bytes are the size word and the four frame words; they stay in the handle and
    // the reader starts behind them.
    g_stream.assign(all.begin() + 10, all.end());
    g_read = 0;
    DrawingProcs procs{};
    procs.entries[0] = reinterpret_cast<void*>(&RedForeground);
    procs.entries[1] = reinterpret_cast<void*>(&StreamReader);
    // The handle holds only the size and frame.
    const plat::Image image =
        Draw(std::vector<uint8_t>(all.begin(), all.begin() + 10), Rect{0, 0, 100, 100}, 160, 120,
             [&](GrafPtr port) { port->procs = &procs; });
    EXPECT_EQ(g_read, g_stream.size());
    EXPECT_EQ(At(image, 12, 11), 0xFF0000u);
    EXPECT_EQ(At(image, 20, 11), kWhite);
}

// PICT files written by netpbm's ppmtopict (8-bit maps) and ImageMagick
// (direct colour), drawn at their own size and doubled, against
// ImageMagick's own reading of the same files (nearest-neighbour doubled),
// which a PackBits decoder in Python (pict_corpus.py) agrees with.
TEST_F(PictTest, OutsideWritersPicturesMatchAnIndependentReader) {
    // mkdtemp writes the generated name over the X's, so this must be a writable array.
    char folder[] = "/tmp/qxpictXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(std::system((std::string(QX_PICT_CORPUS) + " " + folder).c_str()), 0);
    for (const char* name : {"ppmtopict_8bit", "magick_direct"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string(folder) + "/" + name;
        const Ppm reference = ReadPpm(base + ".ppm");
        // A reference without pixels would leave the loops below with nothing to compare.
        ASSERT_GT(reference.width, 0);
        // The rows as the Python PackBits decoder unpacks them.
        const Ppm unpacked = ReadPpm(base + ".rows.ppm");
        // The two outside decoders must agree before either serves as the measure.
        EXPECT_EQ(unpacked.rgb, reference.rgb);
        const std::vector<uint8_t> pict = FileBytes(base + ".pict");
        // At scale 2, nearest neighbour means pixels 6 and 7 both come from source pixel 3, which
        // the integer division below reproduces.
        for (int scale : {1, 2}) {
            const int w = reference.width * scale, h = reference.height * scale;
            const plat::Image image =
                Draw(pict, Rect{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)},
                     std::max(w, 120), h);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    wrong += At(image, x, y) != reference.At(x / scale, y / scale);
            EXPECT_EQ(wrong, 0) << "scale " << scale;
            // The port is at least 120 wide, so a narrower picture leaves a margin that is cropped
            // off before the golden comparison.
            ExpectImage(Cropped(image, w, h), "toolbox/graphics/tests/golden/pict_" +
                                                  std::string(name) + "_x" + std::to_string(scale) +
                                                  ".png");
        }
    }
    std::system((std::string("rm -rf ") + folder).c_str());
}

}  // namespace
}  // namespace qxtest
