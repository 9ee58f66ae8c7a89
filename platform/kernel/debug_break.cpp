// DebugBreak: a breakpoint trap, but only when a debugger is there to take
// it; without one a trap would end the process.
#include <csignal>
#include <fstream>
#include <string>

#include "win/debug.h"

namespace {

bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
    }
    return false;
}

}  // namespace

extern "C" void WINAPI DebugBreak(void) {
    if (DebuggerAttached()) std::raise(SIGTRAP);
}
