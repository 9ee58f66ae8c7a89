// Drawing and scrolling an editor, its selection, caret and arrow keys:
// the edge cases of updates and scrolls, the mends (tick wrap, the scroll
// target's sides, the control procedure's 32-bit range), and a random walk
// of edits, selections, keys and scrolls whose window always equals a
// fresh redraw of the same state.
#include "text/editor_drawing.h"

#include <gtest/gtest.h>

#include <random>

#include "text/editor_keys.h"
#include "text/editor_scrolling.h"
#include "text/editor_selection.h"
#include "text/line_layout.h"
#include "text/tests/editor_fixture.h"
#include "toolbox/datetime.h"
#include "toolbox/ports.h"

namespace {

using namespace text;

struct ControlCall {
    int16_t code;
    int32_t range;
    int32_t position;
};
std::vector<ControlCall> gControlCalls;
void RecordControl(int16_t code, int32_t range, int32_t position, Point, int16_t) {
    gControlCalls.push_back({code, range, position});
}
std::vector<Rect> gTargets;
void RecordTarget(const Rect* target) {
    gTargets.push_back(*target);
}

class EditorDrawing : public qxtest::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        port_ = MakeCurrent(WindowPort(320, 240), "Arial", 12);
        gControlCalls.clear();
        gTargets.clear();
    }
    // An editor whose destination and view are the rectangle, with the
    // text, scroll reports to the recording procedure, active.
    QTEHandle Shown(const std::string& s, Rect r = {10, 10, 250, 170}) {
        QTEHandle e = New();
        QTESetRecord(&r, &r, 8000, s.data(), int32_t(s.size()), &style_, 0, 0, 0, 0, 0, 0, 0,
                     nullptr, nullptr, 0, 0, nullptr, 0, e);
        QTESetCntrlProc(RecordControl, e);
        QTESetInfo(1, nullptr, nullptr, 0, 1, e);
        QTEActivate(e);
        gControlCalls.clear();
        return e;
    }
    plat::Image Window() const { return Pixels(port_); }
    // The window as a full redraw of the editor's state leaves it.
    plat::Image Redrawn(QTEHandle e) const {
        QTEUpdate(e);
        return Window();
    }
    static std::string Numbered(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\r";
        return s;
    }

    GrafPtr port_ = nullptr;
};

TEST_F(EditorDrawing, UpdatesAndScrollsDoOnlyWhatTheyMust) {
    // An update area outside the bounds draws nothing and reports nothing.
    QTEHandle e = Shown("some text");
    const plat::Image before = Window();
    Point a = MakePoint(280, 200), b = MakePoint(300, 230);
    ML_LocalToGlobal(port_, &a);
    ML_LocalToGlobal(port_, &b);
    SetRectRgn(port_->updateRgn, PointH(a), PointV(a), PointH(b), PointV(b));
    QTEUpdate(e);
    SetRectRgn(port_->updateRgn, 0, 0, 0, 0);
    EXPECT_EQ(Window(), before);
    EXPECT_TRUE(gControlCalls.empty());

    // Scrolling back a text that fits moves nothing and reports nothing.
    const LongRect destination = Of(e).destination;
    QTEPinScroll(0, -50, e);
    QTEPinScroll(0, 50, e);
    EXPECT_EQ(Of(e).destination, destination);
    EXPECT_TRUE(gControlCalls.empty());

    // A long text: a scroll within the view moves bits, one past it draws
    // the whole view; either way the window is the state's own drawing.
    QTEHandle longer = Shown(Numbered(60));
    for (int32_t dv : {-7, -30, -170, -400, 90}) {
        const int32_t top = Of(longer).destination.top;
        QTEPinScroll(0, dv, longer);
        EXPECT_NE(Of(longer).destination.top, top) << dv;
        ASSERT_FALSE(gControlCalls.empty());
        EXPECT_EQ(gControlCalls.back().code, 4);
        const plat::Image scrolled = Window();
        EXPECT_EQ(scrolled, Redrawn(longer)) << dv;
    }
}

