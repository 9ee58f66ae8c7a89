// The desk's modal dialogs: one holding every kind of control (from the
// program's resources), the Open dialog and a message box.
#include "core/library_state.h"
#include "desk.h"
#include "desk_resources.h"
#include "toolbox/splash.h"
#include "toolbox/std_file.h"
#include "win/combo_boxes.h"
#include "win/commdlg.h"
#include "win/dialogs.h"
#include "win/hooks.h"
#include "win/list_boxes.h"
#include "win/scroll_bars.h"

namespace qxdesk {
namespace {

constexpr const char* kColours[] = {"red", "green", "blue", "black"};

std::vector<std::string>& DialogTexts() {
    static std::vector<std::string> texts;
    return texts;
}

INT_PTR CALLBACK ControlsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            for (const char* colour : kColours) {
                SendDlgItemMessageA(dlg, IDC_LIST, LB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(colour));
                SendDlgItemMessageA(dlg, IDC_COMBO, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(colour));
            }
            SendDlgItemMessageA(dlg, IDC_LIST, LB_SETCURSEL, 0, 0);
            SendDlgItemMessageA(dlg, IDC_COMBO, CB_SETCURSEL, 0, 0);
            SetScrollRange(GetDlgItem(dlg, IDC_BAR), SB_CTL, 0, 10, FALSE);
            CheckRadioButton(dlg, IDC_TABLE, IDC_REPORT, IDC_TABLE);
            LogClientOrigin("name edit at ", GetDlgItem(dlg, IDC_NAME));
            Log("controls open");
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                // The dialog is gone by the time the desk closes: its texts
                // are kept as they were when it ended.
                DialogTexts().clear();
                CollectTexts(dlg, 0, DialogTexts());
                EndDialog(dlg, LOWORD(wParam));
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// The dialog's modal loop takes its own messages: they are logged on their
// way through it.
LRESULT CALLBACK DialogInput(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX) LogInput(*reinterpret_cast<const MSG*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void ShowControls(HWND owner) {
    static const HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, DialogInput, nullptr, 0);
    (void)hook;
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_CONTROLS),
                                           owner, ControlsProc, 0);
    Log("controls " + std::to_string(result));
}

void ShowOpen(HWND owner) {
    char path[260] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "All files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    // Starts in the root of C:, a folder every desk has.
    ofn.lpstrInitialDir = "C:\\";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameA(&ofn))
        Log("open \"" + std::string(path) + "\"");
    else
        Log("open cancelled " + std::to_string(CommDlgExtendedError()));
}

void ShowStdFile(HWND owner, bool olderLook) {
    static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    qxtools::LibraryState& library = qxtools::Library();
    const bool version4 = library.version4OrLater;
    library.version4OrLater = !olderLook;
    const unsigned char none[] = {0};
    StdFileReply reply{};
    ML_StdFile(0, resources, owner, none, none, nullptr, 1, MAKEINTRESOURCE(4), nullptr, &reply,
               4000);
    library.version4OrLater = version4;
    const unsigned char* name = FileSpecName(&reply.spec);
    if (reply.good)
        Log("std file \"" + std::string(FileSpecFolder(&reply.spec)) +
            std::string(reinterpret_cast<const char*>(name + 1), name[0]) + "\"");
    else
        Log("std file cancelled");
}

void ShowAbout(HWND) {
    Log("about " + std::to_string(OrleskAboutBox(0)));
}

void ShowMessage(HWND owner) {
    const int chosen = MessageBoxA(owner, "This is qxdesk's message box.", "qxdesk",
                                   MB_OKCANCEL | MB_ICONINFORMATION);
    Log("message box " + std::to_string(chosen));
}

std::vector<std::string> ControlTexts() {
    return DialogTexts();
}

}  // namespace qxdesk
