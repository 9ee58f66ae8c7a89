// ML_SFHook, the toolbox's hook of the standard-file dialogs (the file list
// filtered, centring, the default extension kept with the file type), and
// SFCheckNewFile, the overwrite question of a Save dialog.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "toolbox/intl_text.h"
#include "ui/std_file_internal.h"
#include "win/combo_boxes.h"
#include "win/dialogs.h"
#include "win/list_boxes.h"
#include "win/messages.h"
#include "win/metrics.h"
#include "win/modules.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/user.h"

namespace qxtools::stdfile {
namespace {

// Steers the running file dialog: it filters the list, follows the chosen file type and completes
// typed names. ML_SFHook finds the DialogBlock and hands messages to the caller's hook before its
// own handling, except WM_INITDIALOG, where its own set-up comes first. SetTypeExtension stores
// the current extension in the block's defExt, and AddDefaultExtension later applies it to the
// name field. SFCheckNewFile is a separate entry that finds the block through the parent's
// property and notes a go-ahead in the block's accepted field.
constexpr int kInvalidNameString = 393;  // of the common dialogs' library
constexpr int kReplaceString = 257;
constexpr int kReplaceCaptionItem = 1035;

// The open block wins whatever window is passed; the property is tried on the dialog and then on
// its parent only when none is published.
DialogBlock* FindBlock(HWND dialog) {
    if (DialogBlock* open = OpenBlock()) return open;
    if (auto* b = static_cast<DialogBlock*>(GetPropA(dialog, kBlockProperty))) return b;
    HWND parent = GetParent(dialog);
    return parent ? static_cast<DialogBlock*>(GetPropA(parent, kBlockProperty)) : nullptr;
}

// The window holding the standard controls: in the Explorer look the hook
// is given its child dialog.
HWND FileDialogOf(const DialogBlock& b, HWND dialog) {
    return b.explorer ? GetParent(dialog) : dialog;
}

std::string WindowText(HWND window) {
    char text[kPathRoom] = "";
    if (window) GetWindowTextA(window, text, sizeof text);
    return text;
}

void CentreOnScreen(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The older look's file list: names the filter function rejects are not
// added.
LRESULT CALLBACK FilteredList(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogBlock* b = OpenBlock();
    // The original list procedure is stored in the block, so once no block is open there is
    // nothing to forward to and the default procedure answers.
    if (!b) return DefWindowProcA(list, message, wParam, lParam);
    if ((message == LB_ADDSTRING || message == LB_INSERTSTRING) && lParam && b->filter) {
        const char* text = reinterpret_cast<const char*>(lParam);
        Str255 name;
        // Only the filter's copy is cut to 255 bytes and mapped to the Macintosh set; an accepted
        // name reaches the list as it was sent.
        name[0] = static_cast<unsigned char>(strnlen(text, 255));
        std::memcpy(name + 1, text, name[0]);
        MapText(name + 1, name[0], kMapWinToMac, 0);
        FileFilterParams params{name};
        // LB_ERR tells the sender that the string was not added.
        if (b->filter(&params)) return LB_ERR;
    }
    return CallWindowProcA(b->savedListProc, list, message, wParam, lParam);
}

std::string FolderShown(HWND fileDialog) {
    char folder[kPathRoom] = "";
    SendMessageA(fileDialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    return folder;
}

// The typed name as a full path: relative ones lie in the folder shown.
std::string FullPath(HWND fileDialog, const std::string& typed) {
    // A drive letter or leading backslash is enough, so "C:a.txt" and "\a.txt" come back
    // unchanged. With "C:\docs" shown, "a.txt" becomes "C:\docs\a.txt"; if no folder is reported,
    // the name stays relative.
    const bool absolute = typed.size() >= 2 && (typed[1] == ':' || typed[0] == '\\');
    if (absolute) return typed;
    std::string folder = FolderShown(fileDialog);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder + typed;
}

// WM_INITDIALOG: the older look's list filtered, the dialog centred, the
// extension of the file type set, and a wildcard name entered at once.
UINT_PTR InitDialog(DialogBlock& b, HWND dialog, WPARAM wParam, LPARAM lParam) {
    // The Explorer look skips this block, since its standard controls belong to the parent;
    // Notified centres that dialog at CDN_INITDONE.
    if (!b.explorer) {
        if (HWND list = GetDlgItem(dialog, lst1)) {
            b.savedListProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FilteredList)));
        }
        CentreOnScreen(dialog);
        const LRESULT type = SendDlgItemMessageA(dialog, cmb1, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL is negative without a selection; the record's index, less one to count from
        // 0, then takes its place.
        SetTypeExtension(b, dialog, type >= 0 ? size_t(type) : b.ofn.nFilterIndex - 1);
        // Posting instead of sending delays the OK until the dialog has finished initialising.
        if (std::strpbrk(b.path, "*?")) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
    // The caller's hook runs last, sees the finished set-up and decides the result; without one,
    // TRUE lets the system set the default focus.
    return b.callerHook ? b.callerHook(dialog, WM_INITDIALOG, wParam, lParam) : TRUE;
}

void Notified(DialogBlock& b, HWND dialog, const OFNOTIFYA& n) {
    HWND fileDialog = GetParent(dialog);
    if (n.hdr.code == CDN_INITDONE) {
        CentreOnScreen(fileDialog);
    } else if (n.hdr.code == CDN_TYPECHANGE) {
        const LRESULT type = SendDlgItemMessageA(fileDialog, cmb1, CB_GETCURSEL, 0, 0);
        if (type >= 0) SetTypeExtension(b, dialog, size_t(type));
        char spec[kPathRoom] = "";
        SendMessageA(fileDialog, CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec));
        SendMessageA(fileDialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(spec));
    }
}

void Command(DialogBlock& b, HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) == IDOK) {
        // The hook sees IDOK before the dialog does, so the extension is in the name field by the
        // time the dialog reads it.
        AddDefaultExtension(b, dialog);
        if (b.save) b.ofn.Flags &= ~DWORD{OFN_FILEMUSTEXIST};
    } else if (LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT type = SendDlgItemMessageA(dialog, cmb1, CB_GETCURSEL, 0, 0);
        if (type >= 0) SetTypeExtension(b, dialog, size_t(type));
    }
}

}  // namespace

