// Reading a level of a file in one pass along its blocks (internal to the
// engine): the tree is searched once for the starting key, and every later
// entry is decoded where the one before it ended, instead of one record
// call (and one search) per entry.
//
// Entries are decoded in place: the key and value are read from the block
// itself, nothing is copied, and the block's descriptor is kept from one
// entry to the next (taken again only when the cache has given descriptors
// to other blocks meanwhile).
//
// The cursor holds block positions: it stays valid only while the file's
// tree does not change. Callers that let other code run between entries
// ask Moved() and seek again by key.
#pragma once

#include <cstdint>

#include "cache/cache.h"
#include "tree/entries.h"
#include "tree/tree.h"

namespace engine {

class LevelCursor {
  public:
    // The level named by `rel` (segments, relative to the level of `handle`,
    // a handle bound to the file).
    LevelCursor(uint16_t handle, const tree::Path& rel);

    // Before the first entry of the level whose key is at or above key[0..n)
    // (above it only, with `after`); null: before the level's first entry.
    // False when the level does not exist or the tree cannot be followed.
    bool Seek(const uint8_t* key, int n, bool after = false);

    // The next entry of the level being read: false at its close (the
    // cursor then stands after that close, in the enclosing level) or on
    // damage. The contents of a sub-level are passed over unless Enter()
    // is called right after the entry that opens it.
    inline bool Next();
    // Reads the sub-level just returned by Next(): the following Next()
    // calls give its entries, and false at its close.
    void Enter() { skip_ = false; }

    // The entry Next() gave: its key (in the block, or for the one-byte key
    // form in the cursor), its state and its value's length.
    const uint8_t* key() const { return key_; }
    uint8_t keyLength() const { return keyLength_; }
    uint8_t state() const { return e_.state; }
    uint16_t valueLength() const { return e_.valueLength; }
    // The first byte of the entry's value (the state for an empty value, as
    // LocalNext gives it with a length).
    uint8_t FirstValueByte();
    // Copies the entry's value (at most one entry area's bytes); its length.
    uint16_t CopyValue(uint8_t* out);
    // The entry's key as a one-segment path (length byte, key length, key).
    void KeyOut(uint8_t* out) const;

    // Whether the file's tree changed (or the file went) since the last Seek.
    bool Moved() const;
    bool damaged() const { return damaged_; }

  private:
    // The descriptor of block blk_ (taken again after rebinds); null when
    // the cache has none.
    BlockDesc* Block() {
        if (d_ && seen_ == blockRebinds && d_->block == blk_ && d_->file == file_) return d_;
        d_ = GetBlock(file_, blk_);
        seen_ = blockRebinds;
        return d_;
    }
    // The block of the entry decoded last (the position moves to the next
    // block only when the following entry is decoded).
    BlockDesc* EntryBlock() { return entryBlk_ == blk_ ? Block() : GetBlock(file_, entryBlk_); }
    // Decodes the entry at the position into e_ and moves past it (to the
    // next block at a block's end); false when the chain ends or a block
    // does not decode: a level never ends without its close.
    template <bool kWithKey>
    inline bool Advance();
    bool SkipLevel();
    bool NextSlow();

    FileRecord* file_ = nullptr;
    uint32_t fileNumber_ = 0;
    uint32_t changes_ = 0;
    tree::Path level_;
    BlockDesc* d_ = nullptr;
    uint32_t seen_ = 0;
    uint32_t blk_ = 0;       // block of the next entry
    uint16_t off_ = 1;       // its offset
    uint32_t entryBlk_ = 0;  // block of the entry decoded last
    Entry e_{};              // key not copied: see key_
    const uint8_t* key_ = nullptr;
    uint8_t keyLength_ = 0;
    uint8_t oneByteKey_ = 0;
    uint16_t handle_ = 0;
    bool skip_ = false;  // the last entry opened a sub-level not yet passed
    bool ready_ = false;
    bool damaged_ = false;
};

template <bool kWithKey>
inline bool LevelCursor::Advance() {
    for (int hops = 0; hops < 1 << 20; ++hops) {
        BlockDesc* d = Block();
        if (!d || d->used > kEntryAreaSize || d->first < 1) return false;
        if (off_ > d->used) {
            if (!d->next || blk_ == 1) return false;  // the root's next field counts blocks
            blk_ = d->next;
            BlockDesc* n = Block();
            if (!n) return false;
            off_ = n->first;
            continue;
        }
        if (!DecodeEntry<false>(d->entries, d->used, off_, &e_)) return false;
        if constexpr (kWithKey) {
            const uint8_t* at = d->entries + off_ - 1 + (e_.longForm ? 1 : 0);
            const uint8_t kind = *at;
            keyLength_ = kind & 0x3F;
            key_ = at + 1;
            if (kind >= 0x40 && kind < 0x80) {
                oneByteKey_ = keyLength_;
                keyLength_ = 1;
                key_ = &oneByteKey_;
            }
        }
        entryBlk_ = blk_;
        off_ = e_.nextOffset;
        return true;
    }
    return false;
}

inline bool LevelCursor::Next() {
    if (!ready_ || damaged_ || skip_) return NextSlow();
    if (!Advance<true>()) {
        damaged_ = true;
        return false;
    }
    if (e_.state == kEntryClose) return false;
    skip_ = e_.state == kEntrySubLevel;
    return true;
}

}  // namespace engine
