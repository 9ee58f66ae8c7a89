// Writes that wait above the block cache (internal to the engine). A layer
// that keeps writes back for a while (the index queue) installs the file
// record's pendingWrites hook while some wait for the file, and the writer
// of every file's waiting writes; the gates below call only these, so the
// cache and the record calls never reach into that layer.
#pragma once

#include "base/engine_internal.h"
#include "engine/database_file.h"

namespace engine {

// Holds on the gates: while one is on, they leave waiting writes alone.
ENGINE_INTERNAL extern int pendingWriteHolds;
// Writes what waits for every file; null until a layer installs it.
ENGINE_INTERNAL extern void (*writeAllPending)();

// The gate before a caller's read of the file's tree and before its flush.
// Inline: every record call passes it, a scan's steps millions of times.
inline void WritePendingWrites(FileRecord* file) {
    if (file->pendingWrites && !pendingWriteHolds) [[unlikely]]
        file->pendingWrites(file);
}

// The same for every file (a flush of all files).
inline void WriteAllPendingWrites() {
    if (writeAllPending && !pendingWriteHolds) writeAllPending();
}

}  // namespace engine
