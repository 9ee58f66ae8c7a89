// The resource library's instance, from which every toolbox text and dialog
// is loaded.
#include <cstring>

#include "core/library_state.h"
#include "toolbox/settings.h"
#include "win/user.h"

namespace {

// Class names of the program's windows begin with this.
constexpr char kProgramClassPrefix[] = "QXPRO3";

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM found) {
    char name[256];
    int n = GetClassNameA(window, name, sizeof name);
    if (n <= 0 || std::strncmp(name, kProgramClassPrefix, sizeof kProgramClassPrefix - 1) != 0)
        return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

// Whether a top-level window of the program exists: under Win32s, where all
// programs share one window list, another copy is running.
bool ProgramWindowExists() {
    bool found = false;
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

QXTOOLS_API Boolean SetQXToolsResourceInstance(HINSTANCE resourceInstance) {
    qxtools::LibraryState& s = qxtools::Library();
    if (s.win32s && (s.secondProcess || ProgramWindowExists())) return false;
    s.resourceInstance = resourceInstance;
    return true;
}

QXTOOLS_API HINSTANCE GetQXToolsResourceInstance(void) {
    return qxtools::Library().resourceInstance;
}
