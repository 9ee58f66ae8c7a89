// Everything the files layer keeps between calls, in one record with one
// reset (the model: the platform's UiState). Reached through FilesState();
// the sharing state is read on every polling step and every guest request,
// so the accessor is inline and the record constant-initialized (no guard).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/net_entries.h"
#include "app/files/sharing_state.h"

struct DocumentRecord;

struct FilesLayerState {
    // Guests, links, the request being served and the values start-up gives
    // (InitFileSharingState).
    sharing::State sharing;
    // Handed the host's notices while a networking module is loaded.
    net::NoticeProc hostNotice = nullptr;
    // Opens: related-file opens and OpenDocument runs under way; whether the
    // 50-file limit may still be reported in this batch of opens (the
    // outermost OpenDocument starts a batch); the file on whose behalf
    // related files are being opened.
    int relatedNesting = 0;
    int openNesting = 0;
    bool mayReportTooMany = true;
    DocumentRecord* askingDocument = nullptr;
    // Closes: a quit waits for the close under way; the program is quitting.
    bool pendingQuit = false;
    bool quitting = false;

    // Everything as at start-up: the guests' connections and their links are
    // given back. The blocks start-up made (the shared-file list, the host
    // messages) stay with the record: the next start-up reuses or replaces
    // them.
    void Reset();
};

inline FilesLayerState& FilesState() {
    static constinit FilesLayerState state;
    return state;
}

namespace sharing {

// The waiting delay before a user is asked about a participant that does
// not answer (a lock holder, a guest reading no notices), in ticks.
inline uint32_t GuestWaitTicks() {
    const uint32_t set = FilesState().sharing.guestWait;
    return set != 0 ? set : 900;
}

}  // namespace sharing
