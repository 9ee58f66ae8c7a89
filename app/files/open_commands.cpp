#include "app/files/open_commands.h"

#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/support/call_log.h"
#include "app/support/toolbox_context.h"
#include "toolbox/std_file.h"

bool ChooseFileToOpen(uint32_t, FileSpec* chosen) {
    LogCall("ChooseFileToOpen");
    StdFileReply reply{};
    ML_StdFile(0, ResourceInstance, FrameWindow, nullptr, nullptr, nullptr, 1, nullptr, nullptr,
               &reply, kStdFileOpenTemplate);
    if (!reply.good) return false;
    *chosen = reply.spec;
    return true;
}

bool NewDatabaseDialog(FileSpec*, bool* createNew) {
    LogCall("NewDatabaseDialog");
    *createNew = false;
    return false;
}

void NewDatabaseFile(FileSpec*, bool, int16_t) {
    LogCall("NewDatabaseFile");
}

void OpenFileCommand(uint8_t openMode) {
    FileSpec chosen{};
    if (!ChooseFileToOpen(kDatabaseFileType, &chosen)) return;
    const uint8_t mode = openMode == kOpenAtHostsList ? uint8_t(kOpenShown) : openMode;
    (void)OpenFileFromSpec(&chosen, nullptr, mode, nullptr, nullptr);
}
