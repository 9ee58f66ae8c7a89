// Text styles measured and drawn: the face word's pairs, colour reduction,
// the metric cache (entries per style and device, held entries, stored
// values made safe), the width tables of the extended flags, and the
// drawing of styled runs and lines.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/mman.h>

#include <cstring>

#include "text/tests/text_fixture.h"
#include "toolbox/port_coords.h"

namespace qxtest {
namespace {

TEST(TextStyle, SettingAFaceBitClearsTheBitsItExcludes) {
    struct Case {
        uint16_t face, set, expected;
    };
    const Case cases[] = {
        {kWordUnderline | kDoubleUnderline, kFaceUnderline, kFaceUnderline},
        {kFaceUnderline | kStrikeThrough, kWordUnderline, kWordUnderline | kStrikeThrough},
        {kFaceUnderline | kWordUnderline, kDoubleUnderline, kDoubleUnderline},
        {kFaceExtend | kFaceBold, kFaceCondense, kFaceCondense | kFaceBold},
        {kFaceCondense, kFaceExtend, kFaceExtend},
        {kSubscript, kSuperscript, kSuperscript},
        {kSuperscript, kSubscript, kSubscript},
        {kAllLowerCase, kAllCaps, kAllCaps},
        {kAllCaps | kSmallCaps, kAllLowerCase, kAllLowerCase | kSmallCaps},
        {0, kTitleCase, kTitleCase},  // both case bits together: title case
        {kAllCaps, kTitleCase, kTitleCase},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetFaceBits(c.face, c.set), c.expected) << std::hex << c.face << " + " << c.set;
}

TEST(TextStyle, FormsCarryTheSameValuesAndColoursReduceBothWays) {
    const TextStyle stored{3, 0x0104, 14, {1, 2, 3}};
    const RunStyle run = ToRunStyle(stored);
    EXPECT_EQ(run, (RunStyle{3, 14, 0x0104, 1, 2, 3}));
    EXPECT_EQ(std::memcmp(&stored, &static_cast<const TextStyle&>(ToTextStyle(run)), 12), 0);
    EXPECT_FALSE(run == (RunStyle{3, 14, 0x0104, 1, 2, 4}));

    struct Case {
        uint16_t r, g, b;
        int32_t standard, luminance;
    };
    const Case cases[] = {
        {0, 0, 0, 33, 33},
        {0, 0, 0xFFFF, 409, 33},
        {0, 0xFFFF, 0, 341, 30},  // light: green/2 is 0x7FFF, past 0x7700
        {0, 0x8000, 0x8000, 273, 33},
        {0xFFFF, 0, 0, 205, 33},
        {0xFFFF, 0, 0xFFFF, 137, 33},
        {0xFFFF, 0xFFFF, 0, 69, 30},
        {0xFFFF, 0xFFFF, 0xFFFF, 30, 30},
        {0x6000, 0x6000, 0x6000, 33, 33},  // dark grey: 0x5A00
        {0, 0xEE00, 0, 341, 30},           // 0x7700: the first light value
        {0, 0xEDFE, 0, 341, 33},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReducedColour(c.r, c.g, c.b, true), c.standard)
            << c.r << ' ' << c.g << ' ' << c.b;
        EXPECT_EQ(ReducedColour(c.r, c.g, c.b, false), c.luminance)
            << c.r << ' ' << c.g << ' ' << c.b;
    }
}

class TextMeasure : public TextTest {
  protected:
    // The widths of a style in a context, copied.
    std::vector<Fixed> Table(const RunStyle& style) {
        MeasureContext context(SubsystemPortRef());
        EXPECT_TRUE(context.SetStyle(style));
        if (!context.Widths()) return {};
        return {context.Widths(), context.Widths() + kWidthEntries};
    }
    // The port's own width of the text at a size and face byte.
    int16_t PortWidth(GrafPtr port, const std::string& text, int16_t size, uint8_t face = 0) {
        const int16_t savedSize = port->txSize;
        const uint8_t savedFace = port->txFace;
        ML_TextSize(port, size);
        ML_TextFace(port, face);
        const int16_t w = ML_TextWidth(port, text.data(), 0, int16_t(text.size()));
        ML_TextSize(port, savedSize);
        ML_TextFace(port, savedFace);
        return w;
    }
    static int Ink(const plat::Image& image) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) n += image.At(x, y) != 0xFFFFFF;
        return n;
    }
    static bool RowInked(const plat::Image& image, int y, int from, int to) {
        for (int x = from; x <= to; ++x)
            if (image.At(x, y) == 0xFFFFFF) return false;
        return true;
    }
};

