// Line layout: breaking, tabs, heights and pages, the empty line after a
// final return, growing sideways, long texts and narrow destinations, and
// incremental layout against a full one.
#include "text/line_layout.h"

#include <gtest/gtest.h>

#include <random>

#include "text/line_positions.h"
#include "text/tests/editor_fixture.h"

namespace {

using qxtest::EditorTest;
using namespace text;

// Sets text in an editor through the exported calls, then reads back the line records and checks
// them against hand-worked numbers, measured widths or a second full layout. An editor comes from
// New, Set gives it text and options, and Lines or Pieces then returns a copy of the result, so a
// copy taken before another edit or QTECalText still shows the earlier layout. Options travel in a
// SetUpWith, which holds a pointer to the paragraph style, so that style must outlive the call to
// Set.
class LineLayout : public EditorTest {
  protected:
    // A paragraph style with the line spacing in points.
    static ParaStyle Spaced(int16_t points) {
        // The units word keeps a four-bit unit for each spacing value; the shift puts points in
        // the line's place and leaves zero in the other two. The spacing itself is 16.16 fixed, so
        // 30 points is stored as 0x1E0000.
        ParaStyle p = DefaultParaStyle();
        p.units = int16_t(kParaUnitPoints << (4 * kSpacingLine));
        p.lineSpacing = points << 16;
        return p;
    }
};

TEST_F(LineLayout, AFinalReturnIsFollowedByAnEmptyLine) {
    QTEHandle e = New();
    Set(e, "a\r");
    const auto lines = Lines(e);
    // Stops the test here if a line is missing, since lines[1] would then be read past the end of
    // the vector.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].start, 2);
    // The empty line is recorded with width -1, not 0, so code that compares or adds widths has to
    // allow for a negative one.
    EXPECT_EQ(lines[1].width, -1);
    EXPECT_EQ(lines[0].flags & kLineEndsParagraph, kLineEndsParagraph);
    // The return belongs to the line, which covers two bytes, but is not counted among the drawn
    // ones.
    EXPECT_EQ(lines[0].drawn, 1);
    EXPECT_EQ(lines[1].top, lines[0].height);
    EXPECT_EQ(LineOfOffset(Of(e), 2), 0);  // inside the line before
    EXPECT_EQ(QTELineOffset(5, e), 2);     // past the end: the length
}

TEST_F(LineLayout, WordsWrapAtBlanksAndLongWordsBreakInside) {
    struct Case {
        std::string text;
        int16_t width;
        // Left empty where the breaks depend on the widths of the letters; the test then checks
        // that the lines are full instead of comparing a fixed list.
        std::vector<std::string> pieces;
    };
    const std::string blanks(60, ' ');
    const Case cases[] = {
        {"one two three", 60, {"one two ", "three"}},
        // A run of blanks never wraps: it hangs past the edge.
        {"ab" + blanks + "cd", 60, {"ab" + blanks, "cd"}},
        {"abcdefghijklmnopqrstuvwxyz", 40, {}},
        {"a\r\rb", 200, {"a\r", "\r", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QTEHandle e = New();
        Set(e, c.text, c.width);
        const auto pieces = Pieces(e);
        if (!c.pieces.empty()) {
            EXPECT_EQ(pieces, c.pieces);
        }
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i) {
            joined += pieces[i];
            const LineRecord r = Lines(e)[i];
            // The usable width is one less than the rectangle's: a width of 60 lets a line reach
            // 59.
            EXPECT_LE(r.width, c.width - 1);
            // The width covers the drawn bytes alone, so blanks that hang past the edge do not
            // push it over the limit.
            EXPECT_EQ(r.width, Width(pieces[i].substr(0, size_t(r.drawn))));
        }
        // The pieces put together give the text back, so no byte is lost at a break or laid out
        // twice.
        EXPECT_EQ(joined, c.text);
        if (c.pieces.empty()) {
            EXPECT_GT(pieces.size(), 2u);  // the word is broken inside
            EXPECT_TRUE(QTEDoesWordWrap(e));
            // Each line is as full as it can be.
            for (size_t i = 0; i + 1 < pieces.size(); ++i)
                EXPECT_GT(Width(pieces[i] + pieces[i + 1][0]), c.width - 1);
        }
    }
}

TEST_F(LineLayout, GrowingSidewaysWrapsOnlyAtTheMaximumWidth) {
    QTEHandle e = New();
    // The loop measures before it appends, so s ends below 7990 whatever widths the font gives.
    std::string s;
    while (Width(s + "word ") < 7990) s += "word ";
    SetUpWith with;
    with.expand = kGrowSideways;
    Set(e, s + "end", with);  // passes 7998 only with "end"
    const auto lines = Lines(e);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Pieces(e)[1], "end");
    EXPECT_LE(lines[0].width, 7998);
    // The destination grew with the text.
    EXPECT_GE(Of(e).destination.right - Of(e).destination.left, lines[0].width);
    // The same words without "end" stay on one line: the 7998 limit caused the wrap above, not the
    // width of the rectangle.
    Set(e, s, with);
    EXPECT_EQ(QTENumLines(e), 1);
    EXPECT_FALSE(QTEDoesWordWrap(e));
}

TEST_F(LineLayout, PagesMoveALineThatCrossesABoundary) {
    QTEHandle e = New();
    const ParaStyle spaced = Spaced(30);
    SetUpWith with;
    with.para = &spaced;
    with.pageHeight = 100;
    Set(e, "a\rb\rc\rd\re\rf\rg", with);
    std::vector<int32_t> tops;
    for (const LineRecord& r : Lines(e)) tops.push_back(r.top);
    // Three lines of 30 end at 90. The fourth would run from 90 to 120 across the boundary at 100,
    // so it starts at 100. Two more end at 190, and the seventh would cross 200, so it moves
    // there.
    EXPECT_EQ(tops, (std::vector<int32_t>{0, 30, 60, 100, 130, 160, 200}));
    // A page smaller than a line moves nothing.
    with.pageHeight = 5;
    Set(e, "a\rb\rc", with);
    EXPECT_EQ(Lines(e)[2].top, 60);
}

TEST_F(LineLayout, ATabPastTheEdgeReachesItAtALineStartAndWrapsElsewhere) {
    QTEHandle e = New();
    Set(e, "\tab", 30);  // the first default stop, 36, lies past 29
    auto lines = Lines(e);
    EXPECT_EQ(Pieces(e)[0], "\t");
    // The tab is cut to the usable width, 30 - 1, instead of going on to its stop at 36.
    EXPECT_EQ(lines[0].width, 29);
    EXPECT_EQ(lines[0].flags & (kLineHasTab | kLineFancyTab), kLineHasTab);
    // Here the tab has a letter before it, so it goes to the next line and leaves "a" alone on the
    // first.
    Set(e, "a\tb", 30);
    EXPECT_EQ(Pieces(e)[0], "a");
    EXPECT_TRUE(Lines(e)[0].flags & kLineWrapped);
    // A right stop with a leader is a fancy tab.
    ParaStyle tabbed = DefaultParaStyle();
    AddTab(tabbed, {kTabRight, '.', 0, 0, 150 << 16});
    SetUpWith with;
    with.para = &tabbed;
    Set(e, "x\t12", with);
    lines = Lines(e);
    EXPECT_EQ(lines[0].flags & kLineFancyTab, kLineFancyTab);
    EXPECT_EQ(lines[0].width, 150);  // "12" ends at the stop
}

TEST_F(LineLayout, HeightsCountSpacingAndTheLastLinesNaturalHeight) {
    QTEHandle e = New();
    const ParaStyle tight = Spaced(5);
    SetUpWith with;
    with.para = &tight;
    Set(e, "a\rb", with);
    const auto lines = Lines(e);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].height, 5);
    EXPECT_GT(lines[1].natural, 5);
    // With flag 0 the last line counts at its spaced height of 5, with flag 1 at its natural
    // height, which is also how TextHeight counts it. A line number of 0x7fff lies far past the
    // two lines and is taken as the end.
    EXPECT_EQ(QTEGetHeight(0x7fff, 0, e, 0), TextHeight(Of(e)) - (lines[1].natural - 5));
    EXPECT_EQ(QTEGetHeight(0, 0x7fff, e, 1), TextHeight(Of(e)));  // swapped, with the flag
    // The second line's top is the first line's height, 5, and its ascent leads from there to the
    // baseline.
    EXPECT_EQ(QTEGetBaseline(1, e), 5 + lines[1].ascent);
    ParaStyle spaced = DefaultParaStyle();
    spaced.units =
        int16_t(kParaUnitPoints << (4 * kSpacingBefore) | kParaUnitPoints << (4 * kSpacingAfter));
    spaced.spaceBefore = 7 << 16;
    spaced.spaceAfter = 3 << 16;
    with.para = &spaced;
    Set(e, "a\rb", with);
    // A new editor already has one laid-out line in the default style, which gives the height and
    // ascent without any spacing.
    const auto plain = Lines(New());
    const auto both = Lines(e);
    EXPECT_EQ(both[0].height, plain[0].height + 3);  // the text's first line: no space before
    EXPECT_EQ(both[1].height, plain[0].height + 10);
    // Space before lies above the baseline and so raises the ascent by 7; the 3 after it adds to
    // the height alone.
    EXPECT_EQ(both[1].ascent, plain[0].ascent + 7);
}

