// Blocks noted for a later look.
#include "cache/kept_blocks.h"

#include "cache/cache_state.h"

namespace engine {

void KeptBlock::Keep(const BlockDesc* d) {
    index = d ? IndexOf(d) : -1;
    version = d ? d->version : 0;
}

const BlockDesc* KeptBlock::Get() const {
    // Index -1, kept for null, ends here, as does one past arrays rebuilt smaller.
    if (index < 0 || index >= cache.capacity) return nullptr;
    const BlockDesc* d = &cache.descs[index];
    // An equal version is not enough: a descriptor without a file gives null.
    return d->version == version && d->file ? d : nullptr;
}

}  // namespace engine
