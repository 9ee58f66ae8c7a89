// Operating-system utilities of the Macintosh toolbox: the beep, the
// debugger, and the entry points that exist only so that Macintosh code
// links. Those either do nothing and answer a fixed value, or write
// "<name> not finished" to the debug output.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

// Passes soundType to MessageBeep as the sound type.
QXTOOLS_API void SysBeep(int32_t soundType);
// Breaks into the debugger (nothing happens without one).
QXTOOLS_API void Debugger(void);
// Sends the length-prefixed text and a newline to the debug output, then
// breaks into the debugger.
QXTOOLS_API void DebugStr(ConstStr255Param text);
QXTOOLS_API void InitToolUtil(void);

// ---- Entry points without function ----

QXTOOLS_API int32_t KeyTrans(const void* transData, int32_t keyCode, uint32_t* state);
QXTOOLS_API OSErr DTInstall(void* task);
QXTOOLS_API void SetTrapAddress(void* address, int32_t trapNumber);
QXTOOLS_API void NSetTrapAddress(void* address, int32_t trapNumber, int32_t trapType);
QXTOOLS_API int32_t GetTrapAddress(int32_t trapNumber);
QXTOOLS_API int32_t NGetTrapAddress(int32_t trapNumber, int32_t trapType);
QXTOOLS_API void Enqueue(void* entry, void* header);
QXTOOLS_API OSErr Dequeue(void* entry, void* header);
QXTOOLS_API int32_t SetCurrentA5(void);
QXTOOLS_API int32_t SetA5(int32_t a5);
QXTOOLS_API void SetUpA5(void);
QXTOOLS_API void RestoreA5(void);
QXTOOLS_API void Restart(void);
QXTOOLS_API int8_t GetMMUMode(void);
QXTOOLS_API void SwapMMUMode(int8_t* mode);
QXTOOLS_API OSErr WriteParam(void);
// ROM version 117, machine 2.
QXTOOLS_API void Environs(int16_t* rom, int16_t* machine);
// A static 20-byte parameter record whose first byte is 0xA8.
QXTOOLS_API unsigned char* GetSysPPtr(void);
