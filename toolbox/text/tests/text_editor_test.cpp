// The editor object: creation and its defaults, set-up, options, geometry,
// activation, and the edits other subsystems make on it (text, selection,
// styles) with the runs kept right.
#include <gtest/gtest.h>

#include "plat/control.h"
#include "text/tests/editor_fixture.h"
#include "toolbox/settings.h"
#include "win/modules.h"

namespace {

using qxtest::EditorTest;
using namespace text;

TEST_F(EditorTest, DeactivateKeepsOrDropsTheOutlineAndActivateClearsIt) {
    struct Case {
        uint32_t before;
        // Says whether the selection of an editor that loses the focus stays outlined. It has no
        // effect on a hidden one, which therefore stays hidden.
        int16_t outline;
        uint32_t after;
    };
    const uint32_t active = kQTEActive, outlined = kQTEOutline;
    const Case cases[] = {
        {active, 1, outlined},    // active: outlined
        {active, 0, 0},           // active: hidden
        {outlined, 0, 0},         // outlined, outline 0: the outline goes
        {outlined, 1, outlined},  // outlined, outline 1: nothing
        {0, 1, 0},                // hidden: nothing
    };
    QTEHandle e = New();
    const uint32_t shown = active | outlined;
    for (const Case& c : cases) {
        // One editor serves all the cases, so the state bits are put in place by hand. The caret
        // bit is cleared with them, and the other options stay as they were.
        e->options = (e->options & ~(shown | kQTECaretDrawn)) | c.before;
        QTEDeactivate(c.outline, e);
        EXPECT_EQ(e->options & shown, c.after) << c.before << " " << c.outline;
        // Whatever state Deactivate left, activating must end with the active bit alone; an
        // outline left standing would show next to the live selection.
        QTEActivate(e);
        EXPECT_EQ(e->options & shown, active) << c.before << " " << c.outline;
    }
}

TEST_F(EditorTest, ANewEditorHasItsDefaultsAndOneEmptyLine) {
    QTEHandle e = New();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->options, 0x8004u);
    const Editor& r = Of(e);
    EXPECT_EQ(r.maximumWidth, 8000);
    EXPECT_EQ(r.backgroundKind, kWhiteKind);
    EXPECT_EQ(r.patternKind, kWhiteKind);
    // There is no text to take a style from, so the style given at creation waits as the pending
    // one for the first character.
    EXPECT_TRUE(r.hasPending);
    EXPECT_EQ(r.pending, ToRunStyle(style_));
    // An empty text still has one line with a height, so a caret has somewhere to stand.
    EXPECT_EQ(QTENumLines(e), 1);
    EXPECT_GT(QTEGetHeight(0, 0, e, 0), 0);
    EXPECT_EQ(QTEGetTextLen(e), 0);
    EXPECT_FALSE(QTEHasData(e));
    EXPECT_TRUE(EqualParaStyle(*r.paras.StyleAt(0), DefaultParaStyle()));
    QTEDispose(nullptr);  // ignored
}

TEST_F(EditorTest, OptionSettersAnswerTheWordAndCalcAlwaysItsOldBit) {
    QTEHandle e = New();
    // This setter answers the old value and not the option word: the first call shows that the
    // option was on, the second that it had been turned off.
    EXPECT_EQ(QTESetCalcAlways(0, e), 1);
    EXPECT_EQ(QTESetCalcAlways(1, e), 0);
    // From here on the whole option word is the answer. Edit drawing is the 4 in it, and the later
    // calls add 0x1000, 0x100 and 0x80 in turn, so each check also shows that the earlier options
    // were kept.
    EXPECT_EQ(QTESetEditDraw(0, e), 0x8000u);
    EXPECT_EQ(QTEGetEditDraw(e), 0);
    EXPECT_EQ(QTESetEditDraw(3, e), 0x8004u);  // bit 0 only
    EXPECT_EQ(QTEGetEditDraw(e), 1);
    EXPECT_EQ(QTESmartQuotes(1, e), 0x9004u);
    EXPECT_EQ(QTESetStandardColor(1, e), 0x9104u);
    EXPECT_EQ(QTEGetStandardColor(e), 1);
    EXPECT_EQ(QTEAutoView(1, e), 0x9184u);
    EXPECT_EQ(QTEIsSelected(e), 0);
}

TEST_F(EditorTest, TheDestinationReadsBackHeldTo16Bits) {
    QTEHandle e = New();
    // Both distances pass the 16-bit range, so the edges can be kept only in 32 bits and are held
    // when read.
    QTEOffsetView(40000 - 200, -40000, e);
    Rect d{};
    QTEGetDestRect(&d, e);
    // The low end is -32767, not -32768, so the two ends are alike.
    EXPECT_EQ(d.top, -32767);
    EXPECT_EQ(d.right, 32767);
    Rect view{};
    QTEGetViewRect(&view, e);
    EXPECT_EQ(view.left, 32767);  // 16-bit views hold at their ends too
}

