// DefDlgProcA: the dialog class's procedure. The application's DLGPROC sees
// each message first; what it leaves is handled here.
#include "controls/dialog_create.h"
#include "controls/dialog_state.h"
#include "plat/window_services.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace plat::controls {
namespace {

// Messages whose DLGPROC answer is the result itself rather than a flag
// with the result in DWL_MSGRESULT.
bool AnswersDirectly(UINT msg) {
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG;
}

HBRUSH FaceColours(HDC dc, UINT msg) {
    if (msg == WM_CTLCOLORSCROLLBAR) return ScrollTroughColours(dc);
    const bool edit = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(edit ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_3DFACE));
    return GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_3DFACE);
}

// WM_ACTIVATE: a dialog losing the activation keeps the control that had
// the focus; gaining it, it gives the focus back there (else to its first
// tab stop, else to itself).
LRESULT OnActivate(DialogState& s, WPARAM wp, LPARAM) {
    const HWND dlg = s.hwnd;
    if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(dlg, focus)) s.savedFocus = focus;
        return 0;
    }
    HWND to = s.savedFocus && IsChild(dlg, s.savedFocus) ? s.savedFocus
                                                         : GetNextDlgTabItem(dlg, nullptr, FALSE);
    SetFocus(to ? to : dlg);
    return 0;
}

// WM_SETFOCUS: the focus goes on to the control that last had it.
LRESULT OnSetFocus(DialogState& s, WPARAM, LPARAM) {
    if (s.savedFocus && IsChild(s.hwnd, s.savedFocus)) SetFocus(s.savedFocus);
    return 0;
}

// WM_CLOSE: the dialog is told IDCANCEL (BN_CLICKED from its Cancel
// button, if it has one), as Escape does.
LRESULT OnClose(DialogState& s, WPARAM, LPARAM) {
    PostMessageA(s.hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(s.hwnd, IDCANCEL)));
    return 0;
}

// WM_ERASEBKGND: the dialog's own colour, its WM_CTLCOLORDLG answer.
LRESULT OnEraseBkgnd(DialogState& s, WPARAM wp, LPARAM) {
    auto dc = reinterpret_cast<HDC>(wp);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(s.hwnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(s.hwnd)));
    RECT r;
    GetClientRect(s.hwnd, &r);
    FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    return 1;
}

// WM_SETFONT: the font the dialog's controls were given (WM_GETFONT's).
LRESULT OnSetFont(DialogState& s, WPARAM wp, LPARAM) {
    s.font = reinterpret_cast<HFONT>(wp);
    return 0;
}

// WM_GETFONT: the dialog's font, NULL for the system font.
LRESULT OnGetFont(DialogState& s, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(s.font);
}

// DM_GETDEFID: the default push button's id with DC_HASDEFID, or 0.
LRESULT OnGetDefId(DialogState& s, WPARAM, LPARAM) {
    return s.defId ? MAKELONG(s.defId, DC_HASDEFID) : 0;
}

// DM_SETDEFID: the default push button by id, the buttons' look following.
LRESULT OnSetDefId(DialogState& s, WPARAM wp, LPARAM) {
    s.defId = static_cast<int>(wp);
    ShowDefaultButton(s.hwnd, GetFocus());
    return TRUE;
}

// WM_NEXTDLGCTL: the focus to the control lParam names, or to the next
// (wParam 0) or previous tab stop.
LRESULT OnNextDlgCtl(DialogState& s, WPARAM wp, LPARAM lp) {
    HWND to =
        LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(s.hwnd, GetFocus(), wp != 0);
    if (to) FocusDialogControl(s.hwnd, to);
    return 0;
}

// WM_CTLCOLOR*: the controls' colours, the window colour for edits and
// lists, the face colour for the rest.
template <UINT msg>
LRESULT OnCtlColor(DialogState&, WPARAM wp, LPARAM) {
    return reinterpret_cast<LRESULT>(FaceColours(reinterpret_cast<HDC>(wp), msg));
}

constexpr Route<DialogState> kRoutes[] = {
    {WM_NCDESTROY, OnNcDestroy<DialogState>},
    {WM_ACTIVATE, OnActivate},
    {WM_SETFOCUS, OnSetFocus},
    {WM_CLOSE, OnClose},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, OnGetFont},
    {DM_GETDEFID, OnGetDefId},
    {DM_SETDEFID, OnSetDefId},
    {WM_NEXTDLGCTL, OnNextDlgCtl},
    {WM_CTLCOLORMSGBOX, OnCtlColor<WM_CTLCOLORMSGBOX>},
    {WM_CTLCOLOREDIT, OnCtlColor<WM_CTLCOLOREDIT>},
    {WM_CTLCOLORLISTBOX, OnCtlColor<WM_CTLCOLORLISTBOX>},
    {WM_CTLCOLORBTN, OnCtlColor<WM_CTLCOLORBTN>},
    {WM_CTLCOLORDLG, OnCtlColor<WM_CTLCOLORDLG>},
    {WM_CTLCOLORSCROLLBAR, OnCtlColor<WM_CTLCOLORSCROLLBAR>},
    {WM_CTLCOLORSTATIC, OnCtlColor<WM_CTLCOLORSTATIC>},
};

}  // namespace

HWND OwningDialog(HWND control) {
    HWND dlg = nullptr;
    for (HWND w = GetParent(control); w; w = GetParent(w)) {
        if (!(GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) return FindDialog(w) ? w : dlg;
        if (FindDialog(w)) dlg = w;
        if (!(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) return dlg ? dlg : w;
    }
    return dlg;
}

HBRUSH ControlColours(HWND control, HDC dc, UINT ctlColorMessage) {
    HWND parent = GetParent(control);
    if (parent) {
        auto brush = reinterpret_cast<HBRUSH>(SendMessageA(parent, ctlColorMessage,
                                                           reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(control)));
        if (brush) return brush;
    }
    return FaceColours(dc, ctlColorMessage);
}

void NotifyParent(HWND control, UINT code) {
    HWND parent = GetParent(control);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                     reinterpret_cast<LPARAM>(control));
}

}  // namespace plat::controls

using namespace plat::controls;

extern "C" {

LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hDlg, DWL_DLGPROC));
    if (proc) {
        SetWindowLongPtrA(hDlg, DWL_MSGRESULT, 0);
        const INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (!IsWindow(hDlg)) return 0;
        if (AnswersDirectly(Msg)) {
            if (handled || Msg == WM_INITDIALOG) return handled;
        } else if (handled) {
            return GetWindowLongPtrA(hDlg, DWL_MSGRESULT);
        }
    }
    return Dispatch(kRoutes, hDlg, Msg, wParam, lParam);
}

}  // extern "C"
