// Debugger output.
#pragma once

#include "win/types.h"

extern "C" {
WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR text);
}
