// Paragraph records and tab rules against readers and models written apart
// from them: Python's struct reads the stored styles and scraps we write
// (para_records.py), a hand-made stored style reads as its values, and a
// model of the tab rules (tab_rules.py) answers a table of random cases as
// we do.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "para_fixture.h"
#include "text/handle_array.h"
#include "text/para_spacing.h"
#include "text/para_style.h"
#include "text/tab_rules.h"
#include "text_fixture.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

namespace qxtest {
namespace {

using text::ParaStyle;

using ParaModelTest = ParaTest;

// The fields as the reader prints them, from the values the test set.
void Spacing(std::ostream& out, const ParaStyle& s) {
    // The line is left open: a style's output ends it directly, while a scrap's element adds its
    // tab count first.
    out << s.leftMargin << ' ' << s.indent << ' ' << s.rightMargin << ' ' << s.lineSpacing << ' '
        << s.spaceBefore << ' ' << s.spaceAfter << ' ' << s.justification << ' ' << s.units;
}
void Tabs(std::ostream& out, const ParaStyle& s) {
    for (int i = 0; i < s.tabCount; ++i) {
        const TabStop& t = s.tabs[i];
        // The leader and alignment are 16-bit numbers, so the stream prints codes and not
        // characters: a '.' comes out as 46.
        out << "tab " << t.kind << ' ' << t.leader << ' ' << t.alignment << ' ' << t.reserved << ' '
            << t.position << '\n';
    }
}

std::string Reader(const char* kind, const std::string& file) {
    std::string output;
    // A function that returns a value cannot use ASSERT, so a failed run is recorded and whatever
    // was printed goes back to the caller's comparison.
    EXPECT_EQ(RunScript(std::string(QX_PARA_RECORDS) + ' ' + kind + " '" + file + "'", output), 0)
        << output;
    return output;
}

void WriteFile(const std::string& path, const void* bytes, int64_t size) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when a script is started on it. Binary mode keeps bytes that look like line ends unchanged.
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(bytes), std::streamsize(size));
}

// The values have unlike bytes and both signs, so a field read in the wrong byte order or at the
// wrong place shows. Tab positions rise by 36 points, since reading a style sorts its tabs and
// would otherwise change their order. A seed above 17 would pass the limit of 20 tabs.
ParaStyle Sample(int seed) {
    ParaStyle s = text::DefaultParaStyle();
    s.reserved = int16_t(0x1357 + seed);
    s.leftMargin = 0x00123456 * (seed + 1);
    s.indent = -0x00048000;
    s.rightMargin = 0x7FFF0001;
    s.lineSpacing = 0x00018000 + seed;
    s.spaceBefore = -1;
    s.spaceAfter = 0x00060000;
    s.justification = int16_t(seed % 2 ? -1 : 2);
    // A different unit in each four-bit group, so two groups taken for one another would show.
    s.units = 0x0321;
    s.tabCount = int16_t(3 + seed);
    for (int i = 0; i < s.tabCount; ++i)
        s.tabs[i] = {int16_t(i % 4), int16_t(i ? '.' : 0), int16_t(',' + 256 * i), int16_t(-i),
                     (i + 1) * 0x00240000 + seed};
    return s;
}

