// Engine handles and the record calls over them. A handle is a 16-bit index
// into the engine's handle table naming a level of the tree of one open
// file; keys are paths relative to that level (a length byte, then segments,
// each a length byte and a key), values length-prefixed strings or bytes
// with a separate 16-bit length.
#pragma once

#include <cstdint>

#include "engine/database_file.h"
#include "win/types.h"

// Builds the table with count usable handles (1 to count). Boolean.
QX_EXPORT uint8_t WINAPI InitVEZE(int16_t count);
// Writes every dirty block, flushes and closes every open file, frees the table.
QX_EXPORT void WINAPI DisposeVEZE(void);
// A free handle (allocated, bound to no file); 0 after reporting 10023 to
// the host when none is free.
QX_EXPORT void WINAPI LocalGetNewId(uint16_t* handle);
// Closes what the handle opened (LocalClose) and frees it.
QX_EXPORT void WINAPI LocalFreeId(uint16_t handle);

// Whether the key exists. With a length pointer the value's bytes are
// copied to value and their count stored (an empty value gives the entry's
// state in the first byte: 1 a key without value, 2 a sub-level); without
// one, a length-prefixed string (the state in the byte after a zero length;
// a value of 256 bytes or more gives false). value may be null.
QX_EXPORT uint8_t WINAPI LocalGet(uint16_t handle, const uint8_t* key, uint8_t* value,
                                  uint16_t* length);

// Writes the file's dirty blocks and its system buffers (not for read-only files).
QX_EXPORT void WINAPI LocalFlushFile(uint16_t handle);
// The same for every open file.
QX_EXPORT void WINAPI LocalFlushBuffers(void);
// One idle step of the cache: at most one dirty block written, once changes
// have rested 5 seconds, or 15 seconds after the first, or at once with 64
// or more dirty blocks; with none left, LocalFlushBuffers.
QX_EXPORT void WINAPI LocalIdleFlush(void);
