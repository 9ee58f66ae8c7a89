// The engine's block cache: one process-wide set of 1024-byte block buffers
// shared by every open database file. Built small at start-up
// (InitCachePart1), then at the size the user chose (InitCachePart2, from
// the "Cache Size" setting in kilobytes).
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "win/types.h"

// 1, or 0 when memory could not be had.
QX_EXPORT int32_t WINAPI InitCachePart1(void);
// Writes every dirty block and replaces the small cache by the full one:
// 1, or 0 when memory could not be had (the small cache then stays).
QX_EXPORT int32_t WINAPI InitCachePart2(void);
// Frees the cache (its dirty blocks are written beforehand by DisposeVEZE).
QX_EXPORT void WINAPI DisposeCache(void);
// Buffers in the cache x 1124 bytes.
QX_EXPORT int32_t WINAPI HBGetCurCacheSize(void);
// A count that rises whenever a cached block's bytes change, a block enters
// or leaves the cache or the cache is rebuilt: while it stands, every open
// local file gives what it gave when the count was read.
QX_EXPORT uint32_t WINAPI HBChangeStamp(void);
// Adds one buffer when fewer exist than the cache was built for.
QX_EXPORT void WINAPI HBRegrowCache(void);
QX_EXPORT void WINAPI HBDumpAllSegments(void);
