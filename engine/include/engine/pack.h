// Packing a level into transfer buffers and unpacking it elsewhere (level
// copies, and levels shipped between the sharing host and its guests).
//
// A packed stream is the level's entries in the block encoding, in order:
// values, key-only entries, open-level entries with their contents and
// closes, ending with the close of the packed level itself. It is cut at
// entry boundaries into buffers of up to kTransferBufferSize bytes. The
// block encoding: docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int16_t kTransferBufferSize = 4624;

// Appends the handle's level, from the entry at its hint, to buffer at *used
// (at most capacity bytes in all). *depth is 0 for a new pack; it then counts
// the levels open in the stream and is 0 again once the level's own close is
// in the buffer. While it is above 0 the buffer is full: send it and call
// again with an emptied buffer, the handle's hint marking where to go on.
// 0; kRecordBadArgument for bad arguments or an entry that cannot fit even an
// empty buffer; 10204 when the tree cannot be followed.
QX_EXPORT int16_t WINAPI LocalPack(uint8_t* buffer, int16_t* used, int16_t capacity, int16_t* depth,
                                   uint16_t handle);

// The same protocol for an index level, whose sub-levels hold keys without a
// value or with a one-byte value: every entry is written in the form the
// engine's writers choose.
QX_EXPORT int16_t WINAPI LocalPackIndex(uint8_t* buffer, int16_t* used, int16_t capacity,
                                        int16_t* depth, uint16_t handle);

// Re-creates the packed entries buffer[start .. end) under the handle's
// level. state carries the sub-levels left open between buffers: a path
// relative to the level (a length byte and up to 255 bytes: the caller's
// buffer holds 256), empty for the first buffer of a stream. True once the
// packed level's own close was met (bytes after it are not read). False
// otherwise: LocalLastError(handle) is then 0 when the stream simply goes on
// in the next buffer, kRecordBadArgument when the buffer is malformed (an
// entry cut short or running past end, a path that would pass 255 bytes, a
// key that is the version record's (the empty key of the top level) or
// begins FF FF; a state that is no path): such a buffer is refused
// whole, nothing of it is put and state is unchanged; or the error of a put
// that failed.
QX_EXPORT uint8_t WINAPI LocalUnpack(const uint8_t* buffer, int16_t start, int16_t end,
                                     uint8_t* state, uint16_t handle);
