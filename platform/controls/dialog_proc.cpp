// DefDlgProcA: the dialog class's procedure. The application's DLGPROC sees
// each message first; what it leaves is handled here.
#include "controls/dialog_create.h"
#include "controls/dialog_state.h"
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
    const bool edit = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(edit ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_3DFACE));
    return GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_3DFACE);
}

LRESULT DefaultDialog(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    DialogState* s = FindDialog(dlg);
    switch (msg) {
        case WM_ACTIVATE:
            if (!s) break;
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(dlg, focus)) s->savedFocus = focus;
            } else {
                HWND to = s->savedFocus && IsChild(dlg, s->savedFocus)
                              ? s->savedFocus
                              : GetNextDlgTabItem(dlg, nullptr, FALSE);
                if (to)
                    SetFocus(to);
                else
                    SetFocus(dlg);
            }
            return 0;
        case WM_SETFOCUS:
            if (s && s->savedFocus && IsChild(dlg, s->savedFocus)) SetFocus(s->savedFocus);
            return 0;
        case WM_CLOSE:
            PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
            return 0;
        case WM_ERASEBKGND: {
            // The dialog's own colour: its WM_CTLCOLORDLG answer.
            auto dc = reinterpret_cast<HDC>(wp);
            auto brush = reinterpret_cast<HBRUSH>(
                SendMessageA(dlg, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(dlg)));
            RECT r;
            GetClientRect(dlg, &r);
            FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
            return 1;
        }
        case WM_SETFONT:
            if (s) s->font = reinterpret_cast<HFONT>(wp);
            return 0;
        case WM_GETFONT:
            return s ? reinterpret_cast<LRESULT>(s->font) : 0;
        case DM_GETDEFID:
            return s && s->defId ? MAKELONG(s->defId, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            if (!s) return FALSE;
            s->defId = static_cast<int>(wp);
            ShowDefaultButton(dlg, GetFocus());
            return TRUE;
        case WM_NEXTDLGCTL: {
            HWND to = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                                 : GetNextDlgTabItem(dlg, GetFocus(), wp != 0);
            if (to) FocusDialogControl(dlg, to);
            return 0;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<LRESULT>(FaceColours(reinterpret_cast<HDC>(wp), msg));
        case WM_NCDESTROY:
            ForgetDialog(dlg);
            break;
        default:
            break;
    }
    return DefWindowProcA(dlg, msg, wp, lp);
}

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
    return DefaultDialog(hDlg, Msg, wParam, lParam);
}

}  // extern "C"
