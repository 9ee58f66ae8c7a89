// Block memory of the zone: data blocks come from the C library heap, with
// capacities from roundCapacity(). Freed blocks of the small classes (up to
// kCachedMax bytes) wait in per-class stacks for reuse, which spares the heap
// most of a short-lived block's cost; MemMaximize gives them back.
//
// Under AddressSanitizer a waiting block is poisoned, so a program that still
// uses a disposed block is caught as it would be with the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QX_POISON(p, n) ((void)(p), (void)(n))
#define QX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qxmem {

// Capacity for a request of n bytes (logical size + 2): 16-byte steps up to
// 256, eight steps per power of two up to 4 KiB (the cached classes), then
// 256-byte steps up to 64 KiB and whole 4 KiB pages beyond. Past the cached
// classes the heap does the work, and a capacity near the request keeps it
// from touching more pages than the block needs.
inline size_t roundCapacity(size_t n) {
    if (n <= 256) return (n + 15) & ~size_t{15};
    if (n > 65536) return (n + 4095) & ~size_t{4095};
    if (n > 4096) return (n + 255) & ~size_t{255};
    unsigned top = 63 - static_cast<unsigned>(__builtin_clzll(n - 1));
    size_t step = size_t{1} << (top - 3);
    return (n + step - 1) & ~(step - 1);
}

constexpr size_t kCachedMax = 4096;
constexpr unsigned kCachedClasses = 48;  // 16 up to 256, then 8 per doubling up to 4096
constexpr unsigned kCacheDepth = 32;     // blocks kept per class

// Class of a capacity made by roundCapacity, at most kCachedMax.
inline unsigned classOf(size_t capacity) {
    if (capacity <= 256) return static_cast<unsigned>(capacity / 16 - 1);
    unsigned top = 63 - static_cast<unsigned>(__builtin_clzll(capacity - 1));
    size_t step = size_t{1} << (top - 3);
    return 16 + (top - 8) * 8 + static_cast<unsigned>((capacity - (size_t{1} << top)) / step) - 1;
}

// The capacity of a class, the inverse of classOf.
inline size_t capacityOfClass(unsigned c) {
    if (c < 16) return (c + 1) * 16;
    unsigned top = 8 + (c - 16) / 8;
    return (size_t{1} << top) + ((c - 16) % 8 + 1) * (size_t{1} << (top - 3));
}

struct BlockCache {
    struct Bin {
        uint32_t count;
        char* blocks[kCacheDepth];
    };
    Bin bins[kCachedClasses] = {};

    // A block of the given capacity, zero-filled when asked; null when the
    // heap has no memory.
    char* take(size_t capacity, bool clear) {
        if (char* p = takeWaiting(capacity)) {
            if (clear) std::memset(p, 0, capacity);
            return p;
        }
        return static_cast<char*>(clear ? std::calloc(1, capacity) : std::malloc(capacity));
    }

    // A waiting block of this capacity, or null: for a move that the heap's
    // resize would otherwise do.
    char* takeWaiting(size_t capacity) {
        if (capacity > kCachedMax) return nullptr;
        Bin& bin = bins[classOf(capacity)];
        if (bin.count == 0) return nullptr;
        char* p = bin.blocks[--bin.count];
        QX_UNPOISON(p, capacity);
        return p;
    }

    void give(char* p, size_t capacity) {
        if (capacity <= kCachedMax) {
            Bin& bin = bins[classOf(capacity)];
            if (bin.count < kCacheDepth) {
                QX_POISON(p, capacity);
                bin.blocks[bin.count++] = p;
                return;
            }
        }
        std::free(p);
    }

    // Frees every waiting block; returns their bytes.
    size_t drain();
};

}  // namespace qxmem
