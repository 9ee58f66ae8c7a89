// Shared by the dialog tests: a desktop, the test program's templates, a
// dialog procedure that records what reaches it, and a pump that gives the
// dialog's keyboard its say as a modal loop does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs_test.h"
#include "plat/ui_input.h"
#include "qxtest/desktop.h"
#include "win/windows.h"

namespace qxtest {

struct DrawLog {
    UINT id, action, state;
};

// What the recording procedure saw: WM_COMMAND (id, code) from buttons and
// from edit controls, and WM_DRAWITEM.
struct DialogLog {
    std::vector<std::pair<int, int>> commands;       // button notifications (codes below 0x100)
    std::vector<std::pair<int, int>> notifications;  // edit notifications
    std::vector<DrawLog> draws;
    bool endOnCommand = false;  // EndDialog with the command id for IDOK / IDCANCEL / others
};

inline DialogLog& Log() {
    static DialogLog log;
    return log;
}

inline INT_PTR CALLBACK RecordingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            (HIWORD(wp) < 0x100 ? Log().commands : Log().notifications)
                .emplace_back(LOWORD(wp), HIWORD(wp));
            if (Log().endOnCommand && HIWORD(wp) == BN_CLICKED) EndDialog(dlg, LOWORD(wp));
            return TRUE;
        case WM_DRAWITEM: {
            const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            Log().draws.push_back(DrawLog{d->CtlID, d->itemAction, d->itemState});
            FillRect(
                d->hDC, &d->rcItem,
                GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_3DSHADOW : COLOR_3DFACE));
            if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

class DialogTest : public Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        Log() = DialogLog{};
    }

    static HINSTANCE Self() { return GetModuleHandleA(nullptr); }

    // A modeless dialog from the test templates, shown and active.
    HWND Open(int id, DLGPROC proc = RecordingProc) {
        HWND dlg = CreateDialogParamA(Self(), MAKEINTRESOURCE(id), nullptr, proc, 0);
        EXPECT_NE(dlg, nullptr);
        if (dlg) ShowWindow(dlg, SW_SHOW);
        Pump(dlg);
        return dlg;
    }

    // Takes every waiting message through the dialog's keyboard.
    static void Pump(HWND dlg) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) break;
            if (!IsDialogMessageA(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
    }

    // Keys with modifiers held: "shift", "ctrl", "alt" around one key.
    static void Chord(std::vector<int> held, int key) {
        for (int k : held) plat::KeyDown(k);
        plat::PressKey(key);
        for (auto it = held.rbegin(); it != held.rend(); ++it) plat::KeyUp(*it);
    }

    static void ClickControl(HWND control) {
        RECT r;
        GetClientRect(control, &r);
        POINT p{r.right / 2, r.bottom / 2};
        ClientToScreen(control, &p);
        plat::Click(p);
    }

    static std::string Text(HWND w) {
        char buffer[512];
        GetWindowTextA(w, buffer, sizeof buffer);
        return buffer;
    }
};

}  // namespace qxtest
