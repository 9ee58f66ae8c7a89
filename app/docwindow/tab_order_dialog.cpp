// The modeless Set Tab Order dialog beside the layout: its buttons switch
// the mode's submodes, its count text follows the numbered boxes, OK
// stores the order and Cancel or the close box leaves it as it was.
#include <algorithm>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_window_calls.h"
#include "app/docwindow/tab_order_set.h"
#include "app/layout/layout_editing.h"
#include "app/support/app_busy.h"
#include "app/support/menu_state_services.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "win/windows.h"

namespace {

// Runs the one modeless dialog that steers a window's tab order mode. Opening it locks the layout,
// creates and places the dialog, enters the mode and only then shows the window and hooks it in.
// Button clicks arrive through the dialog procedure and become submode changes, each followed by a
// redraw of the boxes and a new count. Every way of closing ends in CloseSetTabOrderDialog, which
// takes the dialog down before it hands the choice to ApplyTabOrder. The shared DialogState ties
// these steps together.
constexpr int16_t kTemplate = 25999;
// The first two values equal IDOK and IDCANCEL, the commands that the system's dialog handling
// sends for Enter and Escape. The radio buttons must stay adjacent, since CheckSubmodeRadio passes
// them as a range.
enum : int { kOk = 1, kCancel = 2, kRevert = 3, kEditRadio = 4, kCreateRadio = 5, kCountText = 8 };

// A non-null dialog means that the dialog is up, and window is then the document it works on.
// Closing clears both, while placed and lastTopLeft outlive it, so that the next opening returns
// to the same spot.
struct DialogState {
    HWND dialog = nullptr;
    DocumentRecord* window = nullptr;
    std::string countTemplate;
    bool placed = false;
    POINT lastTopLeft{};
};
DialogState& State() {
    static DialogState s;
    return s;
}

// The templates' control texts open with their item type's digit, which
// the dialog manager reads; this dialog runs on its own procedure.
void DropTypeDigits(HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char text[256] = {};
        GetWindowTextA(c, text, sizeof text);
        // Only one digit goes, so a text such as "12 fields" would become "2 fields".
        if (text[0] >= '0' && text[0] <= '9') SetWindowTextA(c, text + 1);
    }
}

// Replaces ^0 with the numbered count and ^1 with the total: "^0 of ^1" with 3 and 12 gives "3 of
// 12". Any other caret, also one at the end, is copied as it stands.
std::string Expanded(const std::string& pattern, int16_t numbered, int16_t total) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '^' && i + 1 < pattern.size() &&
            (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
            out += std::to_string(pattern[i + 1] == '0' ? numbered : total);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

void CheckSubmodeRadio(int item) {
    CheckRadioButton(State().dialog, kEditRadio, kCreateRadio, item);
}

void OnCommand(int item) {
    DocumentRecord* w = State().window;
    switch (item) {
        case kOk:
        case kCancel:
            CloseSetTabOrderDialog(item == kOk);
            break;
        case kRevert:
            SetTabOrderSubmode(w, kTabOrderDefault);
            DrawTabOrderBoxes(w, true);
            CheckSubmodeRadio(kEditRadio);
            // The count shown here is the total, not the mode's numbered count as in the Edit
            // case.
            UpdateTabOrderCount(TabOrderMode().total);
            break;
        case kEditRadio:
            // With Edit already checked the click is dropped, so the submode is not entered
            // afresh. Create has no such test and starts its count at 0 on each click.
            if (IsDlgButtonChecked(State().dialog, kEditRadio) == BST_CHECKED) break;
            CheckSubmodeRadio(kEditRadio);
            SetTabOrderSubmode(w, kTabOrderEdit);
            DrawTabOrderBoxes(w, true);
            UpdateTabOrderCount(TabOrderMode().numbered);
            break;
        case kCreateRadio:
            CheckSubmodeRadio(kCreateRadio);
            SetTabOrderSubmode(w, kTabOrderCreate);
            DrawTabOrderBoxes(w, true);
            UpdateTabOrderCount(0);
            break;
        default:
            break;
    }
}

}  // namespace

HWND SetTabOrderDialogWindow() {
    return State().dialog;
}

