// The File menu and its Define, Access Privileges and Import/Export
// submenus, and the Help menu. Commands that change files, definitions or
// the mode commit the field being edited first and are dropped when that
// is refused; a dialog a running script's command cancels records error 1
// for the script.
#include <cstring>

#include "app/commands/define_fields_dialog.h"
#include "app/commands/define_relationships.h"
#include "app/commands/define_value_lists.h"
#include "app/commands/file_sharing.h"
#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/picture_import.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/window_commands.h"
#include "app/exchange/exchange_commands.h"
#include "app/files/access_overview.h"
#include "app/files/change_password.h"
#include "app/files/close_files.h"
#include "app/files/define_passwords.h"
#include "app/files/file_templates.h"
#include "app/files/host_locks.h"
#include "app/files/new_files.h"
#include "app/files/open_commands.h"
#include "app/files/open_files.h"
#include "app/files/recent_files.h"
#include "app/files/save_copy.h"
#include "app/files/sharing.h"
#include "app/layout/layout_editing.h"
#include "app/layout/print_calls.h"
#include "app/recover/recovery.h"
#include "app/scripts/script_state.h"
#include "app/support/app_preferences.h"
#include "app/support/errors.h"
#include "app/support/help_contexts.h"
#include "app/support/toolbox_context.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/splash.h"
#include "win/mdi.h"
#include "win/windows.h"

namespace {

constexpr int16_t kCancelledError = 1;
// The frame's message that runs the refresh pass over every window.
constexpr UINT kMsgRefreshWindows = 0x5F5;
// The open mode a step asks for with its "restore" bit.
constexpr uint8_t kOpenStepRestore = 1;

bool ScriptRunning() {
    return CurrentScript().running != 0;
}

bool ShiftHeld() {
    KeyMap keys{};
    GetKeys(keys);
    return keys[kKeyMapShift] != 0;
}

// A dialog the user cancelled: error 1 for a running script, silent
// otherwise.
void CancelledInScript() {
    if (ScriptRunning()) ReportError(kCancelledError);
}

HWND ActiveDocumentChild() {
    return MdiClientWindow
               ? reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, 0))
               : nullptr;
}

void NewCommand() {
    // The New Database dialog deals with the command when it is shown.
    if (!PrefFlag(kPrefHideTemplates) && NewDatabaseDialog(false)) return;
    (void)NewDatabaseFile(nullptr, true, kOpenShown);
}

void OpenCommand(DocumentRecord* w, int16_t item) {
    const uint32_t options = CurrentStepOptions();
    uint8_t mode = (options & kStepRestoreStored) ? kOpenStepRestore : uint8_t(kOpenShown);
    if (options & kStepHasFile) {
        // A step naming its file never asks for one.
        FileSpec spec{};
        bool alreadyOpen = false;
        DocumentRecord* opened = nullptr;
        if (StepFileSpec(&spec))
            (void)OpenDatabaseFile(w, &spec, mode, &alreadyOpen, &opened, kOpenLocate);
        return;
    }
    if (sharing::NetworkLoaded() && (item == kFileOpenHostsItem || ShiftHeld()))
        mode = kOpenAtHostsList;
    OpenFileCommand(mode);
}

// The step's file when it names one (nothing when that file is not open:
// a step never closes another file than the one it names), else the
// command's window, else the active document window.
void CloseCommand(DocumentRecord* w) {
    if (CurrentStepOptions() & kStepHasFile) {
        FileSpec spec{};
        DocumentRecord* named = nullptr;
        if (!StepFileSpec(&spec) || !LookupOpenFile(spec, &named)) return;
        w = named;
    }
    if (w && w->window)
        CloseFileOfWindow(w->window);
    else if (w)
        CloseWindowFile(w);
    else
        CloseFileOfWindow(ActiveDocumentChild());
}

// Change Password, when the item is not the Access Privileges submenu:
// a script on a file opened with a password, a password without access
// to the whole file, or a guest's file.
void ChangePasswordCommand(DocumentRecord* w) {
    const bool scriptWithPassword = ScriptRunning() && w->password[0] != 0;
    if (scriptWithPassword || !(w->privileges & kPrivilegeFullAccess) || IsCachedDoc(w))
        ChangePassword(w);
}

void SharingCommand(DocumentRecord* w) {
    const uint32_t options = CurrentStepOptions();
    if (ScriptRunning() && (options & kStepSetsState))
        (void)SetFileMultiUser(w, false, !(options & kStepStateOn));
    else
        ShowFileSharing(w);
}

void PrintSetupCommand(DocumentRecord* w) {
    const bool restore = (CurrentStepOptions() & kStepRestoreStored) != 0;
    if (restore) RestoreStepPageSetup(w);
    if (!PageSetupCommand(w) && !restore) {
        CancelledInScript();
        return;
    }
    UpdatePageGeometry(w, false);
    const bool preview = w->windowMode == kModePreview;
    if ((preview || restore) && FrameWindow) SendMessageA(FrameWindow, kMsgRefreshWindows, 0, 0);
    if (preview) ResetWindowPageState(w);
}

