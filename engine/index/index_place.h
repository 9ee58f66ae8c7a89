// Writing one index entry 1/F/W/R where a search for its path stopped
// (internal to the engine): into the leaf when it has room and the leaf's
// parent key stays, with the places of word sub-level ends kept in step;
// otherwise through the tree's insert. The index writer and the writer of
// queued entries both place their entries this way.
#pragma once

#include <cstdint>

#include "index/index_leaf_writer.h"
#include "index/index_tails.h"
#include "tree/tree.h"

namespace engine {

// One entry being put.
struct IndexPut {
    const tree::Path* abs;    // its absolute path
    const tree::Path* level;  // the word's sub-level: abs without the record
    tree::Segment word, record;
    const uint8_t* value;  // none (kind "both") or the one-byte kind
    int vlen;
    const uint8_t* entry;  // the record's entry as stored, size bytes
    int size;
};

// Where the entry went: the entry and the one after it. Not written, with
// an error, when the tree could not be followed.
struct IndexSpot {
    Result result;
    bool written = false;
    uint32_t blk = 0;
    uint16_t off = 0, next = 0;
};

// At the end of the word's sub-level as kept in tails, when the record
// follows the word's last record there and the leaf has room.
bool PutAtTail(LeafWriter& leaf, IndexTails& tails, const IndexPut& e, IndexSpot* at);

// At the stop r of a search for the entry's path (neither found nor
// blocked). Not written and ok: the record calls must do it (a block to
// make room for, a search that did not lead there); nothing was written. A writer
// that finds each place from its own entry before leaves the sub-level
// ends unnoted (noteEnds false); the places kept are moved all the same.
IndexSpot PlaceIndexEntry(FileRecord* f, LeafWriter& leaf, IndexTails& tails, const IndexPut& e,
                          const tree::Found& r, bool noteEnds = true);

}  // namespace engine