std::string NameField(HWND dialog) {
    return WindowText(GetDlgItem(dialog, edt1));
}

// The test uses the full path, so that WithExtension looks for a directory in the folder shown,
// but the field keeps what the user typed. Typed "report" in "C:\docs" extends to
// "C:\docs\report.txt"; only the part beyond the full path, ".txt", is added, giving "report.txt".
void AddDefaultExtension(DialogBlock& b, HWND dialog) {
    HWND fileDialog = FileDialogOf(b, dialog);
    const std::string typed = NameField(fileDialog);
    if (typed.empty()) return;
    const std::string full = FullPath(fileDialog, typed);
    const std::string extended = WithExtension(full, b.defExt);
    if (extended != full)
        SetDlgItemTextA(fileDialog, edt1, (typed + (extended.c_str() + full.size())).c_str());
}

void SetTypeExtension(DialogBlock& b, HWND dialog, size_t type) {
    const auto pairs = FilterPairs(b.filterText.data(), b.filterText.size());
    // The present extension is passed in because the older look may keep it. The result is a
    // separate string, so defExt can then be overwritten.
    const std::string extension = DefaultExtension(pairs, type, !b.explorer, b.defExt);
    std::memcpy(b.defExt, extension.c_str(), extension.size() + 1);
    // The Explorer dialog holds its own default extension and has to be told of the change; it is
    // the parent of the hook's window.
    if (b.explorer)
        SendMessageA(GetParent(dialog), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(b.defExt));
}

