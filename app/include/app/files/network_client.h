// The start of the sharing client: the networking module loaded, its buffers
// and call-backs.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// Loads and starts the networking module; nameBuffer (256 bytes) holds the
// user name in and the user name or the reason of a failure out.
bool StartNetworkClient(uint8_t* nameBuffer);

// At shut-down: every host connection held as a guest closed once, then the
// module unloaded; sharing is off.
void StopSharing();

// The two transfer buffers of 4624 bytes (none before the client's start).
uint8_t* PackingTransferBuffer();
uint8_t* GuestRequestTransferBuffer();
// Tests: the buffers freed, the client's state as before its first start.
void ResetNetworkClientForTest();
