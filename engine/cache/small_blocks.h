// The old 512-byte block format seen through 1024-byte cache buffers
// (internal to the engine). The old block layout: block_format.h; the
// format as a whole: docs/FILE_FORMAT.md.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "cache/cache.h"

namespace engine {

// Widens one old block (512 bytes as on disk) into a descriptor: header
// fields decoded to their current widths, leaf entries copied unchanged,
// index entries given 4-byte child numbers. A block whose header makes no
// sense (used above 502 or below first, or a level with the top bit set)
// becomes a leaf of its first 502 bytes, which never validates as a root.
ENGINE_INTERNAL void WidenSmallBlock(const uint8_t* old, BlockDesc* d);

}  // namespace engine
