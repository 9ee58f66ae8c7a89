// Formatted text: DrawTextA's lines, ellipses and prefixes, tab stops and
// greyed text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fonts_canvas.h"
#include "qxtest/sandbox.h"

namespace {

using FormattedText = qxtest::Sandbox;
using qxtest::Canvas;

// Draws and measures text on a white canvas and holds the two against each other. What DrawTextA,
// the tabbed text calls and GrayStringA return is compared with the canvas's own Extent and
// Metrics, and with the box of inked pixels that Ink reports. Each test builds its own canvas and
// selects its font before it measures, because every expected number comes from that font. A
// canvas drawn on more than once is cleared in between, so that earlier ink cannot satisfy a later
// check.
int InkPixels(const Canvas& canvas, int width, int height) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += GetPixel(canvas.dc, x, y) != RGB(255, 255, 255);
    return n;
}

TEST_F(FormattedText, WordBreakLinesAndCalcRect) {
    Canvas canvas(400, 600);
    canvas.Use(-13, "Arial");
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i % 3 ? "word " : "longerword ");
    // The blank after the last word goes, so that the extent used for the bounds below ends with a
    // word.
    text.pop_back();
    const TEXTMETRICA tm = canvas.Metrics();
    // 200 pixels wide and without height: DT_CALCRECT has to move the bottom down itself.
    RECT calc{10, 20, 210, 20};
    const int height = DrawTextA(canvas.dc, text.c_str(), -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(calc.bottom - calc.top, height);
    EXPECT_EQ(height % tm.tmHeight, 0);
    const int lines = height / tm.tmHeight;
    // No line fits more, none is wider than 200: the text's width over 200
    // bounds the count.
    EXPECT_GE(lines, canvas.Extent(text) / 200 + 1);
    // Broken lines leave a gap at their right, and 50 pixels of it on average are allowed. An
    // extent of 1500 gives from 1500 / 200 + 1 = 8 to 1500 / 150 + 1 = 11 lines.
    EXPECT_LE(lines, canvas.Extent(text) / 150 + 1);
    EXPECT_TRUE(canvas.Ink() == std::nullopt);  // nothing drawn

    RECT box{10, 20, 210, 580};
    EXPECT_EQ(DrawTextA(canvas.dc, text.c_str(), -1, &box, DT_WORDBREAK), height);
    const RECT ink = *canvas.Ink();
    EXPECT_LE(ink.right, 210);
    // The ink must reach into the last line. With five lines of 16 the height is 80, so the bottom
    // lies past 84 and at most at 100.
    EXPECT_GT(ink.bottom, 20 + height - tm.tmHeight);
    EXPECT_LE(ink.bottom, 20 + height);

    // Explicit line ends, and the external leading when asked.
    RECT two{0, 0, 400, 0};
    // "\r\n" counts as one line end and a lone "\n" as another, which makes three lines and not
    // four.
    EXPECT_EQ(DrawTextA(canvas.dc, "one\r\ntwo\nthree", -1, &two, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(two.right - two.left, canvas.Extent("three"));  // the widest line's, not 400
    // Broken by words, the lines narrower than the rectangle give their width.
    RECT wrapped{0, 0, 400, 0};
    DrawTextA(canvas.dc, "short\nlines only", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(wrapped.right, canvas.Extent("lines only"));
    // The leading is added to each line, the last one included.
    EXPECT_EQ(DrawTextA(canvas.dc, "one\r\ntwo", -1, &two, DT_CALCRECT | DT_EXTERNALLEADING),
              2 * (tm.tmHeight + tm.tmExternalLeading));
    // With DT_SINGLELINE the line end no longer breaks the text, so one line's height comes back.
    EXPECT_EQ(DrawTextA(canvas.dc, "one\r\ntwo", -1, &two, DT_CALCRECT | DT_SINGLELINE),
              tm.tmHeight);
}

TEST_F(FormattedText, EllipsesCutWithinTheRectangle) {
    Canvas canvas(400, 100);
    canvas.Use(-13, "Arial");
    struct Case {
        UINT flag;
        const char* text;
        const char* kept;  // what must survive
    };
    const Case cases[] = {
        {DT_END_ELLIPSIS, "A rather long caption that cannot fit", "A rather"},
        {DT_WORD_ELLIPSIS, "A rather long caption that cannot fit", "A rather"},
        {DT_PATH_ELLIPSIS, "C:\\Program Files\\Some Folder\\Deeper\\file.txt", "\\file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        canvas.Clear();
        // DT_MODIFYSTRING writes the shortened text back, so DrawTextA needs a writable copy with
        // room to spare and not the literal.
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        RECT box{10, 10, 110, 40};
        DrawTextA(canvas.dc, buffer, -1, &box, DT_SINGLELINE | DT_MODIFYSTRING | c.flag);
        const std::string shown = buffer;
        EXPECT_NE(shown.find("..."), std::string::npos);
        EXPECT_NE(shown.find(c.kept), std::string::npos);
        // The box runs from 10 to 110; the text as modified, dots included, must fit these 100
        // pixels.
        EXPECT_LE(canvas.Extent(shown), 100);
        const RECT ink = *canvas.Ink();
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.right, 110);
        // Here the dots must end the text: in "A rather long..." they start at 13, right after the
        // last other character at 12. A path keeps its file name behind them, so this cannot hold
        // for every case.
        if (c.flag == DT_WORD_ELLIPSIS) {
            EXPECT_EQ(shown.find("..."), shown.find_last_not_of('.') + 1);
        }
    }
}

TEST_F(FormattedText, PrefixUnderlinesItsCharacter) {
    Canvas canvas(200, 40);
    canvas.Use(-13, "Arial");
    const TEXTMETRICA tm = canvas.Metrics();
    INT f = 0;
    GetCharWidth32A(canvas.dc, 'F', 'F', &f);
    // Looks at one row just below the baseline, where the letters of "File" have no ink. Only an
    // unbroken line makes all the pixels from `from` up to `to` black.
    auto underlined = [&](int from, int to) {
        bool all = true;
        for (int x = from; x < to; ++x) all &= GetPixel(canvas.dc, x, tm.tmAscent + 1) == 0;
        return all;
    };
    RECT box{0, 0, 200, 40};
    DrawTextA(canvas.dc, "&File", -1, &box, DT_SINGLELINE);
    EXPECT_TRUE(underlined(0, f));
    // The prefix takes no room: the ink ends within the width of "File" alone.
    EXPECT_LE(canvas.Ink()->right, canvas.Extent("File"));

    canvas.Clear();
    DrawTextA(canvas.dc, "&File", -1, &box, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_FALSE(underlined(0, f));
    EXPECT_GT(canvas.Ink()->right, canvas.Extent("File"));  // the "&" is shown

    canvas.Clear();
    DrawTextA(canvas.dc, "A&&B", -1, &box, DT_SINGLELINE);
    EXPECT_LE(canvas.Ink()->right, canvas.Extent("A&B"));
    // Ink past "A&" proves that the B is there, while the bound above leaves room for only one
    // "&".
    EXPECT_GT(canvas.Ink()->right, canvas.Extent("A&"));

    // Aligned on the rectangle's right and bottom.
    canvas.Clear();
    DrawTextA(canvas.dc, "File", -1, &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    EXPECT_LE(canvas.Ink()->right, 200);
    EXPECT_GE(canvas.Ink()->right, 200 - 2);  // the last glyph's right bearing
    EXPECT_LE(canvas.Ink()->bottom, 40);
    // "File" has no descenders, so its ink ends at the baseline, the descent above the bottom of
    // the rectangle.
    EXPECT_GT(canvas.Ink()->bottom, 40 - tm.tmDescent - 1);
}

TEST_F(FormattedText, TabStopsAndGreyedText) {
    Canvas canvas(300, 40);
    canvas.Use(-13, "Arial");
    const int b = canvas.Extent("b");
    const INT stops[] = {100, 150};
    // The tab moves to the stop at 100 however wide the "a" is, so the extent is the stop plus the
    // "b".
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(canvas.dc, "a\tb", 3, 1, stops)), 100 + b);
    // The first "b" ends between the stops, so the second tab goes on to 150.
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(canvas.dc, "a\tb\tb", 5, 2, stops)), 150 + b);
    // Without stops of the caller's the tabs fall at every eight average character widths.
    const int eight = 8 * canvas.Metrics().tmAveCharWidth;
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(canvas.dc, "a\tb", 3, 0, nullptr)), eight + b);
    EXPECT_EQ(HIWORD(GetTabbedTextExtentA(canvas.dc, "a", 1, 0, nullptr)),
              canvas.Metrics().tmHeight);

    // The tab origin equals the x of the text, so the stop lies at 10 + 100 = 110 on the canvas
    // while the returned width stays 100 + b.
    const LONG drawn = TabbedTextOutA(canvas.dc, 10, 5, "a\tb", 3, 1, stops, 10);
    EXPECT_EQ(LOWORD(drawn), 100 + b);
    EXPECT_GE(canvas.Ink()->left, 10);
    EXPECT_LE(canvas.Ink()->right, 110 + b);
    EXPECT_GE(canvas.Ink()->right, 110);

    // Greyed: about half the pixels of the plain text, in the brush's colour.
    canvas.Clear();
    TextOutA(canvas.dc, 0, 0, "Greyed text", 11);
    const int plain = InkPixels(canvas, 300, 40);
    canvas.Clear();
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    // Without an output function the LPARAM is taken as the string itself, and zero for width and
    // height has them measured from the text.
    ASSERT_TRUE(GrayStringA(canvas.dc, grey, nullptr, reinterpret_cast<LPARAM>("Greyed text"), 11,
                            0, 0, 0, 0));
    const int greyed = InkPixels(canvas, 300, 40);
    // With 500 plain pixels, from 150 to 350 greyed ones pass.
    EXPECT_NEAR(greyed, plain / 2, plain / 5);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) {
            const COLORREF c = GetPixel(canvas.dc, x, y);
            // An ASSERT, so that the first wrong pixel ends the test instead of reporting up to
            // 12000 of them.
            ASSERT_TRUE(c == RGB(255, 255, 255) || c == RGB(128, 128, 128));
        }
    DeleteObject(grey);
}

}  // namespace
