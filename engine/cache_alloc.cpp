// Allocating and freeing blocks of a file: the free chain starts in block 1
// (previous field = chain head) and runs through the free blocks' previous
// fields; block 1's next field is the highest block in the file.
#include "block_format.h"
#include "cache.h"
#include "engine/file_layer.h"
#include "file_growth.h"
#include "host_callbacks.h"

namespace engine {
namespace {

// The head of the free chain when it can be handed out: a block within the
// file that really is free (level -1). A damaged chain is treated as empty,
// so that a live block is never handed out twice.
uint32_t UsableFreeHead(FileRecord* file) {
    const BlockDesc* root = GetBlock(file, 1);
    const uint32_t head = root->prev;
    const uint32_t highest = root->next;
    if (head < 2 || head > highest) return 0;
    return GetBlock(file, head)->level == kFreeBlockLevel ? head : 0;
}

// Whether block n, past the highest block, may become a new block. One
// that lies within the length the file had before this session grew it
// was never made by this session: only a zeroed block (a crash after the
// file grew) or a free one may be taken; anything else is a live block
// that a damaged highest-block field hides, and taking it would overwrite
// it.
bool FreshBlock(FileRecord* file, uint32_t n) {
    const int64_t before = LengthBeforeGrowth(file);
    if (before < 0) return false;
    if (BlockOffset(n) + kBlockSize > before) return true;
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
    if (file->treeDamage) return;
    file->treeDamage = error;
    ReportToHost(error, file->spec);
}

BlockDesc* AllocateBlock(FileRecord* file, uint32_t* n) {
    if (const uint32_t head = UsableFreeHead(file)) {
        const uint32_t nextFree = GetBlock(file, head)->prev;
        BlockDesc* root = GetBlock(file, 1);
        root->prev = nextFree;
        MarkRootCountsDirty(root);
        *n = head;
        return GetBlock(file, head);
    }
    const uint32_t highest = GetBlock(file, 1)->next;
    if (highest >= kHighestBlockLimit) return nullptr;
    if (highest < 2 || !FreshBlock(file, highest + 1)) {
        NoteDamage(file, kErrPutPath);
        return nullptr;
    }
    BlockDesc* fresh = nullptr;
    if (!NewBlock(file, highest + 1, &fresh)) return nullptr;
    BlockDesc* root = GetBlock(file, 1);
    root->next = highest + 1;
    MarkRootCountsDirty(root);
    *n = highest + 1;
    return GetBlock(file, highest + 1);
}

void FreeBlock(FileRecord* file, uint32_t n) {
    const BlockDesc* d = GetBlock(file, n);
    const uint32_t before = d->prev;
    const uint32_t after = d->next;
    if (before != 0) {
        BlockDesc* p = GetBlock(file, before);
        p->next = after;
        MarkDirty(p);
    }
    if (after != 0) {
        BlockDesc* q = GetBlock(file, after);
        q->prev = before;
        MarkDirty(q);
    }
    const uint32_t head = GetBlock(file, 1)->prev;
    BlockDesc* freed = GetBlock(file, n);
    freed->level = kFreeBlockLevel;
    freed->prev = head;
    freed->next = 0;
    freed->first = 0;
    freed->used = 0;
    MarkDirty(freed);
    BlockDesc* root = GetBlock(file, 1);
    root->prev = n;
    MarkRootCountsDirty(root);
}

}  // namespace engine