TEST_F(EditorDrawing, ACustomPatternStaysWithTheTextWhileScrolling) {
    QTEHandle e = Shown(Numbered(40));
    Editor& r = Of(e);
    r.pattern = MakePattern({0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01});
    r.patternKind = kOtherKind;
    r.backgroundKind = kBlackKind;
    DrawAll(r);
    // The pattern's pixels right of the short lines, before and after.
    auto phase = [&](int dv) {
        std::vector<uint32_t> row;
        const plat::Image image = Window();
        for (int y = 60; y < 68; ++y)
            for (int x = 200; x < 208; ++x) row.push_back(image.At(x, y + dv));
        return row;
    };
    const std::vector<uint32_t> first = phase(0);
    QTEPinScroll(0, -5, e);
    EXPECT_EQ(phase(-5), first);
    // Redrawn whole after a long scroll: the pattern moved with the text.
    QTEPinScroll(0, -203, e);
    EXPECT_EQ(phase(0), first);  // 208 pixels: whole periods
    EXPECT_EQ(Window(), Redrawn(e));
}

TEST_F(EditorDrawing, SelectionEdgeCases) {
    // Held to the text.
    QTEHandle e = Shown("twenty bytes of text");
    QTESetSelect(-5, 10000, e);
    EXPECT_EQ(QTEGetSelStart(e), 0);
    EXPECT_EQ(QTEGetSelEnd(e), 20);

    // Command-left from the end of a wrapped line goes to that line's start.
    QTEHandle wrapped =
        Shown("alpha beta gamma delta epsilon zeta eta theta iota kappa", Rect{10, 10, 90, 170});
    ASSERT_GT(QTENumLines(wrapped), 2);
    const int32_t second = QTELineOffset(1, wrapped), third = QTELineOffset(2, wrapped);
    QTESetSelect(second, second, wrapped);
    ASSERT_TRUE(MoveByKey(Of(wrapped), kRightArrow, kCommandKey));
    EXPECT_EQ(QTEGetSelStart(wrapped), third);
    EXPECT_TRUE(wrapped->options & kQTECaretUpper);
    // The caret shows at the end of the upper line.
    EXPECT_EQ(Of(wrapped).caret.top, QTEGetBaseline(1, wrapped) - Lines(wrapped)[1].ascent);
    ASSERT_TRUE(MoveByKey(Of(wrapped), kLeftArrow, kCommandKey));
    EXPECT_EQ(QTEGetSelStart(wrapped), second);

    // Up from the first line goes to 0.
    QTESetSelect(3, 3, wrapped);
    ASSERT_TRUE(MoveByKey(Of(wrapped), kUpArrow, 0));
    EXPECT_EQ(QTEGetSelStart(wrapped), 0);

    // An inactive editor, or one with a range, never blinks.
    const plat::Image still = Window();
    Of(wrapped).lastBlink = TickCount() - GetCaretTime() - 1;
    QTESetSelect(2, 6, wrapped);
    const plat::Image ranged = Window();
    Of(wrapped).lastBlink = TickCount() - GetCaretTime() - 1;
    QTEIdle(wrapped);
    EXPECT_EQ(Window(), ranged);
    QTESetSelect(2, 2, wrapped);
    QTEDeactivate(0, wrapped);
    const plat::Image hidden = Window();
    Of(wrapped).lastBlink = TickCount() - GetCaretTime() - 1;
    QTEIdle(wrapped);
    EXPECT_EQ(Window(), hidden);
    EXPECT_NE(still, ranged);

    // Justification over paragraphs that differ.
    ParaStyle centred = DefaultParaStyle();
    centred.justification = 1;
    SetUpWith with;
    with.para = &centred;
    Set(e, "one\rtwo\rthree", with);
    QTESetSelect(0, 0, e);
    EXPECT_EQ(QTEGetJust(e), 1);
    EXPECT_EQ(QTEGetSpacing(e), 0);
    QTESetSelect(5, 6, e);
    ParaStyle right = DefaultParaStyle();
    right.justification = -1;
    (void)Of(e).paras.ApplyStyle(4, 8, right, kParaJustification);
    QTESetSelect(0, 10, e);
    EXPECT_EQ(QTEGetJust(e), -2);
}

