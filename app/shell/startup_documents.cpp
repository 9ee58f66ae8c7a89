// InitDocuments and OpenStartupDocuments: the open-file list and the
// document state at start, then the files named on the command line, or
// the Open dialog when none is.
#include <string>

#include "app/files/documents.h"
#include "app/files/open_commands.h"
#include "app/files/quit_application.h"
#include "app/files/temp_folder.h"
#include "app/shell/application.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/app_files.h"

using shell_steps::Named;
using shell_steps::Step;

namespace {

// Preference flag: no New Database dialog when the program starts. The
// application preferences are their defaults until they are loaded.
constexpr int32_t kNoNewDatabaseDialog = 0x40;
constexpr int32_t kDefaultPreferenceFlags = 0;

void OpenWithoutDocuments() {
    if (IsIconic(FrameWindow)) return;
    FileSpec chosen{};
    bool createNew = false;
    if (!(kDefaultPreferenceFlags & kNoNewDatabaseDialog) &&
        NewDatabaseDialog(&chosen, &createNew)) {
        if (!createNew) (void)OpenFileFromSpec(&chosen);
        return;
    }
    if (ChooseFileToOpen(kDatabaseFileType, &chosen)) (void)OpenFileFromSpec(&chosen);
}

}  // namespace

void InitDocuments() {
    (void)Step("InitTempFolder", InitTempFolder);
    (void)Step("ClearDocuments", ClearDocuments);
    (void)Step("ClearQuitRequest", ClearQuitRequest);
    Named("ResetFieldEntry");
    for (const char* name : {"ResetCalculations", "InstallRecordCallback", "InitDragSettings",
                             "ResetDocumentState", "AdjustMenus", "LoadPlugins", "SetCursorKind 0"})
        Named(name);
}

void OpenStartupDocuments() {
    int16_t message = 0, count = 0;
    ML_CountAppFiles(&message, &count, CommandLineText);
    if (count == 0) {
        OpenWithoutDocuments();
        return;
    }
    for (int16_t index = 1; index <= count; ++index) {
        AppFileRecord file{};
        ML_GetAppFiles(index, &file, CommandLineText);
        std::string path = file.directory;
        path.append(reinterpret_cast<const char*>(file.fName + 1), file.fName[0]);
        FileSpec spec{};
        MakeFileSpec(path.c_str(), &spec);
        (void)OpenHandedOverFile(&spec, message == 1);
    }
}
