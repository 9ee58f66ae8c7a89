// Finding, reading, making and writing cached blocks.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "base/block_format.h"
#include "cache/cache_state.h"
#include "cache/file_growth.h"
#include "cache/flush_images.h"
#include "cache/journal.h"
#include "cache/small_blocks.h"
#include "engine/file_layer.h"
#include "files/host_callbacks.h"
#include "files/os_services.h"

namespace engine {
namespace {

uint8_t* BufferOf(int32_t i) {
    return cache.buffers + static_cast<size_t>(i) * kBlockSize;
}

// Reads whole bytes at an offset; false for a short read, a failed seek or
// an offset no 32-bit position can reach.
bool ReadAt(HANDLE ref, uint8_t* into, int32_t count, int64_t offset) {
    if (offset < 0 || offset > INT32_MAX - count) return false;
    int32_t n = count;
    return OSRead(ref, into, &n, static_cast<int32_t>(offset)) == 0;
}

// Reads as no block: no level, no neighbours, no entries (first 0, which
// every walk treats as damage, so the call fails; a level of -1, which
// nothing moves or walks as a leaf).
void ReadAsNoBlock(BlockDesc* d) {
    d->level = kFreeBlockLevel;
    d->prev = d->next = 0;
    d->first = d->used = 0;
}

// The header of a block read from disk. Used bytes past the entry area, or
// a first own entry past the used bytes, are damage: such fields would send
// the entry decoder past the buffer. Checked here, once per read, so that
// the cached blocks' fields can be trusted on every access. The block reads
// as no block and the file's damage is latched; the call that meets it
// tells the host (an open that meets it refuses the file).
void DecodeHeader(BlockDesc* d, const uint8_t* buffer) {
    d->level = static_cast<int16_t>(Get16(buffer));
    d->prev = Get32(buffer + 2);
    d->next = Get32(buffer + 6);
    d->first = Get16(buffer + 10);
    d->used = Get16(buffer + 12);
    if (d->used <= kEntryAreaSize && d->first <= d->used + 1) return;
    ReadAsNoBlock(d);
    if (!d->file->treeDamage) d->file->treeDamage = kErrGetPtrPath;
}

// Whether count bytes at offset lie (partly) past the file's end, or where
// no 32-bit position reaches: no retry can read them.
bool PastEnd(HANDLE ref, int32_t count, int64_t offset) {
    if (offset < 0 || offset > INT32_MAX - count) return true;
    uint32_t length = 0;
    return OSGetEOF(ref, &length) == 0 && offset + count > int64_t{length};
}

// A block number past the file's end comes from a damaged field (a child,
// a next, a truncated file): the block is read as no block, the file's
// damage is latched, and the host is told once.
void ReadPastEnd(BlockDesc* d) {
    FileRecord* file = d->file;
    std::memset(d->entries - kBlockHeaderSize, 0, kBlockSize);
    ReadAsNoBlock(d);
    if (file->treeDamage) return;
    file->treeDamage = kErrGetPtrPath;
    file->damageTold = true;
    ReportToHost(kErrBlockRead, file->spec);
}

// Fills the descriptor from the file, asking the host each time a read fails
// and trying again until it succeeds (or the host ends the program); a
// block past the file's end is damage, not a failed read.
void ReadBlock(BlockDesc* d) {
    FileRecord* file = d->file;
    uint8_t* buffer = d->entries - kBlockHeaderSize;
    if (file->flags & kFileSmallBlocks) {
        uint8_t* old = static_cast<uint8_t*>(NewGlobalBlock(kSmallBlockSize));
        while (!old) {
            ReportToHost(kErrNoBufferForRead, file->spec);
            old = static_cast<uint8_t*>(NewGlobalBlock(kSmallBlockSize));
        }
        const int64_t at = SmallBlockOffset(d->block);
        while (!ReadAt(file->fileRef, old, kSmallBlockSize, at)) {
            if (PastEnd(file->fileRef, kSmallBlockSize, at)) {
                FreeGlobalBlock(old);
                return ReadPastEnd(d);
            }
            ReportToHost(kErrBlockRead, file->spec);
        }
        std::memset(buffer, 0, kBlockHeaderSize);
        WidenSmallBlock(old, d);
        FreeGlobalBlock(old);
        return;
    }
    const int64_t at = BlockOffset(d->block);
    while (!ReadAt(file->fileRef, buffer, kBlockSize, at)) {
        if (PastEnd(file->fileRef, kBlockSize, at)) return ReadPastEnd(d);
        ReportToHost(kErrBlockRead, file->spec);
    }
    KeepFlushImage(d);
    DecodeHeader(d, buffer);
}

bool Matches(int32_t i, const FileRecord* file, uint32_t n) {
    return i != kNone && cache.descs[i].file == file && cache.descs[i].block == n;
}

// Reading ahead. A miss on the block just after the blocks the previous
// miss read (a walk along a chain laid out in order, as a load in key order
// leaves it) reads the following blocks with the same call, as long as they
// exist (up to the highest block) and are not cached already. The window
// stays a small share of the cache, so that reading ahead never pushes out
// the blocks the caller works on, nor the one being read into: eviction
// takes the least recently used buffer, and those are all newer.
constexpr uint32_t kReadAheadBlocks = 32;
constexpr int32_t kReadAheadShare = 8;  // at most 1 / 8 of the buffers

struct LastMiss {
    const FileRecord* file = nullptr;
    uint32_t fileNumber = 0;
    uint32_t next = 0;  // the block after those the miss read
};
// The runs of the two latest misses, the latest first. Two, because a long
// value's read looks at its far end (the total) before walking it from the
// start: the walk still continues the run its first block began.
LastMiss recentMisses[2];

uint32_t ReadAheadWindow() {
    return std::min<uint32_t>(kReadAheadBlocks, uint32_t(cache.count / kReadAheadShare));
}

// Which of the recent runs a miss on block n continues along the file, in a
// cache large enough to read ahead; -1 for none.
int ContinuedRun(const FileRecord* file, uint32_t n) {
    if (n < 2 || ReadAheadWindow() < 2 || (file->flags & kFileSmallBlocks)) return -1;
    for (int k = 0; k < 2; ++k) {
        const LastMiss& m = recentMisses[k];
        if (m.file == file && m.fileNumber == file->fileNumber && m.next == n) return k;
    }
    return -1;
}

// Records a miss whose run ends before block next: the run it continued
// (or, for a new run, the latest one) is replaced, the other kept second.
void NoteMiss(const FileRecord* file, uint32_t next, int continued) {
    if (continued != 0) recentMisses[1] = recentMisses[0];
    recentMisses[0] = {file, file->fileNumber, next};
}

// Reads block n into descriptor i together with the blocks after it up to
// the highest block; false (nothing read) when there are none or the read
// falls short.
bool ReadWithFollowers(int32_t i, uint32_t highest) {
    BlockDesc* d = &cache.descs[i];
    FileRecord* file = d->file;
    const uint32_t n = d->block;
    uint32_t count = ReadAheadWindow();
    if (highest < n) return false;
    count = std::min(count, highest - n + 1);
    if (count < 2) return false;
    // The descriptors first: taking one may write a dirty victim, which
    // must be on disk before the run is read.
    int32_t taken[kReadAheadBlocks];
    for (uint32_t k = 1; k < count; ++k)
        taken[k] = FindCached(file, n + k) == kNone ? TakeDescriptor(file, n + k) : kNone;
    // Read straight into the buffers; a block cached already is read into a
    // sink and kept as the cache holds it.
    static uint8_t sink[kBlockSize];
    FilePiece pieces[kReadAheadBlocks];
    pieces[0] = {BufferOf(i), kBlockSize};
    for (uint32_t k = 1; k < count; ++k)
        pieces[k] = {taken[k] != kNone ? BufferOf(taken[k]) : sink, kBlockSize};
    const int64_t at = BlockOffset(n);
    if (at > INT32_MAX - int64_t{count * kBlockSize} ||
        OSReadPieces(file->fileRef, pieces, int(count), int32_t(at)) != 0) {
        for (uint32_t k = 1; k < count; ++k)
            if (taken[k] != kNone) GiveBack(taken[k]);
        return false;
    }
    KeepFlushImage(d);
    DecodeHeader(d, BufferOf(i));
    for (uint32_t k = 1; k < count; ++k) {
        if (taken[k] == kNone) continue;
        KeepFlushImage(&cache.descs[taken[k]]);
        DecodeHeader(&cache.descs[taken[k]], BufferOf(taken[k]));
    }
    // The block asked for stays the most recently used.
    UseListMoveNewest(i);
    recentMisses[0].next = n + count;
    return true;
}

}  // namespace

BlockDesc* LookUpBlock(FileRecord* file, uint32_t n) {
    if (n == 0) ReportToHost(kErrBlockZero, file->spec);
    // Consecutive operations mostly stay in one or two blocks: those two
    // are tried first and left where they stand in the use order.
    if (cache.newest != kNone) {
        if (Matches(cache.newest, file, n)) return &cache.descs[cache.newest];
        const int32_t second = cache.descs[cache.newest].older;
        if (Matches(second, file, n)) return &cache.descs[second];
    }
    if (cache.buckets) {
        if (const int32_t i = FindCached(file, n); i != kNone) {
            UseListMoveNewest(i);
            return &cache.descs[i];
        }
    }
    // A run along the file reads ahead, as far as the highest block (read
    // first, so that its own miss does not count as one of the run).
    uint32_t highest = 0;
    int continued = cache.descs ? ContinuedRun(file, n) : -1;
    if (continued >= 0) {
        const BlockDesc* root = GetBlock(file, 1);
        highest = root ? root->next : 0;
        // The root's own miss may have pushed the run out.
        continued = ContinuedRun(file, n);
        if (continued < 0) highest = 0;
    }
    const int32_t i = cache.descs ? TakeDescriptor(file, n) : kNone;
    if (i == kNone) {
        ReportToHost(kErrNoBufferForRead, file->spec);
        return nullptr;
    }
    NoteMiss(file, n + 1, continued);
    if (!highest || !ReadWithFollowers(i, highest)) ReadBlock(&cache.descs[i]);
    CleanNextVictim();
    return &cache.descs[i];
}

namespace {

// Whether block n, past the highest block, may become a new block. One
// that lies within the length the file had before this session grew it
// was never made by this session: only a zeroed block (a crash after the
// file grew) or a free one may be taken; anything else is a live block
// that a damaged highest-block field hides, and taking it would overwrite
// it.
bool FreshBlock(FileRecord* file, uint32_t n) {
    const int64_t before = LengthBeforeGrowth(file);
    // Unknown length: the block cannot be made either (NewBlock says so).
    if (before < 0 || BlockOffset(n) + kBlockSize > before) return true;
    uint8_t h[kBlockHeaderSize];
    int32_t count = kBlockHeaderSize;
    if (OSRead(file->fileRef, h, &count, int32_t(BlockOffset(n))) != 0) return false;
    if (static_cast<int16_t>(Get16(h)) == kFreeBlockLevel) return true;
    for (const uint8_t b : h)
        if (b) return false;
    return true;
}

}  // namespace

bool NothingPastHighest(FileRecord* file, uint32_t highest) {
    const int64_t before = LengthBeforeGrowth(file);
    for (uint32_t n = highest + 1; BlockOffset(n) + kBlockSize <= before; ++n)
        if (!FreshBlock(file, n)) return false;
    return before >= 0;
}

void NoteDamage(FileRecord* file, int16_t error) {
    if (!file->treeDamage) file->treeDamage = error;
    if (file->damageTold) return;
    file->damageTold = true;
    ReportToHost(error, file->spec);
}

bool MayMakeBlock(FileRecord* file, uint32_t n) {
    if (FreshBlock(file, n)) return true;
    NoteDamage(file, kErrPutPath);
    return false;
}

const BlockDesc* CachedBlock(const FileRecord* file, uint32_t n) {
    const int32_t i = cache.buckets ? FindCached(file, n) : kNone;
    return i == kNone ? nullptr : &cache.descs[i];
}

bool IsCached(const FileRecord* file, uint32_t n) {
    return CachedBlock(file, n) != nullptr;
}

bool NewBlock(FileRecord* file, uint32_t n, BlockDesc** out) {
    *out = nullptr;
    const int32_t i = cache.descs ? TakeDescriptor(file, n) : kNone;
    if (i == kNone) {
        ReportToHost(kErrNoBufferForNew, file->spec);
        return false;
    }
    BlockDesc* d = &cache.descs[i];
    std::memset(BufferOf(i), 0, kBlockSize);
    // The file grows to hold the block; a longer file is left as it is.
    if (!EnsureFileLength(file, BlockOffset(n) + kBlockSize)) {
        GiveBack(i);
        return false;
    }
    CleanNextVictim();
    MarkDirty(d);
    *out = d;
    return true;
}

namespace {

void EncodeHeader(BlockDesc* d) {
    uint8_t* buffer = d->entries - kBlockHeaderSize;
    Put16(buffer, static_cast<uint16_t>(d->level));
    Put32(buffer + 2, d->prev);
    Put32(buffer + 6, d->next);
    Put16(buffer + 10, d->first);
    Put16(buffer + 12, d->used);
}

// Blocks written with one call: a victim with the dirty blocks on either side
// of it on disk, or a run of a flush.
constexpr uint32_t kRunBlocks = 32;

// Writes the blocks of the descriptors, which hold blocks first, first + 1,
// ... of the file, with one call (the blocks' images at the last flush saved
// first), asking the host each time the write fails and trying again until
// it succeeds. A journal that cannot be written is a failed write too, and
// nothing is written in place: on a full disk the host is told (10200, its
// alert may make room) and the save tried once more, then false (the blocks
// stay dirty, and the flush that needs them fails); another failure is
// reported and tried again as a block write is.
bool WriteRun(FileRecord* file, uint32_t first, BlockDesc* const* run, uint32_t count) {
    for (int fullTries = 0;;) {
        const int16_t error = SaveBlocks(file, first, count);
        if (error == 0) break;
        if (error == kErrFileFull && fullTries++ == 1) return false;
        ReportToHost(error, file->spec);
    }
    FilePiece pieces[kRunBlocks];
    for (uint32_t k = 0; k < count; ++k) {
        EncodeHeader(run[k]);
        pieces[k] = {run[k]->entries - kBlockHeaderSize, kBlockSize};
    }
    const int64_t offset = BlockOffset(first);
    while (offset > INT32_MAX - int64_t{count * kBlockSize} ||
           OSWritePieces(file->fileRef, pieces, int(count), int32_t(offset)) != 0)
        ReportToHost(kErrBlockWrite, file->spec);
    return true;
}

// Writes the run and takes its blocks off the dirty list; false, all left
// dirty, when the disk is too full for their journal.
bool WriteAndClean(FileRecord* file, uint32_t first, BlockDesc* const* run, uint32_t count) {
    if (!WriteRun(file, first, run, count)) return false;
    for (uint32_t k = 0; k < count; ++k) DirtyListRemove(IndexOf(run[k]));
    return true;
}

// The dirty cached block of the file just before or after n, or null.
BlockDesc* DirtyNeighbour(const FileRecord* file, uint32_t n) {
    if (n < 1) return nullptr;
    const int32_t i = FindCached(file, n);
    return i != kNone && cache.descs[i].dirty ? &cache.descs[i] : nullptr;
}

}  // namespace

bool WriteBlock(BlockDesc* d) {
    return WriteRun(d->file, d->block, &d, 1);
}

void WriteInBlockOrder(std::vector<int32_t>& dirty) {
    std::sort(dirty.begin(), dirty.end(), [](int32_t a, int32_t b) {
        const BlockDesc& x = cache.descs[a];
        const BlockDesc& y = cache.descs[b];
        return x.file != y.file ? std::less<const FileRecord*>()(x.file, y.file)
                                : x.block < y.block;
    });
    BlockDesc* run[kRunBlocks];
    for (size_t at = 0; at < dirty.size();) {
        BlockDesc* d = &cache.descs[dirty[at]];
        uint32_t count = 1;
        run[0] = d;
        while (count < kRunBlocks && at + count < dirty.size()) {
            BlockDesc* b = &cache.descs[dirty[at + count]];
            if (b->file != d->file || b->block != d->block + count) break;
            run[count++] = b;
        }
        WriteAndClean(d->file, d->block, run, count);
        at += count;
    }
}

bool WriteVictim(int32_t victim) {
    BlockDesc* d = &cache.descs[victim];
    FileRecord* file = d->file;
    const uint32_t n = d->block;
    // The run, from its middle outwards: the victim at kRunBlocks - 1, the
    // blocks before it below, those after it above.
    BlockDesc* around[2 * kRunBlocks - 1];
    around[kRunBlocks - 1] = d;
    uint32_t before = 0, after = 0;
    while (before + after + 1 < kRunBlocks && n - before > 1) {
        BlockDesc* b = DirtyNeighbour(file, n - before - 1);
        if (!b) break;
        around[kRunBlocks - 2 - before++] = b;
    }
    while (before + after + 1 < kRunBlocks && n + after < kHighestBlockLimit) {
        BlockDesc* b = DirtyNeighbour(file, n + after + 1);
        if (!b) break;
        around[kRunBlocks + after++] = b;
    }
    return WriteAndClean(file, n - before, around + kRunBlocks - 1 - before, before + after + 1);
}

}  // namespace engine
