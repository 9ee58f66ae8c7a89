// Keeping and finding the images blocks had at the last flush.
#include "cache/flush_images.h"

#include <cstring>

#include "base/block_format.h"
#include "cache/cache_state.h"
#include "cache/journal.h"

namespace engine {

// Copies a freshly read block, header included, into its descriptor's image slot while the journal
// still needs it, and hands that copy back later. The tag ties both halves together.
void KeepFlushImage(const BlockDesc* d) {
    if (!cache.images) return;
    const uint32_t period = PeriodNeedingSave(d->file, d->block);
    if (period == 0) return;
    const int32_t i = IndexOf(d);
    std::memcpy(cache.images + size_t(i) * kBlockSize, d->entries - kBlockHeaderSize, kBlockSize);
    cache.imageTags[i] = {d->block, period};
}

const uint8_t* FlushImage(const FileRecord* file, uint32_t n, uint32_t period) {
    if (!cache.images || !cache.buckets) return nullptr;
    const int32_t i = FindCached(file, n);
    if (i == kNone) return nullptr;
    const ImageTag tag = cache.imageTags[i];
    // A slot left from an earlier block or period fails this test and counts as no image.
    return tag.block == n && tag.period == period ? cache.images + size_t(i) * kBlockSize : nullptr;
}

}  // namespace engine
