// The files layer's state record's reset.
#include "app/files/files_state.h"

#include "app/files/sharing.h"

void FilesLayerState::Reset() {
    sharing::DisposeLinksForTest();
    // The assignment below overwrites the whole record, so these two memory blocks' references are
    // held in locals and put back after it.
    const Handle pendingHostMessages = sharing.pendingHostMessages;
    const Ptr sharedFileList = sharing.sharedFileList;
    *this = FilesLayerState{};
    sharing.pendingHostMessages = pendingHostMessages;
    sharing.sharedFileList = sharedFileList;
}
