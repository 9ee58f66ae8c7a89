// Busy states, progress dialogs and their bars, the poll and its keys, and
// the cursor stack, on the test clock.
#include "app/support/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/support/app_busy.h"
#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/progress_items.h"
#include "app/support/script_services.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "win/commctrl.h"
#include "win/input.h"
#include "win/windows.h"

namespace {

constexpr int16_t kReplacing = 283;  // text, bar, counter, Stop
constexpr int16_t kChecking = 288;   // step text, bar, counter; no button
constexpr int16_t kBar = 2, kCounter = 3, kStop = 4;

// A tick is a sixtieth of a second, or 100/6 milliseconds. The division drops a fraction, and the
// extra millisecond makes up for it: 6 ticks advance 101 ms, so at least the requested number has
// passed.
void Ticks(uint32_t ticks) {
    plat::AdvanceClock(ticks * 100 / 6 + 1);
}

// A running script that may or may not let its user cancel it.
class RunningScript final : public ScriptServices {
  public:
    explicit RunningScript(bool userMayAbort) : mayAbort_(userMayAbort) {
        previous_ = InstallScriptServices(this);
    }
    // Puts the earlier services back, so the script's effect ends with the scope of the object
    // that stands for it.
    ~RunningScript() override { InstallScriptServices(previous_); }
    bool ScriptRunning() override { return true; }
    bool ScriptPaused() override { return false; }
    bool UserMayAbort() override { return mayAbort_; }
    int16_t LastError() override { return 0; }
    void SetLastError(int16_t) override {}

  private:
    bool mayAbort_;
    ScriptServices* previous_ = nullptr;
};

// Each test starts with an idle application and a clock already advanced, and most finish through
// End, which checks that dialog, cursor and modal count were all given back.
class ProgressTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        Ticks(1000);  // well past the first poll's throttle
        // The depth is taken before the test pushes a cursor, as End and the cursor tests compare
        // with this starting point and not with zero.
        depth_ = CursorDepth();
        ASSERT_FALSE(IsAppBusy());
    }
    void TearDown() override {
        // The simulated key stays down until it is released, and a held Escape would cancel the
        // progress of the next test.
        plat::SetKeyDown(VK_ESCAPE, false);
        AppTest::TearDown();
    }
    static ProgressRecord* Record(ProgressRef p) { return ProgressRecordOf(p); }
    static std::string Counter(ProgressRef p) {
        char text[32] = "";
        GetWindowTextA(Record(p)->countItem, text, sizeof text);
        return text;
    }
    static ProgressItemState Bar(ProgressRef p) {
        ProgressItemState s;
        EXPECT_TRUE(GetProgressItem(Record(p)->dialog, Record(p)->barItem, &s));
        return s;
    }
    // Ends the display and checks that the busy state left nothing behind.
    void End(ProgressRef* p) {
        EndProgress(p);
        EXPECT_EQ(*p, nullptr);
        EXPECT_EQ(CursorDepth(), depth_);
        EXPECT_FALSE(IsAppBusy()) << "the modal count is back";
        EXPECT_EQ(GetCurrentDialog(), nullptr);
    }

    int16_t depth_ = 0;
};

TEST_F(ProgressTest, AnOperationEndingWithinFourSecondsNeverShowsItsDialog) {
    ProgressRef p = nullptr;
    StartProgress(&p, 1, kReplacing, 0, 100);
    ASSERT_NE(Record(p), nullptr);
    EXPECT_TRUE(IsAppBusy()) << "a busy state counts as modal";
    EXPECT_EQ(CurrentCursorKind(), 3);
    // Each step of 11 ticks is past the poll's throttle of 6, so the updates do poll, and their
    // sum of 220 stays below the 240 ticks of the wait.
    for (int32_t v = 0; v < 20; ++v) {
        Ticks(11);  // 220 ticks in all: within the wait
        EXPECT_EQ(UpdateProgress(p, v), 1);
    }
    EXPECT_EQ(Record(p)->dialog, nullptr);
    End(&p);
    // The responder sees only updates of a dialog on display, and there was none.
    EXPECT_EQ(responder.progressUpdates(), 0);
}

