// Modal dialogs: the owner disabled while the dialog's own message loop
// runs, WM_ENTERIDLE and the host's idle hook when nothing waits, EndDialog.
#include "controls/dialog_modal.h"

#include "controls/dialog_create.h"
#include "controls/dialog_state.h"
#include "win/errors.h"
#include "win/hooks.h"

namespace plat::controls {

namespace {
HWND TopLevel(HWND w) {
    while (w && (GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) w = GetParent(w);
    return w;
}
}  // namespace

INT_PTR RunModal(HWND dlg, HWND owner, const std::vector<HWND>& disable, int filter) {
    std::vector<HWND> disabled;
    for (HWND w : disable)
        if (w && w != dlg && IsWindowEnabled(w)) {
            EnableWindow(w, FALSE);
            disabled.push_back(w);
        }
    std::shared_ptr<DialogState> s = FindDialog(dlg);
    if (s && !s->ended) ShowWindow(dlg, SW_SHOWNORMAL);
    const bool idleMessages = !(GetWindowLongA(dlg, GWL_STYLE) & DS_NOIDLEMSG);
    for (;;) {
        s = FindDialog(dlg);
        if (!s || s->ended) break;
        MSG m;
        if (owner && idleMessages && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
            SendMessageA(owner, WM_ENTERIDLE, static_cast<WPARAM>(filter),
                         reinterpret_cast<LPARAM>(dlg));
        s = FindDialog(dlg);
        if (!s || s->ended) break;
        const BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(m.wParam));  // for the loop outside
            break;
        }
        if (got < 0) break;
        // The message-filter hooks see it first; one may swallow it.
        if (CallMsgFilterA(&m, filter)) continue;
        if (!IsDialogMessageA(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    s = FindDialog(dlg);
    const INT_PTR result = s && s->ended ? s->result : -1;
    // The owner is enabled before the dialog goes, so that activation
    // returns to it.
    for (HWND w : disabled)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    // EndDialog hid the dialog while its owner was still disabled: the
    // activation it had goes back to the owner now.
    HWND active = GetActiveWindow();
    const bool hadActivation = !active || active == dlg;
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (hadActivation && owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
    return result;
}

INT_PTR ModalDialog(HINSTANCE instance, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc,
                    LPARAM param, const std::string& detail) {
    HWND owner = TopLevel(parent);
    HWND dlg =
        MakeDialog(instance, bytes, size, owner, proc, param, DialogOptions{true, 0, detail});
    if (!dlg) return -1;
    return RunModal(dlg, owner, {owner}, MSGF_DIALOGBOX);
}

}  // namespace plat::controls

using namespace plat::controls;

extern "C" {

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    const BYTE* bytes;
    size_t size;
    if (!FindTemplate(hInstance, lpTemplateName, &bytes, &size)) return -1;
    return ModalDialog(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam,
                       TemplateDetail(lpTemplateName));
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, const void* hDialogTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return ModalDialog(hInstance, static_cast<const BYTE*>(hDialogTemplate),
                       IndirectSize(hDialogTemplate), hWndParent, lpDialogFunc, dwInitParam, "");
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
    const std::shared_ptr<DialogState> s = FindDialog(hDlg);
    if (!s) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    s->ended = true;
    s->result = nResult;
    if (s->modal) {
        ShowWindow(hDlg, SW_HIDE);
        PostMessageA(hDlg, WM_NULL, 0, 0);  // wakes the loop
    }
    return TRUE;
}

}  // extern "C"
