// The running process: its command line.
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

extern "C" {
// The whole command line, arguments separated by blanks; arguments holding
// blanks are quoted. Linux paths given to the program arrive as the Windows
// paths that map to them, in cp1252. The text stays valid for the process.
WINBASEAPI LPSTR WINAPI GetCommandLineA(void);
// The calling thread's id (never 0; ids are not reused within the process).
WINBASEAPI DWORD WINAPI GetCurrentThreadId(void);
// The lowest and highest addresses of the calling thread's stack (the
// stack grows down from the high limit).
WINBASEAPI void WINAPI GetCurrentThreadStackLimits(ULONG_PTR* LowLimit, ULONG_PTR* HighLimit);
}
