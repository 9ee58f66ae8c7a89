// Clicks in an editor: the unit of each count, shift-extension, the click
// count over rapid clicks, and the tracking rounds while the button is held.
#include "text/editor_clicks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <tuple>

#include "plat/control.h"
#include "text/editor_drawing.h"
#include "text/tests/editor_fixture.h"
#include "toolbox/datetime.h"
#include "toolbox/intl_text.h"
#include "toolbox/port_coords.h"
#include "win/input.h"
#include "win/user.h"

namespace {

using text::Hit;
using text::Of;

// Two paragraphs; the first wraps over two lines at width 120.
const std::string kText = "alpha beta gamma delta epsilon\rzeta eta theta";

// Gives the tests an active editor holding kText, and turns text offsets into click points. Clicks
// are aimed at characters rather than at fixed pixels, so the tests do not depend on the font's
// exact widths.
class EditorClicks : public qxtest::EditorTest {
  protected:
    QTEHandle Make() {
        QTEHandle e = New(120);
        Set(e, kText, 120);
        QTEActivate(e);
        return e;
    }
    // The point in the middle of the caret at the offset.
    static Point At(QTEHandle e, int32_t offset, bool upper = false) {
        // An offset where a line wraps has two caret places, the end of the upper line and the
        // start of the lower one; upper chooses between them. Half the caret's height keeps the
        // point well inside its line.
        const text::LongRect r = text::CaretRectOf(Of(e), offset, upper);
        return MakePoint(int16_t(r.left), int16_t((r.top + r.bottom) / 2));
    }
    static std::pair<int32_t, int32_t> Sel(QTEHandle e) { return {Of(e).selStart, Of(e).selEnd}; }
};

TEST_F(EditorClicks, EachCountSelectsItsUnitAndShiftExtendsByIt) {
    QTEHandle e = Make();
    ASSERT_GE(QTENumLines(e), 3);
    const int32_t second = QTELineOffset(1, e);  // start of the wrapped line
    const int32_t para2 = int32_t(kText.find('\r')) + 1;
    const int32_t n = int32_t(kText.size());
    // In kText alpha is 0 to 5, beta 6 to 10, gamma 11 to 16 and delta 17 to 22. Offset 8 is thus
    // inside beta, and a double click there wants 6 to 10. The second paragraph starts at 31. For
    // the hit at the first line's end, second - 1 is the blank the line wraps after, so the search
    // for the last word's start begins at second - 2.
    struct Case {
        const char* name;
        Hit hit;
        int32_t count;
        bool extend;
        int32_t start, end;
        bool backwards;  // of the selection before
        int32_t wantStart, wantEnd;
        bool wantBackwards;
    } const cases[] = {
        {"caret", {8, 0, false}, 1, false, 0, 0, false, 8, 8, false},
        {"word after the offset", {8, 0, false}, 2, false, 0, 0, false, 6, 10, false},
        {"word before a line's end",
         {second, 0, true},
         2,
         false,
         0,
         0,
         false,
         int32_t(kText.rfind(' ', size_t(second - 2))) + 1,
         second - 1,
         false},
        {"line", {8, 0, false}, 3, false, 0, 0, false, 0, second, false},
        {"paragraph", {8, 0, false}, 4, false, 0, 0, false, 0, para2, false},
        {"everything", {8, 0, false}, 5, false, 0, 0, false, 0, n, false},
        {"shift: end moves", {20, 0, false}, 1, true, 6, 10, false, 6, 20, false},
        {"shift: before the start", {2, 0, false}, 1, true, 6, 10, false, 2, 6, true},
        {"shift: start moves", {8, 0, false}, 1, true, 6, 10, true, 8, 10, true},
        {"shift: start moving, after the end", {20, 0, false}, 1, true, 6, 10, true, 10, 20, false},
        {"shift word: end to its end", {18, 0, false}, 2, true, 6, 10, false, 6, 22, false},
        {"shift word: before the start", {2, 0, false}, 2, true, 6, 10, false, 0, 6, true},
        {"shift line joins the old", {para2 + 2, 3, false}, 3, true, 6, 10, false, 6, n, false},
        {"shift paragraph joins the old",
         {para2 + 2, 3, false},
         4,
         true,
         6,
         10,
         false,
         6,
         n,
         false},
    };
    for (const auto& c : cases) {
        text::Editor& ed = Of(e);
        // The selection and its direction are written straight into the editor before each case,
        // so no case depends on the one before. Direction matters because it tells which end shift
        // moves: from 6 to 10 with a hit at 8, a backwards selection becomes 8 to 10.
        ed.selStart = c.start;
        ed.selEnd = c.end;
        ed.options =
            c.backwards ? ed.options | kQTEBackwards : ed.options & ~uint32_t(kQTEBackwards);
        const text::ClickMove m = text::ClickSelection(ed, c.hit, c.count, c.extend);
        EXPECT_TRUE(m.move.moved) << c.name;
        EXPECT_EQ(m.move.start, c.wantStart) << c.name;
        EXPECT_EQ(m.move.end, c.wantEnd) << c.name;
        EXPECT_EQ(m.move.backwards, c.wantBackwards) << c.name;
    }
}

// The anchor is the span the first click selected, and it stays selected whichever way the mouse
// goes. With beta (6 to 10) as the anchor, a hit at 18 in delta extends to that word's end, 22. A
// hit at 2 in alpha extends back to 0 and keeps 10 as the fixed end.
TEST_F(EditorClicks, TrackingExtendsFromTheAnchorByTheUnit) {
    QTEHandle e = Make();
    const int32_t second = QTELineOffset(1, e);
    struct Case {
        const char* name;
        int32_t count;
        text::Span anchor;
        Hit hit;
        int32_t wantStart, wantEnd;
        bool wantBackwards;
    } const cases[] = {
        {"characters forward", 1, {8, 8}, {20, 0, false}, 8, 20, false},
        {"characters backward", 1, {8, 8}, {3, 0, false}, 3, 8, true},
        {"words forward", 2, {6, 10}, {18, 0, false}, 6, 22, false},
        {"words backward", 2, {6, 10}, {2, 0, false}, 0, 10, true},
        {"inside the anchor", 2, {6, 10}, {8, 0, false}, 6, 10, false},
        {"lines forward", 3, {0, second}, {second + 2, 1, false}, 0, QTELineOffset(2, e), false},
    };
    for (const auto& c : cases) {
        const text::KeyMove m = text::TrackSelection(Of(e), c.hit, c.count, c.anchor);
        EXPECT_EQ(m.start, c.wantStart) << c.name;
        EXPECT_EQ(m.end, c.wantEnd) << c.name;
        EXPECT_EQ(m.backwards, c.wantBackwards) << c.name;
    }
}

TEST_F(EditorClicks, RapidClicksCountOnOneOffsetAcrossTheTickWrap) {
    QTEHandle e = Make();
    text::Editor& ed = Of(e);
    // Elapsed time is an unsigned difference, so it survives the tick counter's wrap: from
    // 0xFFFFFFF0 to 5 is 21 ticks, inside the limit of 30 passed below. From 100 to 200 is 100
    // ticks, which starts again at one. The count itself stops at 6.
    struct Case {
        const char* name;
        int32_t offset;
        uint32_t lastTick, now;
        int32_t before, want;
    } const cases[] = {
        {"first click", 4, 0, 100, 0, 1},
        {"second, in time", 4, 100, 110, 1, 2},
        {"late", 4, 100, 200, 2, 1},
        {"elsewhere", 5, 100, 101, 2, 1},
        {"across the wrap", 4, 0xFFFFFFF0u, 5, 1, 2},
        {"sixth stays past five", 4, 100, 101, 6, 6},
    };
    for (const auto& c : cases) {
        ed.clickCount = c.before;
        ed.clickOffset = 4;
        // The field is signed. The cast carries the bits of a tick such as 0xFFFFFFF0 over
        // unchanged, which the wrap case needs.
        ed.clickTick = int32_t(c.lastTick);
        EXPECT_EQ(text::CountClick(ed, c.offset, c.now, 30), c.want) << c.name;
    }
}

TEST_F(EditorClicks, ClicksThroughTheEditor) {
    QTEHandle e = Make();
    const int32_t second = QTELineOffset(1, e);
    const int32_t n = int32_t(kText.size());
    // A double click right of the first line's end: that line's last word.
    const Point end = MakePoint(int16_t(119), PointV(At(e, 2)));
    // The point is past the line's last character, so the caret gets offset second, which is also
    // the start of the next line. The kQTECaretUpper flag is what records that it belongs to the
    // upper line.
    QTEClick(end, 0, e);
    EXPECT_EQ(Sel(e), std::make_pair(second, second));
    EXPECT_TRUE(e->options & kQTECaretUpper);
    // The same point again without moving the clock makes this the second click of a pair. The
    // word must end at second - 1, before the blank at the wrap.
    QTEClick(end, 0, e);
    EXPECT_EQ(Sel(e).second, second - 1);
    EXPECT_EQ(Text(e).substr(size_t(Sel(e).first), size_t(second - 1 - Sel(e).first)),
              kText.substr(size_t(Sel(e).first), size_t(second - 1 - Sel(e).first)));
    EXPECT_NE(kText[size_t(Sel(e).first)], ' ');
    // Six rapid clicks: everything stays selected after the fifth.
    for (int i = 0; i < 6; ++i) QTEClick(At(e, 8), 0, e);
    // The loop's first click is at another offset than the double click above, so the count starts
    // again at one and reaches 6 on the last round.
    EXPECT_EQ(Sel(e), std::make_pair(0, n));
    EXPECT_EQ(Of(e).clickCount, 6);
    // Edit-draw off: nothing.
    QTESetSelect(1, 1, e);
    // The click below asks for extension, so with this option still on, the selection would grow
    // from the caret at 1 and the check would notice.
    e->options &= ~uint32_t(kQTEEditDraw);
    QTEClick(At(e, 8), 1, e);
    EXPECT_EQ(Sel(e), std::make_pair(1, 1));
    // A null handle must be accepted; the test asks only that the call returns.
    QTEClick(At(e, 8), 1, nullptr);
}

TEST_F(EditorClicks, DraggingExtendsAndCallsTheClickProcedureEachRound) {
    QTEHandle e = Make();
    // The click procedure is a plain function pointer, so its lambda cannot capture anything and
    // reaches its data through statics. They keep their values between runs and are therefore set
    // again below.
    static std::vector<POINT> path;
    static size_t round;
    static HWND window;
    window = current_->window;
    // At gives points in the port, while SetCursorPos wants screen coordinates.
    auto screen = [](Point p) {
        POINT s{PointH(p), PointV(p)};
        ClientToScreen(window, &s);
        return s;
    };
    path = {screen(At(e, 20)), screen(At(e, 12)), screen(At(e, 1))};
    round = 0;
    const POINT first = screen(At(e, 8));
    // The cursor and the held button are set before the click, so that tracking finds the mouse
    // down at the point where the click starts.
    SetCursorPos(first.x, first.y);
    plat::SetKeyDown(VK_LBUTTON, true);
    QTESetClickProc(
        []() -> Boolean {
            // The first three calls move the cursor along the path and the fourth lets the button
            // go, which ends the tracking. That makes path.size() + 1 rounds. Without the release
            // the loop would have no reason to stop.
            if (round < path.size())
                SetCursorPos(path[round].x, path[round].y);
            else
                plat::SetKeyDown(VK_LBUTTON, false);
            ++round;
            return 1;
        },
        0, e);
    QTEClick(At(e, 8), 0, e);
    // The button state outlives the editor. It is released here as well, in case tracking ended
    // before the procedure's last round, or later tests would start with the button held.
    plat::SetKeyDown(VK_LBUTTON, false);
    EXPECT_EQ(round, path.size() + 1);
    // The last round's point lies before the anchor: the start moved.
    EXPECT_EQ(Sel(e), std::make_pair(1, 8));
    EXPECT_TRUE(e->options & kQTEBackwards);
}

TEST_F(EditorClicks, TrackingEndsWhenTheWindowLosesItsCapture) {
    QTEHandle e = Make();
    static int rounds;
    rounds = 0;
    SetCapture(current_->window);
    plat::SetKeyDown(VK_LBUTTON, true);
    QTESetClickProc(
        []() -> Boolean {
            // The second round gives up the capture, yet the procedure goes on returning 1 and the
            // button stays down. Only the lost capture can therefore end the loop, and a count of
            // exactly 2 shows that no further round ran.
            if (++rounds == 2) (void)ReleaseCapture();
            return 1;
        },
        0, e);
    QTEClick(At(e, 8), 0, e);  // returns with the button still down
    plat::SetKeyDown(VK_LBUTTON, false);
    EXPECT_EQ(rounds, 2);
}

// A turned editor's click lands on the text drawn under it: the port's
// pixel is taken back into the editor's frame before the hit test.
TEST_F(EditorClicks, ClicksInATurnedEditorHitTheTextUnderThem) {
    // The frame is square, so a quarter turn does not exchange its width and height and the text
    // wraps alike at each angle.
    const Rect square{0, 0, 160, 160};
    for (int32_t angle : {0, 900, 1800, 2700, -900}) {
        QTEHandle e = New(160);
        QTESetRecord(&square, &square, 8000, kText.data(), int32_t(kText.size()), &style_, 0, 0, 0,
                     angle, 0, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, e);
        // Neighbouring offsets differ and each angle gets a new editor, so each click counts as a
        // single one although the clock is not advanced. Offset 33 lies in the second paragraph.
        for (int32_t offset : {2, 8, 20, 33}) {
            SCOPED_TRACE(std::to_string(angle) + " at " + std::to_string(offset));
            const Point inFrame = At(e, offset);
            // A whole pixel is mapped, as a rectangle one unit wide and high, rather than a bare
            // point. A turn can make a pixel's left or top edge its right or bottom one, and the
            // mapped rectangle still names the pixel by its new left and top.
            const text::LongRect pixel = text::OnPort(
                Of(e),
                {PointV(inFrame), PointH(inFrame), PointV(inFrame) + 1, PointH(inFrame) + 1});
            const Point onPort = MakePoint(int16_t(pixel.left), int16_t(pixel.top));
            // Makes sure the turn really moves the point; otherwise the check below would pass
            // even if neither the drawing nor the click took the angle into account.
            if (angle == 1800) {
                EXPECT_NE(onPort, inFrame);
            }
            QTEClick(onPort, 0, e);
            EXPECT_EQ(Sel(e), std::make_pair(offset, offset));
        }
    }
}

// With scroll reports on, a click outside the view only tells the control
// procedure (code 3, the point); one inside selects as usual.
TEST_F(EditorClicks, OutsideTheViewOnlyTheControlProcedureHears) {
    // Static for the same reason as the drag test's data: the control procedure's lambda may not
    // capture.
    static std::vector<std::pair<int16_t, Point>> heard;
    heard.clear();
    QTEHandle e = Make();
    QTESetSelect(3, 5, e);
    QTESetCntrlProc([](int16_t code, int32_t, int32_t, Point point,
                       int16_t) { heard.emplace_back(code, point); },
                    e);
    struct Case {
        bool report;
        Point point;
        bool selects;
    } const cases[] = {
        {true, MakePoint(130, 10), false},  // right of the view
        {true, MakePoint(10, 450), false},  // below it
        {true, MakePoint(-1, 10), false},
        {false, MakePoint(130, 10), true},  // without reports: a click as any
        {true, At(e, 8), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(PointH(c.point)) + "," + std::to_string(PointV(c.point)));
        // Each case starts from 3 to 5, a selection none of the clicks would produce by itself, so
        // any change shows that the click was handled as a selection.
        QTESetSelect(3, 5, e);
        e->options =
            c.report ? e->options | kQTEReportScroll : e->options & ~uint32_t(kQTEReportScroll);
        // Cleared after the selection and options are set, so that only calls made by the click
        // itself are judged.
        heard.clear();
        plat::AdvanceClock(2000);  // no double click
        QTEClick(c.point, 0, e);
        // Code 3 must come first and carry the clicked point. Calls after it are not examined, and
        // a click that selects may report other codes.
        const bool code3 = !heard.empty() && heard[0].first == 3 && heard[0].second == c.point;
        EXPECT_EQ(code3, !c.selects);
        EXPECT_EQ(Sel(e) != std::make_pair(3, 5), c.selects);
    }
}

// Clicks of every count, with and without shift, from three selections, at
// points over every line, against a Python model of the units written from
// their rules (click_model.py), given the lines and the word finder's
// answers.
TEST_F(EditorClicks, SelectionsEqualTheClickModel) {
    // The text holds a double blank, an empty paragraph and a closing return, the places where the
    // bounds of words, lines and paragraphs are easiest to get wrong.
    const std::string s = "alpha beta  gamma delta epsilon\r\rzeta eta theta iota kappa mu\r";
    QTEHandle e = New(120);
    Set(e, s, 120);
    QTEActivate(e);
    text::Editor& ed = Of(e);
    const int32_t n = int32_t(s.size());
    const std::string path = ::testing::TempDir() + "clicks.txt";
    std::ofstream out(path);
    // The model reads one record a line with fields split by blanks. The text goes out as hex
    // because its own blanks and returns would break that format.
    out << "text ";
    char hex[3];
    for (uint8_t c : s) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        out << hex;
    }
    out << "\nlines";
    for (int32_t i = 0; i < QTENumLines(e); ++i) out << " " << QTELineOffset(i, e);
    out << "\n";
    for (int32_t o = 0; o <= n; ++o) {
        // The bounds are preset to the offset, so if the finder leaves them untouched the record
        // holds an empty word there instead of stray values.
        int32_t fs = o, fe = o, bs = o, be = o;
        (void)OIUFindWordEx(ed.text.Bytes(), n, o, 0, kFindWordForward, &fs, &fe);
        (void)OIUFindWordEx(ed.text.Bytes(), n, o, 0, kFindWordSkipBlanks, &bs, &be);
        out << "word " << o << " " << fs << " " << fe << " " << bs << " " << be << "\n";
    }
    std::vector<Point> points;
    for (int32_t line = 0; line < QTENumLines(e); ++line) {
        const Point start = At(e, QTELineOffset(line, e));
        // Eight points a line, from h = -5, left of the text, to 114, near the right edge at 120.
        for (int16_t h = -5; h < 130; h += 17) points.push_back(MakePoint(h, PointV(start)));
    }
    points.push_back(MakePoint(30, 390));
    const std::tuple<int32_t, int32_t, bool> befores[] = {
        {10, 10, false}, {8, 20, false}, {8, 20, true}};
    for (const Point p : points) {
        const Hit hit = text::HitTest(ed, {PointV(p), PointH(p)});
        for (int32_t count = 1; count <= 6; ++count) {
            for (const bool extend : {false, true}) {
                for (const auto& [start, end, backwards] : befores) {
                    QTESetSelect(start, end, e);
                    if (backwards) e->options |= kQTEBackwards;
                    // Seeds the state of the click before: one count less, at the same offset, at
                    // the present tick. A single QTEClick is then taken as the count-th of a rapid
                    // series, so count 6 needs one call instead of six.
                    ed.clickCount = count - 1;
                    ed.clickOffset = hit.offset;
                    ed.clickTick = int32_t(TickCount());
                    QTEClick(p, extend, e);
                    // The record gives the hit, the count and shift, the selection before, and
                    // then the selection the editor made. The backwards flag is written as set
                    // only for a selection that is not empty, since a caret has no direction.
                    out << "click " << hit.offset << " " << hit.line << " " << hit.lineEnd << " "
                        << count << " " << extend << " " << start << " " << end << " " << backwards
                        << " " << ed.selStart << " " << ed.selEnd << " "
                        << ((e->options & kQTEBackwards) && ed.selStart != ed.selEnd) << "\n";
                }
            }
        }
    }
    // Closing writes out what is still buffered; the script would otherwise read a cut-off file.
    out.close();
    std::string output;
    const int status = qxtest::RunScript(std::string(QX_CLICK_MODEL) + " " + path, output);
    EXPECT_EQ(status, 0) << output;
    // rfind with position 0 can match only at the start, so this asks that the output begin with
    // "ok ". Printing the output on failure shows the model's own message.
    EXPECT_EQ(output.rfind("ok ", 0), 0u) << output;
}

}  // namespace
