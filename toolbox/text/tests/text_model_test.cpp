// The width tables against a model of our own rules over the font file's
// advances (text_widths.py, fontTools): Arial's Liberation file, 9 to 24
// points, plain, small capitals, superscript, subscript, all capitals and
// lower case. The rows of strike-through and double underline on raised,
// lowered and plain baselines, 6 to 72 points, found in our drawing by a
// PIL script and its model (text_rows.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "fonts/face_table.h"
#include "text/tests/text_fixture.h"

namespace qxtest {
namespace {

using TextModel = TextTest;

// The output's last line.
std::string Summary(const std::string& output) {
    // The search starts before the final newline, so "a\nb\n" gives "b\n". With a single line
    // rfind finds nothing, and npos + 1 wraps to 0, which returns the whole output.
    return output.substr(output.rfind('\n', output.size() - 2) + 1);
}

TEST_F(TextModel, WidthTablesEqualTheModelWithinAPixel) {
    GrafPtr port = Current("Arial", 12);
    const std::string tables = ::testing::TempDir() + "text_widths.txt";
    {
        // The stream lives in this inner block so that it is flushed and closed before the script
        // opens the file.
        std::ofstream out(tables);
        const std::pair<const char*, uint16_t> styles[] = {
            {"plain", kStrikeThrough}, {"smallcaps", kSmallCaps}, {"superscript", kSuperscript},
            {"subscript", kSubscript}, {"allcaps", kAllCaps},     {"lowercase", kAllLowerCase}};
        // One context serves all 96 styles, six faces at sixteen sizes. Each SetStyle switches it,
        // so its widths are written out before the next call.
        MeasureContext context(SubsystemPortRef());
        for (const auto& [name, face] : styles)
            for (int16_t points = 9; points <= 24; ++points) {
                ASSERT_TRUE(context.SetStyle({port->txFont, points, face, 0, 0, 0}));
                out << name << ' ' << points;
                // Widths are fixed-point with 16 fraction bits; the shift keeps whole pixels. A
                // row is the style name, the size and 256 numbers.
                for (int c = 0; c < 256; ++c) out << ' ' << (context.Widths()[c] >> 16);
                out << '\n';
            }
    }
    const std::string font =
        plat::fonts::FacesFor(plat::fonts::Device{}).front()->files[plat::fonts::kRegular];
    std::string output;
    EXPECT_EQ(RunScript(std::string(QX_TEXT_WIDTHS) + " '" + font + "' '" + tables + "'", output),
              0)
        << output;
    std::printf("%s", Summary(output).c_str());
}

TEST_F(TextModel, LinesLieOnTheModelsRows) {
    // Each style has a column 180 pixels wide and each size a band 100 high, its baseline 75 below
    // the band's top. Size 12 thus starts at row 600 with its baseline at 675.
    constexpr int kBand = 100, kBaseline = 75, kColumn = 180, kFirst = 6, kLast = 72;
    const std::pair<const char*, uint16_t> styles[] = {
        {"superscript", kSuperscript | kStrikeThrough},
        {"subscript", kSubscript | kStrikeThrough},
        {"plain", kStrikeThrough},
        {"double", kDoubleUnderline}};
    const int width = 4 * kColumn, height = (kLast - kFirst + 1) * kBand;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bits = CreateBitmap(width, height, 1, 32, nullptr);
    SelectObject(memory, bits);
    const RECT all{0, 0, width, height};
    // A bitmap created without bits has undefined contents, so the ground is painted white before
    // anything is drawn.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    GrafPtr port =
        OpenOnDC(memory, kWindowOrDevicePort, Rect{0, 0, int16_t(width), int16_t(height)});
    MakeCurrent(port, "Arial", 12);
    const std::string spec = ::testing::TempDir() + "text_rows.txt";
    const std::string png = ::testing::TempDir() + "text_rows.png";
    {
        std::ofstream out(spec);
        // Blanks put no glyph ink on the picture, which leaves only the lines for the script to
        // find.
        const uint8_t blanks[] = "        ";
        for (int column = 0; column < 4; ++column)
            for (int16_t points = kFirst; points <= kLast; ++points) {
                // OTBGetFontInfo takes no size but measures the current port, so the size must be
                // set first.
                ML_TextSize(port, points);
                int16_t info[4];
                // All four columns take the ascent and descent of the unshifted face, so a raised
                // or lowered run starts from the same geometry as the plain one.
                const uint16_t plain = kStrikeThrough;
                OTBGetFontInfo(&plain, info);
                const int top = (points - kFirst) * kBand;
                const int16_t left = int16_t(column * kColumn + 4);
                const StyledRun run{
                    blanks,  8,    styles[column].second,    points,         info[0],
                    info[1], left, int16_t(top + kBaseline), port->portRect, 0};
                const int32_t w = DrawStyledRun(port, run);
                // The spec row tells the script where to look: style, size, band top, baseline
                // within the band, ascent, descent, and the run's left and right ends.
                out << styles[column].first << ' ' << points << ' ' << top << ' ' << kBaseline
                    << ' ' << info[0] << ' ' << info[1] << ' ' << left << ' ' << left + w << '\n';
            }
    }
    ASSERT_TRUE(plat::ImageOfDC(memory)->WritePng(png));
    std::string output;
    EXPECT_EQ(RunScript(std::string(QX_TEXT_ROWS) + " '" + png + "' '" + spec + "'", output), 0)
        << output;
    std::printf("%s", Summary(output).c_str());
    // The port goes before the DC it draws on, and the DC before the bitmap, which cannot be
    // deleted while still selected.
    ClosePort(port);
    DeleteDC(memory);
    DeleteObject(bits);
}

}  // namespace
}  // namespace qxtest
