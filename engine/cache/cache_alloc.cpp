// Allocating and freeing blocks of a file, through the free chain and the
// highest block kept in block 1 (block_format.h).
#include "base/block_format.h"
#include "cache/cache.h"

namespace engine {
namespace {

// The head of the free chain when it can be handed out: a block within the
// file that really is free (level -1; a block whose header was found
// damaged when it was read also reads so, and latches the file's damage).
// A damaged chain is treated as empty, so that a live block is never
// handed out twice.
uint32_t UsableFreeHead(FileRecord* file) {
    const BlockDesc* root = GetBlock(file, 1);
    const uint32_t head = root->prev;
    const uint32_t highest = root->next;
    if (head < 2 || head > highest) return 0;
    return GetBlock(file, head)->level == kFreeBlockLevel && !file->treeDamage ? head : 0;
}

}  // namespace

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
    if (!MayMakeBlock(file, highest + 1)) return nullptr;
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
