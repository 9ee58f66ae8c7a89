// Paragraph styles, tab stops and paragraph scraps: the exported utilities
// over caller records, spacing in pixels, where tabs go, and untrusted
// records read safely.
#include "toolbox/para_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "para_fixture.h"
#include "text/handle_array.h"
#include "text/para_spacing.h"
#include "text/para_style.h"
#include "text/run_array.h"
#include "text/scrap_holder.h"
#include "text/style_scrap.h"
#include "text/tab_rules.h"
#include "toolbox/fixed.h"
#include "toolbox/memory.h"

namespace {

using Bytes = std::vector<uint8_t>;
using text::ParaStyle;

// The cast drops the fraction, so half a unit is added away from zero first. F(-1.5) goes through
// -98304.5 to -98304; adding the half upward would give -98303.
constexpr Fixed F(double v) {
    return Fixed(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
}

// Four bytes of header, 34 for the first element with its start, and 12 for each of its two tabs:
// 62.
constexpr int32_t kSecondElement = 4 + 34 + 24;  // after a first element of two tabs

using ParaStylesTest = qxtest::ParaTest;

// A record of exactly 272 bytes on the heap: a read past it is a fault.
Bytes Record(const ParaStyle& s = text::DefaultParaStyle()) {
    Bytes r(kParaStyleSize);
    text::WriteParaStyle(s, r.data());
    return r;
}

// The tabs are stored in the order given, without sorting, which lets a test build a record that
// is out of order. The list must not pass 20.
ParaStyle WithTabs(std::initializer_list<TabStop> tabs) {
    ParaStyle s = text::DefaultParaStyle();
    for (const TabStop& t : tabs) s.tabs[s.tabCount++] = t;
    return s;
}

std::vector<Fixed> Positions(const Bytes& r) {
    const ParaStyle s = text::ReadParaStyle(r.data());
    std::vector<Fixed> out;
    for (int i = 0; i < s.tabCount; ++i) out.push_back(s.tabs[i].position);
    return out;
}

int16_t Add(Bytes& r, const TabStop& tab) {
    return QTEAddTab(r.data(), &tab);
}

// The handle begins empty and grows with each element. The starts are taken as given, so a scrap
// meant to be accepted needs a first start of 0 and rising ones after it. The caller disposes of
// the handle.
Handle ScrapOf(const std::vector<std::pair<int32_t, ParaStyle>>& elements) {
    Handle h = text::NewHandleOf(0);
    for (const auto& [start, style] : elements)
        EXPECT_TRUE(text::AppendParaElement(h, start, style));
    return h;
}

TEST_F(ParaStylesTest, TabStopsAreKeptByPositionAndAtMostTwenty) {
    Bytes r = Record();
    // Added from the right: each goes in front.
    for (int i = 20; i >= 1; --i) EXPECT_EQ(Add(r, {0, 0, 0, 0, i * F(10)}), 0);
    ASSERT_EQ(Positions(r).size(), 20u);
    EXPECT_EQ(Positions(r).front(), F(10));
    EXPECT_EQ(Positions(r).back(), F(200));

    // The table is full at this point, so a new position has no room, but one that is already
    // present needs none. The stop at 50 is the fifth of 10, 20, 30 and so on, hence index 4.
    const struct {
        const char* name;
        TabStop tab;
        int16_t index;
    } adds[] = {
        {"a 21st tab at a new position is refused", {0, 0, 0, 0, F(15)}, -1},
        {"at an existing position it replaces, 20 present", {kTabRight, '.', 0, 0, F(50)}, 4},
    };
    for (const auto& c : adds) {
        SCOPED_TRACE(c.name);
        // A refused tab must leave the whole record as it was, not just the number of tabs.
        const Bytes before = r;
        EXPECT_EQ(Add(r, c.tab), c.index);
        if (c.index < 0) {
            EXPECT_EQ(r, before);
        }
    }
    EXPECT_EQ(text::ReadParaStyle(r.data()).tabs[4], (TabStop{kTabRight, '.', 0, 0, F(50)}));

    // Removing the stop at 10 moves the others down, so the valid indexes now end at 18 and the
    // second call finds nothing at 19.
    QTERemoveTab(0, r.data());
    QTERemoveTab(19, r.data());  // past the 19 left: nothing
    EXPECT_EQ(Positions(r).size(), 19u);
    EXPECT_EQ(Positions(r).front(), F(20));

    // The rows act on one record in turn, so their order matters. The first finds stops at 20 to
    // 200 and keeps its place. The second takes 20 out and puts 205 last, at index 18. The third
    // takes 30 out and lands on 200, now at index 16, which leaves 18 stops. The fourth then asks
    // for index 18, one past the end.
    const struct {
        const char* name;
        int16_t index;
        TabStop tab;
        int16_t result;
        Fixed positionThere;
        size_t count;
    } replaces[] = {
        {"same position: in place", 2, {kTabCentred, 0, 0, 0, F(40)}, 2, F(40), 19},
        {"moved: removed and added again", 0, {kTabLeft, 0, 0, 0, F(205)}, 18, F(205), 19},
        {"moved onto another: that one replaced", 0, {kTabLeft, 0, 0, 0, F(200)}, 16, F(200), 18},
        {"an index past the tabs", 18, {kTabLeft, 0, 0, 0, F(1)}, -1, 0, 18},
    };
    for (const auto& c : replaces) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QTEReplaceTab(c.index, &c.tab, r.data()), c.result);
        const std::vector<Fixed> p = Positions(r);
        EXPECT_EQ(p.size(), c.count);
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        if (c.result >= 0) {
            EXPECT_EQ(p[size_t(c.result)], c.positionThere);
        }
    }
}

