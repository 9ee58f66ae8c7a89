// Writing entries straight into a leaf, as the tree's insert writes them
// when no split is needed (internal to the engine): for callers that write
// many entries one after another at positions they know, without a search
// from the top of the tree each.
#pragma once

#include <cstdint>

#include "cache/cache.h"

namespace engine {

// Writes entries the way the tree's insert does when the leaf has room and
// the leaf's parent key stays as it is: the bytes from p move up and the
// entry goes in between. Insert answers false (nothing done) when the
// tree's insert is needed: a split, a new parent key, or the insert's move
// to the end of the block before. The leaf's descriptor is kept from one
// entry to the next: callers call Forget() after anything else that may
// have read or changed blocks.
class LeafWriter {
  public:
    explicit LeafWriter(FileRecord* f) : f_(f) {}

    // `entry` may hold several entries one after another (`count` of them):
    // written at once, as inserting each just after the one before would.
    bool Insert(uint32_t blk, uint16_t p, const uint8_t* entry, int s, int count = 1);
    // The bytes still free in leaf blk (0 when it is no leaf).
    int Room(uint32_t blk);
    // The version of blk's descriptor (0 when it cannot be had).
    uint32_t Version(uint32_t blk) {
        const BlockDesc* d = Leaf(blk);
        return d ? d->version : 0;
    }
    void Forget() { d_ = nullptr; }

  private:
    BlockDesc* Leaf(uint32_t blk);

    FileRecord* f_;
    uint32_t blk_ = 0;
    BlockDesc* d_ = nullptr;
    uint16_t clearFrom_ = 0;  // positions from here on leave the parent key alone; 0 unknown
};

}  // namespace engine
