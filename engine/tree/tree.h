// The tree of nested keys over the block chain: entries, paths, searches
// from the root down to a level, inserts with block splits, deletes of
// entries and whole sub-levels across blocks, and the parent index entries
// kept in step with the first entry of every block. The format as a whole:
// docs/FILE_FORMAT.md.
//
// Index blocks hold the same entries as leaves. Each block but the root is
// named in the level above by one index entry: the path FirstPath gives,
// written as open-level entries and a last key whose value is the block's
// number, 4 bytes big-endian; the first block of each level is named by
// the empty key.
//
// Positions are (block, 1-based offset in the entry area). Descriptors of
// the cache may be reused by any call that reads another block, so the code
// keeps block numbers and fetches descriptors again after such calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/block_format.h"
#include "base/engine_internal.h"
#include "base/result.h"
#include "cache/cache.h"
#include "files/host_callbacks.h"
#include "plat/assert.h"
#include "tree/entries.h"

namespace engine::tree {

constexpr int kMaxValueBytes = 1010;  // no value is longer than an entry area
constexpr int kMaxKey = 63;           // key bytes of an entry
constexpr int kMaxLevelKey = 62;      // a sub-level name of 63 would make the kind byte 0xFF
constexpr uint8_t kLongPrefix = 0xFF;
constexpr uint8_t kClose = 0xC0;
// A split places an entry whose value part (tree_encode) is below this by
// the halves' sizes, a larger one where it fits (InsertPath).
constexpr int kSmallValuePart = 211;

// Bytes of a decoded entry (for a sub-level: its open entry only).
inline uint16_t Size(const Entry& e) {
    return uint16_t(e.nextOffset - e.offset);
}
// The child block named by an index entry's 4-byte value, 0 for others.
ENGINE_INTERNAL uint32_t ChildOf(const uint8_t* area, const Entry& e);

// ---- Paths: runs of segments, each a length byte and the key ----------------
using Path = std::string;
// A segment that sorts after every key (length byte 0xFF, no bytes).
constexpr uint8_t kBeyondAll = 0xFF;

ENGINE_INTERNAL void AddSegment(Path* p, const uint8_t* key, int len);
ENGINE_INTERNAL void AddBeyondAll(Path* p);
ENGINE_INTERNAL int SegmentCount(const Path& p);
ENGINE_INTERNAL Path ParentOf(const Path& p);  // without the last segment
ENGINE_INTERNAL void ReplaceLastSegment(Path* p, const uint8_t* key, int len);
// Byte view of segment i (len kBeyondAll for the beyond-all segment).
struct Segment {
    const uint8_t* key;
    int len;
};
// The segments of a path, held inline for the usual short paths (the record
// calls split a path or two on every call).
class Segments {
  public:
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const Segment& operator[](size_t i) const { return data()[i]; }
    const Segment& back() const { return data()[n_ - 1]; }
    const Segment* begin() const { return data(); }
    const Segment* end() const { return data() + n_; }
    void push_back(const Segment& s) {
        if (n_ < kInline) [[likely]] {
            inline_[n_++] = s;
            return;
        }
        Spill(s);
    }

