// The engine's life in the program: started once at start-up, flushed after
// large operations and in idle time, stopped at shut-down; and the start of
// the sharing client (the networking module, its buffers and call-backs).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// Failure is left in LastEngineError (-108 unless every step succeeded).
void StartEngine();
// After it HostBusyCount is 1: no guest request is served any more.
void ShutdownEngine();
// Writes every dirty cached block of every open file.
void FlushAllFiles();
// The idle-time flush: the engine's own with an interval of 0, else a full
// flush once the interval has passed since the last one.
void IdleFlushFiles();
// Ticks between idle-time full flushes (0: the engine decides).
void SetFlushInterval(uint32_t ticks);
// Loads and starts the networking module; nameBuffer (256 bytes) holds the
// user name in and the user name or the reason of a failure out.
bool StartNetworkClient(uint8_t* nameBuffer);

// The two transfer buffers of 4624 bytes (none before the client's start).
uint8_t* PackingTransferBuffer();
uint8_t* GuestRequestTransferBuffer();
// Tests: the buffers freed, the client's state as before its first start.
void ResetNetworkClientForTest();