TEST_F(EditorTest, SetInfoSetsTheFrameBoundsAndBackgroundKinds) {
    struct Case {
        int16_t frame;
        // The fields run left, top, right, bottom. The frame touches the text as soon as it is
        // wider than one of the margins: a frame of 1 against a left margin of 0, or one of 5
        // against margins of 2. Without a frame, margins of 0 are enough.
        Rect margins;
        bool touches;
    };
    const Case cases[] = {
        {1, {0, 2, 2, 2}, true},
        {1, {2, 2, 2, 2}, false},
        {0, {0, 0, 0, 0}, false},
        {5, {2, 2, 2, -1}, true},
    };
    QTEHandle e = New();
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        QTESetInfo(1, &white, &c.margins, c.frame, 0, e);
        EXPECT_EQ((e->options & kQTEFrameTouches) != 0, c.touches);
        Rect b{};
        QTEGetBounds(&b, e);
        // The bounds are the destination widened by the margins: the left edge goes from 0 to
        // minus the left margin, the bottom from 400 down by the bottom one.
        EXPECT_EQ(b.left, -c.margins.left);
        EXPECT_EQ(b.bottom, 400 + c.margins.bottom);
    }
    struct Colour {
        int16_t pattern;
        RGBColor colour;
        int32_t patternKind, colourKind;
    };
    const Colour colours[] = {
        {1, {0, 0, 0}, kWhiteKind, kWhiteKind},  // a white pattern: no colour
        {2, {0, 0, 0}, kBlackKind, kBlackKind},
        {2, {0xFFFF, 0xFFFF, 0xFFFF}, kBlackKind, kWhiteKind},
        {2, {0, 0x8000, 0}, kBlackKind, kOtherKind},
    };
    const Rect none{0, 0, 0, 0};
    for (const Colour& c : colours) {
        // The margins and frame are 0, so only pattern and colour differ between the cases. With
        // the white pattern even a black colour gives a white background.
        QTESetInfo(c.pattern, &c.colour, &none, 0, 0, e);
        EXPECT_EQ(Of(e).patternKind, c.patternKind);
        EXPECT_EQ(Of(e).backgroundKind, c.colourKind);
    }
    RGBColor read{};
    QTEGetBkColor(&read, e);
    EXPECT_EQ(read.green, 0x8000);
}

TEST_F(EditorTest, SetRecordTurnsAQuarterAndCutsTheText) {
    QTEHandle e = New();
    // Left 10, top 20, right 110, bottom 70, thus 100 wide and 50 high. The quarter turn swaps the
    // two sizes about the top left corner: right becomes 10 + 50 = 60 and bottom 20 + 100 = 120.
    const Rect d{10, 20, 110, 70}, v{10, 20, 110, 70};
    const std::string s(70000, 'x');
    QTESetRecord(&d, &v, 8000, s.data(), int32_t(s.size()), &style_, 0, 1, 0, 2700, 1, 0, 0,
                 nullptr, nullptr, 0, 0, nullptr, 0, e);
    // Text past the limit is cut here, whereas QTEInsert refuses it as a whole.
    EXPECT_EQ(QTEGetTextLen(e), kQTEMaxText);
    const Editor& r = Of(e);
    EXPECT_EQ(r.destination.left, 10);
    EXPECT_EQ(r.destination.right, 60);  // left + the given height
    EXPECT_EQ(r.view.right, 60);
    EXPECT_EQ(r.view.bottom, 120);
    EXPECT_TRUE(e->options & kQTEAutoView);
    EXPECT_EQ(r.paras.StyleAt(0)->lineSpacing, 2 << 16);  // spacing 1: double
    // The caret goes to the end of the text that was kept, not to the 70000 passed in.
    EXPECT_EQ(QTEGetSelStart(e), kQTEMaxText);
}

TEST_F(EditorTest, EditsKeepTextSelectionAndColourRuns) {
    QTEHandle e = New();
    QTEInsert("Hello world", 11, nullptr, 0, e);
    EXPECT_EQ(Text(e), "Hello world");
    EXPECT_EQ(QTEGetSelStart(e), 11);
    QTESetSelect(20, -3, e);  // held to the text
    EXPECT_EQ(QTEGetSelStart(e), 11);
    // Both ends are held to the text but not put in order, so a selection may have its start after
    // its end.
    EXPECT_EQ(QTEGetSelEnd(e), 0);
    QTESetSelect(6, 11, e);
    EXPECT_EQ(QTEIsSelected(e), 1);
    TextStyle red = style_;
    red.colour = {0xFFFF, 0, 0};
    red.size = 40;  // mode 8 takes only the colour
    EXPECT_EQ(QTESetStyle(8, &red, e), 1);
    const Editor& r = Of(e);
    // The text up to 6 keeps its style, and "world" gets a run of its own in red with its size
    // still 12.
    ASSERT_EQ(r.styles.RunCount(), 2);
    EXPECT_EQ(r.styles.RunAt(1).start, 6);
    EXPECT_EQ(r.styles.StyleAt(6)->red, 0xFFFF);
    EXPECT_EQ(r.styles.StyleAt(6)->size, 12);
    // With 0 only the selection is deleted; the call with 1 below takes all the text.
    QTEDelete(0, e);
    EXPECT_EQ(Text(e), "Hello ");
    // The deleted run's style waits for the next typed text.
    QTEInsert("there", 5, nullptr, 0, e);
    // Offset 8 lies in the newly typed "there". It is red only because deleting a whole run keeps
    // that run's style as the pending one.
    EXPECT_EQ(r.styles.StyleAt(8)->red, 0xFFFF);
    EXPECT_TRUE(r.styles.Sound() && r.paras.Sound());
    // The 1 replaces the whole text, whatever the selection is.
    QTEInsert("all new", 7, nullptr, 1, e);
    EXPECT_EQ(Text(e), "all new");
    QTEDelete(1, e);
    EXPECT_EQ(QTEGetTextLen(e), 0);
    EXPECT_EQ(QTENumLines(e), 1);
}

