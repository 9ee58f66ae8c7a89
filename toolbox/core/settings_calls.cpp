// The settings calls: the ini file under Win32s, the registry otherwise.
#include <cstdio>

#include "core/library_state.h"
#include "core/settings_internal.h"
#include "toolbox/settings.h"

using namespace qxtools;

namespace {

// Asked anew on each call, so the flag in the library state must be set before the first settings
// call; a later change would switch stores.
bool UsesIniFile() {
    return Library().win32s;
}

}  // namespace

// Gives the bytes copied without the terminator, so a cut text shows only as bufferSize - 1: "abc"
// into 3 bytes leaves "ab" and gives 2.
QXTOOLS_API int32_t ML_GetOrleskProfileString(const char* section, const char* key,
                                              const char* defaultText, char* buffer,
                                              int32_t bufferSize) {
    if (UsesIniFile()) return IniGetString(section, key, defaultText, buffer, bufferSize);
    return RegistryGetString(section, key, defaultText, buffer, bufferSize);
}

QXTOOLS_API int32_t ML_GetOrleskProfileStringClear(const char* section, const char* key,
                                                   const char* defaultText, char* buffer,
                                                   int32_t bufferSize) {
    // The ini branch only reads, so the entry stays and a second call gives it again.
    if (UsesIniFile()) return IniGetString(section, key, defaultText, buffer, bufferSize);
    return RegistryTakeString(section, key, defaultText, buffer, bufferSize);
}

QXTOOLS_API int32_t ML_GetOrleskProfileStringSize(const char* section, const char* key) {
    // The registry size counts the stored terminator: "abc" written by these calls gives 4.
    return UsesIniFile() ? 0 : RegistryGetStringSize(section, key);
}

QXTOOLS_API int32_t GetOrleskProfileInt(const char* section, const char* key,
                                        int32_t defaultValue) {
    if (UsesIniFile()) return IniGetInt(section, key, defaultValue);
    return RegistryGetInt(section, key, defaultValue);
}

QXTOOLS_API int32_t ML_WriteOrleskProfileInt(const char* section, const char* key, int32_t value) {
    if (!UsesIniFile()) return RegistryWriteInt(section, key, value);
    // Fits the longest value, -2147483648: 11 characters and the terminator.
    char text[12];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return ML_WriteOrleskProfileString(section, key, text);
}

// Success is any nonzero result: 1 from the ini file, the bytes stored from the registry. A null
// text deletes the ini entry but gives 0 in the registry.
QXTOOLS_API int32_t ML_WriteOrleskProfileString(const char* section, const char* key,
                                                const char* text) {
    if (UsesIniFile()) return IniWriteString(section, key, text);
    return RegistryWriteString(section, key, text);
}

QXTOOLS_API int32_t ML_AppendOrleskProfileString(const char* section, const char* key,
                                                 const char* text) {
    // The ini file keeps no appended values: the text replaces the old one.
    if (UsesIniFile()) return IniWriteString(section, key, text);
    // One call, since another copy could store text between a separate read and write.
    return RegistryAppendString(section, key, text);
}
