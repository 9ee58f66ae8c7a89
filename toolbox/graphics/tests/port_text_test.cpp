// Text in ports: the runs drawn and measured, the Macintosh text mapped on a
// copy (checked against iconv), faked bold, small bitmap fonts, condensed
// and extended spacing, turned text, the modes and space extra.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/tests/port_fixture.h"
#include "toolbox/font_table.h"
#include "toolbox/settings.h"

namespace qxtest {
namespace {

constexpr uint8_t kBold = 0x01, kCondense = 0x20, kExtend = 0x40;

int16_t FNum(const std::string& name) {
    std::vector<uint8_t> p{uint8_t(name.size())};
    p.insert(p.end(), name.begin(), name.end());
    int16_t font = 0;
    GetFNum(p.data(), &font);
    return font;
}

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Box Ink(const plat::Image& image) {
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) != 0xFFFFFF) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class PortText : public PortTest {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        InitFonts();
    }
    // A port in the face and size, pen at (10, 40).
    GrafPtr TextPort(const char* face, int16_t size, uint8_t style = 0, int width = 400) {
        GrafPtr port = WindowPort(width, 120);
        ML_TextFont(port, FNum(face));
        ML_TextSize(port, size);
        ML_TextFace(port, style);
        ML_MoveTo(port, 10, 40);
        return port;
    }
    // Draws the text and answers how far the pen moved.
    static int Draw(GrafPtr port, const std::string& text) {
        const int16_t before = PointH(port->pnLoc);
        ML_DrawText(port, text.data(), 0, int16_t(text.size()));
        return PointH(port->pnLoc) - before;
    }
    static int Width(GrafPtr port, const std::string& text) {
        return ML_TextWidth(port, text.data(), 0, int16_t(text.size()));
    }
};

TEST_F(PortText, SettingsAndRunsAtTheEdges) {
    GrafPtr port = TextPort("Arial", 12);
    ML_TextSize(port, 0);
    EXPECT_EQ(port->txSize, 12);
    // A final carriage return is left out; a run of only one draws nothing.
    GrafPtr with = TextPort("Arial", 12);
    EXPECT_EQ(Draw(with, "abc\r"), Draw(port, "abc"));
    EXPECT_EQ(Pixels(with), Pixels(port));
    GrafPtr empty = TextPort("Arial", 12);
    EXPECT_EQ(Draw(empty, "\r"), 0);
    ML_DrawText(empty, "abc", 0, 0);
    ML_DrawText(empty, "abc", 0, -1);
    EXPECT_TRUE(Marked(Pixels(empty)).empty());
    // The first byte counts from the text's start.
    GrafPtr offset = TextPort("Arial", 12);
    ML_DrawText(offset, "xxabc", 2, 3);
    EXPECT_EQ(Pixels(offset), Pixels(port));
    // One character and a length-prefixed string are runs too.
    GrafPtr single = TextPort("Arial", 12);
    ML_DrawChar(single, 'a');
    const unsigned char bc[] = {2, 'b', 'c'};
    ML_DrawString(single, bc);
    EXPECT_EQ(Pixels(single), Pixels(port));
    EXPECT_EQ(ML_CharWidth(port, 'a') + ML_StringWidth(port, bc), Width(port, "abc"));
}

