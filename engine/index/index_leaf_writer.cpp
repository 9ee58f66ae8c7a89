// Writing entries straight into a leaf.
#include "index/index_leaf_writer.h"

#include <cstring>

#include "base/block_format.h"
#include "tree/entries.h"
#include "tree/tree.h"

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
    tree::SpliceIn(f_, d, p, entry, s, count);
    return true;
}

}  // namespace engine
