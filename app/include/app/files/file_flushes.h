// Flushing the engine's cached blocks: after large operations and in idle
// time, with the interval the preferences give.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// Start-up: no interval, the last full flush now.
void StartFileFlushes();
// Writes every dirty cached block of every open file.
void FlushAllFiles();
// The next idle-time flush writes every file whole (a record was committed
// by the user: it must survive the program being stopped right after).
void FlushAtNextIdle();
// The idle-time flush: the engine's own with an interval of 0, else a full
// flush once the interval has passed since the last one.
void IdleFlushFiles();
// Ticks between idle-time full flushes (0: the engine decides).
void SetFlushInterval(uint32_t ticks);
