// What the program's start-up asks of the record access layer besides the
// engine's start (shell/engine_start.h, which also sets up the find
// buffers and the scan slots): calls whose work comes with their own code,
// written to the call log until then.
//
// Thread: the program's main thread only.
#pragma once

void InitFindAndSort();
void InitRecordScan();
void InitRecordBatches();
void InstallRecordCallback();
