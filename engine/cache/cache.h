// The block cache's internal operations, used by the file format, tree and
// record code (internal to the engine).
//
// A descriptor holds one block of one file: its decoded header and its
// 1024-byte buffer (the header bytes are encoded into the buffer only when
// the block is written). Descriptors stay at one address for the life of
// the cache, but one returned by GetBlock may be given to another block by
// any later GetBlock, NewBlock or AllocateBlock: take it again after those.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "engine/database_file.h"

namespace engine {

struct BlockDesc {
    int32_t older;      // use order: next less recently used, -1 none
    int32_t newer;      // next more recently used, -1 none
    int32_t hashNext;   // next on the free list while unused, -1 none (bound: bucketLinks)
    int32_t dirtyPrev;  // dirty list, in the order blocks became dirty, -1 none
    int32_t dirtyNext;
    bool dirty;
    FileRecord* file;  // null while free
    int16_t level;     // 0 leaf, >0 index, -1 free block
    uint32_t prev;     // previous block of the level (block 1: free-chain head)
    uint32_t next;     // next block of the level (block 1: highest block)
    uint16_t first;    // 1-based offset of the first own entry
    uint16_t used;     // bytes of the entry area in use
    uint32_t block;
    uint8_t* entries;  // the entry area: buffer + 14, 1010 bytes
    // A new number (from descVersions) whenever the descriptor is bound,
    // freed or renumbered, the cache rebuilt, or the block marked dirty:
    // while it stands, the descriptor holds the same block with the same bytes.
    uint32_t version;
    // Searches that met the index block while its version stood at
    // tableVersion (tree/index_tables.h): a table is built only for a block
    // that stays unchanged over several.
    uint32_t tableVersion;
    uint32_t sightings;
};

ENGINE_INTERNAL extern uint32_t descVersions;
inline void NewVersion(BlockDesc* d) {
    d->version = ++descVersions;
}

// Rises whenever a descriptor is given to another block, freed, or the
// descriptor arrays are rebuilt: a descriptor kept since the count last
// stood where it stands still holds the same block at the same address.
ENGINE_INTERNAL extern uint32_t blockRebinds;

// Rises whenever a block that is not a leaf is marked dirty (an index block
// changed, a block freed), blocks swap numbers, or a file's blocks are
// dropped: a position in an index level noted while it has not changed
// since is still where it was.
ENGINE_INTERNAL extern uint32_t upperLevelEdits;

// The most recently used descriptor (null when none): consecutive look-ups
// mostly ask for it again, and are answered without a call.
ENGINE_INTERNAL extern BlockDesc* newestBlock;
// The one used just before it (null when none): work that alternates
// between two blocks finds both without a call.
ENGINE_INTERNAL extern BlockDesc* secondBlock;

// The block, read when it is not cached (reads that fail are reported to the
// host and tried again). Block 0 is reported (10207) and read anyway. Null
// only when the cache has no descriptor at all (10208).
ENGINE_INTERNAL BlockDesc* LookUpBlock(FileRecord* file, uint32_t n);
inline BlockDesc* GetBlock(FileRecord* file, uint32_t n) {
    BlockDesc* d = newestBlock;
    if (d && d->block == n && d->file == file && n != 0) return d;
    d = secondBlock;
    if (d && d->block == n && d->file == file && n != 0) return d;
    return LookUpBlock(file, n);
}

// Whether block n of the file is in the cache (nothing is read or reordered).
ENGINE_INTERNAL bool IsCached(const FileRecord* file, uint32_t n);
// The descriptor of block n when it is cached, else null (nothing is read
// or reordered).
ENGINE_INTERNAL const BlockDesc* CachedBlock(const FileRecord* file, uint32_t n);

// A zeroed block n that does not exist yet, the file extended to hold it,
// marked dirty. False when no descriptor could be had (10209) or the file
// could not be extended.
ENGINE_INTERNAL bool NewBlock(FileRecord* file, uint32_t n, BlockDesc** out);

// A block for new use: the head of the free chain when that is a free block,
// else a new block past the highest. Null when the file cannot grow (the
// highest block is at the limit or the file cannot be extended), or when
// the block past the highest is a live one (the highest-block field is
// damaged: noted as the file's damage); *n is set otherwise.
ENGINE_INTERNAL BlockDesc* AllocateBlock(FileRecord* file, uint32_t* n);

// Whether block n, just past the highest block, may be made: not when it
// lies within the length the file had before this session grew it and is
// neither zeroed nor free (a live block that a damaged highest-block field
// hides), which is noted as the file's damage.
ENGINE_INTERNAL bool MayMakeBlock(FileRecord* file, uint32_t n);

// Whether every block past the highest that the file held before this
// session grew it is unused (zeroed or free): one that is not is a live
// block that a damaged highest-block field hides, and cutting the file
// after the highest block would lose it.
ENGINE_INTERNAL bool NothingPastHighest(FileRecord* file, uint32_t highest);

// Unlinks block n from its level's chain and puts it at the head of the
// free chain.
ENGINE_INTERNAL void FreeBlock(FileRecord* file, uint32_t n);

// Latches the file's damage (the error met first stays; writes are refused
// from now on, until the file is closed) and reports it to the host once.
ENGINE_INTERNAL void NoteDamage(FileRecord* file, int16_t error);

ENGINE_INTERNAL void MarkDirty(BlockDesc* d);
// Marks block 1 dirty after a change of its free-chain head or highest
// block only (its entries unchanged).
ENGINE_INTERNAL void MarkRootCountsDirty(BlockDesc* d);
// Writes the block (failed writes are reported to the host and tried again):
// false, and the block left unwritten, when the disk is too full for its
// journal (reported, 10200).
ENGINE_INTERNAL bool WriteBlock(BlockDesc* d);

ENGINE_INTERNAL void FlushAll();                     // every dirty block, in block order
ENGINE_INTERNAL void FlushFile(FileRecord* file);    // the dirty blocks of one file
ENGINE_INTERNAL void ReleaseFile(FileRecord* file);  // drops every block of the file unwritten
// Drops the file's blocks numbered first and above unwritten (a file cut shorter).
ENGINE_INTERNAL void ReleaseBlocksFrom(FileRecord* file, uint32_t first);

// Stamps the change times (every put and delete calls it).
ENGINE_INTERNAL void NoteChange();

// One idle step: at most one dirty block written, when enough time has
// passed or enough blocks are dirty; with none left, flushBuffers runs
// (the record layer's flush of the files' system buffers).
ENGINE_INTERNAL void IdleStep(void (*flushBuffers)());

// Exchanges the block numbers of two cached descriptors of one file.
ENGINE_INTERNAL void SwapBlockNumbers(BlockDesc* a, BlockDesc* b);

}  // namespace engine