void PrintCommand(DocumentRecord* w, uint8_t mode) {
    if (!BeginPrintJob(w, mode)) {
        CancelledInScript();
        return;
    }
    PrintDocument(w, true);
    EndPrintJob();
}

void SaveCopyCommand(DocumentRecord* w) {
    FileSpec spec{};
    if (CurrentStepOptions() & kStepHasFile) {
        uint8_t kind = CurrentScript().stepFileOption;
        if (StepFileSpec(&spec)) (void)SaveCopyAs(w, &spec, &kind, true, false);
        return;
    }
    spec = w->spec;
    uint8_t kind = LastSaveCopyKind();
    (void)SaveCopyAs(w, &spec, &kind, true, true);
}

// The File menu's items that act on the window's file.
void FileWindowCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    switch (item) {
        case kFileAccessItem:
            ChangePasswordCommand(w);
            break;
        case kFileSharingItem:
            SharingCommand(w);
            break;
        case kFilePrintSetupItem:
            PrintSetupCommand(w);
            break;
        case kFilePrintItem:
            PrintCommand(w, kPrintWithDialog);
            break;
        case kFilePrintQuickItem:
            PrintCommand(w, kPrintQuick);
            break;
        case kFilePrintDirectItem:
            PrintCommand(w, kPrintDirect);
            break;
        case kFileSaveCopyItem:
            SaveCopyCommand(w);
            break;
        default:
            break;  // separators and submenus
    }
}

}  // namespace

void FileMenuCommand(DocumentRecord* w, int16_t item, bool fromMenu) {
    if (!ExitCurrentField(1)) return;
    if (w) SaveCurrentLayout(w, 0);
    if (fromMenu && item > kLastItemAboveRecentFiles) {
        if (const int16_t listed = RecentFilesListed()) {
            if (item <= kLastItemAboveRecentFiles + listed) {
                OpenRecentFile(item);
                return;
            }
            item = int16_t(item - listed - 1);
        }
    }
    switch (item) {
        case kFileNewItem:
            NewCommand();
            break;
        case kFileOpenItem:
        case kFileOpenHostsItem:
            OpenCommand(w, item);
            break;
        case kFileCloseItem:
            CloseCommand(w);
            break;
        case kFileRecoverItem:
            RecoverCommand();
            break;
        case kFileExitItem:
            QuitApplication();
            break;
        default:
            FileWindowCommand(w, item);
            break;
    }
}

void DefineMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w || !ExitCurrentField(1)) return;
    SaveCurrentLayout(w, 0);
    switch (item) {
        case kDefineFieldsItem:
            DefineFieldsCommand(w);
            break;
        case kDefineRelationshipsItem:
            DefineRelationshipsCommand(w, nullptr);
            break;
        case kDefineValueListsItem:
            DefineValueListsCommand(w, nullptr);
            InvalidateContent(w);
            break;
        default:
            break;
    }
}

void AccessPrivilegesCommand(DocumentRecord* w, int16_t item) {
    if (!w || !ExitCurrentField(1)) return;
    if ((w->privileges & kPrivilegeFullAccess) && IsSingleSlotDoc(w)) {
        SaveCurrentLayout(w, 0);
        switch (item) {
            case kDefineGroupsItem:
            case kDefinePasswordsItem:
                RunAccessDefinitionDialogs(w, item);
                break;
            case kAccessOverviewItem:
                AccessOverviewDialog(w, kOverviewNone, nullptr, 0);
                break;
            default:
                break;
        }
    }
    // The privileges may have changed: the layout's access follows.
    RefreshLayoutAccess(w, 1);
}

void ImportExportCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    // A picture or movie goes into the field being edited: it stays.
    const bool commit = item == kImportRecordsItem || item == kExportRecordsItem;
    if (!ExitCurrentField(commit ? 1 : 0)) return;
    switch (item) {
        case kImportRecordsItem:
            ImportRecordsCommand(w);
            break;
        case kImportPictureItem:
            ReportError(ImportPictureCommand(w));
            break;
        case kImportMovieItem:
            ImportMovieCommand();
            break;
        case kExportRecordsItem:
            ExportRecordsCommand(w);
            break;
        default:
            break;
    }
}

void HelpAndAboutCommand(DocumentRecord* w, int16_t item) {
    switch (item) {
        case kHelpContentsItem:
        case kHelpTopicsItem:
        case kHelpIndexItem:
            HelpMenuCommand(w, item);
            break;
        case kHelpAboutItem:
            (void)OrleskAboutBox(0);
            break;
        default:
            break;
    }
}