// The edge cases of the measurement calls, one per row.
TEST_F(TextMeasure, EdgeCasesOfTheCalls) {
    GrafPtr port = Current("Arial", 12);
    const std::string text = "Rhythm & Blues";
    const int16_t arial = port->txFont;

    // A face word without extended flags measures like the port, the port's
    // own face included (its high byte plays no part).
    ML_TextFace(port, 0x01);
    const int16_t bold = ML_TextWidth(port, text.data(), 0, int16_t(text.size()));
    EXPECT_EQ(Width(text, 0x0000), bold);
    EXPECT_EQ(Width(text, kFaceItalic), bold);
    ML_TextFace(port, 0);
    EXPECT_NE(Width(text, 0), bold);

    // Two styles that differ only in colour take two entries.
    {
        MeasureContext red(SubsystemPortRef()), blue(SubsystemPortRef());
        ASSERT_TRUE(red.SetStyle({arial, 12, kStrikeThrough, 0xFFFF, 0, 0}));
        ASSERT_TRUE(blue.SetStyle({arial, 12, kStrikeThrough, 0, 0, 0xFFFF}));
        EXPECT_NE(red.Widths(), blue.Widths());
        EXPECT_EQ(std::memcmp(red.Widths(), blue.Widths(), kWidthEntries * sizeof(Fixed)), 0);
    }

    // A superscript is taller than the plain run; its widths are the half
    // size's (12 -> 7).
    int16_t plainInfo[4], superInfo[4];
    const uint16_t strike = kStrikeThrough, super = kSuperscript;
    OTBGetFontInfo(&strike, plainInfo);
    OTBGetFontInfo(&super, superInfo);
    EXPECT_GT(superInfo[0] + superInfo[1], plainInfo[0] + plainInfo[1]);
    EXPECT_EQ(Width(text, kSuperscript), PortWidth(port, text, 7));
    EXPECT_EQ(Width(text, kStrikeThrough), PortWidth(port, text, 12));
    EXPECT_EQ(OTBCharWidth('W', &super), PortWidth(port, "W", 7));

    // Blanks under an underline draw nothing; justification 2 is 0.
    const Rect rect{10, 10, 300, 40};
    const uint8_t blanks[] = {4, ' ', ' ', '\r', ' '};
    const uint16_t underline = kFaceUnderline;
    OTBDrawStringPtr(blanks, &rect, 0, 20, 15, &underline, arial, 1, 0, 0);
    EXPECT_EQ(Ink(Pixels(port)), 0);
    const uint8_t word[] = {4, 'W', 'o', 'r', 'd'};
    OTBDrawStringPtr(word, &rect, 2, 20, 15, &strike, arial, 1, 0, 0);
    GrafPtr left = Current("Arial", 12);
    OTBDrawStringPtr(word, &rect, 0, 20, 15, &strike, arial, 1, 0, 0);
    EXPECT_EQ(Marked(Pixels(port)), Marked(Pixels(left)));
    EXPECT_GT(Ink(Pixels(left)), 0);
}

