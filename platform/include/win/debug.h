// Debugger output.
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

extern "C" {
WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR text);
// Stops in the debugger when one is attached (SIGTRAP); without one nothing
// happens.
WINBASEAPI void WINAPI DebugBreak(void);
}
