// The keyboard of a dialog: Tab and arrows among the controls, Enter and
// Escape, access keys; each control's WM_GETDLGCODE answer decides which
// keys it keeps for itself.
#include <algorithm>
#include <string>

#include "controls/dialog_state.h"
#include "win/char_case.h"
#include "win/input.h"
#include "win/sound.h"

namespace plat::controls {
namespace {

LONG StyleOf(HWND w) {
    return GetWindowLongA(w, GWL_STYLE);
}

bool Usable(HWND w) {
    return IsWindowVisible(w) && IsWindowEnabled(w);
}

// Gathers controls depth first in sibling order. A child with WS_EX_CONTROLPARENT is replaced by
// its own children and never listed itself, so Tab and access keys treat nested controls as if
// they lay directly in the dialog.
void Collect(HWND parent, std::vector<HWND>& out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            Collect(c, out);
        else
            out.push_back(c);
    }
}

// The character a control's "&" marks, upper-cased; 0 when none.
char AccessKey(HWND control) {
    char text[256];
    GetWindowTextA(control, text, sizeof text);
    for (const char* p = text; *p; ++p) {
        if (*p != '&') continue;
        // A doubled "&" is a literal ampersand, so both are passed over: "A && &B" gives 'B'.
        if (p[1] == '&') {
            ++p;
            continue;
        }
        if (!p[1]) return 0;
        char c = p[1];
        CharUpperBuffA(&c, 1);
        return c;
    }
    return 0;
}

bool IsPushButton(UINT code) {
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The control whose access key is `key`, starting after the focus; a static
// (or group box) hands over to the next control that is no static.
bool GoToAccessKey(HWND dlg, char key) {
    CharUpperBuffA(&key, 1);
    const std::vector<HWND> controls = DialogControls(dlg);
    const size_t n = controls.size();
    if (!n) return false;
    const auto at = std::find(controls.begin(), controls.end(), GetFocus());
    // Starting after the focus lets a repeated key cycle through controls that share it: with four
    // controls and the focus on index 1, the order is 2, 3, 0, 1.
    const size_t start = at == controls.end() ? 0 : static_cast<size_t>(at - controls.begin()) + 1;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (start + k) % n;
        HWND c = controls[i];
        if (!Usable(c)) continue;
        UINT code = DialogCode(c);
        // The SS_NOPREFIX bit has another meaning in a button's style, so a control answering both
        // static and button is not skipped.
        if ((code & DLGC_STATIC) && (StyleOf(c) & SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
        if (AccessKey(c) != key) continue;
        if (code & DLGC_STATIC) {
            c = nullptr;
            for (size_t j = 1; j < n && !c; ++j) {
                HWND next = controls[(i + j) % n];
                if (Usable(next) && !(DialogCode(next) & DLGC_STATIC)) c = next;
            }
            // The key matched a label, so it counts as used even when no usable control follows.
            if (!c) return true;
            code = DialogCode(c);
        }
        if (code & DLGC_BUTTON) {
            // A push button is clicked without moving the focus; other buttons take the focus
            // first.
            if (!IsPushButton(code)) FocusDialogControl(dlg, c);
            SendMessageA(c, BM_CLICK, 0, 0);
        } else {
            FocusDialogControl(dlg, c);
        }
        return true;
    }
    return false;
}

// Sends the WM_COMMAND a click would send. A disabled button only beeps, while an id without a
// button still sends the command with a null lParam, so Escape reaches a dialog that has no Cancel
// button.
void PressCommand(HWND dlg, int id) {
    HWND button = GetDlgItem(dlg, id);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// A focused push button wins over the dialog's default; IDOK serves when DM_GETDEFID names none.
int EnterCommand(HWND dlg) {
    HWND focus = GetFocus();
    if (focus && IsChild(dlg, focus) && IsPushButton(DialogCode(focus))) return GetDlgCtrlID(focus);
    const LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
    return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
}

// True means the key is used up; false lets IsDialogMessageA translate and dispatch it.
bool HandleKeyDown(HWND dlg, const MSG& m, UINT code) {
    const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
    switch (m.wParam) {
        case VK_TAB:
            if (wantsAll || (code & DLGC_WANTTAB)) return false;
            if (HWND to = GetNextDlgTabItem(dlg, m.hwnd, GetKeyState(VK_SHIFT) < 0))
                FocusDialogControl(dlg, to);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (wantsAll || (code & DLGC_WANTARROWS)) return false;
            const bool back = m.wParam == VK_LEFT || m.wParam == VK_UP;
            HWND to = GetNextDlgGroupItem(dlg, m.hwnd, back);
            if (!to || to == m.hwnd) return true;
            FocusDialogControl(dlg, to);
            // Arrows choose as they move among radio buttons, so the newly focused one is clicked
            // too.
            if (DialogCode(to) & DLGC_RADIOBUTTON) SendMessageA(to, BM_CLICK, 0, 0);
            return true;
        }
        case VK_RETURN:
            if (wantsAll) return false;
            PressCommand(dlg, EnterCommand(dlg));
            return true;
        case VK_ESCAPE:
            if (wantsAll) return false;
            PressCommand(dlg, IDCANCEL);
            return true;
        default:
            return false;
    }
}

}  // namespace

std::vector<HWND> DialogControls(HWND dlg) {
    std::vector<HWND> out;
    Collect(dlg, out);
    return out;
}

// With a message, the control sees the key and the MSG and can answer for that key; without one
// both parameters are zero and the answer is general.
UINT DialogCode(HWND control, const MSG* msg) {
    return static_cast<UINT>(
        SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// Gives the default look to the focused push button, else to the one DM_GETDEFID names, and takes
// it from the others. Buttons that already look right get no message, which spares them a redraw.
void ShowDefaultButton(HWND dlg, HWND focused) {
    const std::vector<HWND> controls = DialogControls(dlg);
    HWND look = nullptr;
    if (focused && IsPushButton(DialogCode(focused)) &&
        std::find(controls.begin(), controls.end(), focused) != controls.end()) {
        look = focused;
    } else {
        const LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) look = GetDlgItem(dlg, LOWORD(def));
    }
    for (HWND c : controls) {
        const UINT code = DialogCode(c);
        if (!IsPushButton(code)) continue;
        const bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
        if (isDefault != (c == look))
            SendMessageA(c, BM_SETSTYLE, c == look ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

// Moves the focus, selects the whole text where the control supports EM_SETSEL, then updates the
// default button in the dialog OwningDialog returns, or in dlg when it returns none.
void FocusDialogControl(HWND dlg, HWND control) {
    SetFocus(control);
    if (DialogCode(control) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
    HWND outer = OwningDialog(control);
    ShowDefaultButton(outer ? outer : dlg, control);
}

}  // namespace plat::controls

using namespace plat::controls;

extern "C" {

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    const std::vector<HWND> controls = DialogControls(hDlg);
    const size_t n = controls.size();
    if (!n) return nullptr;
    auto at = std::find(controls.begin(), controls.end(), hCtl);
    size_t start;
    if (at == controls.end())
        start = bPrevious ? 0 : n - 1;  // the search begins next to it: the first or the last
    else
        start = static_cast<size_t>(at - controls.begin());
    // k runs up to n, so a listed hCtl is itself tried last. Adding n before subtracting keeps the
    // unsigned index from wrapping: n = 5, start 0 and k = 1 give 4 going backward.
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = bPrevious ? (start + n - k) % n : (start + k) % n;
        HWND c = controls[i];
        if ((StyleOf(c) & WS_TABSTOP) && Usable(c)) return c;
    }
    return hCtl;
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    if (!hCtl || !IsChild(hDlg, hCtl)) return GetNextDlgTabItem(hDlg, hCtl, bPrevious);
    // The group: from the control with WS_GROUP at or before hCtl to the one
    // before the next WS_GROUP, among hCtl's siblings.
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(GetParent(hCtl), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    const size_t index =
        static_cast<size_t>(std::find(siblings.begin(), siblings.end(), hCtl) - siblings.begin());
    size_t first = index;
    while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
    size_t end = index + 1;
    while (end < siblings.size() && !(StyleOf(siblings[end]) & WS_GROUP)) ++end;
    const size_t n = end - first;
    // Steps wrap inside the group. With WS_GROUP on siblings 1 and 4 and hCtl at 3, first is 1,
    // end is 4 and n is 3: forward tries 1 first, backward 2. A group of one skips the loop.
    for (size_t k = 1; k < n; ++k) {
        const size_t offset = index - first;
        const size_t i = first + (bPrevious ? (offset + n - k) % n : (offset + k) % n);
        if (Usable(siblings[i])) return siblings[i];
    }
    return hCtl;
}

// FALSE means the message is not for this dialog and stays with the caller. Otherwise it has been
// consumed or dispatched here, so a caller that dispatched it again would deliver it twice.
BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !hDlg || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) return FALSE;
    MSG& m = *lpMsg;
    switch (m.message) {
        case WM_KEYDOWN: {
            const UINT code = DialogCode(m.hwnd, &m);
            if (HandleKeyDown(hDlg, m, code)) return TRUE;
            break;
        }
        case WM_CHAR: {
            const UINT code = DialogCode(m.hwnd, &m);
            const auto c = static_cast<char>(m.wParam);
            // Tab, Enter and Escape were keys already; a control that takes
            // no characters lets a plain access key through.
            if ((c == '\t' || c == '\r' || c == 0x1B) && !(code & DLGC_WANTALLKEYS) &&
                !(c == '\t' && (code & DLGC_WANTTAB)))
                return TRUE;
            // The BYTE cast keeps characters above 0x7F from comparing as negative where char is
            // signed. A space is no access key and goes on to the control.
            if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && static_cast<BYTE>(c) > ' ' &&
                GoToAccessKey(hDlg, c))
                return TRUE;
            break;
        }
        // No DialogCode check here: the access key works even from a control that wants
        // characters.
        case WM_SYSCHAR:
            if (GoToAccessKey(hDlg, static_cast<char>(m.wParam))) return TRUE;
            break;
        default:
            break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
    return TRUE;
}

}  // extern "C"
