// Adding index entries 1/F/W/R of one field value (internal to the engine).
// Each entry is stored as LocalPut stores it, and the file handle is left as
// a put of the last entry leaves it; in between, entries are written into
// their leaf at the place one search from the top finds, or, for a record
// that follows the word's last record, at the end of the word's sub-level
// kept from the record before, without a search. What needs more (a value
// already there, a split, a damaged tree, a file that refuses writes) goes
// through the tree's insert or the record calls. With the file's index queue
// on, entries are queued instead and the handle's hint is left on the last
// one, to be found again when it is used.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "index/index_leaf_writer.h"
#include "tree/tree.h"

namespace engine {

class IndexWriter {
  public:
    explicit IndexWriter(uint16_t file) : file_(file) {}
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // Puts `path` (relative to the file handle's level: 1, F, W, R) with no
    // value (kind "both") or with the one-byte kind.
    void Put(const uint8_t* path, uint8_t kind);
    // A record call on the file handle has run: its hint is that call's.
    void Touched() { last_.clear(); }

  private:
    bool Queue(const uint8_t* path, uint8_t kind);
    bool Fast(const uint8_t* path, uint8_t kind);
    void KeepKey(const uint8_t* path) {
        lastKey_[0] = 0;
        if (path[0] < sizeof lastKey_) std::memcpy(lastKey_, path, 1u + path[0]);
    }

    uint16_t file_;
    FileRecord* f_ = nullptr;
    std::optional<LeafWriter> leaf_;  // on f_, from the first entry written
    bool wrote_ = false;              // an entry went in without a record call
    // The last entry written that way: its path, its position, and the key
    // given; empty when a record call came after it.
    std::string last_;
    uint32_t lastBlk_ = 0;
    uint16_t lastOff_ = 0, lastNext_ = 0;
    uint8_t lastKey_[8] = {};  // the handle's cached key to be; length 0 when too long
    bool lastQueued_ = false;  // the last entry waits in the queue: no position
};

}  // namespace engine
