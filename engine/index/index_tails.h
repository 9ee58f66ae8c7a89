// Where the sub-levels of index words end (internal to the engine). Records
// are mostly inverted in ascending key order, so a record key written under
// an index word most often goes right after the word's last record, before
// the close of its sub-level. That place is kept from one record to the
// next, for as long as its leaf changes only through the writes noted here:
// a place holds while the leaf's descriptor version stands where it stood
// after the last of them (the leaf's bytes unchanged, so the sub-level still
// closes there), whatever changed elsewhere in the tree. It is also checked
// against the leaf before it is used.
//
// The places live in a table of fixed size indexed by a hash of the word's
// level (a newer place takes the slot of an older one), with a second table
// listing the places of each block, so that an insert into a block moves
// the places after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cache/cache.h"
#include "cache/kept_blocks.h"
#include "engine/database_file.h"

namespace engine {

class IndexTails {
  public:
    // The places kept for the file, emptied when they were kept for another
    // file or its tree changed since the last Stamp().
    static IndexTails& Of(FileRecord* f);

    // Where a key above the last record key of the word sub-level `level`
    // (an absolute path) goes: the block and offset of the sub-level's close.
    bool Find(const std::string& level, const uint8_t* key, int klen, uint32_t* blk, uint16_t* at);
    // The caller wrote s bytes at (blk, p) itself, the block's version having
    // been `before` until then: later places of blk move up.
    void Moved(uint32_t blk, uint16_t p, int s, uint32_t before);
    // The tree's insert wrote at blk (its previous block `prev`): the places in
    // those blocks and in the root are dropped.
    void Dropped(uint32_t blk, uint32_t prev);
    // The word sub-level `level` ends with the key at (blk, lastAt), its close at `at`.
    void Note(const std::string& level, const uint8_t* key, int klen, uint32_t blk, uint16_t lastAt,
              uint16_t at);
    // The places describe the tree as it stands now (the next record's place
    // is dropped at any other change of the tree).
    void Stamp();

    // Where the next record level is when records are read in order: the
    // entry after the level of the record read last. It must open the level
    // of `key` under `records` (the absolute path of the records' level).
    bool NextRecord(const std::string& records, const uint8_t* key, int klen, uint32_t* blk,
                    uint16_t* off);
    void NoteRecord(const std::string& records, uint32_t blk, uint16_t off);

  private:
    static constexpr size_t kSlots = 1 << 15;
    static constexpr size_t kBuckets = 1 << 14;
    static constexpr int kPerBlock = 16;
    static constexpr int kKeyRoom = 15;

    struct Tail {
        uint32_t gen = 0;  // live while it equals gen_
        uint32_t blk = 0;
        uint64_t hash = 0;
        std::string level;
        uint16_t lastAt = 0, at = 0;  // the last record entry and the close after it
        uint16_t used = 0;            // the block's bytes in use when the place was last right
        uint8_t lastLength = 0;
        uint8_t last[kKeyRoom];  // the last record key
        KeptBlock kept;          // the block as it was when the place was last right
    };
    struct Bucket {  // the places of one block
        uint32_t gen = 0;
        uint32_t blk = 0;
        int count = 0;
        uint32_t slot[kPerBlock];
    };
    struct RecordPlace {
        std::string records;  // empty: none kept
        uint32_t blk = 0;
        uint16_t off = 0;  // may lie past the block's end: the next block's first entry
        uint16_t used = 0;
    };

    void Clear();
    bool Live(const Tail& t) const { return t.gen == gen_; }
    Bucket* BucketOf(uint32_t blk, bool make);
    void Kill(uint32_t slot);  // unlisted from its block too
    uint16_t UsedOf(uint32_t blk) const;
    static uint64_t HashOf(const std::string& level);

    FileRecord* file_ = nullptr;
    uint32_t fileNumber_ = 0;
    uint32_t stamp_ = 0;
    uint32_t gen_ = 1;
    // Both made with the first place noted (a build's stream of entries
    // notes none): until then no place is live.
    std::vector<Tail> slots_;
    std::vector<Bucket> buckets_;
    RecordPlace next_;
};

}  // namespace engine