TEST_F(ParaModelTest, StoredRecordsReadInPythonAsWritten) {
    const ParaStyle s = Sample(0);
    std::vector<uint8_t> record(kParaStyleSize);
    text::WriteParaStyle(s, record.data());
    // WriteParaStyle leaves the record in the machine's byte order; the swap turns it in place
    // into the stored order that the script reads.
    QTESwapParaStyle(record.data());
    const std::string style = ::testing::TempDir() + "para_style.bin";
    WriteFile(style, record.data(), kParaStyleSize);
    std::ostringstream expected;
    // The swap leaves the reserved word alone, so the reader sees its bytes the other way round:
    // 0x1357 is printed as 0x5713, which is 22291.
    expected << "reserved " << uint16_t(((s.reserved & 0xFF) << 8) | ((s.reserved >> 8) & 0xFF))
             << "\nspacing ";
    Spacing(expected, s);
    expected << "\ntabs " << s.tabCount << '\n';
    Tabs(expected, s);
    EXPECT_EQ(Reader("style", style), expected.str());

    // Two elements made from two styles, in stored order.
    const ParaStyle t = Sample(1);
    std::vector<uint8_t> second(kParaStyleSize);
    text::WriteParaStyle(t, second.data());
    Handle scrap = text::NewHandleOf(0);
    QTESwapParaStyle(record.data());  // back to the machine's order
    ASSERT_TRUE(QTEParaScrapFromParaStyle(scrap, record.data()));
    // A start of 70,000 does not fit in 16 bits, so it shows that the full 32-bit field is written
    // and swapped.
    ASSERT_TRUE(text::AppendParaElement(scrap, 70000, t));
    // A scrap's swap is told the direction: 0 goes to the stored order, and 1, used below, comes
    // back.
    QTESwapParaScrap(scrap, 0);
    const std::string scrapFile = ::testing::TempDir() + "para_scrap.bin";
    WriteFile(scrapFile, *scrap, text::HandleBytes(scrap));
    std::ostringstream elements;
    // The header's tab count is the sum over the elements, here 3 + 4 = 7.
    elements << "elements 2 tabs " << s.tabCount + t.tabCount << '\n';
    for (const auto& [start, e] : {std::pair{0, s}, std::pair{70000, t}}) {
        elements << "element " << start << ' ';
        Spacing(elements, e);
        elements << ' ' << e.tabCount << '\n';
        Tabs(elements, e);
    }
    EXPECT_EQ(Reader("scrap", scrapFile), elements.str());
    // Swapped back, it is what was written.
    QTESwapParaScrap(scrap, 1);
    std::vector<int32_t> offsets;
    // The offsets are needed because an element's length depends on its tabs. With three tabs in
    // the first, the second starts at 4 + 34 + 3 * 12 = 74. The scrap must be back in the
    // machine's order before this call.
    ASSERT_TRUE(text::ParaScrapOffsets(scrap, offsets));
    EXPECT_TRUE(text::EqualParaStyle(text::ReadParaElement(scrap, offsets[1]), t));
    MemDisposeHandle(scrap);
}

TEST_F(ParaModelTest, AHandMadeStoredStyleReadsAsItsValues) {
    std::vector<uint8_t> stored = ReadHexFixture(QX_PARA_FIXTURE);
    ASSERT_EQ(stored.size(), kParaStyleSize);
    // Kept because the swap works in place; the copy serves both the check that a second swap
    // undoes the first and the file given to the reader.
    const std::vector<uint8_t> fixtureBytes = stored;

    QTESwapParaStyle(stored.data());
    const ParaStyle s = text::ReadParaStyle(stored.data());
    EXPECT_EQ(s.leftMargin, 18 << 16);
    EXPECT_EQ(s.indent, -9 << 16);
    EXPECT_EQ(s.rightMargin, 0x248000);  // 36.5
    EXPECT_EQ(s.lineSpacing, 0x18000);   // 1.5
    EXPECT_EQ(s.spaceBefore, 6 << 16);
    EXPECT_EQ(s.spaceAfter, 0x4000);  // 0.25
    EXPECT_EQ(s.justification, -1);
    EXPECT_EQ(s.units, 0x0010);
    ASSERT_EQ(s.tabCount, 2);
    EXPECT_EQ(s.tabs[0], (TabStop{kTabRight, '.', 0, 0, 72 << 16}));
    EXPECT_EQ(s.tabs[1], (TabStop{kTabOnCharacter, 0, ',', 0, 0x904000}));
    int16_t unit = 0;
    // The call takes the address of the spacing part, not of the record. Without conversion it
    // returns the value in its own unit and reports that unit separately.
    EXPECT_EQ(QTEGetSpacingInfo(kSpacingBefore, false, &unit, stored.data() + kParaSpacingAt),
              6 << 16);
    EXPECT_EQ(unit, kParaUnitPoints);
    QTESwapParaStyle(stored.data());
    EXPECT_EQ(stored, fixtureBytes);

    const std::string file = ::testing::TempDir() + "para_fixture.bin";
    // The reader is given the bytes as they were before our swap touched them, so the two readings
    // of the fixture are independent. The last tab, 0x904000, is 144.25 points and prints as
    // 9453568.
    WriteFile(file, fixtureBytes.data(), kParaStyleSize);
    EXPECT_EQ(Reader("style", file),
              "reserved 43981\nspacing 1179648 -589824 2392064 98304 393216 16384 -1 16\ntabs 2\n"
              "tab 1 46 0 0 4718592\ntab 3 0 44 0 9453568\n");
}