TEST_F(EditorDrawing, TheMends) {
    // The caret blinks across the tick counter's wrap: the noted tick is
    // numerically above the present one.
    QTEHandle e = Shown("caret");
    QTESetSelect(2, 2, e);
    ASSERT_TRUE(e->options & kQTECaretDrawn);
    Of(e).lastBlink = 0xFFFFFFFFu - GetCaretTime();
    ASSERT_LT(TickCount(), Of(e).lastBlink);
    QTEIdle(e);
    EXPECT_FALSE(e->options & kQTECaretDrawn);

    // A caret 40,000 pixels above the view asks for a held target.
    QTESetScrollProc(RecordTarget, e);
    Of(e).destination.Offset({-40000, 0});
    PlaceSelection(Of(e));
    QTESelView(e, 0);
    ASSERT_EQ(gTargets.size(), 1u);
    EXPECT_EQ(gTargets[0].top, -32767);
    EXPECT_EQ(gTargets[0].bottom, -32767);
    Of(e).destination.Offset({80000, 0});
    PlaceSelection(Of(e));
    QTESelView(e, 1);
    EXPECT_EQ(gTargets[1].top, 32767);
    EXPECT_EQ(gTargets[1].left, Of(e).bounds.left);

    // A text 300,000 pixels tall reports its range whole.
    std::string tall;
    while (tall.size() < 60000) tall += "a\r";
    QTEHandle t = Shown(tall);
    const int64_t height = int64_t(Of(t).destination.bottom) - Of(t).destination.top;
    ASSERT_GT(height, 300000);
    QTEPinScroll(0, -100, t);
    ASSERT_FALSE(gControlCalls.empty());
    EXPECT_EQ(gControlCalls.back().range, height - 160);
    EXPECT_EQ(gControlCalls.back().position, 100);
}

// Edits, selections, keys, activation, blinks and scrolls in random order;
// after each the window equals a fresh redraw of the state, the caret or
// highlight included.
TEST_F(EditorDrawing, EveryStepLeavesTheWindowAsAFreshRedraw) {
    std::string s;
    for (int i = 0; i < 12; ++i) s += "word" + std::to_string(i) + " and\tmore text " + "\r";
    QTEHandle e = Shown(s, Rect{12, 14, 230, 150});
    const Rect margins{2, 2, 2, 2};
    QTESetInfo(1, nullptr, &margins, 1, 1, e);
    QTEAutoView(1, e);
    std::mt19937 random(117);
    const char* words[] = {"x", "ab ", "\r", "long words here ", "\t", "q"};
    const uint16_t mods[] = {
        0, kShiftKey, kCommandKey, kOptionKey, kShiftKey | kOptionKey, kShiftKey | kCommandKey};
    for (int step = 0; step < 2000; ++step) {
        const int32_t n = QTEGetTextLen(e);
        const int op = int(random() % 10);
        switch (op) {
            case 0: {
                const char* w = words[random() % 6];
                if (n < 3000) QTEInsert(w, int32_t(strlen(w)), nullptr, 0, e);
                break;
            }
            case 1:
                if (QTEGetSelStart(e) == QTEGetSelEnd(e) && QTEGetSelStart(e) > 0)
                    QTESetSelect(QTEGetSelStart(e) - 1, QTEGetSelStart(e), e);
                QTEDelete(0, e);
                break;
            case 2: {
                const int32_t a = int32_t(random() % uint32_t(n + 1));
                QTESetSelect(a, a + int32_t(random() % 40), e);
                break;
            }
            case 3:
                QTEPinScroll(0, int32_t(random() % 81) - 40, e);
                break;
            case 4:
            case 5:
                MoveByKey(Of(e), uint8_t(kLeftArrow + random() % 4), mods[random() % 6]);
                break;
            case 6: {
                TextStyle style{};
                style.face = uint16_t(random() % 4 << 8);
                style.size = int16_t(9 + random() % 10);
                QTESetStyle(int16_t(random() % 2 ? 2 : 4), &style, e);
                break;
            }
            case 7:
                if (e->options & kQTEActive)
                    QTEDeactivate(int16_t(random() % 2), e);
                else
                    QTEActivate(e);
                break;
            case 8:
                Of(e).lastBlink = TickCount() - GetCaretTime();
                QTEIdle(e);
                break;
            default: {
                const int32_t a = int32_t(random() % uint32_t(n + 1));
                QTESetSelect(a, a, e);
                break;
            }
        }
        const plat::Image now = Window();
        ASSERT_EQ(now, Redrawn(e)) << "step " << step << " op " << op;
    }
}

}  // namespace
