#include "app/files/open_commands.h"

#include <array>

#include "app/files/documents.h"
#include "app/slots/slots.h"
#include "app/support/call_log.h"
#include "app/support/errors.h"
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

int16_t OpenFileFromSpec(FileSpec* spec, DocumentRecord** document) {
    LogCall("OpenFileFromSpec");
    uint8_t openedNow = 0;
    DocumentRecord* opened = nullptr;
    const int16_t error = OpenDatabaseFile(spec, 0, &openedNow, &opened, 0);
    if (document) *document = error == 0 ? opened : nullptr;
    return error;
}

int16_t OpenHandedOverFile(FileSpec* spec, bool, DocumentRecord** document) {
    LogCall("OpenHandedOverFile");
    std::array<uint8_t, 256> version{};
    if (CheckFileVersion(spec, version.data()) != 0) {
        SetErrorParams(spec, kForeignFileError);
        ReportError(kForeignFileError);
        return kForeignFileError;
    }
    return OpenFileFromSpec(spec, document);
}
