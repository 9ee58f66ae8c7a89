// The steps of the rebuild of damaged files (internal to the engine).
//
// Path forms. Context prefixes and end contexts are level runs
// (level_runs.h). A leaf path is a level run and one segment for the entry
// itself: n and the key (00 and 10 forms; nothing for an empty key), 01 and
// the key byte (one-byte-key form), 02 FF FF (a close). The end of the top
// level is the one-segment path 03 FF FF FF. All are at most 127 bytes
// after their length byte. A unit of a path is a byte b and the b & 0x3F
// bytes after it.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "engine/file_layer.h"
#include "engine/rebuild.h"

namespace engine {

constexpr int kMaxRebuildPath = 127;
using RebuildPath = uint8_t[1 + kMaxRebuildPath];

// One sound leaf of the damaged file, the value of one entry of the work
// file (a database file of the current format; docs/FILE_FORMAT.md): 388
// bytes, the three paths in 128-byte fields at 0, 128 and 256 (a length
// byte, up to 127 bytes, zeros after), then at 384 the block number minus
// 1, 32 bits little-endian.
struct LeafRecord {
    RebuildPath firstPath;   // the first own entry that does not open a level
    RebuildPath lastPath;    // the last entry or opened level, or the top level's end
    RebuildPath endContext;  // the levels open after the last entry
    uint32_t blockIndex;
};
constexpr uint16_t kLeafRecordSize = 388;
ENGINE_INTERNAL void EncodeLeafRecord(const LeafRecord& r, uint8_t* out);
// False unless the bytes are a record (388 bytes, paths of at most 127 bytes).
ENGINE_INTERNAL bool DecodeLeafRecord(const uint8_t* bytes, uint16_t length, LeafRecord* r);

// Block 2's first path when it begins with the version record, and its key.
inline constexpr uint8_t kVersionLeafPath[] = {2, 0, 0};
// The version record: an empty key with a value of this many bytes.
inline constexpr uint8_t kVersionValueLength = 14;
// The path of the end of the top level.
inline constexpr uint8_t kTopLevelEnd[] = {4, 3, 0xFF, 0xFF, 0xFF};

// Compares two paths segment by segment (the top two bits of every unit's
// first byte stripped), keys in the file's order; a path that runs out first
// sorts first. -1, 0 or 1.
ENGINE_INTERNAL int ComparePaths(const uint8_t* a, const uint8_t* b);

// The closes that end the levels of the end context e that the first path f
// of the next leaf does not share, and that leaf's first offset: 1 + the
// bytes of the open-level units of f shared with e, so that its context
// prefix restates exactly the shared levels.
ENGINE_INTERNAL void JoinContexts(const uint8_t* e, const uint8_t* f, int* closes, uint16_t* first);

// The work file's name for attempt i: the seconds since the system started
// plus i, in decimal, its last 8 digits, then ".tmp" (length-prefixed).
ENGINE_INTERNAL void MakeTempFileName(uint8_t* out, int attempt);

// The key (a one-segment path, at least 63 bytes) under which a leaf's
// record is stored: the key bytes of the units of its first path joined by
// zero bytes, cut to 60 bytes; for block 2 beginning with the version
// record, 00 00. *cut tells that the key was cut.
ENGINE_INTERNAL void LeafRecordKey(const LeafRecord& r, uint8_t* key, bool* cut);

// Levels counted while the leaves are scanned (engine-wide: one rebuild at a time).
struct FoundLevels {
    int32_t records = 0;
    int32_t layouts = 0;
    int32_t scripts = 0;
};
FoundLevels& Found();

// Before step 1: the leaves the damaged file's index reaches, from its root
// down (each index block read once). Where two leaves claim the same keys,
// the one the tree reaches is the current copy, the other one left behind.
ENGINE_INTERNAL void FindReachedLeaves(HANDLE damaged);
ENGINE_INTERNAL bool TreeReaches(uint32_t leaf);

// Step 1: every block of the damaged file read in order; the sound leaves
// stored in the work file (handle h). 0, 1 when the user stopped it, or the
// error of a put into the work file.
ENGINE_INTERNAL int16_t ScanLeafBlocks(uint16_t h, HANDLE damaged, ProgressRef progress,
                                       int32_t* kept);

// Step 2: of leaves whose key ranges overlap, all but one dropped. 0, 1 when
// stopped, or the error of a record call.
ENGINE_INTERNAL int16_t DropOverlappingLeaves(uint16_t h, ProgressRef progress);

// The new file's leaves from block 2 on, from the leaves left in the work
// file, with closes and context prefixes joining the levels at each
// boundary. *lastLeaf: the last block written. 0, 1 when stopped, or a file
// error.
ENGINE_INTERNAL int16_t WriteDataLevel(uint16_t h, HANDLE damaged, HANDLE target, uint8_t* block,
                                       ProgressRef progress, int32_t count, uint32_t* lastLeaf);

}  // namespace engine