TEST_F(ParaStylesTest, StoredStylesAreReadWithinTheirBytes) {
    const struct {
        int16_t count;
        // The number of tabs that reading yields: a count above the 20 the record has room for
        // becomes 20, and a negative one becomes 0.
        int16_t tabs;
    } cases[] = {{21, 20}, {300, 20}, {-1, 0}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes r(kParaStyleSize);
        // A pattern in which neighbouring bytes differ, so a swap that missed or doubled a field
        // would change the comparison below.
        for (size_t i = 0; i < r.size(); ++i) r[i] = uint8_t(i * 7 + 3);
        std::memcpy(&r[30], &c.count, 2);
        const Bytes start = r;
        QTESwapParaStyle(r.data());
        // The swap has no argument for the direction, and it leaves the count word unturned, so
        // the count can be read the same way going in and coming out.
        EXPECT_EQ(r[30] | r[31] << 8, uint16_t(c.count));  // the count in the machine's order
        QTESwapParaStyle(r.data());
        // Swapping twice gives the same bytes back even when the count is out of range.
        EXPECT_EQ(r, start);
        EXPECT_EQ(text::ReadParaStyle(r.data()).tabCount, c.tabs);
        EXPECT_TRUE(QTEEqualParaStyle(r.data(), r.data()));
    }
    // Out of order and of an unknown kind: sorted, and read as left.
    const ParaStyle mixed =
        WithTabs({{kTabRight, 0, 0, 0, F(30)}, {9, 0, 0, 0, F(10)}, {kTabCentred, 0, 0, 0, F(20)}});
    Bytes r = Record(mixed);
    const ParaStyle read = text::ReadParaStyle(r.data());
    EXPECT_EQ(read.tabs[0], (TabStop{kTabLeft, 0, 0, 0, F(10)}));
    EXPECT_EQ(read.tabs[1].kind, kTabCentred);
    EXPECT_EQ(read.tabs[2].kind, kTabRight);
    // The record still holds its stops as 30, 10, 20, yet the answer is the place in sorted order:
    // 25 goes between 20 and 30, at index 2.
    EXPECT_EQ(Add(r, {0, 0, 0, 0, F(25)}), 2);
}

