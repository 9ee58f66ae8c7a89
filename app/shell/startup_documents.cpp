// InitDocuments and OpenStartupDocuments: the open-file list and the
// document state at start, then the files named on the command line, or
// the Open dialog when none is (unless the program's own start opened a
// document).
#include <string>

#include "app/calc/calc_startup.h"
#include "app/docwindow/window_startup.h"
#include "app/exchange/exchange_startup.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/file_templates.h"
#include "app/files/new_files.h"
#include "app/files/open_commands.h"
#include "app/files/open_files.h"
#include "app/files/temp_folder.h"
#include "app/records/records_startup.h"
#include "app/shell/application.h"
#include "app/shell/menu_state.h"
#include "app/support/app_preferences.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/app_files.h"

using shell_steps::Named;
using shell_steps::Step;

namespace {

// Keeps the hook in a function's static and returns it by reference, so the setter below and
// OpenWithoutDocuments share one slot that is null until set.
StartWithoutFiles& StartWithoutFilesHook() {
    static StartWithoutFiles start = nullptr;
    return start;
}

void OpenChosen(FileSpec* chosen) {
    (void)OpenFileFromSpec(chosen, nullptr, kOpenShown, nullptr, nullptr);
}

// Tries the hook, then the template dialog, then the Open dialog; the first two end the chain by
// answering true, and a cancelled choice opens nothing.
void OpenWithoutDocuments() {
    // With the frame minimised even the hook is passed over, so no dialog comes up.
    if (IsIconic(FrameWindow)) return;
    if (StartWithoutFiles start = StartWithoutFilesHook(); start && start()) return;
    if (!PrefFlag(kPrefHideTemplates) && NewDatabaseDialog(true)) return;
    FileSpec chosen{};
    if (!ChooseFileToOpen(kDatabaseFileType, &chosen)) return;
    if (FileSpecKind(&chosen) == kFileSpecNew)
        (void)NewDatabaseFile(&chosen, true, kOpenShown);
    else
        OpenChosen(&chosen);
}

}  // namespace

void SetStartWithoutFiles(StartWithoutFiles start) {
    StartWithoutFilesHook() = start;
}

// The results of the steps are dropped, so one that fails or is refused does not stop those after
// it.
void InitDocuments() {
    (void)Step("InitTempFolder", InitTempFolder);
    (void)Step("ClearDocuments", ClearDocuments);
    (void)Step("ClearQuitRequest", ClearQuitting);
    ResetFieldEntry();
    ResetCalculations();
    InstallRecordCallback();
    InitDragSettings();
    ResetDocumentState();
    (void)Step("AdjustMenus", [] { AdjustMenus(nullptr, 0); });
    LoadPlugins();
    Named("SetCursorKind 0");
}

void OpenStartupDocuments() {
    // One message covers the whole command line, so all its files get the same message == 1 flag
    // below.
    int16_t message = 0, count = 0;
    ML_CountAppFiles(&message, &count, CommandLineText);
    if (count == 0) {
        OpenWithoutDocuments();
        return;
    }
    // Application files are numbered from 1, so the last index is count itself.
    for (int16_t index = 1; index <= count; ++index) {
        AppFileRecord file{};
        ML_GetAppFiles(index, &file, CommandLineText);
        // The directory and the name are joined with nothing between them, so directory must
        // already end in its separator. fName is length-prefixed: its text starts at byte 1.
        std::string path = file.directory;
        path.append(reinterpret_cast<const char*>(file.fName + 1), file.fName[0]);
        FileSpec spec{};
        MakeFileSpec(path.c_str(), &spec);
        (void)OpenStartupFile(&spec, nullptr, message == 1);
    }
}
