// One-pass reading of a level along its blocks.
#include "index_cursor.h"

#include <cstring>

#include "handle_places.h"
#include "handle_table.h"

namespace engine {

// Walks one level of a file's tree from a single search. Seek turns the level and a key into a
// block position and notes the file's number and change count, which Moved compares later. Next
// decodes onward from there, and the value and key readers use the entry it last decoded.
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
    if (!r.ok) {
        damaged_ = true;
        return false;
    }
    // The level's own segments must all name sub-levels.
    if (r.blocked || r.matched < tree::SegmentCount(path) - 1) return false;
    fileNumber_ = file_->fileNumber;
    changes_ = file_->treeChanges;
    w_ = tree::Walker(file_, r.blk, r.off);
    ready_ = true;
    // On an exact match the walker stands before the entry itself, so it is read once here. A
    // sub-level it opens is passed over whole, or the next entry would come from inside it.
    if (r.found && after && Next() && skip_) {
        skip_ = false;
        if (!w_.SkipLevel()) damaged_ = true;
    }
    return !damaged_;
}

bool LevelCursor::Next() {
    if (!ready_ || damaged_) return false;
    // The skip waits until this call so that Enter can still cancel it.
    if (skip_) {
        skip_ = false;
        if (!w_.SkipLevel()) {
            damaged_ = true;
            return false;
        }
    }
    if (!w_.Next()) {
        damaged_ = true;
        return false;
    }
    if (w_.e.state == kEntryClose) return false;
    skip_ = w_.e.state == kEntrySubLevel;
    return true;
}

uint8_t LevelCursor::FirstValueByte() {
    const Entry& e = w_.e;
    if (e.valueLength == 0) return e.state;
    // Value offsets count from 1: offset 5 is entries[4].
    return w_.Desc(w_.entryBlk)->entries[e.valueOffset - 1];
}

uint16_t LevelCursor::CopyValue(uint8_t* out) {
    const Entry& e = w_.e;
    if (e.valueLength > 0)
        std::memcpy(out, w_.Desc(w_.entryBlk)->entries + e.valueOffset - 1, e.valueLength);
    return e.valueLength;
}

void LevelCursor::KeyOut(uint8_t* out) const {
    const Entry& e = w_.e;
    // A 3-byte key gives 4, 3 and the key, so out needs keyLength + 2 bytes.
    out[0] = static_cast<uint8_t>(e.keyLength + 1);
    out[1] = e.keyLength;
    std::memcpy(out + 2, e.key, e.keyLength);
}

bool LevelCursor::Moved() const {
    const HandleSlot* slot = SlotOf(handle_);
    return !slot || slot->file != file_ || !file_ || file_->fileNumber != fileNumber_ ||
           file_->treeChanges != changes_;
}

}  // namespace engine
