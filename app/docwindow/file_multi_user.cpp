// Making a local file Multi-User or Single User, least form: the window
// state's single-user flag and the file's hosting. Relations and the
// layouts menu are refreshed once the document window exists.
#include "app/docwindow/document_state.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/window_commands.h"
#include "app/files/documents.h"
#include "app/files/hosting.h"

namespace {

constexpr uint32_t kSingleUserFlag = 1u;

void StoreSingleUser(slots::Slot slot, bool singleUser) {
    WindowState state;
    if (!ReadWindowState(slot, &state)) InitWindowState(&state);
    const uint32_t flags = WindowStateFlags(state);
    SetWindowStateFlags(&state, singleUser ? flags | kSingleUserFlag : flags & ~kSingleUserFlag);
    LoadWindowPlacement(slot, &state);
}

}  // namespace

bool SetFileMultiUser(DocumentRecord* d, bool toggle, bool on) {
    // Only a file that is its own working copy is offered to guests.
    if (!d || d->workingFile != d->databaseFile) return false;
    const bool multi = toggle ? d->singleUser != 0 : on;
    if (multi == !d->singleUser) return false;
    // Single User waits for the guests, who may refuse: nothing changes then.
    AcquireDefinitionAccess(d, !multi);
    if (!multi && d->hosted) return false;
    d->singleUser = multi ? 0 : 1;
    if (!d->readOnly) StoreSingleUser(d->databaseFile, !multi);
    InvalidateContent(d);
    return true;
}