TEST_F(ProgressTest, TheDialogAppearsAfterFourSecondsAndTheStopButtonCancels) {
    ProgressRef p = nullptr;
    StartProgress(&p, 1, kReplacing, 0, 100);
    // The wait is 240 ticks, so 241 is just past it and the next update creates the dialog.
    Ticks(241);
    EXPECT_EQ(UpdateProgress(p, 10), 1);
    ProgressRecord* r = Record(p);
    ASSERT_NE(r->dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(r->dialog));
    EXPECT_EQ(r->barItem, kBar);
    EXPECT_EQ(r->countItem, GetDlgItem(r->dialog, kCounter));
    EXPECT_EQ(r->cancelItem, kStop);
    EXPECT_EQ(Counter(p), "10");
    // The platform's bar is there because the range 0 to 100 has a total; an unknown length,
    // tested further down, has none.
    ASSERT_NE(Bar(p).bar, nullptr);
    EXPECT_EQ(SendMessageA(Bar(p).bar, PBM_GETPOS, 0, 0), 10);
    // The display follows every 45 ticks; the user clicks Stop after the
    // second update.
    responder.StopProgressAt(1);
    // 20 ticks are enough for a poll but not for the 45 between display updates, so the counter
    // keeps its 10. The next 30 bring the sum to 50, and the display follows.
    Ticks(20);
    EXPECT_EQ(UpdateProgress(p, 20), 1) << "polled, not yet displayed";
    EXPECT_EQ(Counter(p), "10");
    Ticks(30);
    EXPECT_EQ(UpdateProgress(p, 30), 0);
    EXPECT_EQ(Counter(p), "30");
    EXPECT_EQ(r->cancelled, 1);
    EXPECT_EQ(CurrentCursorKind(), 4) << "the cancelled state shows the watch";
    End(&p);
}

TEST_F(ProgressTest, TwoUpdatesWithinSixTicksPollOnce) {
    ProgressRef p = nullptr;
    // A busy state without a dialog gets a fixed handle instead of a record, and the handle itself
    // says whether Escape may cancel it. UpdateProgress and EndProgress accept it like any other.
    BeginBusy(&p, 1);
    EXPECT_EQ(p, kBusyHandleEscape);
    // This first update polls and so starts the throttle's interval, which the next two steps
    // measure.
    EXPECT_EQ(UpdateProgress(p, 0), 1);
    plat::SetKeyDown(VK_ESCAPE, true);
    // After 6 ticks the keys are still not looked at, although Escape is down; the seventh tick
    // ends the interval and the cancel comes through.
    Ticks(6);
    EXPECT_EQ(UpdateProgress(p, 0), 1) << "within the throttle: no look at the keys";
    Ticks(1);
    EXPECT_EQ(UpdateProgress(p, 0), 0);
    End(&p);
    // A busy state that may not be cancelled ignores Escape.
    BeginBusy(&p, 0);
    EXPECT_EQ(p, BusyHandlePlain());
    Ticks(7);
    EXPECT_EQ(UpdateProgress(p, 0), 1);
    End(&p);
}

TEST_F(ProgressTest, ARangeOfUnknownLengthMovesItsHatchAndCounts) {
    ProgressRef p = nullptr;
    StartProgress(&p, 1, kReplacing, 0, 0);
    // Asking for the dialog creates it without the wait of 240 ticks, which the tests below use to
    // get at its items.
    ASSERT_NE(GetProgressDialog(p), nullptr) << "shown at once when asked for";
    EXPECT_EQ(Bar(p).bar, nullptr) << "no platform bar without a total";
    EXPECT_EQ(Counter(p), "") << "0 of 0 to 0 shows nothing";
    const int16_t phase = Bar(p).hatchPhase;
    // Seven ticks pass the throttle but not the 45 of the display, so the poll moves the hatch by
    // one step while the counter waits.
    Ticks(7);
    UpdateProgress(p, 5);  // no display update yet: the hatch moves all the same
    EXPECT_EQ(Bar(p).hatchPhase, phase + 1);
    Ticks(46);
    UpdateProgress(p, 6);
    EXPECT_EQ(Counter(p), "6");
    // Moving by a delta keeps the hatch's phase.
    const int16_t now = Bar(p).hatchPhase;
    // The amount of 3 leaves the value at 0 as well, since the range 0 to 0 has nowhere to move
    // to.
    AdvanceProgress(Record(p)->dialog, kBar, 3);
    EXPECT_EQ(Bar(p).hatchPhase, now);
    EXPECT_EQ(Bar(p).value, 0);
    End(&p);
}

TEST_F(ProgressTest, ANewRangeRestartsTheWaitAndAPendingTextShowsWithTheDialog) {
    ProgressRef p = nullptr;
    StartProgress(&p, 0, kChecking, 0, 0);
    // As the engine does: the file's name for the title, the step's text.
    const uint8_t name[] = "\x09Sales.QZ3";
    // No dialog exists yet, so the texts are kept with the record and applied when it is created;
    // the first one ends up as its title. The leading byte of name is its count, 9.
    SetProgressParamTexts(p, name, nullptr, nullptr, nullptr);
    SetProgressText(p, 2, 284, 8);
    Ticks(200);
    // The new range starts the wait again. After the next 200 ticks 400 have passed since the
    // start but only 200 since this call, so there is no dialog; 41 more make 241 and it appears.
    SetProgressRange(p, 0, 50);
    Ticks(200);
    UpdateProgress(p, 1);
    EXPECT_EQ(Record(p)->dialog, nullptr) << "200 ticks since the new range";
    Ticks(41);
    UpdateProgress(p, 2);
    ASSERT_NE(Record(p)->dialog, nullptr);
    // GetItemString works on the current dialog, so the progress dialog is made current for the
    // one call and the earlier one put back.
    DialogPtr was = SetCurrentDialog(Record(p)->dialog);
    EXPECT_EQ(GetItemString(2), "Scanning for unused blocks...");
    SetCurrentDialog(was);
    EXPECT_EQ(Record(p)->cancelItem, 0);
    EXPECT_EQ(Record(p)->barItem, 3);
    char title[64] = "";
    GetWindowTextA(Record(p)->dialog, title, sizeof title);
    EXPECT_STREQ(title, "Sales.QZ3");
    End(&p);
}

