// The Open and Save As dialogs in the Explorer look: the "Look in" list of
// drives and the folders down to the one shown, Up One Level, the file list
// with folder and file pictures (Backspace goes up) and the type list (when
// the system has list and combo boxes),
// the name field, OK and Cancel, and the caller's child dialog (its
// template, or an empty one holding the hook) below them. Without
// OFN_EXPLORER a hook or template asks for the older look: one dialog (the
// caller's full template or ours) with separate file, folder, type and
// drive lists, whose hook sees every message and the registered ones.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "comdlg/file_dialog_icons.h"
#include "comdlg/file_dialog_texts.h"
#include "comdlg/file_names.h"
#include "controls/dialog_create.h"
#include "controls/dialog_modal.h"
#include "kernel/wildcard.h"
#include "plat/ui_input.h"
#include "win/combo_boxes.h"
#include "win/commdlg.h"
#include "win/draw.h"
#include "win/files.h"
#include "win/frames.h"
#include "win/input.h"
#include "win/list_boxes.h"
#include "win/metrics.h"
#include "win/string_compare.h"
#include "win/system_colours.h"
#include "win/user.h"
#include "win/volumes.h"

namespace plat::comdlg {
namespace {

thread_local DWORD lastError = 0;

struct FileDialog {
    OPENFILENAMEA* ofn = nullptr;
    bool save = false;
    std::vector<FilterPair> filters;
    size_t type = 0;      // the filter in use
    std::string pattern;  // its patterns, or what was typed
    std::string folder;   // the folder shown, a full path
    std::string defExt;
    HWND dlg = nullptr;
    HWND child = nullptr;  // the caller's dialog (hook and template)
    // The file list's entries in their order: folders first.
    std::vector<std::pair<std::string, bool>> entries;
    // The "Look in" list: each drive's root and, under the shown folder's
    // drive, the folders down to it; a path and its depth.
    std::vector<std::pair<std::string, int>> lookIn;
    // The older look's folder tree (our own template): the folders down to
    // the shown one, then its subfolders; its drive list's roots.
    std::vector<std::pair<std::string, int>> tree;
    std::vector<std::string> roots;
    std::string chosen;
    // The older look: the hook sees every message of the one dialog.
    bool old = false;
    bool callerTemplate = false;
    DLGPROC hook = nullptr;
    UINT fileOkMsg = 0, selChangeMsg = 0, helpMsg = 0;
};

constexpr char kDialogProp[] = "QxFileDialog";  // the dialog's FileDialog
constexpr int kUpButton = 0xA001;               // the Explorer look's Up One Level
constexpr int kIndent = 10;                     // pixels a "Look in" level is indented

FileDialog* Of(HWND dlg) {
    // A property, not DWL_USER: in the older look that is the hook's.
    return static_cast<FileDialog*>(GetPropA(dlg, kDialogProp));
}

bool ClassExists(const char* name) {
    WNDCLASSA wc;
    return GetClassInfoA(nullptr, name, &wc) != FALSE;
}

// Sends a notification to the caller's hook; its DWL_MSGRESULT.
LRESULT Notify(FileDialog& d, UINT code, LPSTR file = nullptr) {
    if (d.old) {
        // The older look has two of these, as registered messages.
        if (!d.hook) return 0;
        if (code == CDN_FILEOK)
            return d.hook(d.dlg, d.fileOkMsg, 0, reinterpret_cast<LPARAM>(d.ofn));
        if (code == CDN_SELCHANGE) {
            const LRESULT sel = SendDlgItemMessageA(d.dlg, lst1, LB_GETCURSEL, 0, 0);
            return d.hook(d.dlg, d.selChangeMsg, lst1, MAKELONG(static_cast<WORD>(sel), 0));
        }
        return 0;
    }
    if (!d.child) return 0;
    OFNOTIFYA n{{d.dlg, 0, code}, d.ofn, file};
    return SendMessageA(d.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

std::string ItemText(HWND dlg, int id) {
    HWND item = GetDlgItem(dlg, id);
    if (!item) return {};
    std::string text(static_cast<size_t>(GetWindowTextLengthA(item)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string InFolder(const FileDialog& d, const char* name) {
    return d.folder + (d.folder.back() == '\\' ? "" : "\\") + name;
}

void FillFoldersAndDrives(FileDialog& d) {
    if (HWND folders = GetDlgItem(d.dlg, lst2)) {
        SendMessageA(folders, LB_RESETCONTENT, 0, 0);
        const std::string all = InFolder(d, "*.*");
        SendMessageA(folders, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE,
                     reinterpret_cast<LPARAM>(all.c_str()));
    }
    if (HWND drives = GetDlgItem(d.dlg, cmb2)) {
        SendMessageA(drives, CB_RESETCONTENT, 0, 0);
        SendMessageA(drives, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*"));
        const std::string mine =
            std::string("[-") +
            static_cast<char>(std::tolower(static_cast<unsigned char>(d.folder.front()))) + "-]";
        SendMessageA(drives, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(mine.c_str()));
    }
}

// A "Look in" entry as shown: a drive by its letter ("C:"), a folder by its
// name.
std::string LookInName(const std::string& path, int depth) {
    return depth == 0 ? path.substr(0, 2) : path.substr(path.rfind('\\') + 1);
}

// A drive in the older look's list: its letter in lower case ("c:").
std::string DriveName(const std::string& root) {
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(root[0])))) +
           ":";
}

bool SameDrive(const std::string& a, const std::string& b) {
    return std::toupper(static_cast<unsigned char>(a[0])) ==
           std::toupper(static_cast<unsigned char>(b[0]));
}

// The drives' roots ("C:\\"), the shown folder's among them.
std::vector<std::string> Roots(const FileDialog& d) {
    const DWORD drives = GetLogicalDrives();
    std::vector<std::string> out;
    for (int i = 0; i < 26; ++i) {
        const std::string root = std::string(1, static_cast<char>('A' + i)) + ":\\";
        if ((drives & (1u << i)) || SameDrive(root, d.folder)) out.push_back(root);
    }
    return out;
}

// The folders from the shown folder's root down to it, each with its depth
// (the root 0).
std::vector<std::pair<std::string, int>> Chain(const FileDialog& d) {
    std::vector<std::pair<std::string, int>> out{{d.folder.substr(0, 3), 0}};
    int depth = 0;
    for (size_t at = 3; at < d.folder.size();) {
        size_t slash = d.folder.find('\\', at);
        if (slash == std::string::npos) slash = d.folder.size();
        out.emplace_back(d.folder.substr(0, slash), ++depth);
        at = slash + 1;
    }
    return out;
}

// The "Look in" list, the shown folder chosen.
void FillLookIn(FileDialog& d) {
    HWND list = GetDlgItem(d.dlg, cmb2);
    if (!list) return;
    d.lookIn.clear();
    size_t shown = 0;
    for (const std::string& root : Roots(d)) {
        if (!SameDrive(root, d.folder)) {
            d.lookIn.emplace_back(root, 0);
            continue;
        }
        for (const auto& entry : Chain(d)) d.lookIn.push_back(entry);
        shown = d.lookIn.size() - 1;
    }
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (const auto& [path, depth] : d.lookIn) {
        const std::string name = LookInName(path, depth);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageA(list, CB_SETCURSEL, shown, 0);
}

// The older look's own folder tree and drive list (owner-drawn, pictures
// beside the names): the folders down to the shown one, then its own.
void FillTree(FileDialog& d, const std::vector<std::string>& subfolders) {
    d.tree = Chain(d);
    const int depth = d.tree.back().second + 1;
    for (const std::string& sub : subfolders) d.tree.emplace_back(InFolder(d, sub.c_str()), depth);
    HWND folders = GetDlgItem(d.dlg, lst2);
    SendMessageA(folders, LB_RESETCONTENT, 0, 0);
    for (const auto& [path, level] : d.tree) {
        const std::string name = LookInName(path, level) + (level == 0 ? "\\" : "");
        SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageA(folders, LB_SETCURSEL, static_cast<WPARAM>(Chain(d).size() - 1), 0);
    d.roots = Roots(d);
    HWND drives = GetDlgItem(d.dlg, cmb2);
    SendMessageA(drives, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < d.roots.size(); ++i) {
        SendMessageA(drives, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(DriveName(d.roots[i]).c_str()));
        if (SameDrive(d.roots[i], d.folder)) SendMessageA(drives, CB_SETCURSEL, i, 0);
    }
}

void FillList(FileDialog& d) {
    d.entries.clear();
    std::vector<std::string> folders, files;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((d.folder + (d.folder.back() == '\\' ? "*" : "\\*")).c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                folders.push_back(name);
            else if (MatchesPatterns(name, d.pattern))
                files.push_back(name);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    auto byName = [](const std::string& a, const std::string& b) {
        return lstrcmpiA(a.c_str(), b.c_str()) < 0;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    const bool ownTree = d.old && !d.callerTemplate;
    // In the older look folders have their own list, filled by LB_DIR.
    if (!d.old)
        for (auto& f : folders) d.entries.emplace_back(f, true);
    for (auto& f : files) d.entries.emplace_back(f, false);
    SetDlgItemTextA(d.dlg, stc1, d.folder.c_str());
    if (ownTree)
        FillTree(d, folders);
    else if (d.old)
        FillFoldersAndDrives(d);
    else
        FillLookIn(d);
    if (HWND list = GetDlgItem(d.dlg, lst1)) {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (auto& [name, folder] : d.entries)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

void EnterFolder(FileDialog& d, const std::string& folder) {
    d.folder = folder;
    FillList(d);
    Notify(d, CDN_FOLDERCHANGE);
}

// Up One Level (the button or Backspace in the file list): the shown
// folder's parent; nothing at a drive's root.
void GoUp(FileDialog& d) {
    const std::string parent = FolderOf(d.folder);
    if (parent != d.folder) EnterFolder(d, parent);
}

void ChooseType(FileDialog& d, size_t type) {
    d.type = type;
    d.pattern = type < d.filters.size() ? d.filters[type].patterns : "*.*";
    FillList(d);
}

// Keeps a typed pattern as the custom filter, when the caller gave one.
void KeepCustomFilter(FileDialog& d, const std::string& pattern) {
    OPENFILENAMEA& ofn = *d.ofn;
    if (!ofn.lpstrCustomFilter || ofn.nMaxCustFilter == 0) return;
    const std::string description = ofn.lpstrCustomFilter;
    if (description.size() + pattern.size() + 3 > ofn.nMaxCustFilter) return;
    std::memcpy(ofn.lpstrCustomFilter + description.size() + 1, pattern.c_str(),
                pattern.size() + 1);
    ofn.lpstrCustomFilter[description.size() + pattern.size() + 2] = '\0';
}

std::string Caption(HWND dlg) {
    std::string t(256, '\0');
    t.resize(static_cast<size_t>(GetWindowTextA(dlg, t.data(), static_cast<int>(t.size()))));
    return t;
}

int Ask(FileDialog& d, const std::string& text, UINT type) {
    return MessageBoxA(d.dlg, text.c_str(), Caption(d.dlg).c_str(), type);
}

// The caller's record is final unless the hook refuses it.
void Finish(FileDialog& d, DWORD fillError, const std::string& chosen) {
    if (fillError) {
        lastError = fillError;
        EndDialog(d.dlg, IDABORT);
        return;
    }
    if (d.old && GetDlgItem(d.dlg, chx1)) {
        if (IsDlgButtonChecked(d.dlg, chx1) == BST_CHECKED)
            d.ofn->Flags |= OFN_READONLY;
        else
            d.ofn->Flags &= ~static_cast<DWORD>(OFN_READONLY);
    }
    if (Notify(d, CDN_FILEOK, d.ofn->lpstrFile) != 0) return;
    d.chosen = chosen;
    EndDialog(d.dlg, IDOK);
}

// Several quoted names: files of the folder shown.
void PressOkMultiple(FileDialog& d, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (ForbiddenName(name) || name.find_first_of("\\/*?") != std::string::npos ||
            d.folder.size() + name.size() + 1 >= MAX_PATH) {
            Ask(d, Text(kInvalidName, name), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if ((d.ofn->Flags & OFN_FILEMUSTEXIST) && !FileExists(d.folder + "\\" + name)) {
            Ask(d, Text(kFileMissing, name), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    Finish(d, FillMultiple(*d.ofn, d.folder, names), d.folder + "\\" + names.front());
}

// OK pressed: what the name field says is entered, filtered by or chosen.
void PressOk(FileDialog& d) {
    OPENFILENAMEA& ofn = *d.ofn;
    std::string typed = ItemText(d.dlg, edt1);
    if (ofn.Flags & OFN_ALLOWMULTISELECT) {
        const std::vector<std::string> names = QuotedNames(typed);
        if (names.size() > 1) return PressOkMultiple(d, names);
        if (names.size() == 1) typed = names.front();
    }
    const std::string title = typed.substr(
        typed.find_last_of("\\/") == std::string::npos ? 0 : typed.find_last_of("\\/") + 1);
    const Resolution r = Resolve(d.folder, typed, d.defExt);
    switch (r.kind) {
        case Typed::Invalid:
            if (typed.find_first_not_of(' ') == std::string::npos) return;  // nothing typed
            Ask(d, Text(kInvalidName, typed), MB_OK | MB_ICONEXCLAMATION);
            return;
        case Typed::Folder:
            SetDlgItemTextA(d.dlg, edt1, "");
            EnterFolder(d, r.path);
            return;
        case Typed::Pattern:
            d.pattern = r.pattern;
            KeepCustomFilter(d, r.pattern);
            if (r.path != d.folder)
                EnterFolder(d, r.path);
            else
                FillList(d);
            SetDlgItemTextA(d.dlg, edt1, r.pattern.c_str());
            return;
        case Typed::File:
            break;
    }
    const bool exists = FileExists(r.path);
    if (!(ofn.Flags & OFN_NOVALIDATE)) {
        if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) &&
            !FolderExists(FolderOf(r.path))) {
            Ask(d, Text(kPathMissing, title), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (!exists && (ofn.Flags & OFN_CREATEPROMPT)) {
            if (Ask(d, Text(kCreatePrompt, title), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        } else if (!exists && (ofn.Flags & OFN_FILEMUSTEXIST)) {
            Ask(d, Text(kFileMissing, title), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (exists && (ofn.Flags & OFN_NOREADONLYRETURN) &&
            (GetFileAttributesA(r.path.c_str()) & FILE_ATTRIBUTE_READONLY)) {
            Ask(d, Text(kReadOnly, title), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (exists && d.save && (ofn.Flags & OFN_OVERWRITEPROMPT)) {
            if (Ask(d, Text(kReplacePrompt, r.path),
                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
                return;
        }
    }
    // The hook sees the result in the caller's record before it is final.
    Finish(d, FillResult(ofn, r.path), r.path);
}

// The standard controls, in tab order, laid out in dialog units.
struct Control {
    int id;
    const char* className;
    const char* text;
    DWORD style;
    RECT at;  // left, top, width, height
};

void CreateControls(FileDialog& d, const Control* controls, size_t count) {
    for (const Control& c : std::span(controls, count)) {
        if (!c.className) continue;
        RECT r{c.at.left, c.at.top, c.at.left + c.at.right, c.at.top + c.at.bottom};
        MapDialogRect(d.dlg, &r);
        HWND w =
            CreateWindowExA(0, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, d.dlg,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), nullptr, nullptr);
        SendMessageA(w, WM_SETFONT, SendMessageA(d.dlg, WM_GETFONT, 0, 0), FALSE);
    }
}

void FillTypes(FileDialog& d) {
    if (HWND types = GetDlgItem(d.dlg, cmb1)) {
        SendMessageA(types, CB_RESETCONTENT, 0, 0);
        for (const FilterPair& f : d.filters)
            SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
        SendMessageA(types, CB_SETCURSEL, d.type, 0);
    }
}

void Center(HWND dlg, int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)));
    const int cx = frame.right - frame.left, cy = frame.bottom - frame.top;
    SetWindowPos(dlg, nullptr, (GetSystemMetrics(SM_CXSCREEN) - cx) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - cy) / 2, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The older look's own layout, unless the caller's template has the controls.
void BuildOld(FileDialog& d) {
    if (!d.callerTemplate) {
        const DWORD flags = d.ofn->Flags;
        const Control controls[] = {
            {stc3, "Static", "File &name:", SS_LEFT, {6, 6, 90, 9}},
            {edt1, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, {6, 16, 90, 12}},
            {lst1,
             "ListBox",
             "",
             LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
             {6, 32, 90, 68}},
            {0xFFFF, "Static", "&Folders:", SS_LEFT, {110, 6, 92, 9}},
            {stc1, "Static", "", SS_LEFT | SS_NOPREFIX, {110, 18, 92, 9}},
            {lst2,
             "ListBox",
             "",
             LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
             {110, 32, 92, 68}},
            {stc2, "Static", "List files of &type:", SS_LEFT, {6, 104, 90, 9}},
            {cmb1, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, {6, 114, 90, 80}},
            {stc4, "Static", "Dri&ves:", SS_LEFT, {110, 104, 92, 9}},
            {cmb2,
             "ComboBox",
             "",
             CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP,
             {110, 114, 92, 80}},
            {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, {208, 6, 50, 14}},
            {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, {208, 24, 50, 14}},
            {psh15,
             flags & OFN_SHOWHELP ? "Button" : nullptr,
             "&Help",
             BS_PUSHBUTTON | WS_TABSTOP,
             {208, 46, 50, 14}},
            {chx1,
             flags & OFN_HIDEREADONLY ? nullptr : "Button",
             "&Read only",
             BS_AUTOCHECKBOX | WS_TABSTOP,
             {208, 68, 50, 12}},
        };
        CreateControls(d, controls, std::size(controls));
        RECT size{0, 0, 264, 134};
        MapDialogRect(d.dlg, &size);
        Center(d.dlg, size.right, size.bottom);
    }
    if (d.ofn->Flags & OFN_READONLY) CheckDlgButton(d.dlg, chx1, BST_CHECKED);
    FillTypes(d);
}

void Build(FileDialog& d) {
    if (d.old) return BuildOld(d);
    const bool lists = ClassExists("ListBox");
    const bool combos = ClassExists("ComboBox");
    const int listHeight = lists ? 88 : 0;
    const int nameTop = 24 + listHeight;
    const Control controls[] = {
        {stc4, "Static", "Look &in:", SS_LEFT, {7, 8, 40, 9}},
        {cmb2,
         combos ? "ComboBox" : nullptr,
         "",
         CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP,
         {50, 6, 150, 120}},
        {kUpButton, "Button", "Up One Level", BS_OWNERDRAW | WS_TABSTOP, {204, 6, 14, 13}},
        {stc1, "Static", "", SS_LEFT | SS_NOPREFIX, {50, 8, 210, 9}},
        {lst1,
         lists ? "ListBox" : nullptr,
         "",
         LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_WANTKEYBOARDINPUT | WS_VSCROLL |
             WS_BORDER | WS_TABSTOP,
         {7, 22, 253, listHeight - 4}},
        {stc3, "Static", "File &name:", SS_LEFT, {7, nameTop + 2, 50, 9}},
        {edt1,
         "Edit",
         "",
         ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP,
         {60, nameTop, 140, 12}},
        {stc2, "Static", "Files of &type:", SS_LEFT, {7, nameTop + 20, 50, 9}},
        {cmb1,
         combos ? "ComboBox" : nullptr,
         "",
         CBS_DROPDOWNLIST | WS_TABSTOP,
         {60, nameTop + 18, 140, 80}},
        {IDOK,
         "Button",
         d.save ? "&Save" : "&Open",
         BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
         {210, nameTop, 50, 14}},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, {210, nameTop + 18, 50, 14}},
    };
    CreateControls(d, controls, std::size(controls));
    // The folder's path is the "Look in" list's where there is one.
    if (combos) ShowWindow(GetDlgItem(d.dlg, stc1), SW_HIDE);
    FillTypes(d);
    RECT size{0, 0, 267, nameTop + 38};
    MapDialogRect(d.dlg, &size);
    int width = size.right, height = size.bottom;
    if (d.child) {
        RECT c;
        GetWindowRect(d.child, &c);
        SetWindowPos(d.child, HWND_BOTTOM, 0, height, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(d.child, SW_SHOWNA);
        width = std::max<int>(width, c.right - c.left);
        height += c.bottom - c.top;
    }
    Center(d.dlg, width, height);
}

HWND MakeChild(FileDialog& d) {
    OPENFILENAMEA& ofn = *d.ofn;
    auto hook = reinterpret_cast<DLGPROC>(ofn.lpfnHook);
    const auto param = reinterpret_cast<LPARAM>(&ofn);
    if (ofn.Flags & OFN_ENABLETEMPLATEHANDLE)
        return CreateDialogIndirectParamA(nullptr, ofn.hInstance, d.dlg, hook, param);
    if (ofn.Flags & OFN_ENABLETEMPLATE)
        return CreateDialogParamA(ofn.hInstance, ofn.lpTemplateName, d.dlg, hook, param);
    const std::vector<BYTE> empty = controls::EmptyTemplate(WS_CHILD | DS_CONTROL | DS_3DLOOK, "");
    return CreateDialogIndirectParamA(nullptr, empty.data(), d.dlg, hook, param);
}

LRESULT Answer(HWND dlg, LRESULT result) {
    SetWindowLongPtrA(dlg, DWL_MSGRESULT, result);
    return TRUE;
}

LRESULT CopyOut(HWND dlg, const std::string& text, WPARAM size, LPARAM buffer) {
    auto* out = reinterpret_cast<char*>(buffer);
    if (out && size > 0) {
        const size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(out, text.c_str(), n);
        out[n] = '\0';
    }
    return Answer(dlg, static_cast<LRESULT>(text.size() + 1));
}

// An entry of the folder list ("[SUB]", "[..]") or the drive list ("[-c-]").
void EnterListed(FileDialog& d, int id, UINT getText) {
    const LRESULT sel =
        SendDlgItemMessageA(d.dlg, id, id == lst2 ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    char text[MAX_PATH] = "";
    SendDlgItemMessageA(d.dlg, id, getText, static_cast<WPARAM>(sel),
                        reinterpret_cast<LPARAM>(text));
    std::string name = text;
    if (name.size() < 3 || name.front() != '[' || name.back() != ']') return;
    name = name.substr(1, name.size() - 2);
    if (name.size() == 3 && name.front() == '-' && name.back() == '-')
        name =
            std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[1])))) +
            ":\\";
    const Resolution r = Resolve(d.folder, name, "");
    if (r.kind == Typed::Folder) EnterFolder(d, r.path);
}

// The older look's own controls; FALSE for what it does not handle.
INT_PTR OldCommand(FileDialog& d, WPARAM wp) {
    const bool ownTree = !d.callerTemplate;
    switch (LOWORD(wp)) {
        case lst2:
            if (HIWORD(wp) != LBN_DBLCLK) return TRUE;
            if (!ownTree) {
                EnterListed(d, lst2, LB_GETTEXT);
            } else if (const LRESULT sel = SendDlgItemMessageA(d.dlg, lst2, LB_GETCURSEL, 0, 0);
                       sel >= 0 && static_cast<size_t>(sel) < d.tree.size()) {
                const std::string path = d.tree[static_cast<size_t>(sel)].first;
                if (path != d.folder) EnterFolder(d, path);
            }
            return TRUE;
        case cmb2:
            if (HIWORD(wp) != CBN_SELCHANGE) return TRUE;
            if (!ownTree) {
                EnterListed(d, cmb2, CB_GETLBTEXT);
            } else if (const LRESULT sel = SendDlgItemMessageA(d.dlg, cmb2, CB_GETCURSEL, 0, 0);
                       sel >= 0 && static_cast<size_t>(sel) < d.roots.size() &&
                       !SameDrive(d.roots[static_cast<size_t>(sel)], d.folder)) {
                EnterFolder(d, d.roots[static_cast<size_t>(sel)]);
            }
            return TRUE;
        case psh15:
            if (d.hook) d.hook(d.dlg, d.helpMsg, 0, reinterpret_cast<LPARAM>(d.ofn));
            return TRUE;
        default:
            return FALSE;
    }
}

// WM_INITDIALOG: the hook's child dialog (Explorer look), the controls,
// the file types, the file name given; the older look's hook then has its
// say (after the lists are made, before they fill), the Explorer look tells
// CDN_INITDONE and CDN_FOLDERCHANGE.
INT_PTR OnInitDialog(FileDialog& d, HWND dlg, WPARAM wp, LPARAM lp) {
    SetPropA(dlg, kDialogProp, reinterpret_cast<HANDLE>(lp));
    d.dlg = dlg;
    if (!d.old &&
        (d.ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE))) {
        d.child = MakeChild(d);
        if (!d.child) {
            lastError = CDERR_DIALOGFAILURE;
            EndDialog(dlg, IDABORT);
            return FALSE;
        }
    }
    Build(d);
    INT_PTR hooked = FALSE;
    if (d.old) {
        if (d.ofn->lpstrTitle) SetWindowTextA(dlg, d.ofn->lpstrTitle);
        SetFocus(GetDlgItem(dlg, edt1));
        if (d.hook) hooked = d.hook(dlg, WM_INITDIALOG, wp, reinterpret_cast<LPARAM>(d.ofn));
    }
    ChooseType(d, d.type);
    if (d.ofn->lpstrFile && *d.ofn->lpstrFile) {
        const std::string initial = d.ofn->lpstrFile;
        const size_t slash = initial.find_last_of('\\');
        SetDlgItemTextA(dlg, edt1,
                        slash == std::string::npos ? initial.c_str() : initial.c_str() + slash + 1);
    }
    if (d.old) return hooked;
    SetFocus(GetDlgItem(dlg, edt1));
    Notify(d, CDN_INITDONE);
    Notify(d, CDN_FOLDERCHANGE);
    return FALSE;
}

// A file-list notification: a file selected puts its name in the name box
// (CDN_SELCHANGE); a double click opens it as OK does.
void FileListCommand(FileDialog& d, HWND dlg, WORD code) {
    const LRESULT sel = SendDlgItemMessageA(dlg, lst1, LB_GETCURSEL, 0, 0);
    if (sel < 0 || static_cast<size_t>(sel) >= d.entries.size()) return;
    const auto& [name, folder] = d.entries[static_cast<size_t>(sel)];
    if (code == LBN_SELCHANGE && !folder) {
        SetDlgItemTextA(dlg, edt1, name.c_str());
        Notify(d, CDN_SELCHANGE);
    } else if (code == LBN_DBLCLK) {
        SetDlgItemTextA(dlg, edt1, name.c_str());
        PressOk(d);
    }
}

// WM_COMMAND: OK resolves the name typed, Cancel ends the dialog, a type
// chosen refilters the list (CDN_TYPECHANGE), the list's notifications as
// FileListCommand says.
INT_PTR OnCommand(FileDialog& d, HWND dlg, WPARAM wp) {
    switch (LOWORD(wp)) {
        case IDOK:
            PressOk(d);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case cmb1:
            if (HIWORD(wp) == CBN_SELCHANGE) {
                const LRESULT sel = SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0);
                if (sel >= 0) ChooseType(d, static_cast<size_t>(sel));
                Notify(d, CDN_TYPECHANGE);
            }
            return TRUE;
        case lst1:
            FileListCommand(d, dlg, HIWORD(wp));
            return TRUE;
        case cmb2:
            if (HIWORD(wp) == CBN_SELCHANGE) {
                const LRESULT sel = SendDlgItemMessageA(dlg, cmb2, CB_GETCURSEL, 0, 0);
                if (sel >= 0 && static_cast<size_t>(sel) < d.lookIn.size() &&
                    d.lookIn[static_cast<size_t>(sel)].first != d.folder)
                    EnterFolder(d, d.lookIn[static_cast<size_t>(sel)].first);
            }
            return TRUE;
        case kUpButton:
            if (HIWORD(wp) == BN_CLICKED) GoUp(d);
            return TRUE;
        default:
            return FALSE;
    }
}

// WM_MEASUREITEM: the file list's and the "Look in" list's rows hold a
// picture beside the text.
INT_PTR OnMeasureItem(HWND dlg, LPARAM lp) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (mis->CtlID != lst1 && mis->CtlID != lst2 && mis->CtlID != cmb2) return FALSE;
    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dlg, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);
    mis->itemHeight = static_cast<UINT>(std::max<LONG>(kPictureSize, tm.tmHeight) + 1);
    return Answer(dlg, TRUE);
}

// A row of the file list or the "Look in" list: its picture, then its text
// (highlighted when selected).
void DrawRow(const DRAWITEMSTRUCT& dis, Picture picture, int indent, const std::string& text) {
    HDC dc = dis.hDC;
    // In the control's font, whatever the DC held.
    HGDIOBJ before =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dis.hwndItem, WM_GETFONT, 0, 0)));
    RECT r = dis.rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    const int x = r.left + 2 + indent;
    DrawPicture(dc, x, (r.top + r.bottom - kPictureSize) / 2, picture);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT label{x + kPictureSize + 3, r.top, x + kPictureSize + 3 + extent.cx + 4, r.bottom};
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &label, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t{label.left + 2, label.top, label.right, label.bottom};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (dis.itemState & ODS_FOCUS) DrawFocusRect(dc, &label);
    if (before) SelectObject(dc, before);
}

// WM_DRAWITEM: the file list's and the "Look in" list's rows, and the Up
// One Level button (a push button with its picture).
INT_PTR OnDrawItem(FileDialog& d, LPARAM lp) {
    const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    const auto item = static_cast<size_t>(dis.itemID);
    if (d.old) {
        // The older look's folder tree and drive list.
        const bool none = dis.itemID == static_cast<UINT>(-1);
        if (dis.CtlID == lst2 && !none && item < d.tree.size()) {
            const int depth = d.tree[item].second;
            DrawRow(dis, Picture::Folder, depth * kIndent,
                    LookInName(d.tree[item].first, depth) + (depth == 0 ? "\\" : ""));
        } else if (dis.CtlID == cmb2 && !none && item < d.roots.size()) {
            DrawRow(dis, Picture::Drive, 0, DriveName(d.roots[item]));
        } else if (dis.CtlID == lst2 || dis.CtlID == cmb2) {
            FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(COLOR_WINDOW));
        } else {
            return FALSE;
        }
        return TRUE;
    }
    if (dis.CtlID == lst1) {
        if (dis.itemID == static_cast<UINT>(-1) || item >= d.entries.size()) return TRUE;
        const auto& [name, folder] = d.entries[item];
        DrawRow(dis, folder ? Picture::Folder : Picture::File, 0, name);
    } else if (dis.CtlID == cmb2) {
        if (dis.itemID == static_cast<UINT>(-1) || item >= d.lookIn.size()) {
            FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(COLOR_WINDOW));
            return TRUE;
        }
        const auto& [path, depth] = d.lookIn[item];
        // The closed list shows its choice unindented.
        const int indent = (dis.itemState & ODS_COMBOBOXEDIT) ? 0 : depth * kIndent;
        DrawRow(dis, depth == 0 ? Picture::Drive : Picture::Folder, indent,
                LookInName(path, depth));
    } else if (dis.CtlID == kUpButton) {
        RECT r = dis.rcItem;
        const bool pushed = (dis.itemState & ODS_SELECTED) != 0;
        DrawFrameControl(dis.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
        const int shift = pushed ? 1 : 0;
        DrawPicture(dis.hDC, (r.left + r.right - kPictureSize) / 2 + shift,
                    (r.top + r.bottom - kPictureSize) / 2 + shift, Picture::UpFolder);
        if (dis.itemState & ODS_FOCUS) {
            RECT f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
            DrawFocusRect(dis.hDC, &f);
        }
    } else {
        return FALSE;
    }
    return TRUE;
}

// WM_VKEYTOITEM: Backspace in the file list goes up a folder (-2: done);
// other keys do what they do in a list (-1).
// The answer goes both ways a dialog procedure may give it.
INT_PTR OnVKeyToItem(FileDialog& d, HWND dlg, WPARAM wp) {
    const bool up = LOWORD(wp) == VK_BACK;
    if (up) GoUp(d);
    SetWindowLongPtrA(dlg, DWL_MSGRESULT, up ? -2 : -1);
    return up ? -2 : -1;
}

// CDM_GETFILEPATH: the full path of the name typed (the folder when it is
// no valid name).
INT_PTR OnGetFilePath(FileDialog& d, HWND dlg, WPARAM wp, LPARAM lp) {
    const Resolution r = Resolve(d.folder, ItemText(dlg, edt1), "");
    return CopyOut(dlg, r.kind == Typed::Invalid ? d.folder : r.path, wp, lp);
}

// CDM_HIDECONTROL: a standard control hidden.
INT_PTR OnHideControl(HWND dlg, WPARAM wp) {
    if (HWND item = GetDlgItem(dlg, static_cast<int>(wp))) ShowWindow(item, SW_HIDE);
    return Answer(dlg, 0);
}

// CDM_SETDEFEXT: the extension a name typed without one gets.
INT_PTR OnSetDefExt(FileDialog& d, HWND dlg, LPARAM lp) {
    d.defExt = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    return Answer(dlg, 0);
}

// The older look's hook comes first and may take any message (WM_COMMAND
// then sees its FILEOK and LBSELCH registered messages); CDM_ messages are
// answered through DWL_MSGRESULT.
INT_PTR CALLBACK FileDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    FileDialog* d = msg == WM_INITDIALOG ? reinterpret_cast<FileDialog*>(lp) : Of(dlg);
    if (!d) return FALSE;
    if (d->old && d->hook && msg != WM_INITDIALOG && d->hook(dlg, msg, wp, lp)) return TRUE;
    if (d->old && msg == WM_COMMAND && OldCommand(*d, wp)) return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            return OnInitDialog(*d, dlg, wp, lp);
        case WM_COMMAND:
            return OnCommand(*d, dlg, wp);
        case WM_MEASUREITEM:
            return d->old && d->callerTemplate ? FALSE : OnMeasureItem(dlg, lp);
        case WM_DRAWITEM:
            return d->old && d->callerTemplate ? FALSE : OnDrawItem(*d, lp);
        case WM_VKEYTOITEM:
            return d->old ? FALSE : OnVKeyToItem(*d, dlg, wp);
        case CDM_GETSPEC:
            return CopyOut(dlg, ItemText(dlg, edt1), wp, lp);
        case CDM_GETFILEPATH:
            return OnGetFilePath(*d, dlg, wp, lp);
        case CDM_GETFOLDERPATH:
            return CopyOut(dlg, d->folder, wp, lp);
        case CDM_SETCONTROLTEXT:
            SetDlgItemTextA(dlg, static_cast<int>(wp), reinterpret_cast<LPCSTR>(lp));
            return Answer(dlg, 0);
        case CDM_HIDECONTROL:
            return OnHideControl(dlg, wp);
        case CDM_SETDEFEXT:
            return OnSetDefExt(*d, dlg, lp);
        default:
            return FALSE;
    }
}

std::string StartFolder(const OPENFILENAMEA& ofn) {
    char full[MAX_PATH];
    if (ofn.lpstrFile && std::strchr(ofn.lpstrFile, '\\')) {
        const std::string folder = FolderOf(ofn.lpstrFile);
        const DWORD n = GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
        if (n > 0 && n < MAX_PATH && FolderExists(full)) return full;
    }
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
        const DWORD n = GetFullPathNameA(ofn.lpstrInitialDir, MAX_PATH, full, nullptr);
        if (n > 0 && n < MAX_PATH && FolderExists(full)) return full;
    }
    GetCurrentDirectoryA(MAX_PATH, full);
    return full;
}

BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool save) {
    lastError = 0;
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEA)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        lastError = CDERR_NOHOOK;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    d.filters = ParseFilter(ofn->lpstrFilter);
    d.type =
        ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= d.filters.size() ? ofn->nFilterIndex - 1 : 0;
    d.folder = StartFolder(*ofn);
    d.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    const char* title = ofn->lpstrTitle ? ofn->lpstrTitle : save ? "Save As" : "Open";
    const std::vector<BYTE> ours = controls::EmptyTemplate(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | WS_CLIPCHILDREN, title);
    const BYTE* tmpl = ours.data();
    size_t tmplSize = ours.size();
    d.old = !(ofn->Flags & OFN_EXPLORER) &&
            (ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE));
    if (d.old) {
        if (ofn->Flags & OFN_ENABLEHOOK) d.hook = reinterpret_cast<DLGPROC>(ofn->lpfnHook);
        d.fileOkMsg = RegisterWindowMessageA(FILEOKSTRINGA);
        d.selChangeMsg = RegisterWindowMessageA(LBSELCHSTRINGA);
        d.helpMsg = RegisterWindowMessageA(HELPMSGSTRINGA);
        if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) {
            tmpl = reinterpret_cast<const BYTE*>(ofn->hInstance);
            tmplSize = controls::IndirectSize(tmpl);
            d.callerTemplate = true;
        } else if (ofn->Flags & OFN_ENABLETEMPLATE) {
            if (!controls::FindTemplate(ofn->hInstance, ofn->lpTemplateName, &tmpl, &tmplSize)) {
                lastError = CDERR_FINDRESFAILURE;
                return FALSE;
            }
            d.callerTemplate = true;
        }
    }
    const INT_PTR result = controls::ModalDialog(
        (ofn->Flags & OFN_ENABLETEMPLATE) && d.old ? ofn->hInstance : nullptr, tmpl, tmplSize,
        ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&d), "common file dialog");
    if (result != IDOK) {
        if (result == -1) lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    if (d.filters.size() > d.type) ofn->nFilterIndex = static_cast<DWORD>(d.type + 1);
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryA(FolderOf(d.chosen).c_str());
    return TRUE;
}

}  // namespace
}  // namespace plat::comdlg

extern "C" {

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) {
    return plat::comdlg::RunFileDialog(lpofn, false);
}

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) {
    return plat::comdlg::RunFileDialog(lpofn, true);
}

DWORD WINAPI CommDlgExtendedError(void) {
    return plat::comdlg::lastError;
}

}  // extern "C"
