// What the test modules' entry routines were told, as debug output lines:
// "<module> attach" or "<module> detach", followed by " (process start)" or
// " (process end)" when lpReserved is set. On attach the module also looks up
// one of its own exports through its instance handle, as modules do to reach
// their resources; " (lost)" marks a failure.
#pragma once

#include <string>

#include "win/debug.h"
#include "win/modules.h"

namespace qxt {

inline std::string EntryLine(const char* module, const char* ownExport, HINSTANCE self,
                             DWORD reason, LPVOID reserved) {
    std::string line = module;
    line += reason == DLL_PROCESS_ATTACH ? " attach" : " detach";
    if (reserved) line += reason == DLL_PROCESS_ATTACH ? " (process start)" : " (process end)";
    if (reason == DLL_PROCESS_ATTACH && !GetProcAddress(self, ownExport)) line += " (lost)";
    line += '\n';
    OutputDebugStringA(line.c_str());
    return line;
}

}  // namespace qxt
