// Writing entries straight into a leaf.
#include "index_leaf_writer.h"

#include <cstring>

#include "block_format.h"
#include "entries.h"
#include "tree.h"

namespace engine {

BlockDesc* LeafWriter::Leaf(uint32_t blk) {
    if (!d_ || blk_ != blk || d_->block != blk || d_->file != f_) {
        blk_ = blk;
        d_ = GetBlock(f_, blk);
        clearFrom_ = 0;
    }
    return d_;
}

int LeafWriter::Room(uint32_t blk) {
    const BlockDesc* d = Leaf(blk);
    if (!d || d->level != 0 || d->used > kEntryAreaSize) return 0;
    return kEntryAreaSize - d->used;
}

bool LeafWriter::Insert(uint32_t blk, uint16_t p, const uint8_t* entry, int s, int count) {
    BlockDesc* d = Leaf(blk);
    if (!d || d->level != 0 || d->used < d->first || p < 1 || p > d->used + 1) return false;
    if (kEntryAreaSize - d->used < s) return false;
    // (At a leaf's first entry the insert goes to the end of the leaf before.)
    if (blk != 1 && (clearFrom_ == 0 || p < clearFrom_)) {
        if (tree::InPathRegion(d, p)) return false;
        clearFrom_ = p;  // and every later position: the region lies before it
    }
    std::memmove(d->entries + p - 1 + s, d->entries + p - 1, size_t(d->used - p + 1));
    std::memcpy(d->entries + p - 1, entry, size_t(s));
    d->used = uint16_t(d->used + s);
    MarkDirty(d);
    f_->treeChanges += uint32_t(count);
    return true;
}

}  // namespace engine
