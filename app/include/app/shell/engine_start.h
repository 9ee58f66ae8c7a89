// The engine's life in the program: started once at start-up, after every
// layer's services are installed (shell/layer_services.h), and stopped at
// shut-down. Flushing is files/file_flushes.h; the sharing client's start
// files/network_client.h.
//
// Thread: the program's main thread only.
#pragma once

// Failure is left in SlotState().lastEngineError (-108 unless every step succeeded).
void StartEngine();
// After it SlotState().hostBusyCount is 1: no guest request is served any more.
void ShutdownEngine();
