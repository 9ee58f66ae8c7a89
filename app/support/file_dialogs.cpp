// The standard file dialogs, answered by the responder.
#include "app/support/file_dialogs.h"

#include <string>

#include "app/support/responder.h"
#include "app/support/toolbox_context.h"
#include "win/user.h"

bool FrameParentFlag = true;
bool InFileDialog = false;

namespace {

std::string Text(const uint8_t* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// The responder plays the user while InFileDialog is set.
bool Choose(shell::FileRequest& request, FileSpec* chosen) {
    request.parent = FileDialogParent();
    InFileDialog = true;
    const bool good = shell::CurrentResponder().ChooseFile(request, chosen);
    InFileDialog = false;
    return good;
}

}  // namespace

HWND FileDialogParent() {
    return FrameParentFlag ? FrameWindow : GetActiveWindow();
}

void StdFileDialog(int32_t, const uint8_t* prompt, FileFilterProc filter, int16_t, int16_t,
                   FileDialogHook, StandardFileReply* reply, int16_t templateId, int16_t,
                   int16_t kind) {
    *reply = StandardFileReply{};
    shell::FileRequest request;
    request.save = (kind & 1) != 0;
    request.templateId = templateId;
    request.prompt = Text(prompt);
    FileSpec chosen{};
    if (!Choose(request, &chosen)) return;
    if (!request.save && filter && filter(&chosen)) return;
    reply->good = 1;
    reply->spec = chosen;
}

void StdGetFile(int32_t, const uint8_t* prompt, int16_t, const uint8_t* proposedName, int16_t,
                int16_t, FileDialogHook, StandardFileReply* reply, int16_t templateId, int16_t) {
    *reply = StandardFileReply{};
    shell::FileRequest request;
    request.save = true;
    request.templateId = templateId;
    request.prompt = Text(prompt);
    request.proposedName = Text(proposedName);
    FileSpec chosen{};
    if (!Choose(request, &chosen)) return;
    reply->good = 1;
    reply->spec = chosen;
}
