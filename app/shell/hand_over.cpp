// HandOverCommandLine: a second copy leaves the files it was asked to open
// in the setting "File Dropped" for the first copy to open.
#include "app/exchange/speller_binding.h"
#include "app/shell/application.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace {
enum : UINT { kPreferencesString = 2075, kFileDroppedString = 10043 };
}

bool HandOverCommandLine() {
    // Every kind of system hands the names over through the setting: no two
    // processes share an address space here, so a pointer to this copy's
    // text would mean nothing to the first copy.
    const char* line = CommandLineText ? CommandLineText : "";
    while (*line == ' ') ++line;
    if (!*line) return false;
    if (!LoadResourceLibrary()) return false;
    const bool spellerLoaded = LoadSpeller();
    char section[256] = "", key[256] = "";
    const bool named = LoadStringA(ResourceInstance, kPreferencesString, section, sizeof section) &&
                       LoadStringA(ResourceInstance, kFileDroppedString, key, sizeof key);
    bool handed = false;
    if (spellerLoaded && named) {
        MemInitZone();
        // Appended after a blank, so that copies waiting together keep
        // their paths apart.
        handed = ML_AppendOrleskProfileString(section, key, line) != 0;
        MemFreeZone();
    }
    UnloadSpeller();
    UnloadResourceLibrary();
    return handed;
}
