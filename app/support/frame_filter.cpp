// The filter of the frame's, document windows' and palettes' messages
// while a dialog is up.
#include "app/support/frame_filter.h"

#include "app/support/file_dialogs.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
#include "win/frames.h"
#include "win/input.h"
#include "win/mdi.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/windows.h"

namespace {

using namespace dialogs;

// Decides, while a dialog is current, which messages the frame and the child windows may still act
// on. A message passes when it is left unchanged and 0 is returned; it is swallowed by setting it
// to 0, and the returned value is then its answer. FilterFrameMessage is the way in and chooses
// the frame's or the child's rules. Both read the shared dialog state, and the frame's side also
// keeps its activation bits.
constexpr UINT kFirstNonClientMouse = 0xA1, kLastNonClientMouse = 0xA9;

LRESULT Swallow(UINT* message, LRESULT result) {
    *message = 0;
    return result;
}

// A click on the inactive program brings its frame to the top.
void RaiseFrameOnClick(HWND frame) {
    // Hit tests also arrive when the mouse merely moves, so the button's down bit (0x8000) has to
    // tell a click from a move.
    if (!(State().activation & kAppActive) && (GetKeyState(VK_LBUTTON) & 0x8000) && frame)
        BringWindowToTop(frame);
}

bool KeepsCursor(DialogPtr dialog) {
    const DialogRecord* r = RecordOf(dialog);
    return r && (r->flags & kDialogKeepCursor);
}

void ActivateApp(bool active) {
    DialogState& s = State();
    if (!active) {
        // Leaving the program clears kAppActive alone; kFrameActivated keeps its value until a
        // non-client mouse message clears it.
        s.activation &= uint16_t(~kAppActive);
        return;
    }
    s.activation |= kAppActive | kFrameActivated;
    if (s.modelessHook)
        SetFocus(s.modelessHook);
    else if (s.current && (!InFileDialog || GetWindow(s.current, GW_OWNER) != FrameWindow))
        InvalidateRect(s.current, nullptr, TRUE);
}

LRESULT FilterFrame(HWND frame, HWND mdiClient, UINT* message, WPARAM wParam, LPARAM lParam) {
    DialogState& s = State();
    const UINT m = *message;
    if (m == WM_CLOSE) return Swallow(message, 0);
    if (m == WM_NCHITTEST) {
        RaiseFrameOnClick(frame);
        // FilterFrameMessage has already returned when there is no current dialog, so a null focus
        // cannot match here.
        if (GetFocus() == s.current) return 0;
        // The default procedure is asked at once because the decision rests on its hit code: the
        // client area (1) passes, while the menu bar (5) lies between 2 and 17 and becomes
        // HTNOWHERE.
        const LRESULT hit = DefFrameProcA(frame, mdiClient, m, wParam, lParam);
        // The caption, the borders and the caption's buttons are inert.
        if (hit >= HTCAPTION && hit <= HTBOTTOMRIGHT) return Swallow(message, HTNOWHERE);
        return 0;
    }
    if (m == WM_MOUSEACTIVATE) {
        s.activation |= kFrameActivated;
        return 0;
    }
    if (m >= kFirstNonClientMouse && m <= kLastNonClientMouse) {
        s.activation &= uint16_t(~kFrameActivated);
        return Swallow(message, 0);
    }
    if (m == WM_SETCURSOR && KeepsCursor(s.current)) return Swallow(message, TRUE);
    // TRUE to WM_NCACTIVATE lets the activation change go ahead, though the caption is not
    // redrawn.
    if ((s.activation & kDialogBelowVisible) && (m == WM_NCACTIVATE || m == WM_NCPAINT))
        return Swallow(message, TRUE);
    return 0;
}

LRESULT FilterChild(HWND window, UINT* message) {
    const DialogState& s = State();
    switch (*message) {
        case WM_NCHITTEST:
            RaiseFrameOnClick(FrameWindow);
            return Swallow(message, HTNOWHERE);
        case WM_SETCURSOR:
        case WM_MOUSEMOVE:
            return KeepsCursor(s.current) ? Swallow(message, TRUE) : 0;
        case WM_CHILDACTIVATE:
            return IsIconic(window) ? 0 : Swallow(message, 0);
        case WM_SYSCOMMAND:
            return Swallow(message, 0);
        default:
            return 0;
    }
}

}  // namespace

LRESULT FilterFrameMessage(HWND window, HWND mdiClient, UINT* message, WPARAM wParam, LPARAM lParam,
                           int windowKind) {
    // Handled ahead of the test for a current dialog, so the activation bits stay right when none
    // is up. The message itself is passed on.
    if (*message == WM_ACTIVATEAPP && windowKind == kFilterFrame) {
        ActivateApp(wParam != 0);
        return 0;
    }
    if (!State().current) return 0;
    return windowKind == kFilterFrame ? FilterFrame(window, mdiClient, message, wParam, lParam)
                                      : FilterChild(window, message);
}