// Every code the Macintosh and Windows sets share, as iconv converts them:
// our drawing of the Macintosh text and the platform's of iconv's text agree
// pixel for pixel and in width; the caller's text, even in read-only
// memory, is untouched.
TEST_F(PortText, MacintoshTextIsDrawnAsItsWindowsCharacters) {
    iconv_t cd = iconv_open("CP1252", "MACINTOSH");
    ASSERT_NE(cd, iconv_t(-1));
    std::string mac, win;
    for (int c = 0x20; c < 0x100; ++c) {
        // 0xDB is the currency sign in the Macintosh set of stored texts;
        // iconv's table has the euro sign there, which the set gained later.
        if (c == 0x7F || c == 0xDB) continue;
        char in = char(c), out[4];
        char* pin = &in;
        char* pout = out;
        size_t nin = 1, nout = sizeof out;
        if (iconv(cd, &pin, &nin, &pout, &nout) == size_t(-1) || pout - out != 1) continue;
        mac += char(c);
        win += out[0];
    }
    iconv_close(cd);
    ASSERT_GT(mac.size(), 190u);  // printable ASCII and most of the upper half

    const size_t page = 4096;
    void* memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    std::memcpy(memory, mac.data(), mac.size());
    ASSERT_EQ(mprotect(memory, page, PROT_READ), 0);
    const auto* text = static_cast<const char*>(memory);

    GrafPtr ours = TextPort("Arial", 10, 0, 640);
    GrafPtr theirs = TextPort("Arial", 10, 0, 640);
    RealisePortFont(theirs);
    SetBkMode(theirs->dc, TRANSPARENT);  // as the port's mode 1
    constexpr int kLine = 40;
    for (size_t at = 0, line = 0; at < mac.size(); at += kLine, ++line) {
        const int16_t n = int16_t(std::min<size_t>(kLine, mac.size() - at));
        const int y = 16 + int(line) * 16;
        ML_MoveTo(ours, 4, int16_t(y));
        ML_DrawText(ours, text, int16_t(at), n);
        TextOutA(theirs->dc, 4, y, win.data() + at, n);
        SIZE extent;
        GetTextExtentPoint32A(theirs->refDC, win.data() + at, n, &extent);
        EXPECT_EQ(ML_TextWidth(ours, text, int16_t(at), n), extent.cx) << "line " << line;
        EXPECT_EQ(PointH(ours->pnLoc), 4 + extent.cx) << "line " << line;
    }
    EXPECT_TRUE(Pixels(ours) == Pixels(theirs));
    EXPECT_EQ(std::string(text, mac.size()), mac);
    munmap(memory, page);
}

TEST_F(PortText, BoldBelowTheMinimumSizeIsDrawnTwice) {
    HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    ASSERT_NE(resources, nullptr);
    ASSERT_TRUE(SetQXToolsResourceInstance(resources));
    ML_WriteOrleskProfileString("4.0 TrueType", "Arial", "10");
    InitFonts();
    ASSERT_EQ(GetMinBoldSize(FNum("Arial")), 10);

    GrafPtr faked = TextPort("Arial", 9, kBold);
    const int width = Width(faked, "Hill");
    EXPECT_EQ(Draw(faked, "Hill"), width + 1);
    EXPECT_EQ(faked->txFace, kBold);  // the setting is the caller's again
    // The same as plain text drawn at the pen and one pixel to the right.
    GrafPtr twice = TextPort("Arial", 9);
    EXPECT_EQ(Width(twice, "Hill"), width);  // measured plain
    ML_TextMode(twice, 1);
    Draw(twice, "Hill");
    ML_MoveTo(twice, 11, 40);
    Draw(twice, "Hill");
    EXPECT_EQ(Pixels(faked), Pixels(twice));
    // At the minimum size the font's own bold is used.
    GrafPtr real = TextPort("Arial", 10, kBold);
    EXPECT_EQ(Draw(real, "Hill"), Width(real, "Hill"));
}

TEST_F(PortText, SmallBitmapFontsAreStretchedFromTheirRealSize) {
    GrafPtr small = TextPort("MS Sans Serif", 6);
    const int advance = Draw(small, "Hamburg");
    GrafPtr real = TextPort("MS Sans Serif", 8);
    const int realAdvance = Draw(real, "Hamburg");
    FontInfo info;
    ML_GetFontInfo(real, &info);
    const Box s = Ink(Pixels(small)), r = Ink(Pixels(real));
    // The 8-point face (the smallest it has) scaled by 6 / its height.
    const double scale = 6.0 / (info.ascent + info.descent);
    EXPECT_LT(advance, realAdvance);
    EXPECT_NEAR(advance, realAdvance * scale, 7.0);  // one pixel per character at most
    EXPECT_LE(s.height(), r.height());
    EXPECT_LT(s.width(), r.width());
    EXPECT_LE(s.bottom, 40 + info.descent);
    FontInfo smallInfo;
    ML_GetFontInfo(small, &smallInfo);
    EXPECT_EQ(smallInfo.ascent, int16_t(info.ascent * scale));
    EXPECT_EQ(SmallFontScale(small, info.ascent + info.descent),
              Fixed((6 << 16) / (info.ascent + info.descent)));
    EXPECT_EQ(SmallFontScale(real, 10), 0);
    // A TrueType face is never a small bitmap font.
    GrafPtr outline = TextPort("Arial", 6);
    EXPECT_EQ(SmallFontScale(outline, 10), 0);
}

