// The images blocks had at the last flush, kept from the reads that brought
// them into the cache (internal to the engine), so that the journal saves
// them without reading the file again.
//
// Each descriptor has one image slot, tagged with the number of the block
// read into it and the journal period it was read in. A block that still
// needs saving has not been written in place since the last flush, so a
// read then finds the image the journal wants; the slot stays true of that
// block for the rest of the period, whatever its descriptor holds since.
// Periods are numbered across all files and never repeat, so a slot is
// never taken for another file's block or for another flush.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "cache/cache.h"

namespace engine {

struct ImageTag {
    uint32_t block;
    uint32_t period;  // 0: the slot holds nothing
};

// After d's block was read from the file into d's buffer, and before
// anything changed the buffer: kept when the block still needs saving.
ENGINE_INTERNAL void KeepFlushImage(const BlockDesc* d);

// The 1024 bytes block n of the file had at the last flush, kept by a read
// in `period` (the file's journal period); null when none is kept.
ENGINE_INTERNAL const uint8_t* FlushImage(const FileRecord* file, uint32_t n, uint32_t period);

}  // namespace engine
