// One-pass reading of a level along its blocks.
#include "index/index_cursor.h"

#include <cstring>

#include "records/handle_places.h"
#include "records/handle_table.h"

namespace engine {

// Reads a level's entries in order along the blocks, after a single tree search. The constructor
// fixes the file and the level's path; Seek must succeed before entries are read, and it records
// the file's number and change count, which Moved compares later. The value readers take their
// bytes from the block of the entry last read.
LevelCursor::LevelCursor(uint16_t handle, const tree::Path& rel) : handle_(handle) {
    if (const HandleSlot* slot = SlotOf(handle); slot && slot->file) {
        file_ = slot->file;
        level_ = PlaceOf(handle).level + rel;
    }
}

bool LevelCursor::Seek(const uint8_t* key, int n, bool after) {
    ready_ = false;
    skip_ = false;
    damaged_ = false;
    if (!file_) return false;
    tree::Path path = level_;
    tree::AddSegment(&path, key, key ? n : 0);
    const tree::Found r = tree::Search(file_, 0, path);
    if (!r.result.ok()) {
        damaged_ = true;
        return false;
    }
    // The level's own segments must all name sub-levels.
    if (r.blocked || r.matched < tree::SegmentCount(path) - 1) return false;
    fileNumber_ = file_->fileNumber;
    changes_ = file_->treeChanges;
    blk_ = r.blk;
    off_ = r.off;
    d_ = nullptr;
    ready_ = true;
    // The found entry is read past here; if it opens a sub-level, its contents are passed too, so
    // reading resumes at its next sibling.
    if (r.found && after && Next() && skip_) {
        skip_ = false;
        if (!SkipLevel()) damaged_ = true;
    }
    return !damaged_;
}

bool LevelCursor::SkipLevel() {
    // Depth starts at 1 because the opening entry is already read: open, close, close gives 2, 1,
    // 0.
    for (int depth = 1; depth > 0;) {
        if (!Advance<false>()) return false;
        if (e_.state == kEntrySubLevel)
            ++depth;
        else if (e_.state == kEntryClose)
            --depth;
    }
    return true;
}

bool LevelCursor::NextSlow() {
    if (!ready_ || damaged_) return false;
    skip_ = false;
    if (!SkipLevel()) {
        damaged_ = true;
        return false;
    }
    return Next();
}

uint8_t LevelCursor::FirstValueByte() {
    if (e_.valueLength == 0) return e_.state;
    // valueOffset counts from 1, hence the minus one.
    return EntryBlock()->entries[e_.valueOffset - 1];
}

uint16_t LevelCursor::CopyValue(uint8_t* out) {
    if (e_.valueLength > 0)
        std::memcpy(out, EntryBlock()->entries + e_.valueOffset - 1, e_.valueLength);
    return e_.valueLength;
}

void LevelCursor::KeyOut(uint8_t* out) const {
    // Key AB becomes the bytes 3, 2, A, B, so out needs keyLength_ + 2 bytes.
    out[0] = static_cast<uint8_t>(keyLength_ + 1);
    out[1] = keyLength_;
    std::memcpy(out + 2, key_, keyLength_);
}

bool LevelCursor::Moved() const {
    const HandleSlot* slot = SlotOf(handle_);
    return !slot || slot->file != file_ || !file_ || file_->fileNumber != fileNumber_ ||
           file_->treeChanges != changes_;
}

}  // namespace engine