// The path is spliced in by hand, so percent signs in it are not read as formats. A text whose
// only percent sign begins "%s" has it replaced: "%s exists." gives "C:\A.TXT exists.". With any
// other text the path follows after a space.
std::string ReplaceQuestion(std::string_view text, std::string_view path) {
    const size_t first = text.find('%');
    const bool one = first != std::string_view::npos && first + 1 < text.size() &&
                     text[first + 1] == 's' && text.find('%', first + 2) == std::string_view::npos;
    if (!one) return std::string(text) + " " + std::string(path);
    return std::string(text.substr(0, first)) + std::string(path) +
           std::string(text.substr(first + 2));
}

}  // namespace qxtools::stdfile

using namespace qxtools::stdfile;

QXTOOLS_API UINT_PTR CALLBACK ML_SFHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Only the published block is used here, and the caller's hook is called inside
        // InitDialog, so it does not get this message twice.
        DialogBlock* b = OpenBlock();
        return b ? InitDialog(*b, dialog, wParam, lParam) : 0;
    }
    DialogBlock* b = FindBlock(dialog);
    if (!b) return 0;
    if (b->callerHook)
        if (const UINT_PTR handled = b->callerHook(dialog, message, wParam, lParam)) return handled;
    switch (message) {
        case WM_NOTIFY:
            if (b->explorer && lParam) Notified(*b, dialog, *reinterpret_cast<OFNOTIFYA*>(lParam));
            return 0;
        case WM_COMMAND:
            Command(*b, dialog, wParam);
            return 0;
        case WM_ACTIVATE:
            if (!b->explorer && LOWORD(wParam) != WA_INACTIVE)
                InvalidateRect(GetDlgItem(dialog, cmb2), nullptr, TRUE);
            return 0;
        default:
            return 0;
    }
}

QXTOOLS_API Boolean SFCheckNewFile(HWND dialog) {
    HWND parent = GetParent(dialog);
    // The property is set on the owner passed to ML_StdFile; a dialog whose parent does not carry
    // it gets false.
    auto* b = parent ? static_cast<DialogBlock*>(GetPropA(parent, kBlockProperty)) : nullptr;
    if (!b) return false;
    // The extension has to be added before the name is read, so that the existence test is made on
    // the completed name.
    AddDefaultExtension(*b, dialog);
    const std::string typed = NameField(dialog);
    HMODULE library = GetModuleHandleA("COMDLG32.DLL");
    if (!library) library = LoadLibraryA("COMDLG32.DLL");
    char text[kPathRoom] = "";
    const std::string caption = WindowText(dialog);
    if (typed.find_first_of("*?") != std::string::npos) {
        // The string's first two characters are skipped and the typed name takes their place; the
        // length test ensures that something remains after them.
        if (library && LoadStringA(library, kInvalidNameString, text, sizeof text) > 2)
            MessageBoxA(dialog, (typed + (text + 2)).c_str(), caption.c_str(),
                        MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    std::string path = FullPath(dialog, typed);
    // Nothing exists under this path, so the name is accepted without a question.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        b->accepted = true;
        return true;
    }
    std::string question = caption;
    std::string item = WindowText(GetDlgItem(dialog, kReplaceCaptionItem));
    // The first ampersand marks the item's keyboard shortcut and would show in a message box
    // caption: "Save &As" becomes "Save As".
    if (const size_t amp = item.find('&'); amp != std::string::npos) item.erase(amp, 1);
    if (!item.empty()) question += " - " + item;
    // Upper case is only for the question, as the file has already been looked up. The cast
    // matters because toupper is undefined for negative characters.
    std::transform(path.begin(), path.end(), path.begin(),
                   [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); });
    if (!library || LoadStringA(library, kReplaceString, text, sizeof text) <= 0) {
        b->accepted = true;  // no question to ask
        return true;
    }
    // No is the default button, so pressing Enter does not agree to the replacement.
    if (MessageBoxA(dialog, ReplaceQuestion(text, path).c_str(), question.c_str(),
                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return false;
    b->accepted = true;
    return true;
}
