// What the toolbox library records about its process (internal to QXTOOLS):
// the operating-system flags, the program's module, the library's own
// instance and the system code set, set by the library's attach; the
// resource library's instance, set by SetQXToolsResourceInstance. All of it
// is cleared again by the detach.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/types.h"

namespace qxtools {

// Plain data, valid before any static object of the library is built.
struct LibraryState {
    bool windowsNT;
    bool windows95;
    bool win32s;
    bool version4OrLater;  // Windows NT 4 or Windows 95 and later
    bool secondProcess;    // Win32s: attached to a further process sharing this data
    HMODULE programModule;
    HINSTANCE libraryInstance;
    int16_t systemCodeSet;  // code set of the system's default character set
    HINSTANCE resourceInstance;
};

// Visible outside the library for its tests, which set the system flags to
// take the branches of another Windows (not part of the API).
__attribute__((visibility("default"))) LibraryState& Library();

}  // namespace qxtools
