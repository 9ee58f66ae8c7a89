// Recover: choosing the damaged file and naming the new one.
#include "app/files/documents.h"
#include "app/files/unique_file_names.h"
#include "app/recover/recovery.h"
#include "app/scripts/script_state.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/help_contexts.h"
#include "app/support/shell_strings.h"

namespace {

constexpr int16_t kDamagedFileDialog = 4003;
constexpr int16_t kNewFileDialog = 3999;
constexpr int16_t kFileWordsList = 17, kPromptIndex = 7, kRecoveredIndex = 8;
constexpr int16_t kCancelled = 1, kSameName = 4001, kCannotCreate = 800;

// Acts on no message: it returns 0 whatever it is given, and serves both dialogs.
uintptr_t StandardHook(void*, uint32_t, uintptr_t) {
    return 0;
}

// False, after its message, for a name the new file may not take.
bool NameAccepted(const FileSpec* newSpec, const FileSpec* damaged) {
    // Tested first, so that choosing the damaged file itself gets its own message even if that
    // file is also open.
    if (SameFileSpec(newSpec, damaged)) {
        ReportError(kSameName);
        return false;
    }
    DocumentRecord* open = nullptr;
    if (LookupOpenFile(*newSpec, &open)) {
        ParamText(FileSpecName(newSpec), nullptr, nullptr, nullptr);
        ReportError(kCannotCreate);
        return false;
    }
    return true;
}

}  // namespace

// True hides a file from the list, so files already open cannot be picked.
bool HideOpenFilesFilter(const FileSpec* file) {
    return FindOpenFileBySpec(file, false, false) != nullptr;
}

// A file supplied by the script step is taken without a dialog. Otherwise spec is written only
// when the user confirms; cancelling reports kCancelled and leaves it unchanged.
bool ChooseDamagedFile(FileSpec* spec) {
    if (StepFileSpec(spec)) return true;
    PushCursor(0);
    PushHelpContext(kDamagedFileDialog);
    StandardFileReply reply;
    StdFileDialog(0, nullptr, HideOpenFilesFilter, 1, 4, StandardHook, &reply, kDamagedFileDialog,
                  0, 0);
    // Both are undone in reverse order before the reply is tested, so cancelling leaves the cursor
    // and help stacks balanced too.
    PopHelpContext();
    PopCursor();
    if (!reply.good) {
        ReportError(kCancelled);
        return false;
    }
    *spec = reply.spec;
    return true;
}

bool ChooseRecoveredFileName(FileSpec* newSpec, const FileSpec* damaged) {
    uint8_t proposed[256];
    if (!MakeUniqueFileName(damaged, proposed, kFileWordsList, kRecoveredIndex)) {
        ParamText(proposed, nullptr, nullptr, nullptr);
        ReportError(kCannotCreate);
        return false;
    }
    if (CurrentStepOptions() & kStepNoDialog) {
        // Copying the whole spec and replacing only the name keeps the new file in the damaged
        // file's folder.
        CopyFileSpec(damaged, newSpec);
        SetFileSpecName(newSpec, proposed);
        if (NameAccepted(newSpec, damaged)) return true;
    }
    uint8_t prompt[256];
    GetIndexedString(prompt, kFileWordsList, kPromptIndex);
    // A refused name has already been reported by NameAccepted, so the dialog just opens again;
    // only an accepted name or cancelling ends the loop. newSpec is written before the check, so
    // callers may use it only after true.
    for (;;) {
        PushHelpContext(kNewFileDialog);
        StandardFileReply reply;
        StdGetFile(0, prompt, 0, proposed, 1, 4, StandardHook, &reply, kNewFileDialog, 0);
        PopHelpContext();
        if (!reply.good) {
            ReportError(kCancelled);
            return false;
        }
        *newSpec = reply.spec;
        if (NameAccepted(newSpec, damaged)) return true;
    }
}
