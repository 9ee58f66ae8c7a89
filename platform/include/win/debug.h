// Debugger output.
#pragma once

#include "win/types.h"

extern "C" {
WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR text);
// Stops in the debugger when one is attached (SIGTRAP); without one nothing
// happens.
WINBASEAPI void WINAPI DebugBreak(void);
}
