// Line breaking against a model written from the rules alone
// (line_breaks.py): a corpus of prose, long words, runs of blanks, tabs of
// every kind with leaders, italic runs, double spacing, spaces before and
// after, and pages, laid out at several widths. The model takes its widths
// from the Liberation files through fontTools, and only the vertical
// metrics of each style from us.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fonts/face_table.h"
#include "text/style_scrap.h"
#include "text/tests/editor_fixture.h"
#include "toolbox/fixed.h"

namespace qxtest {
namespace {

using namespace text;

// Lays a corpus out at three widths and compares the line records, printed as rows of numbers,
// with rows a script prints for the same cases. The test writes the metrics of styles_ and then
// the cases to one file, collecting our own rows as it goes; the script runs once, after the file
// is closed. Runs name a style by its index in styles_, both in Scrap and in the file, so that
// table must be filled before the first scrap is built.
class LineModel : public EditorTest {
  protected:
    // The slant and size stand beside the style because they are written to the file as plain
    // numbers, and the slant also picks the font file.
    struct StyleUse {
        RunStyle style;
        bool italic;
        int points;
    };
    // A "styl" scrap of the runs (start, style index).
    Handle Scrap(const std::vector<std::pair<int32_t, int>>& runs) {
        Handle h = NewHandleOf(StyleScrapBytes(int64_t(runs.size())));
        handles_.push_back(h);
        const int16_t count = int16_t(runs.size());
        // The run count fills the first two bytes of the scrap; the elements are then written by
        // index into space already allocated for all of them.
        std::memcpy(*h, &count, 2);
        for (size_t j = 0; j < runs.size(); ++j)
            WriteStyleElement(h, int32_t(j), runs[j].first, styles_[size_t(runs[j].second)].style,
                              0, 0);
        return h;
    }