TEST_F(PortText, CondensedAndExtendedTextMoveEachCharacter) {
    for (int16_t size :
         {int16_t(9), int16_t(10), int16_t(12), int16_t(14), int16_t(18), int16_t(24)}) {
        SCOPED_TRACE(size);
        GrafPtr plain = TextPort("Arial", size);
        TEXTMETRICA tm;
        RealisePortFont(plain);
        GetTextMetricsA(plain->refDC, &tm);
        const int d = (tm.tmAveCharWidth >> 2) > 1 ? (tm.tmAveCharWidth >> 2) - 1 : 1;
        const std::string text = "Condensed";
        const int n = int(text.size());
        const int base = Width(plain, text);
        GrafPtr condensed = TextPort("Arial", size, kCondense);
        GrafPtr extended = TextPort("Arial", size, kExtend);
        GrafPtr both = TextPort("Arial", size, kCondense | kExtend);
        EXPECT_EQ(Width(condensed, text), base - n * d);
        EXPECT_EQ(Draw(condensed, text), base - n * d);
        EXPECT_EQ(Draw(extended, text), base + n * d);
        EXPECT_EQ(Width(both, text), base - n * d);  // condense wins
        EXPECT_EQ(CondenseExtendAdjust(condensed, tm.tmAveCharWidth), -d);
        EXPECT_LT(Ink(Pixels(condensed)).width(), Ink(Pixels(extended)).width());
    }
}

TEST_F(PortText, TurnedTextRunsUpwards) {
    GrafPtr port = TextPort("Arial", 12);
    ML_MoveTo(port, 40, 100);
    ML_DrawAngleText(port, "Upwards", 0, 7, 900);
    const Box b = Ink(Pixels(port));
    EXPECT_GT(b.height(), 2 * b.width());
    EXPECT_LT(b.top, 70);
    EXPECT_LE(b.bottom, 100);
    EXPECT_EQ(port->logFont.lfEscapement, 900);
    // The next run is level again.
    Draw(port, "x");
    EXPECT_EQ(port->logFont.lfEscapement, 0);
}

TEST_F(PortText, ModesDrawInTheirColours) {
    GrafPtr normal = TextPort("Arial", 14);
    ML_TextMode(normal, 1);
    Draw(normal, "Grey");
    const std::vector<std::string> ink = Marked(Pixels(normal));

    GrafPtr background = TextPort("Arial", 14);
    ML_BackColor(background, kRedColor);
    ML_TextMode(background, 3);
    Draw(background, "Grey");
    const plat::Image b = Pixels(background);
    EXPECT_EQ(Marked(b), ink);
    int red = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) red += b.At(x, y) == 0xFF0000;
    EXPECT_GT(red, 20);
    RGBColor fore;
    ML_GetForeColor(background, &fore);
    EXPECT_EQ(fore.red, 0);  // black again after the run

    GrafPtr grey = TextPort("Arial", 14);
    ML_TextMode(grey, 16);
    Draw(grey, "Grey");
    const std::vector<std::string> greyInk = Marked(Pixels(grey));
    EXPECT_FALSE(greyInk.empty());
    EXPECT_LT(greyInk.size(), ink.size());
    for (const std::string& p : greyInk)
        EXPECT_TRUE(std::find(ink.begin(), ink.end(), p) != ink.end()) << p;

    // Opaque text paints its background box.
    GrafPtr opaque = TextPort("Arial", 14);
    ML_BackColor(opaque, kYellowColor);
    ML_TextMode(opaque, 0);
    Draw(opaque, "Grey");
    EXPECT_GT(Marked(Pixels(opaque)).size(), ink.size());
}

TEST_F(PortText, SpaceExtraWidensTheInnerBlanks) {
    GrafPtr port = TextPort("Arial", 12);
    const std::string text = "a b c d e ";  // four inner blanks, one trailing
    const int plain = Draw(port, text);
    GrafPtr wide = TextPort("Arial", 12);
    wide->spExtra = 0x28000;  // 2.5
    EXPECT_EQ(Draw(wide, text), plain + 10);
    EXPECT_EQ(Width(wide, text), Width(port, text));  // measuring leaves it out
    const Box p = Ink(Pixels(port)), w = Ink(Pixels(wide));
    EXPECT_EQ(w.width(), p.width() + 10);
    EXPECT_EQ(Draw(wide, "abc"), Draw(port, "abc"));  // no blanks, no change
}

}  // namespace
}  // namespace qxtest
