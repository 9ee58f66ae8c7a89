// What the record calls share (internal to the engine): the checked handle
// of a call, key paths, the hint kept by key, and damage handling.
#pragma once

#include <cstdint>

#include "engine/records.h"
#include "handle_places.h"
#include "handle_table.h"
#include "tree.h"

namespace engine {

// The handle of a record call, bound to a file.
struct Call {
    uint16_t handle = 0;
    HandleSlot* slot = nullptr;
    FileRecord* file = nullptr;
    HandlePlace* place = nullptr;
};

// False (the handle's last error set) for a handle that is not bound.
bool BeginCall(uint16_t handle, Call* call);
int16_t EndCall(const Call& call, int16_t result);

// The segments of a caller's key path (length byte, then segments; a
// segment of length 0 ends it). False for an empty or malformed path.
// endsEmpty tells that an empty segment ended it before its length did.
bool ParseKey(const uint8_t* key, tree::Path* rel, bool* endsEmpty = nullptr);

// 0 when the call may write the file; kRecordReadOnly, or the tree error met
// earlier in this session.
int16_t WriteRefusal(const Call& call);
// Reports a tree error to the host; from now on the file refuses writes.
int16_t MeetDamage(const Call& call, int16_t error);

// Hints. At: on the entry of path. Before: at the first entry at or after
// path. With a position (block, entry offset, next-entry offset) or, for
// HintLost, to be found again when needed.
void HintAt(const Call& call, const tree::Path& path, uint32_t blk, uint16_t entry, uint16_t next,
            uint8_t state);
void HintBefore(const Call& call, const tree::Path& path, uint32_t blk, uint16_t off);
void HintLost(const Call& call, const tree::Path& path, uint8_t mode);
// The hint where a search stopped without finding.
void HintStop(const Call& call, const tree::Path& searched, const tree::Found& r);
// Makes the slot's hint position current; false when the tree cannot be followed.
bool PlaceHint(const Call& call);
// The search of a key from the handle's hint within its block (keys that
// continue the last one), else from the root.
tree::Found FindKey(const Call& call, const tree::Path& abs);

// Copies an entry's value out as LocalGet, LocalNext and LocalPrev give it.
// False for a value of 256 bytes or more asked for as a length-prefixed string.
bool CopyValue(FileRecord* file, uint32_t blk, const Entry& e, uint8_t* value, uint16_t* length);
// The same from the entry area of the entry's block.
bool CopyValueFrom(const uint8_t* area, const Entry& e, uint8_t* value, uint16_t* length);
// A key as the one-segment path LocalNext gives: length byte, key length, key.
void CopyKeyOut(const Entry& e, uint8_t* key);

// Puts the value (or an empty sub-level) under the absolute path; the
// result as LocalPut gives it.
int16_t PutPath(const Call& call, const tree::Path& abs, const uint8_t* value, int vlen,
                bool asLevel);
// Joins the file's half-empty leaves with a progress display; blocks freed.
int SqueezeFile(FileRecord* file);

// Moves the blocks in use below the free ones and cuts the file after them
// (LocalCompress, and the last step of LocalVerify): 0, or 2.
int16_t ReleaseUnusedBlocks(FileRecord* file);

}  // namespace engine
