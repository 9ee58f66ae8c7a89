// Reading the leaves of an old small-block file one by one along their
// chain (internal to the engine). The old block layout: block_format.h;
// the format as a whole: docs/FILE_FORMAT.md.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "base/result.h"
#include "engine/file_layer.h"

namespace engine {

struct OldBlockHeader {
    uint16_t level, prev, next, first, used;
};

// Polls the host with *count, then raises it; a stop answer gives 1 and
// nothing is read. Otherwise reads old block index + 1 (512 bytes at
// index * 512) into buffer and decodes its header: ok; -39 when it cannot be
// read whole; kDamagedBlock when it is not a sound leaf (level not 0, first
// below 1, used below first or above 502).
ENGINE_INTERNAL Result ReadOldLeaf(HANDLE source, uint8_t* buffer, uint32_t index,
                                   ProgressRef progress, int32_t* count, OldBlockHeader* header);

}  // namespace engine
