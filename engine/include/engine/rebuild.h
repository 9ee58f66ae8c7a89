// Rebuilding a damaged database file: a new file of the current format is
// made from the leaf blocks of the damaged one that are still sound in
// themselves, without using its index, chains or free list.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "engine/file_layer.h"
#include "toolbox/file_spec.h"
#include "win/types.h"

// What the rebuild found, filled only when it succeeds.
struct RebuildCounts {
    int32_t kilobytesSalvaged;  // leaf blocks of the new file
    int32_t recordsFound;       // levels met directly inside the top-level sub-level 05
    int32_t layoutsFound;       // levels met inside 04/05
    int32_t scriptsFound;       // levels met inside 17/05
};

// Writes the new file `newFile` (which must not be open) from the sound
// leaves of `damaged`: leaves ordered by their first key, overlapping ones
// dropped, the levels open at each boundary joined, a new index built.
// Progress goes to the display started in *progress (dialog 540), which is
// left open for the caller, also on failure.
//
// A leaf holding a key that begins FF FF (which this format refuses) is not
// sound. Where two leaves claim the same keys, the one the damaged file's
// index reaches is kept.
//
// The version text is read from the header's stubs; a file whose stubs do
// not read is taken as this format when its header region or its block 2
// (the version record) says so. The new file's version record is always
// this format's.
//
// 0; -2 when the damaged file's version text is not "Pro 3.0"; 1 the user
// cancelled, or the new file could not be created; 10023 no engine handle
// was free for the work file; -108 no memory for the block buffer; 2000 a
// kept block changed on disk during the rebuild; otherwise the first error
// of the file calls, LocalHBCheck or LocalCreate. The new file is left
// behind only on success. The work file that orders the leaves is created
// exclusively in the new file's folder under a name no file had, and is
// deleted again: no existing file is ever emptied or removed.
QX_EXPORT int16_t WINAPI HBRebuildFile(ProgressRef* progress, FileSpec* damaged, FileSpec* newFile,
                                       RebuildCounts* counts);