TEST_F(LineLayout, LongTextsAndNarrowDestinationsAreLaidOutWhole) {
    QTEHandle e = New();
    std::string s;
    for (int i = 0; i < 16000; ++i) s += "ab\r";
    for (int i = 0; i < 4000; ++i) s += "abc\r";
    // 16,000 lines of three bytes and 4,000 of four. Offsets here pass 32,767, so one kept in a
    // signed 16-bit value would spoil the results below.
    ASSERT_EQ(s.size(), 64000u);
    Set(e, s);
    // The 20,000 returns end as many lines, and the empty line after the last return makes one
    // more. The last line with text starts four bytes before the end, at 63,996.
    EXPECT_EQ(QTENumLines(e), 20001);
    EXPECT_EQ(QTELineOffset(19999, e), 63996);
    EXPECT_EQ(LineOfOffset(Of(e), 63999), 19999);
    EXPECT_EQ(LineAtHeight(Of(e), Lines(e)[19999].top + 1), 19999);
    // No letter fits either width, yet a line must take at least one, or layout would stay at the
    // same offset and not end.
    for (int16_t width : {int16_t(1), int16_t(-20)}) {
        SCOPED_TRACE(width);
        Set(e, "abcdef", width);
        EXPECT_EQ(Pieces(e), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    }
}

TEST_F(LineLayout, IncrementalLayoutEqualsAFullOne) {
    {
        // A paragraph with an indent loses all its text.
        QTEHandle e = New();
        ParaStyle indented = DefaultParaStyle();
        indented.indent = 12 << 16;
        SetUpWith with;
        with.para = &indented;
        Set(e, "a\rb", with);
        // Selects "b", the second paragraph's whole text. What remains is "a" with its return and
        // an empty last line, which still has the indent.
        QTESetSelect(2, 3, e);
        QTEDelete(0, e);
        const auto incremental = Lines(e);
        QTECalText(e);
        EXPECT_EQ(incremental, Lines(e));
        EXPECT_EQ(incremental.size(), 2u);
    }
    // A fixed seed repeats the same texts and edits on every run, so the round and step named in a
    // failure can be reached again.
    std::mt19937 random(7);
    const char alphabet[] = "abc defgh ijk\t\r  \xd2\xa5W";
    ParaStyle indented = DefaultParaStyle();
    indented.indent = 12 << 16;
    AddTab(indented, {kTabCentred, 0, 0, 0, 80 << 16});
    const ParaStyle spaced = Spaced(18);
    // Twelve rounds pair the three styles with the four values of round % 4. Sideways growth falls
    // on rounds 3, 7 and 11, which are odd and therefore have no pages.
    for (int round = 0; round < 12; ++round) {
        QTEHandle e = New();
        SetUpWith with;
        with.width = int16_t(40 + random() % 200);
        with.para = round % 3 == 0 ? &indented : round % 3 == 1 ? &spaced : nullptr;
        with.expand = int16_t(round % 4 == 3 ? kGrowSideways : 0);
        with.pageHeight = round % 2 ? 0 : 50;
        with.vertical = int16_t(round % 3);
        std::string s;
        for (int i = 0; i < 300; ++i) s += alphabet[random() % (sizeof alphabet - 1)];
        Set(e, s, with);
        for (int step = 0; step < 60; ++step) {
            const int32_t n = QTEGetTextLen(e);
            // The range includes n, so edits also happen at the very end, and adding one keeps the
            // divisor above zero once the text is empty.
            const int32_t at = int32_t(random() % uint32_t(n + 1));
            if (random() % 2) {
                std::string more;
                for (auto i = random() % 6; i > 0; --i)
                    more += alphabet[random() % (sizeof alphabet - 1)];
                QTESetSelect(at, at, e);
                QTEInsert(more.data(), int32_t(more.size()), nullptr, 0, e);
            } else {
                // Takes up to seven bytes, cut off at the end of the text. The selection may be
                // empty, so deleting nothing is tried as well.
                QTESetSelect(at, std::min(n, at + int32_t(random() % 8)), e);
                QTEDelete(0, e);
            }
            // Must be copied before QTECalText replaces the lines. That call leaves the full
            // layout in place, so the next step again starts from one.
            const auto incremental = Lines(e);
            const LongRect destination = Of(e).destination;
            QTECalText(e);
            ASSERT_EQ(incremental, Lines(e)) << "round " << round << " step " << step;
            ASSERT_EQ(destination.bottom, Of(e).destination.bottom);
        }
    }
}

TEST_F(LineLayout, PositionsFollowJustificationTabsAndReturns) {
    QTEHandle e = New();
    struct Case {
        int16_t justification;
        int32_t lineStart;  // x of the line's first offset
    };
    const int32_t w = Width("abc");
    // The usable width is 199. Centring halves it and the text separately, rounding the text's
    // half up: with w = 21 the line starts at 99 - 11 = 88.
    const Case cases[] = {{0, 0}, {-1, 199 - w}, {1, 199 / 2 - (w + 1) / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justification);
        ParaStyle para = DefaultParaStyle();
        para.justification = c.justification;
        SetUpWith with;
        with.para = &para;
        Set(e, "abc\r", with);
        EXPECT_EQ(XOfOffset(Of(e), 0, 0), c.lineStart);
        EXPECT_EQ(XOfOffset(Of(e), 0, 3), c.lineStart + w);
        EXPECT_EQ(OffsetAtX(Of(e), 0, c.lineStart + w + 50), 3);  // before the return
        EXPECT_EQ(OffsetAtX(Of(e), 0, c.lineStart - 5), 0);
    }
    Set(e, "ab\tc");
    EXPECT_EQ(XOfOffset(Of(e), 0, 3), 36);  // the first default stop
    // A point goes to the nearer edge of the letter it falls on. The checks stay one pixel off the
    // middle, where halving an odd width would matter.
    const int32_t a = Width("a");
    EXPECT_EQ(OffsetAtX(Of(e), 0, a / 2 + 1), 1);  // past the middle of "a"
    EXPECT_EQ(OffsetAtX(Of(e), 0, a / 2 - 1), 0);
    // A wrapped, fully justified line reaches the right edge.
    ParaStyle full = DefaultParaStyle();
    full.justification = 2;
    SetUpWith with;
    with.para = &full;
    with.width = 100;
    Set(e, "aa bb cc dd ee ff gg hh ii", with);
    // The line checked below must be a wrapped one and not the last of its paragraph.
    ASSERT_GT(QTENumLines(e), 1);
    const LineRecord first = Lines(e)[0];
    EXPECT_NEAR(XOfOffset(Of(e), 0, first.drawn), 99, 2);
    // The caret sits on its line.
    QTESetSelect(QTELineOffset(1, e), QTELineOffset(1, e), e);
    EXPECT_EQ(Of(e).caret.top, Lines(e)[1].top);
    // The caret spans the taller of the laid-out and the natural height, and its bottom is the
    // last pixel row, hence the 1 taken off.
    EXPECT_EQ(Of(e).caret.bottom,
              Lines(e)[1].top + std::max(Lines(e)[1].height, Lines(e)[1].natural) - 1);
}

TEST_F(LineLayout, RecalBoundsFitsTheViewToTheText) {
    QTEHandle e = New();
    Set(e, "short\rlonger line", 300);
    QTERecalBounds(1, 1, 1, 0, e);
    Rect view{}, destination{};
    QTEGetDVRects(&destination, &view, e);
    EXPECT_EQ(view.left, 0);
    // The view is one wider than the longest line, matching the one pixel that layout keeps back
    // from the rectangle's width.
    EXPECT_EQ(view.right, Width("longer line") + 1);
    EXPECT_EQ(view.bottom, TextHeight(Of(e)));
    EXPECT_EQ(destination.right, view.right);
    EXPECT_EQ(Of(e).expandOptions, 0);  // restored
    // Centred text is fitted about the destination's centre.
    ParaStyle centred = DefaultParaStyle();
    centred.justification = 1;
    SetUpWith with;
    with.para = &centred;
    with.width = 300;
    Set(e, "mid", with);
    QTERecalBounds(1, 0, 0, 0, e);
    QTEGetViewRect(&view, e);
    // The middle of the 300 wide destination is 150; one pixel of slack covers the halving of an
    // odd sum.
    EXPECT_NEAR((view.left + view.right) / 2, 150, 1);
}

}  // namespace
