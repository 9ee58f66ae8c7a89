// The modal state: the busy tests, the help context of the dialog up and
// what the frame and document windows refuse while a dialog is up.
#include <gtest/gtest.h>

#include <functional>

#include "app/support/app_busy.h"
#include "app/support/dialog_manager.h"
#include "app/support/frame_filter.h"
#include "app/support/help_contexts.h"
#include "app/support/script_services.h"
#include "app_fixture.h"
#include "win/controls.h"
#include "win/frames.h"
#include "win/messages.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/windows.h"

namespace {

using apptest::AppTest;
using ModalStateTest = AppTest;

constexpr int16_t kOmitMultiple = 515;

// Stands in for a script that is paused while not running, so a busy answer obtained with it
// installed can come only from the pause.
class PausedScript final : public ScriptServices {
  public:
    bool ScriptRunning() override { return false; }
    bool ScriptPaused() override { return true; }
    bool UserMayAbort() override { return true; }
    int16_t LastError() override { return 0; }
    void SetLastError(int16_t) override {}
};

TEST_F(ModalStateTest, BusyWhileADialogIsUpAHookIsSetOrAScriptIsPaused) {
    EXPECT_FALSE(IsAppBusy());
    EXPECT_FALSE(IsModalWindowUp());
    PausedScript paused;
    // The installer keeps a pointer to this local object and returns the services it replaces.
    // They must go back in before the test ends, or the application would be left with a dangling
    // pointer.
    ScriptServices* was = InstallScriptServices(&paused);
    EXPECT_TRUE(IsAppBusy());  // no dialog up: the paused script alone
    EXPECT_FALSE(IsModalWindowUp());
    InstallScriptServices(was);

    DialogPtr dialog = OpenDialog(kOmitMultiple, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsAppBusy());
    EXPECT_TRUE(IsModalWindowUp());
    DisposeDialog(&dialog);
    EXPECT_FALSE(IsAppBusy());

    // A plain popup that is never shown is enough here: setting it as the hook is what makes the
    // application count as modal, not the window's existence.
    HWND modeless = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    SetModelessDialogHook(modeless);
    EXPECT_EQ(GetModelessDialogHook(), modeless);
    EXPECT_TRUE(IsAppBusy());
    EXPECT_TRUE(IsModalWindowUp());
    // The hook is cleared before the window goes, so it never names a destroyed window.
    SetModelessDialogHook(nullptr);
    DestroyWindow(modeless);
    EXPECT_FALSE(IsAppBusy());
}

TEST_F(ModalStateTest, HelpContextOfTheDialogOrTheContextStack) {
    // The expected value has 0xFFFF in the high word and the id in the low word: 77 is 0x4D,
    // giving 0xFFFF004D, and template 515 is 0x203, giving 0xFFFF0203. When both a pushed context
    // and a dialog are there, the pushed one wins.
    const struct {
        int16_t dialog;  // template; -1 none; 0 a dialog without its id
        int16_t top;     // help context pushed, 0 none
        int32_t context;
        bool found;
    } cases[] = {
        {-1, 0, 0, false},
        {-1, 77, int32_t(0xFFFF004D), true},
        {kOmitMultiple, 0, int32_t(0xFFFF0203), true},
        {kOmitMultiple, 77, int32_t(0xFFFF004D), true},
        {0, 77, 0, false},  // not owned by the frame
    };
    for (const auto& c : cases) {
        // The context stack outlives a case, so each one starts from an empty stack; otherwise a
        // 77 pushed earlier would answer for the template's own id.
        ResetHelpContextsForTest();
        if (c.top) PushHelpContext(c.top);
        DialogPtr dialog = nullptr;
        // A value of -1 opens nothing, while 0 opens the same template with the flag that leaves
        // its id out. In that last case not even the pushed 77 is reported.
        if (c.dialog >= 0)
            dialog =
                OpenDialog(kOmitMultiple, c.dialog ? uint16_t(0) : uint16_t(kDialogNoTemplateId));
        int32_t context = 0;
        EXPECT_EQ(GetDialogHelpContext(&context), c.found) << c.dialog << " " << c.top;
        if (c.found) {
            EXPECT_EQ(context, c.context) << c.dialog << " " << c.top;
        }
        DisposeDialog(&dialog);
    }
    ResetHelpContextsForTest();
}

// Leaves all messages to the system's default handling. The filter is called directly by the test,
// so this procedure has no part in the refusals.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ModalStateTest, WithADialogUpTheFrameRefusesItsCloseBoxAndCaption) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "QxFilteredFrame";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "QxFilteredFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 50, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    RECT r;
    GetWindowRect(frame, &r);
    // Takes the middle of the caption: half the width across, then down by the frame's thickness
    // and half the caption's height. With the left edge at 50 and a width of 400, x is 250. These
    // are screen coordinates, as hit tests and nonclient mouse messages carry them.
    const LPARAM caption =
        MAKELPARAM((r.left + r.right) / 2,
                   r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    const LPARAM client = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The kind of window decides how much is refused. The frame gives up its caption but still
    // answers a hit test in the client area, while a document window refuses that too. Painting
    // passes for both, so windows under a dialog can still redraw.
    const struct {
        bool dialogUp;
        int kind;
        UINT message;
        LPARAM lParam;
        bool swallowed;
    } cases[] = {
        {false, kFilterFrame, WM_CLOSE, 0, false},
        {true, kFilterFrame, WM_CLOSE, 0, true},
        {true, kFilterFrame, WM_NCLBUTTONDOWN, caption, true},
        {true, kFilterFrame, WM_NCHITTEST, caption, true},
        {true, kFilterFrame, WM_NCHITTEST, client, false},
        {true, kFilterFrame, WM_PAINT, 0, false},
        {true, kFilterDocument, WM_SYSCOMMAND, 0, true},
        {true, kFilterDocument, WM_NCHITTEST, client, true},
        {true, kFilterDocument, WM_PAINT, 0, false},
    };
    for (const auto& c : cases) {
        DialogPtr dialog = c.dialogUp ? OpenDialog(kOmitMultiple, 0) : nullptr;
        // The filter gets the message by address and reports a swallowed one by setting it to 0,
        // so it works on a copy and the table keeps the original for the checks below.
        UINT message = c.message;
        const LRESULT result = FilterFrameMessage(frame, nullptr, &message, 0, c.lParam, c.kind);
        EXPECT_EQ(message == 0, c.swallowed) << c.kind << " " << c.message;
        if (c.message == WM_NCHITTEST && c.swallowed) {
            EXPECT_EQ(result, HTNOWHERE);
        }
        DisposeDialog(&dialog);
    }
    DestroyWindow(frame);
}

}  // namespace
