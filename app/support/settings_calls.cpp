// The settings wrappers: length-prefixed values to and from the toolbox's
// zero-ended texts.
#include "app/support/settings_calls.h"

#include <cstring>

#include "toolbox/settings.h"
#include "toolbox/strings.h"
#include "win/types.h"

int32_t WritePrefInt(const char* section, const char* key, int32_t value) {
    return ML_WriteOrleskProfileInt(section, key, value);
}

int32_t WritePrefString(const char* section, const char* key, const uint8_t* value) {
    // A length byte counts at most 255 characters, so the copy and its closing zero always fit in
    // these 256 bytes.
    char text[256];
    std::memcpy(text, value + 1, value[0]);
    text[value[0]] = 0;
    return ML_WriteOrleskProfileString(section, key, text);
}

// The return value is the toolbox's own count, while the buffer receives the text length-prefixed.
// The local text holds at most 255 characters before its zero, which is also the most a length
// byte can express, so the buffer should have 256 bytes.
int32_t GetPrefString(const char* section, const char* key, const char* defaultText,
                      uint8_t* buffer) {
    char text[256];
    const int32_t n = ML_GetOrleskProfileString(section, key, defaultText, text, sizeof text);
    CtoPstr(text, buffer);
    return n;
}

int32_t GetPrefCString(const char* section, const char* key, const char* defaultText, char* buffer,
                       int32_t bufferSize) {
    return ML_GetOrleskProfileString(section, key, defaultText, buffer, bufferSize);
}

int32_t GetPrefCStringClear(const char* section, const char* key, const char* defaultText,
                            char* buffer, int32_t bufferSize) {
    return ML_GetOrleskProfileStringClear(section, key, defaultText, buffer, bufferSize);
}

void GetPrefsUserName(uint8_t* buffer) {
    (void)GetPrefString("4.0 Preferences", "User Name", "", buffer);
}

namespace {

// True only for a stored text that is exactly the one character "1"; "0", "01", "10" and an empty
// text all read as false.
bool PrefsFlag(const char* key) {
    uint8_t value[256];
    (void)GetPrefString("4.0 Preferences", key, "0", value);
    return value[0] == 1 && value[1] == '1';
}

}  // namespace

bool PrefsScaleLineWidths() {
    return PrefsFlag("Scale Line Widths");
}

bool PrefsExpand() {
    return PrefsFlag("Expand");
}

int32_t GetPrefStringSize(const char* section, const char* key) {
    return ML_GetOrleskProfileStringSize(section, key);
}

bool GetOrleskFolder(uint8_t* buffer) {
    char folder[MAX_PATH] = {};
    const bool found = GetOrleskDir(folder) != 0;
    // After a failure nothing is assumed about what the call left in the folder text, so the
    // caller gets a length of 0 together with false.
    if (!found) folder[0] = 0;
    CtoPstr(folder, buffer);
    return found;
}