TEST_F(ParaModelTest, TabRulesAgreeWithTheModel) {
    std::mt19937 random(115);
    // Returns a value from 0 to n - 1, so n must be above zero.
    auto below = [&](int64_t n) { return int64_t(random() % uint64_t(n)); };
    const Fixed intervals[] = {36 << 16, 0x128000, 72 << 16, 1 << 16};
    const uint8_t alphabet[] = {'a', 'b', ',', '.', 9, 13, ' '};
    const std::string cases = ::testing::TempDir() + "tab_cases.txt";
    std::ofstream in(cases);
    std::ostringstream ours;
    // Even rows ask which stop a position goes to, and odd rows ask how wide a tab before a stop
    // is. Either kind adds one row of ours for one line of input, which keeps the two outputs in
    // step.
    for (int row = 0; row < 3000; ++row) {
        if (row % 2 == 0) {
            const Fixed interval = intervals[below(4)];
            text::SetParaUnits(interval, text::kStandardLineUnit);
            ParaStyle s = text::DefaultParaStyle();
            s.leftMargin = Fixed(below(100 << 16));
            Fixed at = Fixed(below(40 << 16));
            // The number of tabs, 0 to 20, is drawn once. The position moves on by at least one
            // unit of 1/65536 after each tab, so the stops are distinct and in rising order.
            for (int16_t n = int16_t(below(21)); s.tabCount < n; at += Fixed(1 + below(40 << 16)))
                s.tabs[s.tabCount++] = {int16_t(below(4)), 0, 0, 0, at};
            const bool first = below(2) == 0;
            // Positions run from -50 up to 450 and limits from 100 up to 600, drawn apart from
            // each other, so some positions lie left of the edge and some past the limit.
            const Fixed x = Fixed(below(500 << 16)) - (50 << 16);
            const Fixed limit = Fixed(below(500 << 16)) + (100 << 16);
            in << "find " << interval << ' ' << s.leftMargin << ' ' << first << ' ' << x << ' '
               << limit << ' ' << s.tabCount;
            for (int i = 0; i < s.tabCount; ++i)
                in << ' ' << s.tabs[i].position << ' ' << s.tabs[i].kind;
            in << '\n';
            const TabStop stop = text::FindTabStop(s, x, limit, first);
            ours << stop.kind << ' ' << stop.position << '\n';
        } else {
            const TabStop stop{int16_t(below(4)), 0, int16_t(below(2) ? ',' : '.'), 0,
                               Fixed(below(300 << 16))};
            const Fixed x = Fixed(below(300 << 16));
            // The right edge is at or beyond the stop, while x is drawn freely and may already
            // have passed it.
            const Fixed right = stop.position + Fixed(below(100 << 16));
            std::vector<uint8_t> textBytes(size_t(below(12)));
            std::vector<Fixed> widths;
            for (uint8_t& c : textBytes) {
                c = alphabet[below(7)];
                // One width for each byte; SegmentWidth asks for them by index, so the two lists
                // must stay the same length.
                widths.push_back(Fixed(below(20 << 16)));
            }
            in << "space " << stop.kind << ' ' << stop.alignment << ' ' << x << ' ' << stop.position
               << ' ' << right << ' ';
            // An empty text would leave no field at all and shift the ones after it, so a dash
            // holds its place.
            if (textBytes.empty()) in << '-';
            for (uint8_t c : textBytes)
                in << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
            for (Fixed w : widths) in << ' ' << w;
            in << '\n';
            // The calls build on each other: the stop decides where its text ends, the width of
            // that text is measured as far as the stop needs it, and the tab's space follows from
            // that width.
            const int32_t end =
                text::TabSegmentEnd(textBytes.data(), 0, int32_t(textBytes.size()), stop);
            const Fixed width = text::SegmentWidth(0, end, text::TabSegmentNeed(stop, x),
                                                   [&](int32_t i) { return widths[size_t(i)]; });
            ours << text::TabSpace(stop, x, right, width) << '\n';
        }
    }
    // Closing writes out the buffered rows; the script would otherwise read a file with its end
    // missing.
    in.close();
    std::string output;
    ASSERT_EQ(RunScript(std::string(QX_TAB_RULES) + " '" + cases + "'", output), 0) << output;
    std::istringstream model(output), mine(ours.str());
    std::string a, b;
    int rows = 0;
    for (; std::getline(model, a) && std::getline(mine, b); ++rows)
        ASSERT_EQ(b, a) << "row " << rows;
    // A model that stopped early would agree on the rows it did print, so the number compared must
    // be full.
    EXPECT_EQ(rows, 3000);
}

}  // namespace
}  // namespace qxtest
