// The cache's lists: use order, hash buckets, dirty list, free descriptors.
#include <cstring>

#include "cache/cache_state.h"

namespace engine {

CacheState cache;
BucketLink bucketLinks[kMaxBuffers];
uint32_t blockRebinds = 0;
BlockDesc* newestBlock = nullptr;
BlockDesc* secondBlock = nullptr;
uint32_t upperLevelEdits = 0;
uint32_t descVersions = 0;

namespace {

// The two front descriptors of the use order, for GetBlock's inline test.
void NoteFront() {
    const int32_t n = cache.newest;
    newestBlock = n != kNone ? &cache.descs[n] : nullptr;
    const int32_t s = n != kNone ? cache.descs[n].older : kNone;
    secondBlock = s != kNone ? &cache.descs[s] : nullptr;
}

int32_t BucketOf(const BlockDesc& d) {
    return static_cast<int32_t>((d.file->fileNumber + d.block) & (kBucketCount - 1));
}

// Takes descriptor i out of the use list (the front pointers left as they were).
void Unlink(int32_t i) {
    QX_ASSERT(i >= 0 && i < cache.capacity);
    BlockDesc& d = cache.descs[i];
    QX_ASSERT(d.newer != kNone ? cache.descs[d.newer].older == i : cache.newest == i);
    QX_ASSERT(d.older != kNone ? cache.descs[d.older].newer == i : cache.oldest == i);
    if (d.newer != kNone)
        cache.descs[d.newer].older = d.older;
    else
        cache.newest = d.older;
    if (d.older != kNone)
        cache.descs[d.older].newer = d.newer;
    else
        cache.oldest = d.newer;
    d.older = d.newer = kNone;
}

// Puts descriptor i, on no list, at the head of the use list (the front
// pointers left as they were).
void LinkNewest(int32_t i) {
    QX_ASSERT(i >= 0 && i < cache.capacity && cache.newest != i);
    BlockDesc& d = cache.descs[i];
    d.newer = kNone;
    d.older = cache.newest;
    if (cache.newest != kNone) cache.descs[cache.newest].newer = i;
    cache.newest = i;
    if (cache.oldest == kNone) cache.oldest = i;
}

}  // namespace

void UseListRemove(int32_t i) {
    Unlink(i);
    NoteFront();
}

void UseListPushNewest(int32_t i) {
    LinkNewest(i);
    NoteFront();
}

void UseListMoveNewest(int32_t i) {
    if (cache.newest == i) return;
    Unlink(i);
    LinkNewest(i);
    NoteFront();
}

void BucketRemove(int32_t i) {
    int32_t* link = &cache.buckets[BucketOf(cache.descs[i])];
    while (*link != kNone && *link != i) link = &bucketLinks[*link].next;
    QX_ASSERT(*link == i);  // a bound descriptor is in its bucket
    if (*link == i) *link = bucketLinks[i].next;
    bucketLinks[i].next = kNone;
}

void BucketInsert(int32_t i) {
    int32_t& head = cache.buckets[BucketOf(cache.descs[i])];
    bucketLinks[i] = {cache.descs[i].block, head};
    head = i;
}

void DirtyListRemove(int32_t i) {
    BlockDesc& d = cache.descs[i];
    if (!d.dirty) return;
    QX_ASSERT(cache.dirtyCount > 0);
    QX_ASSERT(d.dirtyPrev != kNone ? cache.descs[d.dirtyPrev].dirtyNext == i
                                   : cache.dirtyHead == i);
    QX_ASSERT(d.dirtyNext != kNone ? cache.descs[d.dirtyNext].dirtyPrev == i
                                   : cache.dirtyTail == i);
    if (d.dirtyPrev != kNone)
        cache.descs[d.dirtyPrev].dirtyNext = d.dirtyNext;
    else
        cache.dirtyHead = d.dirtyNext;
    if (d.dirtyNext != kNone)
        cache.descs[d.dirtyNext].dirtyPrev = d.dirtyPrev;
    else
        cache.dirtyTail = d.dirtyPrev;
    d.dirtyPrev = d.dirtyNext = kNone;
    d.dirty = false;
    --cache.dirtyCount;
}

int32_t TakeDescriptor(FileRecord* file, uint32_t n) {
    int32_t i = cache.freeHead;
    if (i != kNone) {
        QX_ASSERT(cache.descs[i].file == nullptr);  // the free list holds unbound descriptors
        cache.freeHead = cache.descs[i].hashNext;
    } else {
        i = cache.oldest;
        if (i == kNone) return kNone;
        if (cache.descs[i].dirty && !WriteVictim(i)) {
            // Its journal could not be written (a full disk): never reused
            // while dirty, the oldest clean one taken instead. With none
            // clean, the host is told again until it makes room, as a
            // failed block write is tried until it succeeds.
            const int32_t oldest = i;
            while (i != kNone && cache.descs[i].dirty) i = cache.descs[i].newer;
            if (i == kNone) {
                i = oldest;
                while (!WriteVictim(i)) {
                }
            }
        }
        Unlink(i);
        BucketRemove(i);
    }
    ++blockRebinds;
    BlockDesc& d = cache.descs[i];
    NewVersion(&d);
    d.file = file;
    d.block = n;
    d.level = 0;
    d.prev = d.next = 0;
    d.first = d.used = 0;
    d.dirty = false;
    d.dirtyPrev = d.dirtyNext = kNone;
    UseListPushNewest(i);
    BucketInsert(i);
    return i;
}

void GiveBack(int32_t i) {
    QX_ASSERT(cache.descs[i].file != nullptr);  // given back once
    ++blockRebinds;
    DirtyListRemove(i);
    UseListRemove(i);
    BucketRemove(i);
    BlockDesc& d = cache.descs[i];
    NewVersion(&d);
    d.file = nullptr;
    d.hashNext = cache.freeHead;
    cache.freeHead = i;
}

void CleanNextVictim() {
    if (cache.freeHead != kNone || cache.oldest == kNone) return;
    const int32_t victim = cache.oldest;
    if (!cache.descs[victim].dirty) return;
    WriteVictim(victim);
}

}  // namespace engine
