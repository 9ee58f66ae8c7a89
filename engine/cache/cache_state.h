// The cache's state and list operations, shared by the cache's own files
// (internal to the engine).
#pragma once

#include <cstdint>
#include <vector>

#include "cache/cache.h"
#include "cache/flush_images.h"
#include "plat/assert.h"

namespace engine {

constexpr int32_t kNone = -1;
// One bucket per buffer the cache can have: chains stay about one long
// however large the cache is set.
constexpr int32_t kBucketCount = 32768;  // the bucket mask is 0x7FFF
constexpr int32_t kMinBuffers = 14;
constexpr int32_t kMaxBuffers = 0x7FFF;
constexpr int32_t kBytesPerBuffer = 1124;  // 1024 for the buffer, 100 for its descriptor

// A bound descriptor's place in its bucket's chain, kept apart from the
// descriptors: a chain walk reads these small entries (several to a cache
// line) and compares block numbers, and touches a descriptor only to
// confirm its file once the number matches.
struct BucketLink {
    uint32_t block;  // the descriptor's block number while it is bound
    int32_t next;    // next descriptor in the bucket, kNone at the end
};

struct CacheState {
    int32_t* buckets = nullptr;  // kBucketCount heads (global heap block)
    BlockDesc* descs = nullptr;  // capacity descriptors (global heap block)
    uint8_t* buffers = nullptr;  // 1024 bytes per descriptor (global heap block)
    // An image slot of 1024 bytes per descriptor and its tag
    // (flush_images.h); null when they could not be had.
    uint8_t* images = nullptr;
    ImageTag* imageTags = nullptr;
    int32_t capacity = 0;       // descriptors the arrays were built for
    int32_t count = 0;          // descriptors in use (with a buffer)
    int32_t newest = kNone;     // head of the use list
    int32_t oldest = kNone;     // tail of the use list
    int32_t freeHead = kNone;   // unused descriptors, through hashNext
    int32_t dirtyHead = kNone;  // became dirty first
    int32_t dirtyTail = kNone;
    int32_t dirtyCount = 0;
    bool changePending = false;
    uint32_t firstChange = 0;  // seconds since start-up
    uint32_t latestChange = 0;
    int32_t lastWritten = kNone;  // the block the idle step wrote last
};

extern CacheState cache;
// By descriptor index; meaningful for bound descriptors only.
extern BucketLink bucketLinks[kMaxBuffers];

inline int32_t IndexOf(const BlockDesc* d) {
    QX_ASSERT(d >= cache.descs && d < cache.descs + cache.capacity);
    return static_cast<int32_t>(d - cache.descs);
}

// The descriptor holding block n of the file, or kNone.
inline int32_t FindCached(const FileRecord* file, uint32_t n) {
    const int32_t bucket = static_cast<int32_t>((file->fileNumber + n) & (kBucketCount - 1));
    for (int32_t i = cache.buckets[bucket]; i != kNone; i = bucketLinks[i].next)
        if (bucketLinks[i].block == n && cache.descs[i].file == file) return i;
    return kNone;
}

// List operations on descriptor indices.
void UseListRemove(int32_t i);
void UseListPushNewest(int32_t i);
// Moves a descriptor on the use list to its head.
void UseListMoveNewest(int32_t i);
void BucketRemove(int32_t i);
void BucketInsert(int32_t i);
void DirtyListRemove(int32_t i);

// A descriptor for (file, n): a free one, else the least recently used,
// written first when dirty (a dirty one that cannot be written is passed
// over for the oldest clean one); bound, newest in the use list, first in its
// bucket, header cleared. kNone when the cache has none.
int32_t TakeDescriptor(FileRecord* file, uint32_t n);
// Writes the dirty descriptors in the order of their files and block
// numbers, following blocks of a file in one write, and takes them off the
// dirty list (they stay on it when the disk is too full for their journal).
// Between two syncs the order of the writes makes no difference to what a
// crash leaves: the journal is synced before the first of them.
void WriteInBlockOrder(std::vector<int32_t>& dirty);
// Writes a dirty descriptor that is to be reused, with the dirty blocks
// next to it on disk in the same call, and takes them all off the dirty list;
// false, all left dirty, when the disk is too full for their journal.
bool WriteVictim(int32_t victim);
// Unbinds a descriptor and puts it on the free list.
void GiveBack(int32_t i);
// After a miss: when no descriptor is free and the least recently used one
// is dirty, it is written now, so that the next miss finds a clean victim.
void CleanNextVictim();

}  // namespace engine
