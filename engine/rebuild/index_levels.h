// Building every index level and the root over a run of leaves that a
// whole-file rewrite has written itself (internal to the engine).
//
// The caller has written leaves 2, 3, ..., L straight to the file (not
// through the block cache), chained by their previous and next fields, the
// last with next 0. The builder reads the first 512 bytes of each block of
// one level in order and writes the blocks of the level above after the
// highest block written so far; the single block of the top level becomes
// the root in block 1 (previous 0: no free blocks; next: the highest block).
//
// Index entries are those of tree.h (the format as a whole:
// docs/FILE_FORMAT.md), named by FirstPath's rule, read from the first bytes
// of each child; a first own entry without a value is named by its key in
// the 00 form, which sorts and compares as the stored key does.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "base/result.h"
#include "engine/file_layer.h"

namespace engine {

// Asked before every block read and write: true to go on.
using ProgressPoll = bool (*)(ProgressRef progress, int32_t count);

// Ok when the index levels and the root are written; 1 when the poll
// answered stop; kDamagedBlock when a child's header or first own entry
// does not hold together, or its index entry would exceed 255 bytes; else
// the code of the failed read or write (-39 for a short one). The count
// rises by one per child read. On a non-zero result the blocks written so
// far stay in the file.
ENGINE_INTERNAL Result BuildIndexLevels(HANDLE ref, uint32_t lastLeaf, ProgressRef progress,
                                        int32_t count, ProgressPoll poll);

}  // namespace engine