TEST_F(ParaStylesTest, LineHeightsFollowTheLineSpacing) {
    // One point is one pixel here and an inch is 72. Lines multiply the natural height and round:
    // 13 * 1.5 = 19.5 gives 20. The other units ignore the natural height. Results are held
    // between 1 and 32767, so 30000 * 16 is cut to the largest 16-bit height and a zero or
    // negative spacing still moves the next line down.
    const struct {
        const char* name;
        Fixed spacing;
        int16_t unit;
        int16_t natural;
        int16_t height;
    } cases[] = {
        {"2.0 lines doubles", F(2), kParaUnitLines, 12, 24},
        {"24 points is 24 pixels", F(24), kParaUnitPoints, 12, 24},
        {"1.0 lines leaves it", F(1), kParaUnitLines, 13, 13},
        {"1.5 lines rounds", F(1.5), kParaUnitLines, 13, 20},
        {"half an inch", F(0.5), kParaUnitInches, 12, 36},
        {"2.54 centimetres", text::kCentimetresPerInch, kParaUnitCm, 12, 72},
        {"an unknown unit is a height", F(9), 7, 12, 9},
        {"30000 lines is the largest height", F(30000), kParaUnitLines, 16, 32767},
        {"a negative spacing is one pixel", F(-2), kParaUnitLines, 12, 1},
        {"no spacing is one pixel", 0, kParaUnitPoints, 12, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParaStyle s = text::DefaultParaStyle();
        s.lineSpacing = c.spacing;
        s.units = c.unit;
        const Bytes r = Record(s);
        // The function reads the spacing part of a record, so it is passed that address and not
        // the start of the record.
        EXPECT_EQ(QTEAdjustSpaceLeading(r.data() + kParaSpacingAt, c.natural), c.height);
    }
}

TEST_F(ParaStylesTest, SpacingValuesByTheirUnits) {
    // Line spacing in lines is a factor and passes through conversion unchanged, while a space in
    // lines is multiplied by the line unit, 16 as standard. Conversion keeps the sign of a space,
    // but layout counts a negative one as 0, so the last row has -4 in one column and 0 in the
    // other. The pixel column is not used for line spacing.
    const struct {
        const char* name;
        int16_t which;
        Fixed value;
        int16_t unit;
        Fixed converted;  // QTEGetSpacingInfo with convert
        int16_t pixels;   // space before or after as laid out
    } cases[] = {
        {"line spacing in lines stays", kSpacingLine, F(2), kParaUnitLines, F(2), 0},
        {"line spacing in inches", kSpacingLine, F(1), kParaUnitInches, F(72), 0},
        {"a space in lines is line units", kSpacingBefore, F(1), kParaUnitLines, F(16), 16},
        {"a space in points stays", kSpacingAfter, F(6.4), kParaUnitPoints, F(6.4), 6},
        {"a space in centimetres", kSpacingAfter, text::kCentimetresPerInch, kParaUnitCm, F(72),
         72},
        {"a negative space counts as 0", kSpacingBefore, F(-4), kParaUnitPoints, F(-4), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a known byte so that a write outside the intended fields is noticed.
        Bytes r(kParaStyleSize, 0xA5);
        const Bytes before = r;
        uint8_t* spacing = r.data() + kParaSpacingAt;
        QTESetSpacingInfo(c.value, c.which, c.unit, spacing);
        // Only the value and the units word were written.
        const size_t valueAt = kParaSpacingAt + 12 + 4 * size_t(c.which);
        // The three spacing values follow three four-byte margins, hence the 12, and the units
        // word they share sits at bytes 28 and 29. These six bytes are left out of the comparison.
        for (size_t i = 0; i < r.size(); ++i)
            if ((i < valueAt || i >= valueAt + 4) && i != 28 && i != 29) {
                ASSERT_EQ(r[i], before[i]) << i;
            }
        // Starts at a value that is no unit, so the check below fails if the call does not fill it
        // in.
        int16_t unit = -1;
        EXPECT_EQ(QTEGetSpacingInfo(c.which, false, &unit, spacing), c.value);
        EXPECT_EQ(unit, c.unit);
        // The margin of 2 is in units of 1/65536, enough for the rounding of a product and far
        // below a pixel.
        EXPECT_NEAR(QTEGetSpacingInfo(c.which, true, nullptr, spacing), c.converted, 2);
        // The units word's other nibbles kept their bits.
        const int shift = 4 * c.which;
        EXPECT_EQ((r[28] | r[29] << 8) & ~(0xF << shift), 0xA5A5 & ~(0xF << shift));
        ParaStyle s = text::DefaultParaStyle();
        text::ReadParaSpacing(spacing, s);
        // The filler left odd units in the other two groups; clearing them leaves the unit under
        // test alone.
        s.units = int16_t(s.units & (0xF << shift));
        if (c.which != kSpacingLine) {
            EXPECT_EQ(
                c.which == kSpacingBefore ? text::SpaceBeforePixels(s) : text::SpaceAfterPixels(s),
                c.pixels);
        }
    }
    Bytes r = Record();
    // Setting a line spacing in lines drops the sign, so -1.5 reads back as 1.5. The space of -4
    // points in the table above kept its own.
    QTESetSpacingInfo(F(-1.5), kSpacingLine, kParaUnitLines, r.data() + kParaSpacingAt);
    EXPECT_EQ(QTEGetSpacingInfo(kSpacingLine, false, nullptr, r.data() + kParaSpacingAt), F(1.5));
    // The values are numbered 0 to 2, and an index past them reads as 0.
    EXPECT_EQ(QTEGetSpacingInfo(3, true, nullptr, r.data() + kParaSpacingAt), 0);

    // Products saturate; the line unit is what set-up made it.
    EXPECT_EQ(ConvertToPixels(F(30000), kParaUnitLines, text::kEditorScale), kFixedMax);
    EXPECT_EQ(ConvertToPixels(F(-30000), kParaUnitInches, text::kEditorScale), kFixedMulMin);
    // An unknown unit leaves the value as it is.
    EXPECT_EQ(ConvertToPixels(F(3), 9, text::kEditorScale), F(3));
    // The line unit is now 20, so half a line becomes 10 pixels; the calls above used the standard
    // 16.
    text::SetParaUnits(F(18), F(20));
    EXPECT_EQ(ConvertToPixels(F(0.5), kParaUnitLines, text::kEditorScale), F(10));
    // A zero or negative unit is not taken over: the standard value replaces it, and not the 18
    // and 20 set just before.
    text::SetParaUnits(0, -F(1));
    EXPECT_EQ(text::CurrentParaUnits().tabInterval, text::kStandardTabInterval);
    EXPECT_EQ(text::CurrentParaUnits().lineUnit, text::kStandardLineUnit);
}

TEST_F(ParaStylesTest, LineWidthAndMarginsThatLeaveNoRoom) {
    ParaStyle s = text::DefaultParaStyle();
    s.leftMargin = F(20), s.rightMargin = F(30), s.indent = F(15);
    // From 10 to 310 are 300 pixels, less the one kept back at the edge, less margins of 20 and
    // 30: 249. The first line loses the indent of 15 as well.
    EXPECT_EQ(text::LineWidth(s, 10, 310, false), F(249));
    EXPECT_EQ(text::LineWidth(s, 10, 310, true), F(234));

    // The text runs from 10 plus the left margin to 310 less the right one, and the start has to
    // lie strictly left of the end both with and without the indent.
    const struct {
        Fixed left, right, indent;
        bool cleared;
    } cases[] = {
        {F(100), F(100), 0, false},       // 110 left of 210
        {F(150), F(150), 0, true},        // 160 not left of 160
        {F(100), F(100), F(100), true},   // with the indent 210, not left of 210
        {F(100), F(100), F(-50), false},  // a hanging indent
    };
    for (const auto& c : cases) {
        ParaStyle m = text::DefaultParaStyle();
        m.leftMargin = c.left, m.rightMargin = c.right, m.indent = c.indent;
        EXPECT_EQ(text::ClearCrampedMargins(m, 10, 310), c.cleared);
        // The three lengths are cleared together, even where the margins alone would have left
        // room and the indent took it.
        EXPECT_EQ(m.leftMargin == 0 && m.rightMargin == 0 && m.indent == 0, c.cleared);
    }
}

TEST_F(ParaStylesTest, TheStopForAPosition) {
    const ParaStyle s = [] {
        ParaStyle p = WithTabs({{kTabRight, 0, 0, 0, F(50)}, {kTabCentred, 0, 0, 0, F(100)}});
        p.leftMargin = F(20);
        return p;
    }();
    // The style's stops are tried first, and one counts if it lies beyond x and within the limit.
    // On a first line the left margin, 20 here, then serves as a stop for a position left of it;
    // with a limit of 300 the stop at 50 still comes first. Otherwise the next multiple of 36
    // strictly beyond x is used, also left of the edge: from -40 that is -36.
    const struct {
        const char* name;
        Fixed x, limit;
        bool firstLine;
        TabStop stop;
    } cases[] = {
        {"the next stop", F(60), F(300), false, {kTabCentred, 0, 0, 0, F(100)}},
        {"beyond the last: the next multiple of 36", F(110), F(300), false, {0, 0, 0, 0, F(144)}},
        {"exactly on a multiple: the next", F(144), F(300), false, {0, 0, 0, 0, F(180)}},
        {"a stop past the limit is not used", F(60), F(90), false, {0, 0, 0, 0, F(72)}},
        {"a stop before the margin rule", F(5), F(300), true, {kTabRight, 0, 0, 0, F(50)}},
        {"left of the margin on a first line", F(5), F(40), true, {0, 0, 0, 0, F(20)}},
        {"left of the margin on a later line", F(5), F(40), false, {0, 0, 0, 0, F(36)}},
        {"a position left of the edge", F(-40), F(40), false, {0, 0, 0, 0, F(-36)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::FindTabStop(s, c.x, c.limit, c.firstLine), c.stop);
    }
}

TEST_F(ParaStylesTest, ScrapsAndStylesConvertBothWays) {
    ParaStyle s = WithTabs({{kTabOnCharacter, '-', ',', 0, F(80)}, {kTabLeft, 0, 0, 0, F(160)}});
    s.leftMargin = F(4), s.indent = F(-2), s.rightMargin = F(6), s.lineSpacing = F(1.5);
    s.spaceBefore = F(3), s.spaceAfter = F(0.5), s.justification = 2, s.units = 0x0101;
    s.reserved = 0x1234;
    const Bytes r = Record(s);
    // Begins larger than needed, so the size check below also shows that the handle is cut down to
    // the 62 bytes of one element with two tabs.
    Handle scrap = text::NewHandleOf(300);
    ASSERT_TRUE(QTEParaScrapFromParaStyle(scrap, r.data()));
    EXPECT_EQ(text::HandleBytes(scrap), 4 + 34 + 24);
    Bytes back = Record();
    QTEParaScrapToParaStyle(scrap, back.data());
    // A scrap does not carry the reserved word and the comparison passes over it: the records
    // count as equal with 0x1234 in one and 0 in the other.
    EXPECT_TRUE(QTEEqualParaStyle(back.data(), r.data()));
    EXPECT_EQ(back[0] | back[1] << 8, 0);  // its own reserved word kept

    // The mode says what to compare and comes back with the parts that agreed. In the low byte,
    // bit 0x80 stands for tabs and 0x40 for the indent. The high byte names one tab by its index,
    // or is 0x80 for all of them.
    struct ModeCase {
        const char* name;
        int16_t mode;
        int16_t kept;
        bool equal;
    };
    auto expect = [&](const ModeCase& c) {
        SCOPED_TRACE(c.name);
        // The call overwrites its mode, so it gets a copy and the table stays as written.
        int16_t mode = c.mode;
        EXPECT_EQ(bool(QTEIsEqualParaScrap(scrap, r.data(), &mode)), c.equal);
        EXPECT_EQ(mode, c.kept);
    };
    const ModeCase modes[] = {
        {"every attribute and all tabs", int16_t(0x80FF), 0x00FF, true},
        {"tab 1 alone", 0x0180, 0x0180, true},
    };
    for (const ModeCase& c : modes) expect(c);
    // A second element differing in its indent and its second tab.
    ParaStyle other = s;
    other.indent = 0;
    other.tabs[1].position = F(170);
    // From here the style has to agree with both elements. Asking for everything therefore drops
    // 0x40 and 0x80 from the result, leaving 0x3F, while tab 0 alone still agrees because the
    // change is in tab 1.
    ASSERT_TRUE(text::AppendParaElement(scrap, 10, other));
    const ModeCase mixed[] = {
        {"indent and tabs differ", int16_t(0x80FF), 0x003F, false},
        {"tab 0 is the same", 0x0080, 0x0080, true},
        {"tab 1 is not", 0x0180, 0, false},
        {"margins and spacing are", 0x003F, 0x003F, true},
    };
    for (const ModeCase& c : mixed) expect(c);
    EXPECT_FALSE(QTEIsDefaultParaScrap(scrap, 0, 0));  // two elements
    MemDisposeHandle(scrap);
}

TEST_F(ParaStylesTest, DefaultStylesAndScraps) {
    const ParaStyle plain = text::DefaultParaStyle();
    ParaStyle doubled = plain;
    doubled.lineSpacing = F(2);
    ParaStyle centred = plain;
    centred.justification = 1;
    ParaStyle pointed = plain;
    // The space after is still 0, but a unit other than lines is enough to make the style differ
    // from the default.
    pointed.units = 0x0100;
    const ParaStyle tabbed = WithTabs({{0, 0, 0, 0, F(9)}});
    const struct {
        const char* name;
        ParaStyle style;
        // These are the arguments of the call, not parts of the style: the justification to
        // expect, and 0 for single or 1 for double spacing. A 2 matches nothing in the table, not
        // even the plain style.
        int16_t justification, doubled;
        bool isDefault;
    } cases[] = {
        {"the default", plain, 0, 0, true},
        {"double spacing asked for", doubled, 0, 1, true},
        {"double spacing not asked for", doubled, 0, 0, false},
        {"another double flag", plain, 0, 2, false},
        {"centred as asked", centred, 1, 0, true},
        {"centred, left asked", centred, 0, 0, false},
        {"a unit set", pointed, 0, 0, false},
        {"a tab", tabbed, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes r = Record(c.style);
        EXPECT_EQ(bool(QTEIsDefaultParaStyle(r.data(), c.justification, c.doubled)), c.isDefault);
        // A scrap of one element at 0 must give the same answer as the bare style.
        Handle scrap = ScrapOf({{0, c.style}});
        EXPECT_EQ(bool(QTEIsDefaultParaScrap(scrap, c.justification, c.doubled)), c.isDefault);
        MemDisposeHandle(scrap);
    }
}

TEST_F(ParaStylesTest, ZoomingScalesLengthsOnly) {
    ParaStyle s = WithTabs({{0, 0, 0, 0, F(10)}});
    s.leftMargin = F(1), s.indent = F(2), s.rightMargin = F(3);
    s.lineSpacing = F(2), s.spaceBefore = F(4), s.spaceAfter = F(5);
    s.units = 0x0010;  // lines, points, lines
    // The procedure gets the reference unchanged and multiplies by it, so 2 doubles a length.
    // Values measured in lines are not passed through it, since they already follow the size of
    // the text.
    const QTEZoomProc twice = [](intptr_t reference, Fixed v) { return Fixed(v * reference); };
    Bytes r = Record(s);
    QTEZoomParaStyle(twice, 2, r.data());
    ParaStyle z = text::ReadParaStyle(r.data());
    EXPECT_EQ(z.leftMargin, F(2));
    EXPECT_EQ(z.indent, F(4));
    EXPECT_EQ(z.rightMargin, F(6));
    EXPECT_EQ(z.lineSpacing, F(2));  // in lines
    EXPECT_EQ(z.spaceBefore, F(8));
    EXPECT_EQ(z.spaceAfter, F(5));  // in lines
    EXPECT_EQ(z.tabs[0].position, F(20));
    QTEZoomParaStyle(twice, 0, r.data());  // no reference: nothing
    // Without a procedure nothing is scaled either. Had one of these two calls acted, with a
    // reference of 0 turning lengths into 0 for instance, the comparison with z would show it.
    QTEZoomParaStyle(nullptr, 2, r.data());
    EXPECT_TRUE(text::EqualParaStyle(text::ReadParaStyle(r.data()), z));

    Handle scrap = ScrapOf({{0, s}, {5, s}});
    QTEZoomParaScrap(twice, 2, scrap);
    std::vector<int32_t> offsets;
    ASSERT_TRUE(text::ParaScrapOffsets(scrap, offsets));
    for (int32_t offset : offsets)
        EXPECT_TRUE(text::EqualParaStyle(text::ReadParaElement(scrap, offset), z));
    MemDisposeHandle(scrap);
}

TEST_F(ParaStylesTest, DamagedScrapsAreNotTakenIn) {
    const ParaStyle tabbed = WithTabs({{0, 0, 0, 0, F(9)}, {0, 0, 0, 0, F(19)}});
    ParaStyle wide = text::DefaultParaStyle();
    wide.leftMargin = F(40);
    // The damage is done to raw bytes: the element count is at 0, the total of tabs at 2, the
    // first element's start at 4, and its tab count 32 bytes further on. The single-byte writes
    // change the low byte of their field.
    const struct {
        const char* name;
        void (*damage)(Handle);
        bool used;
    } cases[] = {
        {"sound", [](Handle) {}, true},
        {"an element runs past the handle",
         [](Handle h) { text::SetHandleBytes(h, text::HandleBytes(h) - 1); }, false},
        {"the header cut short", [](Handle h) { text::SetHandleBytes(h, 3); }, false},
        {"a negative element count", [](Handle h) { std::memset(*h, 0xFF, 2); }, false},
        {"the total tab count disagrees", [](Handle h) { (*h)[2] = 3; }, false},
        {"a tab count above 20", [](Handle h) { (*h)[4 + 32] = 21; }, false},
        {"the first start is not 0", [](Handle h) { (*h)[4] = 1; }, false},
        {"starts not rising", [](Handle h) { std::memset(*h + kSecondElement, 0, 4); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, because the damage changes it. The first element has two tabs,
        // which is what kSecondElement counts on.
        Handle scrap = ScrapOf({{0, tabbed}, {10, wide}});
        c.damage(scrap);
        std::vector<int32_t> offsets;
        EXPECT_EQ(text::ParaScrapOffsets(scrap, offsets), c.used);

        // Begins with a margin of 40 so that a rejected scrap must be seen to set the default
        // style and not just leave the record alone.
        Bytes r = Record(wide);
        QTEParaScrapToParaStyle(scrap, r.data());
        EXPECT_EQ(text::EqualParaStyle(text::ReadParaStyle(r.data()), tabbed), c.used);
        if (!c.used) {
            EXPECT_TRUE(QTEIsDefaultParaStyle(r.data(), 0, 0));
        }

        // Taken into an editor's paragraphs: the default style and error 6.
        text::ParaRunArray runs;
        ASSERT_TRUE(runs.Create());
        // The paragraphs start out with the wide style for the same reason: after an error they
        // must hold the default and not what was there before.
        Handle first = ScrapOf({{0, wide}});
        ASSERT_TRUE(runs.SetFromScrap(first, 20).runsAdded);
        // SetFromScrap leaves the handle with its caller, who disposes of it once the call
        // returns.
        MemDisposeHandle(first);
        const text::InsertOutcome out = runs.SetFromScrap(scrap, 20);
        EXPECT_EQ(out.error, c.used ? 0 : text::kDamagedStyleData);
        // The runs go on covering the 20 bytes of text even when the scrap is rejected: the two
        // elements give runs at 0 and 10, and an error gives one run over the whole.
        EXPECT_EQ(runs.TextLength(), 20);
        EXPECT_EQ(runs.RunCount(), c.used ? 2 : 1);
        EXPECT_TRUE(
            text::EqualParaStyle(*runs.StyleAt(0), c.used ? tabbed : text::DefaultParaStyle()));
        EXPECT_TRUE(runs.Sound());
        MemDisposeHandle(scrap);
    }
}

TEST_F(ParaStylesTest, MoreTabStopsThanAScrapCountsFailToWrite) {
    // 20,000 one-byte paragraphs, two styles of two tabs alternating: built
    // in two halves, since one scrap cannot carry them all.
    const ParaStyle a = WithTabs({{0, 0, 0, 0, F(10)}, {0, 0, 0, 0, F(20)}});
    const ParaStyle b = WithTabs({{0, 0, 0, 0, F(30)}, {0, 0, 0, 0, F(40)}});
    std::vector<std::pair<int32_t, ParaStyle>> half;
    // Alternating keeps neighbours different, also where the halves meet: offset 9,999 has b and
    // 10,000 has a. Equal neighbours could be held as a single run.
    for (int32_t i = 0; i < 10000; ++i) half.emplace_back(i, i % 2 ? b : a);
    text::ParaRunArray runs;
    ASSERT_TRUE(runs.Create());
    Handle scrap = ScrapOf(half);
    ASSERT_TRUE(runs.SetFromScrap(scrap, 10000).runsAdded);
    // The starts in the scrap count from 0 and are placed from offset 10,000 on, so the same scrap
    // serves for the second half.
    ASSERT_TRUE(runs.InsertText(10000, 10000, scrap).runsAdded);
    MemDisposeHandle(scrap);
    ASSERT_EQ(runs.RunCount(), 20000);

    // The header's total of tabs is a signed 16-bit number. Copying 16,383 paragraphs needs 32,766
    // and fits; one more needs 32,768 and does not.
    const struct {
        int32_t to;
        bool written;  // runs [0, to]: 2 tabs each
    } cases[] = {{16383, true}, {16384, false}, {20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        text::ParaScrapHolder holder(text::NewHandleOf(4, true));
        // Four known bytes, so a copy that fails can be seen to have left both the size and the
        // contents alone. The total must therefore be checked before the block is resized or
        // written.
        std::memset(*holder.Block(), 0x5A, 4);
        EXPECT_EQ(runs.CopyToScrap(0, c.to, holder), c.written);
        std::vector<int32_t> offsets;
        if (c.written) {
            ASSERT_TRUE(text::ParaScrapOffsets(holder.Block(), offsets));
            EXPECT_EQ(offsets.size(), size_t(c.to));
        } else {
            EXPECT_EQ(text::HandleBytes(holder.Block()), 4);  // nothing written
            EXPECT_EQ(uint8_t((*holder.Block())[0]), 0x5A);
        }
    }
}

}  // namespace
