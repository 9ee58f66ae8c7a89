// Dirty blocks: marking, writing back, the idle step and the change times.
#include "cache/cache_state.h"
#include "cache/file_growth.h"
#include "cache/journal.h"
#include "cache/pending_writes.h"
#include "files/os_services.h"

namespace engine {

// Edited blocks join the tail of one dirty list. They leave it here through a flush of one file or
// all files, through the idle step one at a time, or unwritten when their descriptors are given
// back. NoteChange records the times that pace the idle step, which does nothing until a change is
// noted.
int pendingWriteHolds = 0;
void (*writeAllPending)() = nullptr;

namespace {

// The idle step writes nothing while fewer blocks than this are dirty and
// the changes are recent (seconds).
constexpr int32_t kIdleDirtyLimit = 64;
constexpr uint32_t kQuietSeconds = 5;
constexpr uint32_t kLongestDelay = 15;

// In block order, runs of following blocks in one write each.
template <class Wanted>
void WriteDirty(Wanted wanted) {
    // Gathered before any write, because taking a block off the dirty list resets its dirtyNext
    // and would end this walk early.
    std::vector<int32_t> dirty;
    for (int32_t i = cache.dirtyHead; i != kNone; i = cache.descs[i].dirtyNext)
        if (wanted(cache.descs[i])) dirty.push_back(i);
    WriteInBlockOrder(dirty);
}

}  // namespace

void MarkDirty(BlockDesc* d) {
    if (d->level != 0) ++upperLevelEdits;
    NewVersion(d);
    MarkRootCountsDirty(d);
}

void MarkRootCountsDirty(BlockDesc* d) {
    // A block already dirty keeps its place, so the list stays in order of first edit.
    if (d->dirty || (d->file->flags & kFileReadOnly)) return;
    const int32_t i = IndexOf(d);
    d->dirty = true;
    d->dirtyNext = kNone;
    d->dirtyPrev = cache.dirtyTail;
    if (cache.dirtyTail != kNone)
        cache.descs[cache.dirtyTail].dirtyNext = i;
    else
        cache.dirtyHead = i;
    cache.dirtyTail = i;
    ++cache.dirtyCount;
    d->file->flags |= kFileDirty;
}

void FlushAll() {
    WriteAllPendingWrites();
    WriteDirty([](const BlockDesc&) { return true; });
}

void FlushFile(FileRecord* file) {
    WritePendingWrites(file);
    WriteDirty([file](const BlockDesc& d) { return d.file == file; });
    TrimFileLength(file);
}

void ReleaseFile(FileRecord* file) {
    ++upperLevelEdits;
    TrimFileLength(file);  // the length the file's blocks on disk need
    ForgetFileLength(file);
    EndJournal(file);
    for (int32_t i = 0; i < cache.count; ++i)
        if (cache.descs[i].file == file) GiveBack(i);
}

void ReleaseBlocksFrom(FileRecord* file, uint32_t first) {
    ++upperLevelEdits;
    for (int32_t i = 0; i < cache.count; ++i)
        if (cache.descs[i].file == file && cache.descs[i].block >= first) GiveBack(i);
}

void NoteChange() {
    const uint32_t now = SecondsSinceStart();
    if (!cache.changePending) {
        cache.changePending = true;
        cache.firstChange = now;
    }
    cache.latestChange = now;
}

void IdleStep(void (*flushBuffers)()) {
    if (!cache.changePending) return;
    const uint32_t now = SecondsSinceStart();
    // With 10 dirty blocks and a change every second from 100 on, the wait ends at 115; one block
    // is written and firstChange becomes 115, so the next goes at 130 unless changes pause for 5
    // seconds.
    if (cache.dirtyCount < kIdleDirtyLimit && now - cache.latestChange < kQuietSeconds &&
        now - cache.firstChange < kLongestDelay)
        return;
    if (cache.dirtyHead == kNone) {
        flushBuffers();
        cache.changePending = false;
        return;
    }
    const int32_t oldest = cache.dirtyHead;
    // On failure the block stays at the head with changePending set, so the next call tries it
    // again.
    if (!WriteBlock(&cache.descs[oldest])) return;
    DirtyListRemove(oldest);
    cache.lastWritten = oldest;
    cache.firstChange = now;
}

void SwapBlockNumbers(BlockDesc* a, BlockDesc* b) {
    ++blockRebinds;
    ++upperLevelEdits;
    const int32_t ia = IndexOf(a), ib = IndexOf(b);
    // The bucket is computed from the block number, so both leave their chains under the old
    // numbers and return under the new.
    BucketRemove(ia);
    BucketRemove(ib);
    const uint32_t n = a->block;
    a->block = b->block;
    b->block = n;
    NewVersion(a);
    NewVersion(b);
    BucketInsert(ia);
    BucketInsert(ib);
}

}  // namespace engine