    std::vector<StyleUse> styles_;
};

struct Case {
    std::string text;
    std::vector<std::pair<int32_t, int>> runs;
    ParaStyle para;
    int32_t page = 0;
    bool sideways = false;
};

ParaStyle Para(Fixed spacing = kFixedOne, int16_t lineUnit = kParaUnitLines, int before = 0,
               int after = 0) {
    ParaStyle p = DefaultParaStyle();
    p.lineSpacing = spacing;
    // The line's unit takes the lowest four bits, and the spaces before and after take the next
    // two groups, in points. Both spaces are whole points, so printing them shifted down by 16
    // later loses nothing.
    p.units = int16_t(lineUnit | kParaUnitPoints << 4 | kParaUnitPoints << 8);
    p.spaceBefore = before << 16;
    p.spaceAfter = after << 16;
    return p;
}

TEST_F(LineModel, LinesEqualTheModel) {
    const int16_t arial = FNum("Arial");
    styles_ = {{{arial, 12, 0, 0, 0, 0}, false, 12},
               {{arial, 12, kFaceItalic, 0, 0, 0}, true, 12},
               {{arial, 18, 0, 0, 0, 0}, false, 18},
               {{arial, 10, kFaceItalic, 0, 0, 0}, true, 10}};
    const plat::fonts::Face& face =
        plat::fonts::ChooseFace(plat::fonts::Device{}, "Arial", VARIABLE_PITCH | FF_SWISS);
    // The six sentences make 270 bytes, so a style run starting as late as 200 still changes
    // inside the first paragraph. The final return adds an empty line at the end.
    std::string prose;
    for (int i = 0; i < 6; ++i) prose += "The quick brown fox jumps over the lazy dog. ";
    prose += "\rA second paragraph, shorter.\r";
    ParaStyle tabbed = Para();
    tabbed.leftMargin = 4 << 16;
    tabbed.indent = 10 << 16;
    // The stops are 60 apart, so widths of 80, 150 and 300 leave one, two and four of them inside
    // the line.
    AddTab(tabbed, {kTabLeft, 0, 0, 0, 60 << 16});
    AddTab(tabbed, {kTabRight, '.', 0, 0, 120 << 16});
    AddTab(tabbed, {kTabCentred, 0, 0, 0, 180 << 16});
    AddTab(tabbed, {kTabOnCharacter, 0, '.', 0, 240 << 16});
    const std::string blanks(40, ' ');
    // The case with 22 point lines and pages of 100 makes lines move: four lines end at 88, and a
    // fifth would cross the boundary.
    const std::vector<Case> corpus = {
        {prose, {{0, 0}}, Para()},
        {"Supercalifragilisticexpialidocious antidisestablishmentarianism x", {{0, 0}}, Para()},
        {"a      b          c" + blanks + "d\re f", {{0, 0}}, Para()},
        {"a\tb\tcc\tddd\t1.5\rx\ty\t\t\tz\r\tstart", {{0, 0}, {9, 2}}, tabbed},
        {prose, {{0, 0}, {10, 1}, {40, 2}, {70, 3}, {120, 1}, {200, 0}}, Para()},
        {prose, {{0, 1}}, Para(2 << 16)},
        {prose, {{0, 0}, {50, 2}}, Para(kFixedOne, kParaUnitLines, 6, 4)},
        {prose + prose, {{0, 2}}, Para(22 << 16, kParaUnitPoints), 100},
        {prose, {{0, 0}, {30, 1}}, Para(), 100},
        {prose, {{0, 0}, {60, 1}}, Para(), 0, true},
        {std::string(35, 'a') + "   \tb", {{0, 0}}, Para(), 0, true},
        {"", {{0, 2}}, Para(kFixedOne, kParaUnitLines, 6, 4)},
    };
    const std::string file = ::testing::TempDir() + "line_breaks.txt";
    std::ostringstream ours;
    {
        // The inner block closes this stream, and so flushes the last case, before the script
        // opens the file.
        std::ofstream out(file);
        MeasureContext context(SubsystemPortRef());
        for (size_t i = 0; i < styles_.size(); ++i) {
            // The style must be set before Metrics is read, since the metrics are those of the
            // context's current style.
            ASSERT_TRUE(context.SetStyle(styles_[i].style));
            const FontMetrics& m = *context.Metrics();
            // Adding 0x8000, half of one in 16.16, rounds to the nearest pixel. The height is
            // rounded once, on a 64-bit sum: 10.4 + 2.4 + 0.4 gives 13, where rounding the parts
            // first would give 12.
            out << "style " << i << ' '
                << face.files[styles_[i].italic ? plat::fonts::kItalic : plat::fonts::kRegular]
                << ' ' << styles_[i].points << ' ' << styles_[i].italic << ' '
                << ((m.ascent + 0x8000) >> 16) << ' '
                << ((int64_t(m.ascent) + m.descent + m.leading + 0x8000) >> 16) << ' '
                << m.widMax / 2 << '\n';
        }
        for (const Case& c : corpus) {
            for (int16_t width : {int16_t(80), int16_t(150), int16_t(300)}) {
                QTEHandle e = New();
                const Rect r{0, 0, width, 400};
                // The same value goes to the editor and into the case line, so both sides wrap
                // sideways growth at one limit.
                const int16_t maximum = 260;
                QTESetRecord(&r, &r, maximum, c.text.data(), int32_t(c.text.size()), nullptr, 0, 0,
                             0, 0, 0, c.page, 0, Scrap(c.runs), ParaScrap(c.para), 0,
                             c.sideways ? kGrowSideways : 0, nullptr, 0, e);
                out << "case " << width << ' ' << c.page << ' ' << c.sideways << ' ' << maximum
                    << "\npara " << c.para.leftMargin << ' ' << c.para.indent << ' '
                    << c.para.rightMargin << ' ' << c.para.justification << ' '
                    << SpacingUnit(c.para.units, kSpacingLine) << ' ' << c.para.lineSpacing << ' '
                    << (c.para.spaceBefore >> 16) << ' ' << (c.para.spaceAfter >> 16) << ' '
                    << c.para.tabCount;
                for (int16_t t = 0; t < c.para.tabCount; ++t)
                    out << ' ' << c.para.tabs[t].position << ' ' << c.para.tabs[t].kind << ' '
                        << c.para.tabs[t].leader;
                out << "\nruns " << c.runs.size();
                for (const auto& [start, style] : c.runs) out << ' ' << start << ' ' << style;
                out << "\ntext ";
                // Written in hex because the text holds returns, tabs and blanks, which would
                // break up a format made of lines and fields.
                for (uint8_t b : c.text)
                    out << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
                out << "\nend\n";
                // The rows are compared as strings, so the order of the fields and the single
                // blanks between them must match what the script prints.
                for (const LineRecord& l : Lines(e))
                    ours << l.start << ' ' << l.top << ' ' << l.width << ' ' << l.height << ' '
                         << l.natural << ' ' << l.ascent << ' ' << l.drawn << ' ' << int(l.flags)
                         << '\n';
                ours << "end\n";
            }
        }
    }
    std::string output;
    // A script that fails stops the test with its output shown, before its rows are compared.
    ASSERT_EQ(RunScript(std::string(QX_LINE_BREAKS) + " '" + file + "'", output), 0) << output;
    std::istringstream model(output), mine(ours.str());
    std::string a, b;
    int rows = 0;
    for (; std::getline(model, a) && std::getline(mine, b); ++rows)
        ASSERT_EQ(b, a) << "row " << rows;
    EXPECT_FALSE(std::getline(model, a)) << a;
    EXPECT_FALSE(std::getline(mine, b)) << b;
    std::printf("%d rows equal the model\n", rows);
}

}  // namespace
}  // namespace qxtest
