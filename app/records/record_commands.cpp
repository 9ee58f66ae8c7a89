// Record commands of a document window.
#include "app/records/record_commands.h"

#include "app/records/record_text.h"
#include "app/shell/cursors.h"
#include "app/shell/errors.h"
#include "app/shell/memory_calls.h"
#include "toolbox/scrap.h"

namespace {

constexpr int16_t kCommandCursor = 4;

}  // namespace

void CopyRecordsAsText(DocumentRecord* d, bool all) {
    PushCursor(kCommandCursor);
    // The scrap is emptied before the text is made, so after an error it holds no earlier copy.
    ML_ZeroScrap(nullptr);
    Handle text = nullptr;
    int32_t length = 0;
    const int16_t error = CopyTableOrRowAsText(d, all, &text, &length);
    if (error == 0) {
        // The call gets the bare pointer *text, so the block must not move meanwhile.
        HLock(text);
        ML_PutScrapTEXT(nullptr, length, *text);
    }
    // Disposed of on the error path too.
    if (text) DisposeHandle(text);
    PopCursor();
    ReportError(error);
}