void OpenSetTabOrderDialog(DocumentRecord* window) {
    DialogState& s = State();
    if (!window || s.dialog || window->currentLayout < 0) return;
    if (!LockLayoutForEditing(window)) return;
    if (window->drawing.port) SetWindowPort(&window->drawing, kWholeWindowPart);
    SetUndoAction(window, 0);
    s.window = window;
    // WM_INITDIALOG arrives before this call returns, while s.dialog is still null; the procedure
    // therefore handles it without looking at the state.
    s.dialog = CreateDialogParamA(ResourceInstance, MAKEINTRESOURCEA(kTemplate), FrameWindow,
                                  SetTabOrderDialogProc, 0);
    if (!s.dialog) {
        s.window = nullptr;
        return;
    }
    // Has to come before the count text is read below, or its type digit would become part of the
    // template.
    DropTypeDigits(s.dialog);
    CheckSubmodeRadio(kEditRadio);
    char text[256] = {};
    GetDlgItemTextA(s.dialog, kCountText, text, sizeof text);
    // The pattern is kept because UpdateTabOrderCount overwrites the control's text with the
    // expanded one.
    s.countTemplate = text;
    if (!s.placed) {
        // Beside the layout at first: against the frame's right edge, so
        // that the boxes at the fields' left ends stay in sight.
        RECT frame{}, own{};
        GetWindowRect(FrameWindow, &frame);
        GetWindowRect(s.dialog, &own);
        // With a frame from 0 to 1200 and a dialog 300 wide, the left edge is 1200 - 300 - 24 =
        // 876. In a frame narrower than the dialog the maximum keeps it at the frame's left edge.
        s.lastTopLeft = {std::max(frame.left, frame.right - (own.right - own.left) - 24),
                         frame.top + 96};
        s.placed = true;
    }
    SetWindowPos(s.dialog, nullptr, s.lastTopLeft.x, s.lastTopLeft.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    int16_t numbered = 0, total = 0;
    // If the mode cannot be entered, the dialog and both state fields are undone, so that a later
    // opening is not turned away by the check at the top.
    if (!EnterTabOrderMode(window, &numbered, &total)) {
        DestroyWindow(s.dialog);
        s.dialog = nullptr;
        s.window = nullptr;
        return;
    }
    DrawTabOrderBoxes(window, true);
    UpdateTabOrderCount(numbered);
    MenuState().AdjustMenus(window, 0);
    ShowWindow(s.dialog, SW_SHOW);
    SetFocus(GetDlgItem(s.dialog, kOk));
    // Clicks in the layout go to the mode while the dialog is up.
    SetModelessDialogHook(s.dialog);
    TabOrderToolOn() = true;
}

INT_PTR CALLBACK SetTabOrderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            TrackModelessDialog(dialog, message, wParam);
            return TRUE;
        case WM_COMMAND:
            // Commands count only once s.dialog is set and until closing clears it; those sent
            // during creation or destruction are ignored.
            if (State().dialog != dialog) return FALSE;
            OnCommand(LOWORD(wParam));
            return LOWORD(wParam) >= kOk && LOWORD(wParam) <= kCreateRadio;
        case WM_CLOSE:
            if (State().dialog == dialog) CloseSetTabOrderDialog(false);
            return TRUE;
        case WM_ACTIVATEAPP:
        case WM_DESTROY:
            TrackModelessDialog(dialog, message, wParam);
            return FALSE;
        default:
            return FALSE;
    }
}

void UpdateTabOrderCount(int16_t numbered) {
    const DialogState& s = State();
    if (!s.dialog) return;
    SetDlgItemTextA(s.dialog, kCountText,
                    Expanded(s.countTemplate, numbered, TabOrderMode().total).c_str());
}

void CloseSetTabOrderDialog(bool apply) {
    DialogState& s = State();
    if (!s.dialog) return;
    RECT r{};
    // The position has to be read while the window still exists.
    GetWindowRect(s.dialog, &r);
    s.lastTopLeft = {r.left, r.top};
    s.placed = true;
    HWND dialog = s.dialog;
    // Cleared before the window is destroyed, so that messages sent meanwhile find no open dialog,
    // and count updates during ApplyTabOrder return at once.
    s.dialog = nullptr;
    DestroyWindow(dialog);
    s.countTemplate.clear();
    TabOrderToolOn() = false;
    // The hook is removed only if it is still this dialog's, which leaves one set by another
    // dialog in place.
    if (GetModelessDialogHook() == dialog) SetModelessDialogHook(nullptr);
    DocumentRecord* window = s.window;
    s.window = nullptr;
    if (window->drawing.port) SetWindowPort(&window->drawing, kWholeWindowPart);
    ApplyTabOrder(window, apply);
    MenuState().AdjustMenus(window, 0);
}

void DestroyTabOrderDialogForTest() {
    DialogState& s = State();
    if (s.dialog) DestroyWindow(s.dialog);
    // Forgets the remembered position too, so the next opening places the dialog by the frame
    // again. ApplyTabOrder is not called here.
    s = DialogState{};
}
