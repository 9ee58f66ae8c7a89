// Reading a level of a file in one pass along its blocks (internal to the
// engine): the tree is searched once for the starting key, and every later
// entry is decoded where the one before it ended, instead of one record
// call (and one search) per entry.
//
// The cursor holds block positions: it stays valid only while the file's
// tree does not change. Callers that let other code run between entries
// ask Moved() and seek again by key.
#pragma once

#include <cstdint>

#include "tree.h"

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
    bool Next();
    // Reads the sub-level just returned by Next(): the following Next()
    // calls give its entries, and false at its close.
    void Enter() { skip_ = false; }

    const Entry& entry() const { return w_.e; }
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
    FileRecord* file_ = nullptr;
    uint32_t fileNumber_ = 0;
    uint32_t changes_ = 0;
    tree::Path level_;
    tree::Walker w_{nullptr, 0, 0};
    uint16_t handle_ = 0;
    bool skip_ = false;  // the last entry opened a sub-level not yet passed
    bool ready_ = false;
    bool damaged_ = false;
};

}  // namespace engine