TEST_F(ProgressTest, AScriptThatLetsNoUserCancelHidesTheButtonAndIgnoresEscape) {
    // The script object is local, so its destructor restores the services when the test body ends,
    // before TearDown runs.
    RunningScript script(false);
    ProgressRef p = nullptr;
    StartProgress(&p, 1, kReplacing, 0, 10);
    // The caller asked for a cancellable state, but the script's refusal wins. That is also why
    // the cursor is the watch, kind 4, and not kind 3.
    EXPECT_EQ(Record(p)->cancellable, 0);
    EXPECT_EQ(CurrentCursorKind(), 4);
    ASSERT_NE(GetProgressDialog(p), nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(Record(p)->dialog, kStop)));
    plat::SetKeyDown(VK_ESCAPE, true);
    Ticks(7);
    EXPECT_EQ(UpdateProgress(p, 1), 1);
    EndProgress(&p);
}

TEST_F(ProgressTest, ParameterTextsAreCutToSixtyThreeCharacters) {
    // The first byte is the count of 100, and the characters follow from index 1.
    uint8_t longText[101] = {100};
    std::fill(longText + 1, longText + 101, uint8_t('x'));
    ProgressRef p = nullptr;
    StartProgress(&p, 1, kReplacing, 0, 1);
    SetProgressParamTexts(p, longText, nullptr, nullptr, nullptr);
    const auto& kept = Record(p)->paramTexts[0];
    EXPECT_EQ(kept[0], 63);
    // Index 0 holds the count, so the characters 61 to 63 start at offset 61. The dots are part of
    // the 63, which leaves 60 characters of the text itself.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.data()) + 61, 3), "...");
    End(&p);
}

TEST_F(ProgressTest, KeysTellEscapeAndDelete) {
    // The low byte of the message is the character and the next byte the key's code. Character 27
    // comes from two keys, so only the code tells them apart: 53 is Escape and 71 counts as a
    // delete key.
    const struct {
        uint32_t message;
        bool escape, del;
    } cases[] = {
        {27 | (53 << 8), true, false},   // the Escape key
        {27 | (71 << 8), false, true},   // character 27 from another key
        {8 | (51 << 8), false, true},    // backspace
        {127 | (117 << 8), false, true}, // forward delete
        {'a' | (0 << 8), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(IsEscapeKey(c.message), c.escape);
        EXPECT_EQ(IsDeleteKey(c.message), c.del);
    }
}

TEST_F(ProgressTest, EscapeTakesTheKeysTypedBeforeItAndKeepsTheRest) {
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    for (const WPARAM key : {WPARAM('A'), WPARAM(VK_ESCAPE), WPARAM('B')})
        plat::QueueInputMessage(w, WM_KEYDOWN, key);
    // Finding the Escape also takes the A queued ahead of it, while the B typed afterwards has to
    // stay for whoever reads the queue next.
    EXPECT_TRUE(CheckEscapeKey());
    std::vector<WPARAM> left;
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) left.push_back(m.wParam);
    EXPECT_EQ(left, std::vector<WPARAM>{'B'});
    // Without an Escape every key stays.
    plat::QueueInputMessage(w, WM_KEYDOWN, 'C');
    EXPECT_FALSE(CheckEscapeKey());
    EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM('C'));
    DestroyWindow(w);
}

// The function pointers themselves are compared, so two entries swapped by mistake are found even
// where their signatures would allow it.
TEST_F(ProgressTest, TheEngineGetsTheEightCallsInItsOrder) {
    AssistsCallbacks c{};
    FillAssistsCallbacks(&c);
    EXPECT_EQ(c.beginBusy, &BeginBusy);
    EXPECT_EQ(c.startProgress, &StartProgress);
    EXPECT_EQ(c.endProgress, &EndProgress);
    EXPECT_EQ(c.updateProgress, &UpdateProgress);
    EXPECT_EQ(c.setProgressRange, &SetProgressRange);
    EXPECT_EQ(c.setProgressText, &SetProgressText);
    EXPECT_EQ(c.setProgressParamTexts, &SetProgressParamTexts);
    EXPECT_EQ(c.getProgressWindow, &GetProgressDialog);
}

