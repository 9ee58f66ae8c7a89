// Finding, reading, making and writing cached blocks.
#include <cstring>

#include "block_format.h"
#include "cache_state.h"
#include "engine/file_layer.h"
#include "host_callbacks.h"
#include "os_services.h"
#include "small_blocks.h"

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

void DecodeHeader(BlockDesc* d, const uint8_t* buffer) {
    d->level = static_cast<int16_t>(Get16(buffer));
    d->prev = Get32(buffer + 2);
    d->next = Get32(buffer + 6);
    d->first = Get16(buffer + 10);
    d->used = Get16(buffer + 12);
}

// Fills the descriptor from the file, asking the host each time a read fails
// and trying again until it succeeds (or the host ends the program).
void ReadBlock(BlockDesc* d) {
    FileRecord* file = d->file;
    uint8_t* buffer = d->entries - kBlockHeaderSize;
    if (file->flags & kFileSmallBlocks) {
        uint8_t* old = static_cast<uint8_t*>(NewGlobalBlock(kSmallBlockSize));
        while (!old) {
            ReportToHost(kErrNoBufferForRead, file->spec);
            old = static_cast<uint8_t*>(NewGlobalBlock(kSmallBlockSize));
        }
        while (!ReadAt(file->fileRef, old, kSmallBlockSize, SmallBlockOffset(d->block)))
            ReportToHost(kErrBlockRead, file->spec);
        std::memset(buffer, 0, kBlockHeaderSize);
        WidenSmallBlock(old, d);
        FreeGlobalBlock(old);
        return;
    }
    while (!ReadAt(file->fileRef, buffer, kBlockSize, BlockOffset(d->block)))
        ReportToHost(kErrBlockRead, file->spec);
    DecodeHeader(d, buffer);
}

bool Matches(int32_t i, const FileRecord* file, uint32_t n) {
    return i != kNone && cache.descs[i].file == file && cache.descs[i].block == n;
}

int32_t FindCached(const FileRecord* file, uint32_t n) {
    const int32_t bucket = static_cast<int32_t>((file->fileNumber + n) & (kBucketCount - 1));
    for (int32_t i = cache.buckets[bucket]; i != kNone; i = cache.descs[i].hashNext)
        if (Matches(i, file, n)) return i;
    return kNone;
}

}  // namespace

BlockDesc* GetBlock(FileRecord* file, uint32_t n) {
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
            UseListRemove(i);
            UseListPushNewest(i);
            return &cache.descs[i];
        }
    }
    const int32_t i = cache.descs ? TakeDescriptor(file, n) : kNone;
    if (i == kNone) {
        ReportToHost(kErrNoBufferForRead, file->spec);
        return nullptr;
    }
    ReadBlock(&cache.descs[i]);
    CleanNextVictim();
    return &cache.descs[i];
}

bool IsCached(const FileRecord* file, uint32_t n) {
    return cache.buckets && FindCached(file, n) != kNone;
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
    const int64_t end = BlockOffset(n) + kBlockSize;
    uint32_t length = 0;
    if (end > INT32_MAX || OSGetEOF(file->fileRef, &length) != 0 ||
        (length < end && OSSetEOF(file->fileRef, static_cast<uint32_t>(end)) != 0)) {
        GiveBack(i);
        return false;
    }
    CleanNextVictim();
    MarkDirty(d);
    *out = d;
    return true;
}

void WriteBlock(BlockDesc* d) {
    uint8_t* buffer = d->entries - kBlockHeaderSize;
    Put16(buffer, static_cast<uint16_t>(d->level));
    Put32(buffer + 2, d->prev);
    Put32(buffer + 6, d->next);
    Put16(buffer + 10, d->first);
    Put16(buffer + 12, d->used);
    const int64_t offset = BlockOffset(d->block);
    while (offset > INT32_MAX - static_cast<int64_t>(kBlockSize) ||
           OSWrite(d->file->fileRef, buffer, kBlockSize, static_cast<int32_t>(offset)) != 0)
        ReportToHost(kErrBlockWrite, d->file->spec);
}

}  // namespace engine
