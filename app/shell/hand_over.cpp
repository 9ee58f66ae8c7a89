// HandOverCommandLine: a second copy leaves the files it was asked to open
// in the setting "File Dropped" for the first copy to open; the first copy
// takes them from there.
#include <string>
#include <vector>

#include "app/exchange/speller_binding.h"
#include "app/shell/application.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace {
enum : UINT { kPreferencesString = 2075, kFileDroppedString = 10043 };

// The setting's section and key, from the resource library; false when it
// lacks them.
bool FileDroppedSetting(char (&section)[256], char (&key)[256]) {
    return LoadStringA(ResourceInstance, kPreferencesString, section, sizeof section) &&
           LoadStringA(ResourceInstance, kFileDroppedString, key, sizeof key);
}

}  // namespace

std::string TakeHandedOverNames() {
    char section[256] = "", key[256] = "";
    if (!FileDroppedSetting(section, key)) return {};
    // Each take empties what it read in one step; names a copy appends
    // meanwhile, or what did not fit, stay for the next round, so the loop
    // ends with every name read once. Copies appending all the while, or a
    // store that keeps the text, cannot hold the program here for long.
    constexpr int kMostRounds = 16;
    std::string names;
    int32_t size = 0;
    for (int round = 0;
         round < kMostRounds && (size = ML_GetOrleskProfileStringSize(section, key)) > 1; ++round) {
        std::vector<char> buffer(size_t(size) + 1);
        const int32_t length =
            ML_GetOrleskProfileStringClear(section, key, "", buffer.data(), int32_t(buffer.size()));
        if (length <= 0) break;
        if (!names.empty()) names += ' ';
        names.append(buffer.data(), size_t(length));
    }
    return names;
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
    const bool named = FileDroppedSetting(section, key);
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
