// Long values: values of any length stored under one key of a level.
//
// Up to 366 bytes (unless the long form is asked for) a value is the key's
// ordinary value. Longer, the key names a sub-level holding the value's
// pieces under the serial numbers 1, 2, 3, ... (engine/serial_numbers.h), each
// at most 366 bytes and small enough to share a block with the levels
// around it, then under the
// one-byte key FF the total: 00 and the length, 4 bytes big-endian.
// Optionally the caller keeps a short text under the one-byte key 00.
// Where such levels lie among a file's keys: docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/types.h"

enum : int16_t {
    kBigMemoryHandle = 1,  // the target is a toolbox Handle
    kBigMemoryGlobal = 2,  // the target is a block of the global heap
};

// The parameters of LocalBigPut and LocalBigGet, in this order.
struct BigValueParams {
    int32_t length;         // put: bytes to store; get: bytes read (out)
    int32_t offset;         // where the value starts in the target memory
    uint8_t* text;          // get: 256 bytes for the text under key 00, or null
    const uint8_t* key;     // the value's key path, relative to the level
    Handle handle;          // the memory when memoryKind is kBigMemoryHandle
    int16_t memoryKind;     // kBigMemory*
    uint16_t engineHandle;  // the level holding the key
    uint8_t tryPlain;       // get: try the key's ordinary value first
    uint8_t forceLong;      // put: the long form even for a short value
    uint8_t totalFound;     // get (out): the total under key FF was there
    uint8_t neverShrink;    // get: keep the memory at least as large as it was
    HGLOBAL global;         // the memory when memoryKind is kBigMemoryGlobal
    uint16_t dropFront;     // get, global memory only: bytes dropped from the value's front
};

// Stores the length bytes at the offset of the memory under the key, as an
// ordinary value or in the long form, replacing what the key held. 0;
// kRecordBadArgument (engine/records.h) for missing or inconsistent
// parameters (no memory, an unknown kind, a range outside the memory, a
// level too deep for a piece to fit a block); otherwise the error of the
// record call that failed.
QX_EXPORT int16_t WINAPI LocalBigPut(BigValueParams* params);

// Reads the value under the key into the memory at the offset, growing the
// memory as needed (memory the record does not name yet is made, and is
// given in the record). The memory ends at offset + length, or stays larger
// with neverShrink. True when a value was read. False when the key is
// missing (or, without tryPlain, is not in the long form), the parameters
// are inconsistent, or memory could not grow: the length is then 0, memory
// this call made is freed again (the record names none) and the caller's
// memory is cut back to the offset.
QX_EXPORT uint8_t WINAPI LocalBigGet(BigValueParams* params);
