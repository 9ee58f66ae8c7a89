/*
 * Quits by raising a flag, closing the open files from the head of their list and destroying the
 * frame window; the flag can be polled and stays set until cleared.
 */
#include "app/files/quit_application.h"

#include "app/files/documents.h"
#include "app/support/call_log.h"
#include "app/support/toolbox_context.h"
#include "win/windows.h"

namespace {
bool& QuitFlag() {
    static bool quit = false;
    return quit;
}
}  // namespace

void QuitApplication() {
    LogCall("QuitApplication");
    QuitFlag() = true;
    // The bound ends the loop even if a file stays at the head after its close.
    for (int n = 0; n < kDocumentCount; ++n) {
        DocumentRecord* open = OpenFileListHead();
        if (!open) break;
        CloseDatabaseFile(open);
    }
    if (FrameWindow) DestroyWindow(FrameWindow);
}

bool QuitRequested() {
    return QuitFlag();
}

void ClearQuitRequest() {
    QuitFlag() = false;
}