// Mended faults of the cache and of stored values, one per row.
TEST_F(TextMeasure, DevicesHeldEntriesAndStoredValues) {
    GrafPtr port = Current("Arial", 12);
    const int16_t arial = port->txFont;

    // Printers of 300 and 600 dpi: each measured on its own, in an entry of
    // its own (two contexts of one style hold two entries).
    plat::SetPrinters({Printer("Fine", 300), Printer("Finer", 600)});
    HDC fine = CreateICA(nullptr, "Fine", nullptr, nullptr);
    HDC finer = CreateICA(nullptr, "Finer", nullptr, nullptr);
    GrafPtr printers[2] = {OpenOnDC(fine, kPrinterPort), OpenOnDC(finer, kPrinterPort)};
    const std::string text = "Printed words";
    {
        MeasureContext at300(SubsystemPortRef()), at600(SubsystemPortRef());
        MeasureContext* contexts[2] = {&at300, &at600};
        for (int i = 0; i < 2; ++i) {
            MakeCurrent(printers[i], "Arial", 12);
            EXPECT_EQ(Width(text, kStrikeThrough), PortWidth(printers[i], text, 12)) << i;
            ASSERT_TRUE(contexts[i]->SetStyle({printers[i]->txFont, 12, kStrikeThrough, 0, 0, 0}));
        }
        EXPECT_NE(at300.Widths(), at600.Widths());
    }
    current_ = port;

    // A context keeps its widths while four other styles are measured.
    {
        MeasureContext held(SubsystemPortRef());
        ASSERT_TRUE(held.SetStyle({arial, 10, kSmallCaps, 0, 0, 0}));
        const std::vector<Fixed> before(held.Widths(), held.Widths() + kWidthEntries);
        for (int16_t size : {int16_t(14), int16_t(18), int16_t(24), int16_t(30)}) {
            ML_TextSize(port, size);
            EXPECT_GT(Width("other", kStrikeThrough), 0);
        }
        EXPECT_EQ(std::vector<Fixed>(held.Widths(), held.Widths() + kWidthEntries), before);
        ML_TextSize(port, 12);
    }

    // Sizes of 0 and below measure as 12; a font beyond the table as font 1.
    EXPECT_EQ(Table({arial, 0, kStrikeThrough, 0, 0, 0}),
              Table({arial, 12, kStrikeThrough, 0, 0, 0}));
    EXPECT_EQ(Table({arial, -5, kStrikeThrough, 0, 0, 0}),
              Table({arial, 12, kStrikeThrough, 0, 0, 0}));
    EXPECT_EQ(Table({5000, 12, kStrikeThrough, 0, 0, 0}), Table({1, 12, kStrikeThrough, 0, 0, 0}));
    EXPECT_EQ(Table({-3, 12, kStrikeThrough, 0, 0, 0}), Table({1, 12, kStrikeThrough, 0, 0, 0}));

    // A leader of width 0 draws nothing: a blank of a condensed 2-point
    // face on a printer, whose exact width is 1 - 1.
    GrafPtr p300 = MakeCurrent(printers[0], "Arial", 2);
    const uint16_t condensed = kFaceCondense | kStrikeThrough;
    ASSERT_LE(OTBCharWidth(' ', &condensed), 0);
    ML_MoveTo(p300, 10, 40);
    FillWithLeader(p300, ' ', condensed, 200);
    EXPECT_EQ(PointH(p300->pnLoc), 10);
    ML_MoveTo(port, 10, 40);
    current_ = port;
    FillWithLeader(port, '.', 0, 100);
    const int16_t dot = ML_CharWidth(port, '.');
    EXPECT_EQ(PointH(port->pnLoc), 10 + (100 / dot) * dot);

    // Without a cache the calls measure like the port.
    ReleaseMetricCache();
    EXPECT_EQ(Width(text, kStrikeThrough), PortWidth(port, text, 12));
    DeleteDC(fine);
    DeleteDC(finer);
}

