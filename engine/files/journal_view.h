// Reading a write-protected file through its hot journal (internal to the
// engine). A session that stopped between flushes left blocks written since
// its last flush and the journal holding their images; when the file cannot
// be written, it cannot be put back, so a read-only open reads it as
// play-back would leave it instead: each read of the open handle takes the
// journal's image for every block it holds, and the file's length is the
// one saved at that flush (bytes past the file's own end read as zero until
// an image covers them). Neither file is changed; a later open that may
// write plays the journal back as usual.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "base/engine_internal.h"
#include "files/os_services.h"
#include "win/types.h"

namespace engine {

// Where each block's image lies in the journal (the offset of the image
// itself), and the file's length at the last flush.
struct JournalImages {
    uint32_t length = 0;
    std::map<uint32_t, int64_t> imageAt;
};

// Makes reads of `ref` go through the images; the view owns `journal` (open
// for reading) and closes it when `ref` is closed.
ENGINE_INTERNAL void AttachJournalView(HANDLE ref, HANDLE journal, JournalImages images);
// Ends the view of `ref` (at its close); nothing when it has none.
ENGINE_INTERNAL void DetachJournalView(HANDLE ref);

// For a handle with a view: the read (0, or -39 as OSReadPieces answers
// when not every byte could be had) or the length. Empty for any other
// handle, which is read as it is.
ENGINE_INTERNAL std::optional<int16_t> ReadThroughView(HANDLE ref, const FilePiece* pieces,
                                                       int count, int64_t offset);
ENGINE_INTERNAL std::optional<uint32_t> ViewedLength(HANDLE ref);

}  // namespace engine
