// The block cache's release of its waiting blocks.
#include "core/memory_blocks.h"

namespace qxmem {

size_t BlockCache::drain() {
    size_t bytes = 0;
    for (unsigned c = 0; c < kCachedClasses; ++c) {
        size_t capacity = capacityOfClass(c);
        Bin& bin = bins[c];
        for (uint32_t i = 0; i < bin.count; ++i) {
            QX_UNPOISON(bin.blocks[i], capacity);
            std::free(bin.blocks[i]);
        }
        bytes += bin.count * capacity;
        bin.count = 0;
    }
    return bytes;
}

}  // namespace qxmem