  private:
    ENGINE_INTERNAL void Spill(const Segment& s);  // beyond the inline room
    static constexpr size_t kInline = 16;
    const Segment* data() const { return n_ <= kInline ? inline_ : more_.data(); }
    Segment inline_[kInline];
    std::vector<Segment> more_;
    size_t n_ = 0;
};
// Inline: the record calls split the paths of every call.
inline Segments SplitPath(const Path& p) {
    Segments out;
    const auto* b = reinterpret_cast<const uint8_t*>(p.data());
    for (size_t i = 0; i < p.size();) {
        const int len = b[i];
        if (len == kBeyondAll) {
            out.push_back({b + i + 1, kBeyondAll});
            ++i;
            continue;
        }
        out.push_back({b + i + 1, len});
        i += 1 + size_t(len);
    }
    return out;
}
// Unsigned bytes, a prefix first; the beyond-all key after everything.
// Inline: the searches compare a key with every entry they pass, and keys
// are mostly a few bytes long.
inline int CompareSegment(const uint8_t* a, int na, const uint8_t* b, int nb) {
    if (na == kBeyondAll) return nb == kBeyondAll ? 0 : 1;
    if (nb == kBeyondAll) return -1;
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// ---- Entry writing ----------------------------------------------------------------
// The stored form of key with a value (the writer rules: no value gives the
// key-only form, a one-byte key below 64 the one-byte form, 256 bytes or more
// the 0xFF prefix). out holds kEntryAreaSize bytes. Returns the size.
ENGINE_INTERNAL int EncodeValueEntry(uint8_t* out, const uint8_t* key, int klen,
                                     const uint8_t* value, int vlen);
ENGINE_INTERNAL int ValueEntrySize(const uint8_t* key, int klen, int vlen);
// The part of an entry that decides the split placement: value and length field.
ENGINE_INTERNAL int ValuePartSize(int vlen);
// An empty sub-level: its open entry and its close.
ENGINE_INTERNAL int EncodeEmptyLevel(uint8_t* out, const uint8_t* key, int klen);

// ---- Walking ----------------------------------------------------------------------
// Decodes entries one after another along a level's block chain; arriving in
// the next block it lands on that block's first own entry.
struct ENGINE_INTERNAL Walker {
    Walker(FileRecord* file, uint32_t block, uint16_t offset) : f(file), blk(block), off(offset) {}
    FileRecord* f = nullptr;
    uint32_t blk = 0;       // block of the next entry
    uint16_t off = 1;       // offset of the next entry
    uint32_t entryBlk = 0;  // block of the entry decoded last (e)
    Entry e{};
    int16_t level = 0;         // level of the blocks walked
    uint32_t childBefore = 0;  // child of the last index entry passed
    bool damaged = false;
    uint32_t entered = 0;     // blocks entered from the one before them
    uint32_t blockCount = 0;  // the highest block, read once many were entered

    bool Next();       // decode the next entry, false at the chain's end or on damage
    bool Step();       // the same without copying the key (keyLength 0)
    void Pass();       // note e as passed (its child, for index blocks)
    bool SkipLevel();  // after an open entry: pass everything up to its close

    // The descriptor of the block walked last, while blockRebinds stands at
    // seen (a walk mostly stays in one block: no look-up per entry).
    BlockDesc* Desc(uint32_t n);
    template <bool kWithKey>
    bool Advance();
    BlockDesc* desc = nullptr;
    uint32_t descBlk = 0;
    uint32_t seen = 0;
};

// The block after blk in its level's chain: 0 at the chain's end, and when
// the next block does not point back (a damaged chain, where a walk ends).
ENGINE_INTERNAL uint32_t NextInChain(FileRecord* f, uint32_t blk);

// ---- Searching ----------------------------------------------------------------------
struct Found {
    Result result;         // kErrGetPtrPath: the tree could not be followed
    bool found = false;    // every segment matched
    bool blocked = false;  // a segment matched an entry that has no sub-level
    int matched = 0;       // segments matched
    uint32_t blk = 0;      // the entry where the search stopped: the one found,
    uint16_t off = 0;      // the first greater one or the level's close
    uint16_t nextOff = 0;  // just after that entry (inside it for a sub-level)
    uint8_t state = 0;
};

// Searches the absolute path from the root down to blocks of the level.
ENGINE_INTERNAL Found Search(FileRecord* f, int level, const Path& path);
// Searches path from an entry whose path is hint, in that entry's block and
// at most the next one: the hint's levels that the path does not enter are
// left first, then the path's remaining segments are matched. False when
// the path leads before the hint or the search runs further.
ENGINE_INTERNAL bool SearchInBlock(FileRecord* f, uint32_t blk, uint16_t from, const Path& hint,
                                   const Path& path, Found* out);
// The levels open at a position, as a path, and as the run of open entries
// that becomes a new block's context prefix.
ENGINE_INTERNAL Path ContextPath(FileRecord* f, uint32_t blk, uint16_t off,
                                 std::string* prefixBytes = nullptr);
// The path of a block's first own entry as its parent index entry names it:
// the names of the levels open at the block's first offset, then
//   - for a close: the segment FF FF (no stored key begins FF FF);
//   - for a plain or key-only entry: its key;
//   - for an entry that opens sub-level K: K, then
//       - when the next entries open sub-levels named 00: one 00 segment per
//         such open, then for the first other entry: FF FF for a close, its
//         key for a plain entry, for the open of L: L and L's inside
//         segment; and the empty key when the block ends there;
//       - otherwise K's inside segment.
// The inside segment after an open is the empty key when the block ends
// right after the open or its next entry is the empty key, else 00. Two
// blocks can only come out with one name when one of them holds nothing but
// opens that the next block repeats as its context prefix; such a block is
// dissolved into the next one, which keeps the name.
ENGINE_INTERNAL Path FirstPath(FileRecord* f, uint32_t blk);
// Whether an edit at offset p can change the block's path: p lies at or
// before the entry that ends it (its first own entry, or for a sub-level the
// first entry after the sub-levels named 00 that follow it, and when that is
// a sub-level too, the entry just inside it).
ENGINE_INTERNAL bool InPathRegion(const BlockDesc* d, uint16_t p);

// ---- Editing --------------------------------------------------------------------------
// An edit's result: ok; kErrFileFull when no block could be had for a
// split; otherwise the tree could not be followed (kErrPutPath for inserts
// and parent entries, kErrDeletePath for deletes, kErrGetPtrPath from a
// search on the way). The record calls report their own call's code for it.
inline bool Damaged(Result r) {
    return !r.ok() && r != kErrFileFull;
}

struct Placed {
    Result result;
    uint32_t blk = 0;
    uint16_t off = 0;
};

// Inserts the segments of path from index `from` on at the stop position of
// a search: missing segments become sub-levels, the last one carries the
// value (or becomes an empty sub-level when asLevel). The result is where the
// last entry went.
ENGINE_INTERNAL Placed InsertPath(FileRecord* f, uint32_t blk, uint16_t off, const Path& path,
                                  int from, const uint8_t* value, int vlen, bool asLevel);
// The insert InsertPath makes when its entries fit the block as it stands:
// n bytes, the result of `edits` inserts one after another from (blk, p) on,
// written at p when that needs no split, no move to the end of the previous
// block and cannot change the block's parent entry. False, with nothing
// changed, otherwise.
ENGINE_INTERNAL bool InsertInPlace(FileRecord* f, uint32_t blk, uint16_t p, const uint8_t* bytes,
                                   int n, int edits);
// Writes n bytes at entry position p (1-based), the entries from p on moved
// up; the block is marked dirty and the file's change count raised by
// `edits`. The caller checked that the bytes fit and that p is in the block.
inline void SpliceIn(FileRecord* f, BlockDesc* d, uint16_t p, const uint8_t* bytes, int n,
                     int edits) {
    QX_ASSERT(p >= 1 && p <= d->used + 1);
    QX_ASSERT(n >= 0 && d->used + n <= kEntryAreaSize);
    std::memmove(d->entries + p - 1 + n, d->entries + p - 1, size_t(d->used - p + 1));
    std::memcpy(d->entries + p - 1, bytes, size_t(n));
    d->used = uint16_t(d->used + n);
    MarkDirty(d);
    f->treeChanges += uint32_t(edits);
}
// Deletes the entry of path at a level with its whole sub-level; parents are
// kept in step. Found tells whether it existed.
ENGINE_INTERNAL Result DeleteExtent(FileRecord* f, int level, const Path& path,
                                    bool* found = nullptr);
// The same where a search of path at the level is known to stop at `at`
// (what Search gives for it, or a search from a hint that holds).
ENGINE_INTERNAL Result DeleteExtentAt(FileRecord* f, int level, const Path& path, const Found& at,
                                      bool* found = nullptr);
// Chains block n (just allocated) in after blk, whose entries are cut to
// its first keep bytes: both blocks' links, the old next's back link and
// n's level. The caller fills n's entries, first and used. Returns n.
ENGINE_INTERNAL BlockDesc* ChainNewBlock(FileRecord* f, uint32_t blk, uint16_t keep, uint32_t n);
// Parent index entries.
ENGINE_INTERNAL Result InsertParent(FileRecord* f, uint32_t blk, int depth = 0);
// The same where the caller knows the block's path (what FirstPath gives).
ENGINE_INTERNAL Result InsertParent(FileRecord* f, uint32_t blk, const Path* firstPath,
                                    int depth = 0);
ENGINE_INTERNAL Result RemoveParent(FileRecord* f, int level, uint32_t blk, const Path& oldPath);
// The same where at is what a search of oldPath at the level above gives.
ENGINE_INTERNAL Result RemoveParentAt(FileRecord* f, int level, uint32_t blk, const Path& oldPath,
                                      const Found& at);
// The search of a path at an index level (a block's name) from the index
// entry written or found last for that level and the path's catalogue level
// (its first segment), while that entry's block stands unchanged; else from
// the root. NoteParentPlace keeps the entry at (blk, off), whose path is path.
ENGINE_INTERNAL Found SearchParentLevel(FileRecord* f, int level, const Path& path);
ENGINE_INTERNAL void NoteParentPlace(FileRecord* f, int level, uint32_t blk, uint16_t off,
                                     const Path& path);
// Renames the parent index entry of blk (a block of the level) where it
// lies: the entries at oldPath in the level above (at = a search of it),
// the one that names blk or sub-levels that hold only that one, become those
// that name it by newPath (what FirstPath gives now). One search where
// taking them out and putting the new name in take three; only where that
// writes the same bytes: newPath shares the segments before oldPath's last
// and sorts after it there and before the entry that follows, the old
// entries lie in one index block, not among those that name it, their level
// keeps another entry, and the block has room for the new ones. False, with
// nothing changed, otherwise.
ENGINE_INTERNAL bool RenameParentInPlace(FileRecord* f, int level, uint32_t blk, const Found& at,
                                         const Path& oldPath, const Path& newPath);
// Whether RenameParentInPlace may act (on unless a test compares the routes).
ENGINE_INTERNAL extern bool renameParentsInPlace;
// The index entry that names blk (a block of the level): its block and the
// offset of its 4-byte value.
ENGINE_INTERNAL bool FindParentEntry(FileRecord* f, int level, uint32_t blk, uint32_t* at,
                                     uint16_t* valueOff);
// The first block of a level (block 1 for the root's level).
ENGINE_INTERNAL uint32_t FirstBlockOfLevel(FileRecord* f, int level);
// The first n segments of a path.
ENGINE_INTERNAL Path PathPrefix(const Path& p, int n);
// Blocks whose parent index entry an edit may change, with the paths they
// had before it: a block's path depends on its first own entry and, when
// that opens a sub-level, on the sub-levels named 00 that follow it in the
// block.
struct ENGINE_INTERNAL Rekeys {
    FileRecord* f;
    std::vector<std::pair<uint32_t, Path>> blocks;
    // Before an edit of the block at offset p.
    void Watch(uint32_t blk, uint16_t p);
    // After the edit: blocks whose path changed are named anew.
    Result Apply();
};

// Joins neighbouring leaves that fit into one; the number of blocks freed.
// poll returns false to stop.
ENGINE_INTERNAL int SqueezeLeaves(FileRecord* f, bool (*poll)(void*), void* ctx);

}  // namespace engine::tree
