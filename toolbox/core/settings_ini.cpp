// The settings store in the ini file of Win32s (ORLESK.INI in the Windows
// directory).
#include "core/settings_internal.h"
#include "win/profile.h"

namespace qxtools {

int32_t IniGetString(const char* section, const char* key, const char* defaultText, char* buffer,
                     int32_t bufferSize) {
    if (!buffer || bufferSize < 1) return 0;
    const char* ini = PreparedIniPath();
    if (!ini) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int32_t>(GetPrivateProfileStringA(section, key, defaultText, buffer,
                                                         static_cast<DWORD>(bufferSize), ini));
}

int32_t IniGetInt(const char* section, const char* key, int32_t defaultValue) {
    const char* ini = PreparedIniPath();
    if (!ini) return 0;
    // Only the low 16 bits of the default are kept (a default of -1 gives 65535).
    INT fallback = static_cast<uint16_t>(defaultValue);
    return static_cast<int32_t>(GetPrivateProfileIntA(section, key, fallback, ini));
}

int32_t IniWriteString(const char* section, const char* key, const char* text) {
    const char* ini = PreparedIniPath();
    return ini && WritePrivateProfileStringA(section, key, text, ini) ? 1 : 0;
}

}  // namespace qxtools
