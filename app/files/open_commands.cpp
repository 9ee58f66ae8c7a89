#include "app/files/open_commands.h"

#include "app/files/documents.h"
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