// The width tables of the extended flags against the port's own widths.
TEST_F(TextMeasure, WidthTablesFollowTheExtendedFlags) {
    GrafPtr port = Current("Times New Roman", 16);
    const int16_t times = port->txFont;
    const auto W = [](const std::vector<Fixed>& t, uint8_t c) { return t[c] >> 16; };
    const std::vector<Fixed> plain = Table({times, 16, kStrikeThrough, 0, 0, 0});
    const std::vector<Fixed> smallCaps = Table({times, 16, kSmallCaps, 0, 0, 0});
    const std::vector<Fixed> allCaps = Table({times, 16, kAllCaps, 0, 0, 0});
    const std::vector<Fixed> lower = Table({times, 16, kAllLowerCase, 0, 0, 0});
    const std::vector<Fixed> title = Table({times, 16, kTitleCase, 0, 0, 0});
    const std::vector<Fixed> words = Table({times, 16, kWordUnderline, 0, 0, 0});
    for (uint8_t c : {uint8_t('a'), uint8_t('q'), uint8_t('z'), uint8_t(0x8A) /* a umlaut */}) {
        const uint8_t upper = OIUToCase(c, 0, 0, kCaseUpper);
        EXPECT_EQ(W(smallCaps, c), PortWidth(port, std::string(1, char(upper)), 12)) << int(c);
        EXPECT_EQ(W(allCaps, c), W(plain, upper)) << int(c);
        EXPECT_EQ(W(lower, upper), W(plain, c)) << int(c);
        EXPECT_EQ(W(title, c), W(plain, c));
    }
    EXPECT_EQ(W(smallCaps, 'A'), W(plain, 'A'));
    EXPECT_EQ(W(words, ' '), PortWidth(port, " ", 16));
    EXPECT_EQ(W(words, 'm'), PortWidth(port, "m", 16, 0x04));
    // Title case maps each character by the one before it.
    EXPECT_EQ(Width("hello world", kTitleCase), Width("Hello World", kStrikeThrough));
    // Double underline deepens the descent to at least 4 pixels.
    ML_TextSize(port, 6);
    int16_t info[4];
    const uint16_t dbl = kDoubleUnderline;
    OTBGetFontInfo(&dbl, info);
    EXPECT_GE(info[1], 4);
}

// Every code of the upper half measures as the Windows character iconv
// gives for it, read from the device itself.
TEST_F(TextMeasure, UpperHalfMeasuresAsItsWindowsCharacters) {
    GrafPtr port = Current("Times New Roman", 18);
    const std::vector<Fixed> table = Table({port->txFont, 18, kStrikeThrough, 0, 0, 0});
    RealisePortFont(port);
    iconv_t cd = iconv_open("CP1252", "MACINTOSH");
    ASSERT_NE(cd, iconv_t(-1));
    int checked = 0;
    for (int c = 0x80; c < 0x100; ++c) {
        // 0xDB is the currency sign in stored texts; iconv's table has the
        // euro sign there, which the set gained later.
        if (c == 0xDB) continue;
        char in = char(c), out[4];
        char* pin = &in;
        char* pout = out;
        size_t nin = 1, nout = sizeof out;
        if (iconv(cd, &pin, &nin, &pout, &nout) == size_t(-1) || pout - out != 1) continue;
        const UINT windows = uint8_t(out[0]);
        INT width = 0;
        ASSERT_TRUE(GetCharWidth32A(port->refDC, windows, windows, &width));
        EXPECT_EQ(table[size_t(c)] >> 16, std::max(width, 1)) << std::hex << c;
        ++checked;
    }
    iconv_close(cd);
    EXPECT_GT(checked, 100);
}

