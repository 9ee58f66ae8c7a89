// A block noted for a later look without a search (internal to the engine).
#pragma once

#include <cstdint>

#include "cache/cache.h"

namespace engine {

// Where a block's descriptor lay in the cache's arrays, and its version
// then. It holds while that descriptor still has that version: the same
// block of the same file with the same bytes. Kept as a place in the
// arrays, not as an address, so that looking at it stays safe after the
// arrays are freed or built anew.
struct KeptBlock {
    int32_t index = -1;
    uint32_t version = 0;

    void Keep(const BlockDesc* d);
    // The descriptor while it holds, else null.
    const BlockDesc* Get() const;
};

}  // namespace engine