// The error procedure is a plain function that gets nothing but the code, so the result has to go
// through a global. -1 means that nothing was reported.
int32_t gReported = -1;
void RecordError(int32_t code) {
    gReported = code;
}

TEST_F(EditorTest, TextPastTheLimitChangesNothingAndReportsFive) {
    QTEHandle e = New();
    // Close enough to the limit that 100 more characters pass it while a single one still fits.
    const std::string s(63950, 'a');
    QTEInsert(s.data(), int32_t(s.size()), nullptr, 0, e);
    QTESetErrorProc(RecordError, e);
    EXPECT_EQ(QTEGetErrorProc(e), &RecordError);
    const std::string more(100, 'b');
    gReported = -1;
    QTEInsert(more.data(), 100, nullptr, 0, e);
    EXPECT_EQ(gReported, kTextTooLong);
    // The insertion is all or nothing: no part of the 100 characters may go in.
    EXPECT_EQ(QTEGetTextLen(e), 63950);
    QTEInsert("b", 1, nullptr, 0, e);
    EXPECT_EQ(gReported, 0);  // reported also when all went well
}

TEST_F(EditorTest, ACaretTakesTheStyleForTheNextTypedText) {
    QTEHandle e = New();
    Set(e, "plain");
    QTESetSelect(2, 2, e);
    TextStyle bold = style_;
    bold.face = kFaceBold;
    QTESetStyle(2, &bold, e);
    // An empty selection covers no text to style, so the change goes to the pending style alone.
    EXPECT_EQ(Of(e).styles.RunCount(), 1);  // no run changed
    TextStyle read{};
    QTEGetStyle(2, &read, e);  // the pending style at the caret
    EXPECT_EQ(read.face, kFaceBold);
    QTEGetStyle(4, &read, e);  // another offset: the run at the selection start
    EXPECT_EQ(read.face, 0);
    QTEInsert("B", 1, nullptr, 0, e);
    EXPECT_EQ(Of(e).styles.StyleAt(2)->face, kFaceBold);
    // The character after the insertion is still plain, so the pending style covered just the new
    // one.
    EXPECT_EQ(Of(e).styles.StyleAt(3)->face, 0);
    EXPECT_EQ(Text(e), "plBain");
    QTESetSelect(2, 4, e);
    // With a selection the run at its start answers, whatever offset is passed. Offset 0 itself is
    // plain, so bold shows that 2 was used.
    QTEGetStyle(0, &read, e);
    EXPECT_EQ(read.face, kFaceBold);
    EXPECT_EQ(read.size, 12);
}

}  // namespace

namespace {

TEST_F(EditorTest, StartUpFailsAndSaysSoWhenTheClassTableIsMissing) {
    (void)plat::TakeDebugOutput();
    // Points the resource lookups at the test program, which does not have the class table, so
    // that start-up has to fail.
    ASSERT_TRUE(SetQXToolsResourceInstance(GetModuleHandleA(nullptr)));
    EXPECT_EQ(QTEInit(0, 0), 0);
    // The output was emptied at the start of the test, so this holds only what the failed start-up
    // wrote. Both the presence of one message and the absence of the other are checked.
    const std::string said = plat::TakeDebugOutput();
    EXPECT_NE(said.find("CONV 3"), std::string::npos) << said;
    EXPECT_EQ(said.find("CONV 1"), std::string::npos) << said;
    // The module is set for the whole process, so it must be put back or later tests would fail to
    // start. The second start-up also shows that a failed one can be repeated.
    ASSERT_TRUE(SetQXToolsResourceInstance(LoadLibraryA("QXRSRC.DLL")));
    EXPECT_EQ(QTEInit(0, 0), 1);
    GrafPtr port = nullptr;
    EXPECT_EQ(ML_QTEInit(&port, nullptr, nullptr, 0, 0), 1);
}

}  // namespace