// Drawing runs: case changes on a copy, the pen back on its baseline, the
// lines where the run's geometry puts them, turned positions.
TEST_F(TextMeasure, RunsDrawTheirFlagsAndEndOnTheirBaseline) {
    GrafPtr port = Current("Arial", 24, 400, 160);
    // The caller's text, read-only, is drawn converted and left as it is.
    const size_t page = 4096;
    void* memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    std::memcpy(memory, "shout", 5);
    ASSERT_EQ(mprotect(memory, page, PROT_READ), 0);
    const Rect frame{0, 0, 400, 160};
    StyledRun run{static_cast<const uint8_t*>(memory), 5, kAllCaps, 24, 22, 6, 10, 60, frame, 0};
    const int32_t width = DrawStyledRun(port, run);
    EXPECT_EQ(PointH(port->pnLoc), 10 + width);
    EXPECT_EQ(PointV(port->pnLoc), 60);
    GrafPtr capitals = Current("Arial", 24, 400, 160);
    ML_MoveTo(capitals, 10, 60);
    ML_DrawText(capitals, "SHOUT", 0, 5);
    EXPECT_EQ(Marked(Pixels(port)), Marked(Pixels(capitals)));
    EXPECT_EQ(std::memcmp(memory, "shout", 5), 0);
    munmap(memory, page);

    // Superscript and subscript return to the starting baseline; double
    // underline draws rows 1 and 3 below it, strike-through its own row.
    for (uint16_t face : {kSuperscript, kSubscript, kDoubleUnderline, kStrikeThrough}) {
        GrafPtr p = Current("Arial", 24, 400, 160);
        const uint8_t text[] = "xxxx";
        StyledRun r{text, 4, face, 24, 22, 6, 10, 60, frame, 0};
        const int32_t w = DrawStyledRun(p, r);
        EXPECT_EQ(p->pnLoc, MakePoint(int16_t(10 + w), 60)) << face;
        const plat::Image image = Pixels(p);
        if (face == kDoubleUnderline) {
            EXPECT_TRUE(RowInked(image, 61, 10, 10 + w - 1));
            EXPECT_TRUE(RowInked(image, 63, 10, 10 + w - 1));
            EXPECT_FALSE(RowInked(image, 62, 10, 10 + w - 1));
        }
        if (face == kStrikeThrough) {
            EXPECT_TRUE(RowInked(image, 60 + 6 - 14 - 2, 10, 10 + w - 1));
        }
    }

    // Turned a quarter, the pen ends at the turned end of the run.
    for (int16_t angle : {int16_t(900), int16_t(1800), int16_t(2700)}) {
        GrafPtr p = Current("Arial", 12, 200, 200);
        const uint8_t text[] = "up";
        const Rect square{20, 20, 120, 180};
        StyledRun r{text, 2, kStrikeThrough, 12, 11, 3, 20, 31, square, angle};
        const int32_t w = DrawStyledRun(p, r);
        const Point ends[] = {MakePoint(31, int16_t(180 - w)), MakePoint(int16_t(120 - w), 169),
                              MakePoint(109, int16_t(20 + w))};
        EXPECT_EQ(p->pnLoc, ends[angle / 900 - 1]) << angle;
        EXPECT_GT(Ink(Pixels(p)), 0);
    }
}

// Port set-up for a run: the colours as the port reference asks, white
// text in mode 3 without RGB, and the reset afterwards.
TEST_F(TextMeasure, RunPortSetUpAndReset) {
    GrafPtr port = Current("Arial", 12);
    PortRef mono = SubsystemPortRef();
    SetUpRunPort(mono, {port->txFont, 12, kSuperscript, 0xFFFF, 0xFFFF, 0xFFFF}, false);
    EXPECT_EQ(port->txSize, 7);
    EXPECT_EQ(port->txMode, 3);
    EXPECT_EQ(port->fgColor, 30);
    ResetRunPort(port);
    EXPECT_EQ(port->txMode, 1);
    EXPECT_EQ(port->txFace, 0);
    EXPECT_EQ(port->fgColor, 33);
    EXPECT_EQ(port->bkColor, 30);

    PortRef colour = mono;
    colour.colour = 1;
    SetUpRunPort(colour, {port->txFont, 12, kFaceBold | kWordUnderline, 0xFFFF, 0xEE00, 0}, false);
    EXPECT_EQ(port->txFace, 0x05);
    EXPECT_EQ(port->bkColor, 33);
    EXPECT_EQ(port->rgbFgColor.green, 0xEE00);
    EXPECT_EQ(port->txMode, 1);
}

}  // namespace
}  // namespace qxtest
