// The beep, the debugger and InitToolUtil.
#include <cstring>

#include "toolbox/os_utilities.h"
#include "win/debug.h"
#include "win/sound.h"

QXTOOLS_API void SysBeep(int32_t soundType) {
    MessageBeep(static_cast<UINT>(soundType));
}

QXTOOLS_API void Debugger(void) {
    DebugBreak();
}

QXTOOLS_API void DebugStr(ConstStr255Param text) {
    char line[257];  // 255 characters, the newline and the terminator
    const size_t n = text ? text[0] : 0;
    if (n) std::memcpy(line, text + 1, n);
    line[n] = '\n';
    line[n + 1] = '\0';
    OutputDebugStringA(line);
    DebugBreak();
}

QXTOOLS_API void InitToolUtil(void) {}
