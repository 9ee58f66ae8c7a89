// Scan slots: cursors over ordered sets of record keys stored as trees of
// levels. A set's container level holds one sub-level per node, named by
// its node code (a key of at most 9 bytes); the first node in key order is
// the top. A node's entries are keyed by the value that orders the set at
// that depth; an entry's value names the child node, or is empty for a leaf:
// the entry is then a level of record keys. Every node but the top keeps
// under the one-byte key FF (after every data key) the location of its
// entry in the parent: the parent's code as a first component, then that
// entry's key. Where such trees lie: docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/slots.h"

constexpr int16_t kScanSlotCount = 12;
constexpr int16_t kNoScan = 0;

// A saved scan position, owned by the caller.
struct ScanState {
    uint8_t used = 0;  // nodeKey length + 10
    uint8_t spare = 0;
    int16_t depth = 0;
    std::array<uint8_t, 6> nodeCode{};  // at most 5 characters
    std::array<uint8_t, 64> nodeKey{};  // a key path of at most 63 bytes
};

// Once at start-up: all twelve free.
void InitScanSlots();
// The lowest free number (1 to 12) with three new slots; kNoScan when all
// are taken.
void AllocScanSlot(int16_t* scan);
void FreeScanSlot(int16_t scan);
void UnbindScanSlot(int16_t scan);

// Positions the scan at the set's first (last) key; false when the set or
// a step down to a key is missing.
bool OpenScanFirst(slots::Slot file, const uint8_t* setKey, int16_t scan, uint8_t* key);
bool OpenScanLast(slots::Slot file, const uint8_t* setKey, int16_t scan, uint8_t* key);
// The next (previous) key of the set. *outDepth: the scan's depth + 1 within
// the same leaf, else the level (1 the top node) whose entry changed. The
// walk changes no entry at a level of lowestDepth or above (0: the whole
// set).
bool ScanNextKey(int16_t scan, int16_t lowestDepth, int16_t* outDepth, uint8_t* key);
bool ScanPrevKey(int16_t scan, int16_t lowestDepth, int16_t* outDepth, uint8_t* key);
// The node entry a location names (code component, then key) becomes the
// scan's; a missing entry shows the damaged-file alert.
void ScanSeekNode(int16_t scan, const uint8_t* location);
void CopyScan(int16_t from, int16_t to);
// The group at a depth around the scan's place, through the work scan: at
// the scan's depth its node code and entry key; above it the code of the
// node holding the group, then catalogue key 254. *key: the group's first
// record key. Missing entries show the damaged-file alert. path: 256 bytes.
void ScanGroupPath(int16_t scan, int16_t work, int16_t depth, uint8_t* path, uint8_t* key);

// Deletes the key from the scan's leaf, and every node left empty upward.
void ScanDeleteKey(int16_t scan, const uint8_t* key);
// Moves to the next key (else the previous; else *key becomes catalogue key
// 0), counts one less and deletes the old key. Whether the scan moved.
bool ScanRemoveCurrent(int16_t scan, uint8_t* key, int32_t* count);
// Walks the set from its first key and deletes the key where it is found.
bool ScanFindAndDelete(slots::Slot file, const uint8_t* setKey, const uint8_t* key);
// Writes the key into the scan's leaf; the count grows by one for every key
// after the leaf position and by one more.
void ScanInsertKey(int16_t scan, const uint8_t* key, int32_t* count);
// Next keys from the current one until the target; false when the set ends.
bool ScanAdvanceTo(int16_t scan, const uint8_t* current, const uint8_t* target);

// Saves the scan's place (the code cut to 5 characters); Set restores it in
// the set's container and positions the leaf at the key.
void GetScanSlotState(int16_t scan, ScanState* state);
void SetScanSlotState(int16_t scan, const ScanState& state, slots::Slot file, const uint8_t* setKey,
                      const uint8_t* key);
// Writes the key prefix + the state's code + its key + suffix; a key that
// would pass 255 bytes is refused whole, not cut.
void PutScanKey(slots::Slot file, const uint8_t* prefix, const ScanState& state,
                const uint8_t* suffix);