TEST_F(ProgressTest, BarBoundsAreHalvedTogetherKeepingTheirSigns) {
    // The shift says how often both bounds are halved until they fit into 16 signed bits. 100000
    // halved once is 50000, still above 32767, and halved twice 25000, hence 2. The bounds may
    // come in either order, and equal ones give no bar.
    const struct {
        int32_t from, to;
        int16_t shift;
        bool bar;
        int32_t low, high;
    } cases[] = {
        {0, 100, 0, true, 0, 100},
        {0, 100000, 2, true, 0, 25000},
        {-100000, 0, 2, true, -25000, 0},  // a negative bound stays negative
        {100000, -70000, 2, true, -17500, 25000},
        {0, 0, 0, false, 0, 0},
        {5, 5, 0, false, 0, 0},
    };
    ProgressRef p = nullptr;
    StartProgress(&p, 1, kReplacing, 0, 1);
    const DialogPtr d = GetProgressDialog(p);
    ASSERT_NE(d, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        EXPECT_EQ(ProgressShift(c.from, c.to), c.shift);
        // The same item is set up anew for each case, so a shift or a bar from the case before
        // must not carry over.
        InstallProgressItem(d, kBar, c.from, c.to);
        ProgressItemState s;
        ASSERT_TRUE(GetProgressItem(d, kBar, &s));
        // For equal bounds it does not matter whether the bar is missing or merely hidden, so both
        // count as no bar.
        EXPECT_EQ(s.bar != nullptr && IsWindowVisible(s.bar), c.bar);
        if (!c.bar) continue;
        // With TRUE the message returns the lower limit and with FALSE the upper one.
        EXPECT_EQ(SendMessageA(s.bar, PBM_GETRANGE, TRUE, 0), c.low);
        EXPECT_EQ(SendMessageA(s.bar, PBM_GETRANGE, FALSE, 0), c.high);
        EXPECT_EQ(SendMessageA(s.bar, PBM_GETPOS, 0, 0), c.low);
        // The value passed is above both bounds in each case. The item keeps its value in full
        // units, so 0 to 100000 gives 100000 although the bar itself ends at 25000.
        SetProgressValue(d, kBar, c.to + 1000000, c.from, c.to);
        ASSERT_TRUE(GetProgressItem(d, kBar, &s));
        EXPECT_EQ(s.value, std::max(c.from, c.to)) << "clamped into the bounds";
    }
    End(&p);
}

TEST_F(ProgressTest, AWatchOverTheBusyCursorStaysCancellableAndPopsKeepTheirDelay) {
    PushCursor(3);
    EXPECT_TRUE(CursorWaiting());
    Ticks(20);
    // Kind 4 pushed over kind 3 takes a place on the stack but shows as 3, so it needs a pop of
    // its own.
    PushCursor(4);
    EXPECT_EQ(CurrentCursorKind(), 3) << "a cancellable busy state stays cancellable";
    PushCursor(0);
    Ticks(10);
    // The delay of 45 ticks started with the first push and went on beneath the others: 20 and 10
    // are gone, so 15 are left. 14 more keep it waiting, and a further 2 end it.
    PopCursor();
    EXPECT_EQ(CurrentCursorKind(), 3);
    EXPECT_TRUE(CursorWaiting()) << "15 of its 45 ticks are left";
    Ticks(14);
    AnimateCursor();
    EXPECT_TRUE(CursorWaiting());
    Ticks(2);
    AnimateCursor();
    EXPECT_FALSE(CursorWaiting());
    // Three cursors were pushed and one popped, so two pops remain to reach the starting depth.
    PopCursor();
    PopCursor();
    EXPECT_EQ(CursorDepth(), depth_);
}

TEST_F(ProgressTest, PushesBeyondTheStackPopWithoutLosingTheOuterCursors) {
    const int16_t start = CurrentCursorKind();
    // The 22 pushes are more than the stack holds. The surplus is not stored but has to be
    // counted, as the 22 pops would otherwise reach below the start and take the outer cursors.
    // Alternating kinds make neighbouring entries differ.
    for (int i = 0; i < 22; ++i) PushCursor(int16_t(i % 2 ? 7 : 6));
    EXPECT_EQ(CursorDepth(), kCursorStackDepth);
    for (int i = 0; i < 22; ++i) PopCursor();
    EXPECT_EQ(CursorDepth(), depth_);
    EXPECT_EQ(CurrentCursorKind(), start);
    // A pop too many at the bottom changes nothing.
    PopCursor();
    EXPECT_EQ(CurrentCursorKind(), start);
}

}  // namespace
