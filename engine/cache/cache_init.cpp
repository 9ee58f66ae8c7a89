// Building, rebuilding and freeing the cache.
#include <cstring>

#include "base/block_format.h"
#include "base/engine_settings.h"
#include "base/engine_strings.h"
#include "base/library_entry.h"
#include "cache/cache_state.h"
#include "engine/block_cache.h"
#include "files/os_services.h"
#include "win/resources.h"

namespace engine {
namespace {

// The preferred size in kilobytes (a 16-bit number): above 16384 it counts
// as 16384; below 16, also when missing, 512 is written back and used.
constexpr uint16_t kMinKilobytes = 16;
constexpr uint16_t kMaxKilobytes = 16384;
constexpr uint16_t kDefaultKilobytes = 512;

struct Arrays {
    BlockDesc* descs = nullptr;
    uint8_t* buffers = nullptr;
    uint8_t* images = nullptr;  // optional: the journal reads the file without them
    ImageTag* imageTags = nullptr;
};

Arrays NewArrays(int32_t capacity) {
    Arrays a;
    a.descs = static_cast<BlockDesc*>(
        NewGlobalBlock(static_cast<uint32_t>(capacity * sizeof(BlockDesc))));
    a.buffers = static_cast<uint8_t*>(NewGlobalBlock(capacity * kBlockSize));
    if (!a.descs || !a.buffers) {
        FreeGlobalBlock(a.descs);
        FreeGlobalBlock(a.buffers);
        return {};
    }
    // Zeroed as they are had (every tag empty), so that their pages are
    // mapped now rather than by the first saves.
    a.images = static_cast<uint8_t*>(NewGlobalBlock(capacity * kBlockSize));
    a.imageTags =
        static_cast<ImageTag*>(NewGlobalBlock(static_cast<uint32_t>(capacity * sizeof(ImageTag))));
    if (!a.images || !a.imageTags) {
        FreeGlobalBlock(a.images);
        FreeGlobalBlock(a.imageTags);
        a.images = nullptr;
        a.imageTags = nullptr;
    }
    return a;
}

// Installs new arrays: every descriptor free with its buffer, empty lists
// and buckets, counters reset.
void Install(const Arrays& a, int32_t capacity) {
    cache.descs = a.descs;
    cache.buffers = a.buffers;
    cache.images = a.images;
    cache.imageTags = a.imageTags;
    cache.capacity = capacity;
    cache.count = capacity;
    for (int32_t i = 0; i < capacity; ++i) {
        BlockDesc& d = cache.descs[i];
        std::memset(&d, 0, sizeof d);
        NewVersion(&d);
        d.older = d.newer = d.dirtyPrev = d.dirtyNext = kNone;
        d.entries = cache.buffers + static_cast<size_t>(i) * kBlockSize + kBlockHeaderSize;
        d.hashNext = i + 1 < capacity ? i + 1 : kNone;
    }
    cache.freeHead = capacity > 0 ? 0 : kNone;
    for (int32_t b = 0; b < kBucketCount; ++b) cache.buckets[b] = kNone;
    cache.newest = cache.oldest = kNone;
    newestBlock = secondBlock = nullptr;
    cache.dirtyHead = cache.dirtyTail = kNone;
    cache.dirtyCount = 0;
    cache.changePending = false;
    cache.firstChange = cache.latestChange = 0;
    cache.lastWritten = kNone;
}

void FreeArrays() {
    ++blockRebinds;
    newestBlock = secondBlock = nullptr;
    FreeGlobalBlock(cache.descs);
    FreeGlobalBlock(cache.buffers);
    FreeGlobalBlock(cache.images);
    FreeGlobalBlock(cache.imageTags);
    cache.descs = nullptr;
    cache.buffers = nullptr;
    cache.images = nullptr;
    cache.imageTags = nullptr;
    cache.capacity = cache.count = 0;
}

// Descriptors for the preferred size; 0 when its strings cannot be read.
int32_t PreferredCapacity() {
    char section[64], key[64];
    if (LoadStringA(LibraryInstance(), IDS_PREFERENCES_SECTION, section, sizeof section) == 0 ||
        LoadStringA(LibraryInstance(), IDS_CACHE_SIZE_KEY, key, sizeof key) == 0)
        return 0;
    uint16_t kb = static_cast<uint16_t>(ReadSettingInt(section, key, 0));
    if (kb > kMaxKilobytes) {
        kb = kMaxKilobytes;
    } else if (kb < kMinKilobytes) {
        WriteSettingInt(section, key, kDefaultKilobytes);
        kb = kDefaultKilobytes;
    }
    const int32_t n = static_cast<int32_t>(uint32_t{kb} * 1024 / kBytesPerBuffer);
    return n < kMaxBuffers ? n : kMaxBuffers;
}

}  // namespace
}  // namespace engine

QX_EXPORT int32_t WINAPI InitCachePart1(void) {
    using namespace engine;
    if (!cache.buckets)
        cache.buckets = static_cast<int32_t*>(NewGlobalBlock(kBucketCount * sizeof(int32_t)));
    if (!cache.buckets) return 0;
    const Arrays a = NewArrays(kMinBuffers);
    if (!a.descs) return 0;
    FlushAll();  // a cache built before loses nothing
    FreeArrays();
    Install(a, kMinBuffers);
    return 1;
}

QX_EXPORT int32_t WINAPI InitCachePart2(void) {
    using namespace engine;
    if (!cache.buckets) return 0;
    FlushAll();
    const int32_t capacity = PreferredCapacity();
    if (capacity < kMinBuffers) return 0;
    // The new cache is had before the small one goes, so that a failure
    // leaves a working cache behind.
    const Arrays a = NewArrays(capacity);
    if (!a.descs) return 0;
    FreeArrays();
    Install(a, capacity);
    return 1;
}

QX_EXPORT void WINAPI DisposeCache(void) {
    using namespace engine;
    FreeArrays();
    FreeGlobalBlock(cache.buckets);
    cache = CacheState{};
    newestBlock = secondBlock = nullptr;
}

QX_EXPORT int32_t WINAPI HBGetCurCacheSize(void) {
    return engine::cache.count * engine::kBytesPerBuffer;
}

QX_EXPORT uint32_t WINAPI HBChangeStamp(void) {
    return engine::descVersions;
}

QX_EXPORT void WINAPI HBRegrowCache(void) {
    using namespace engine;
    if (!cache.descs || cache.count >= cache.capacity) return;
    if (ResizeGlobalBlock(cache.buffers, (cache.count + 1) * kBlockSize) != 0) return;
    const int32_t i = cache.count++;
    BlockDesc& d = cache.descs[i];
    std::memset(&d, 0, sizeof d);
    d.older = d.newer = d.dirtyPrev = d.dirtyNext = kNone;
    d.entries = cache.buffers + static_cast<size_t>(i) * kBlockSize + kBlockHeaderSize;
    d.hashNext = cache.freeHead;
    cache.freeHead = i;
}

QX_EXPORT void WINAPI HBDumpAllSegments(void) {}
