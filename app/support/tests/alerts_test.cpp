// The error reporter's alerts, the responder and the cursor kinds.
#include "app/support/alerts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/resource_access.h"
#include "app/support/responder.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "dialog_user.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "win/input.h"

namespace {

using apptest::AppTest;
using AlertsTest = AppTest;

// Answer 1 is Continue, after which EngineErrorAlert returns; answer 2 is Exit, which the test
// sees as a thrown FatalExitEvent.
TEST_F(AlertsTest, EngineErrorAlertNamesTheFileAndTheDiskProblem) {
    const FileSpec spec = Spec("Sales.QZ3");
    const struct {
        int16_t error;
        const char* text;
    } cases[] = {
        {10198, "Unable to read the disk."},
        {10199, "Unable to update the disk."},
        {10200, "The disk is full or the file has reached its maximum size."},
        {10201, "This file is damaged."},
    };
    for (const auto& c : cases) {
        responder.ExpectAlert(8, 1);
        EngineErrorAlert(c.error, &spec);
        const shell::AlertRequest& shown = responder.shown().back();
        EXPECT_EQ(shown.title, "Error in file \"Sales.QZ3\"");
        // A search that may only match at position 0 tests for a beginning, so the alert may say
        // more after the phrase.
        EXPECT_EQ(shown.text.rfind(c.text, 0), 0u) << c.error << ": " << shown.text;
        EXPECT_EQ(shown.buttons, (std::vector<std::string>{"&Continue", "&Exit"}));
    }
    responder.ExpectAlert(8, 2);
    // With no file given, the title falls back to "<unknown>".
    EXPECT_THROW(EngineErrorAlert(0, nullptr), apptest::FatalExitEvent);
    EXPECT_EQ(responder.shown().back().title, "Error in file \"<unknown>\"");
}

TEST_F(AlertsTest, AlertsAreRealDialogsWithTheirIconTitleAndBeep) {
    // The leading 11 is the length byte of the text that follows.
    const uint8_t message[] = {11, 'O', 'u', 't', ' ', 'o', 'f', ' ', 'l', 'u', 'c', 'k'};
    ParamText(message, nullptr, nullptr, nullptr);
    // The program's name is read from the string list, so the untitled case follows the resource
    // and not a literal written here.
    uint8_t appName[256];
    GetIndexedString(appName, 25002, 2);
    const std::string name(reinterpret_cast<const char*>(appName + 1), appName[0]);
    const struct {
        int16_t id, icon;
        const char* title;
        const char* text;
    } cases[] = {
        {9999, kStopIcon, "Quindoral Pro", "Out of luck"},
        {10000, kCautionIcon, "Quindoral Pro", "Out of luck"},
        // No title of its own: the program's name.
        {1003, kNoteIcon, name.c_str(),
         "\"Out of luck\" could not be found and is required to complete this operation."},
    };
    for (const auto& c : cases) {
        responder.ExpectAlert(c.id, 1);
        // The beep count keeps running across alerts, so each case compares with the value just
        // before it and expects exactly one more.
        const unsigned beeps = plat::MessageBeepCount();
        EXPECT_EQ(Alert(c.id, c.icon), 1) << c.id;
        EXPECT_EQ(plat::MessageBeepCount(), beeps + 1) << c.id;
        // The alert's dialog must be gone by the time Alert returns, or the next case would find
        // it still current.
        EXPECT_EQ(GetCurrentDialog(), nullptr);
        const shell::AlertRequest& shown = responder.shown().back();
        EXPECT_EQ(shown.icon, c.icon) << c.id;
        EXPECT_EQ(shown.title, c.title) << c.id;
        EXPECT_EQ(shown.text, c.text) << c.id;
        EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"}) << c.id;
    }
}

// Here the alerts are answered by real key presses from an idle hook, not by the scripted
// responder, so the path from key to button is tested too.
TEST_F(AlertsTest, KeysAnswerAnAlertThroughItsDefaultAndCancelButtons) {
    const struct {
        int16_t id;
        int key;
        int16_t item;
    } cases[] = {
        {9999, VK_RETURN, 1},
        {9999, VK_ESCAPE, 1},  // no cancel button: OK
        {11, VK_RETURN, 1},
        {11, VK_ESCAPE, 2},
    };
    for (const auto& c : cases) {
        plat::SetIdleHook(
            [&](const plat::IdleState& state) {
                // The key is held back until the alert is both the current dialog and the active
                // window; pressed earlier, it would not reach the alert.
                if (!GetCurrentDialog() || state.active != GetCurrentDialog()) return false;
                plat::PressKey(c.key);
                return true;
            },
            [](const std::string& description) { ADD_FAILURE() << description; });
        EXPECT_EQ(RunAlert(c.id, kStopIcon), c.item) << c.id << " key " << c.key;
    }
    // The loop's hook refers to its case by reference, and that case is gone once the loop ends,
    // so the hook is replaced by one that lets the responder act again.
    plat::SetIdleHook(
        [this](const plat::IdleState& state) {
            return responder.ActOn(state) || apptest::AnswerCurrentDialog(state);
        },
        [](const std::string& description) { ADD_FAILURE() << description; });
}

// Covers two ways for an alert not to appear: the no-alerts mode, which records the id, and a
// template that does not exist, which records nothing. Both answer 0 without a beep.
TEST_F(AlertsTest, NothingIsShownWithoutAlertsOrATemplateAndTheAnswerIsNone) {
    const unsigned beeps = plat::MessageBeepCount();
    SetNoAlertsMode(true);
    EXPECT_EQ(Alert(1003, kStopIcon), 0);
    EXPECT_EQ(LastSuppressedAlert(), 1003);
    // Reported errors behave as if their alert had been shown.
    ReportErrorWithNumber(3952, -1069);
    // The recorded id is that of the alert used for the report, 3001, not the error code 3952.
    EXPECT_EQ(LastSuppressedAlert(), 3001);
    SetNoAlertsMode(false);
    EXPECT_EQ(Alert(31999, kStopIcon), 0);  // no such template
    // Still the id from before: the failed lookup of 31999 must not replace it.
    EXPECT_EQ(LastSuppressedAlert(), 3001);
    EXPECT_TRUE(responder.shown().empty());
    EXPECT_EQ(plat::MessageBeepCount(), beeps);
    EXPECT_EQ(GetCurrentDialog(), nullptr);
}

// Codes 0 and 1 produce no alert at all, while 3952 has a message, to which the extra number is
// added in parentheses.
TEST_F(AlertsTest, ReportErrorShowsOnlyCodesWithAMessage) {
    ReportError(0);
    ReportError(1);
    EXPECT_TRUE(responder.shown().empty());
    responder.ExpectAlert(3001, 1);
    ReportErrorWithNumber(3952, -1069);
    EXPECT_EQ(responder.shown().back().text,
              "Communication with the host was interrupted and could not be re-established. "
              "(-1069)");
}

TEST_F(AlertsTest, DefaultResponderPressesTheDefaultButtonAndLogsTheText) {
    // Taking the responder away leaves the default one to answer; no alert is expected through the
    // fixture here.
    shell::SetResponder(nullptr);
    // Drains earlier output, so that the search below can only find the text logged by this alert.
    plat::TakeDebugOutput();
    const FileSpec spec = Spec("A.QZ3");
    EngineErrorAlert(10199, &spec);  // Continue: returns
    EXPECT_NE(plat::TakeDebugOutput().find("Alert 8: Unable to update the disk."),
              std::string::npos);
}

TEST_F(AlertsTest, ParamTextsFillEveryMarker) {
    const uint8_t a[] = {3, 'o', 'n', 'e'};
    ParamText(a, nullptr, nullptr, nullptr);
    responder.ExpectAlert(3001, 1);
    Alert(3001, -1);
    // The parentheses belong to the alert's own text, so finding "(one)" shows that the marker
    // between them was replaced.
    EXPECT_NE(responder.shown().back().text.find("(one)"), std::string::npos);
    SetErrorParams(nullptr, -43);
    // Two results without a message of their own, one negative and one positive, share the general
    // code 800.
    EXPECT_EQ(MapSystemError(-34), 800);
    EXPECT_EQ(MapSystemError(1), 800);
    // Open failures and the engine's damage codes have messages of their
    // own; any other result is a file that could not be opened.
    for (const auto& [error, code] :
         std::initializer_list<std::pair<int16_t, int16_t>>{{-42, 814},
                                                            {-43, 100},
                                                            {-54, 803},
                                                            {10198, 805},
                                                            {10205, 805},
                                                            {10206, 802},
                                                            {-39, 802}})
        EXPECT_EQ(MapSystemError(error), code) << error;
}

// Checks the frame counts first, then the timing and finally the stack of cursors. The clock is
// advanced by hand, so the frame steps are exact.
TEST_F(AlertsTest, CursorKindsCountTheirFramesAndAnimateInAboutThirtyTicks) {
    BuildCursorKindTable(ResourceInstance);
    const int16_t frames[kCursorKinds] = {1, 1, 1, 2, 1, 5, 2, 4, 1, 1, 1, 1, 1};
    for (int16_t kind = 0; kind < kCursorKinds; ++kind) {
        EXPECT_EQ(CursorKinds()[size_t(kind)].frames, frames[kind]) << kind;
        // These kinds take their first id in steps of 100: kind 3 starts at 1300 and kind 7 at
        // 1700.
        if (kind == 3 || kind >= 5) {
            EXPECT_EQ(CursorKinds()[size_t(kind)].firstId, 1000 + 100 * kind);
        }
    }
    EXPECT_EQ(CursorKinds()[4].firstId, 0x7F02);  // the system's watch

    PushCursor(8);  // one frame: it stands still
    plat::AdvanceClock(1000);
    AnimateCursor();
    EXPECT_EQ(CursorFrame(), 1);
    // Four frames: one step every 30 / 4 ticks, the cycle back to frame 1
    // (the waiting kind shows at once).
    PushCursor(7);
    AnimateCursor();
    EXPECT_EQ(CursorFrame(), 1);
    // At 60 ticks a second, 100 ms is 6 ticks, short of the 7.5 that one of four frames lasts.
    plat::AdvanceClock(100);  // 6 ticks: not yet past
    AnimateCursor();
    EXPECT_EQ(CursorFrame(), 1);
    int16_t seen[5] = {};
    // Each 150 ms is 9 ticks, enough for one step but not two, so every call moves on by a single
    // frame: from 1 to 2, 3, 4, back to 1, then 2.
    for (int16_t& f : seen) {
        plat::AdvanceClock(150);  // 9 ticks
        AnimateCursor();
        f = CursorFrame();
    }
    EXPECT_EQ(std::vector<int16_t>(seen, seen + 5), (std::vector<int16_t>{2, 3, 4, 1, 2}));
    PopCursor();
    EXPECT_EQ(CurrentCursorKind(), 8);
    // This pop removes kind 8 and leaves only the first entry, so the next one has nothing it may
    // remove and the arrow remains.
    PopCursor();
    PopCursor();  // the first entry stays
    EXPECT_EQ(CurrentCursorKind(), kArrowKind);
}

}  // namespace
