// The standard file dialogs over the toolbox's Open and Save As dialogs.
#include "app/support/file_dialogs.h"

#include <string>

#include "app/support/toolbox_context.h"
#include "toolbox/std_file.h"
#include "win/files.h"
#include "win/user.h"

bool FrameParentFlag = true;
bool InFileDialog = false;

namespace {

// The caller's filter and hook of the one dialog that can be up (the
// toolbox opens no second one).
FileSpecFilterProc g_filter = nullptr;
FileDialogHook g_hook = nullptr;
const shell::FileRequest* g_shown = nullptr;

std::string Text(const uint8_t* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// The toolbox gives the filter a name only; the folder is the current one,
// which the dialog moves to the folder it shows and, on closing, chooses.
Boolean FilterByName(FileFilterParams* params) {
    FileSpec file{};
    SetFileSpecName(&file, params->ioNamePtr);
    SetFileSpecKind(&file, kFileSpecLocal);
    char folder[MAX_PATH] = "";
    const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    std::string text(folder, length < sizeof folder ? length : 0);
    if (!text.empty() && text.back() != '\\') text += '\\';
    SetFileSpecFolder(&file, text);
    return g_filter(&file);
}

UINT_PTR CALLBACK PassToHook(HWND window, UINT message, WPARAM wParam, LPARAM) {
    return g_hook(window, message, wParam);
}

// Runs the dialog with the implicit context: the resource library, the
// parent window and InFileDialog for the duration. A filter also checks the
// chosen file once the dialog has closed, as in the Explorer look the list
// shows every file.
void Run(int16_t mode, const uint8_t* prompt, const uint8_t* proposedName,
         FileSpecFilterProc filter, int16_t typeCount, LPCSTR typeList, FileDialogHook hook,
         StandardFileReply* reply, int16_t templateId) {
    *reply = StandardFileReply{};
    shell::FileRequest request;
    request.save = (mode & kStdFileSave) != 0;
    request.templateId = templateId;
    request.prompt = Text(prompt);
    request.proposedName = Text(proposedName);
    request.parent = FileDialogParent();
    const uint8_t empty[1] = {0};
    if (filter) mode |= kStdFileCheckAfter;
    StdFileReply answer{};
    // One dialog at a time (the toolbox refuses a second): a call while
    // one is up leaves the first one's call-backs and request in place.
    if (InFileDialog) return;
    g_filter = filter;
    g_hook = hook;
    g_shown = &request;
    InFileDialog = true;
    ML_StdFile(mode, ResourceInstance, request.parent, prompt, proposedName ? proposedName : empty,
               filter ? FilterByName : nullptr, typeCount, typeList, hook ? PassToHook : nullptr,
               &answer, templateId);
    InFileDialog = false;
    g_shown = nullptr;
    g_filter = nullptr;
    g_hook = nullptr;
    if (!answer.good) return;
    reply->good = 1;
    reply->spec = answer.spec;
}

}  // namespace

HWND FileDialogParent() {
    return FrameParentFlag ? FrameWindow : GetActiveWindow();
}

const shell::FileRequest* ShownFileRequest() {
    return g_shown;
}

void StdFileDialog(int32_t, const uint8_t* prompt, FileSpecFilterProc filter, int16_t typeCount,
                   int16_t typeList, FileDialogHook hook, StandardFileReply* reply,
                   int16_t templateId, int16_t, int16_t mode) {
    Run(mode, prompt, nullptr, filter, typeCount, MAKEINTRESOURCE(uint16_t(typeList)), hook, reply,
        templateId);
}

void StdGetFileOfTypes(const char* types, int16_t typeCount, FileDialogHook hook,
                       StandardFileReply* reply, int16_t templateId) {
    Run(0, nullptr, nullptr, nullptr, typeCount, types, hook, reply, templateId);
}

void StdPutFile(const uint8_t* prompt, const uint8_t* proposedName, FileSpecFilterProc filter,
                int16_t typeCount, int16_t typeList, FileDialogHook hook, StandardFileReply* reply,
                int16_t templateId) {
    Run(kStdFileSave, prompt, proposedName, filter, typeCount, MAKEINTRESOURCE(uint16_t(typeList)),
        hook, reply, templateId);
}

void StdPutFileSimple(const uint8_t* prompt, const uint8_t* proposedName, int16_t typeCount,
                      int16_t typeList, FileDialogHook hook, StandardFileReply* reply) {
    Run(kStdFileSave, prompt, proposedName, nullptr, typeCount, MAKEINTRESOURCE(uint16_t(typeList)),
        hook, reply, 0);
}

void StdGetFile(int32_t, const uint8_t* prompt, int16_t, const uint8_t* proposedName,
                int16_t typeCount, int16_t typeList, FileDialogHook hook, StandardFileReply* reply,
                int16_t templateId, int16_t) {
    StdPutFile(prompt, proposedName, nullptr, typeCount, typeList, hook, reply, templateId);
}
