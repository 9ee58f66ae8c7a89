// Services of the file layer used by the other engine parts (internal to the
// engine). Strings are length-prefixed (a length byte and up to 255 bytes)
// in the Macintosh character set unless said otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "base/engine_internal.h"
#include "plat/file_pieces.h"
#include "win/types.h"

namespace engine {

// ---- Files ---------------------------------------------------------------
// Writes the operating system's buffers of an open file to disk: 0 or -54.
ENGINE_INTERNAL int16_t FlushFileRef(HANDLE ref);
// Writes the entries of the folder holding the file at `path` (a full
// Windows path) to disk, so that the files made, deleted and renamed there
// survive a power cut (a file's own flush does not make its entry durable):
// 0, or -54 with the last error set.
ENGINE_INTERNAL int16_t FlushFolderOf(const std::string& path);
// Reads or writes the buffers laid end to end at offset with one call, so
// that a run of blocks moves without a copy through one buffer: 0, or -39
// when not every byte moved (as OSRead and OSWrite).
using FilePiece = plat::FilePiece;
// The offset may pass 2^31 (a journal does; a database file never).
ENGINE_INTERNAL int16_t OSReadPieces(HANDLE ref, const FilePiece* pieces, int count,
                                     int64_t offset);
ENGINE_INTERNAL int16_t OSWritePieces(HANDLE ref, const FilePiece* pieces, int count,
                                      int64_t offset);

// ---- Text comparison -----------------------------------------------------
// Both runs (at most 255 bytes each; longer runs are cut) are mapped to
// Windows ANSI and compared with the system's comparison: negative, 0 or
// positive.
ENGINE_INTERNAL int CompareText(const uint8_t* a, int na, const uint8_t* b, int nb,
                                bool caseSensitive);
ENGINE_INTERNAL bool EqualText(const uint8_t* a, int na, const uint8_t* b, int nb,
                               bool caseSensitive);
// Case-insensitive equality of two length-prefixed strings / two counted runs.
ENGINE_INTERNAL bool EqualPStrNoCase(const uint8_t* a, const uint8_t* b);
ENGINE_INTERNAL bool EqualRunsNoCase(const uint8_t* a, int na, const uint8_t* b, int nb);

// ---- Length-prefixed strings ---------------------------------------------
// Inserts src (or one character) into dst before the 1-based position pos
// (a position past the end appends). What would pass 255 bytes is dropped.
ENGINE_INTERNAL void InsertPStr(uint8_t* dst, int pos, const uint8_t* src);
ENGINE_INTERNAL void InsertChar(uint8_t* dst, int pos, uint8_t c);
// dst = a + b (+ c). dst may be a. What would pass 255 bytes is dropped.
ENGINE_INTERNAL void JoinPStr(uint8_t* dst, const uint8_t* a, const uint8_t* b);
ENGINE_INTERNAL void JoinPStr(uint8_t* dst, const uint8_t* a, const uint8_t* b, const uint8_t* c);
// 1-based position of the first c at or after position from; 0 when absent.
ENGINE_INTERNAL int FindChar(const uint8_t* s, uint8_t c, int from);
// The decimal text of n ("-" for negatives).
ENGINE_INTERNAL void NumToPStr(int32_t n, uint8_t* out);

// ---- Time ----------------------------------------------------------------
// Whole seconds since the system started.
ENGINE_INTERNAL uint32_t SecondsSinceStart();

// ---- Global heap blocks ----------------------------------------------------
// A zero-filled block of size bytes whose system handle is kept in front of
// the data; null when memory could not be had.
ENGINE_INTERNAL void* NewGlobalBlock(uint32_t size);
ENGINE_INTERNAL void FreeGlobalBlock(void* data);
// Resizes in place (the data never moves): 0, or -108 when it cannot.
ENGINE_INTERNAL int16_t ResizeGlobalBlock(void* data, uint32_t size);

}  // namespace engine
