// The settings store's two branches and the locations they use (internal to
// QXTOOLS). The exported calls (toolbox/settings.h) choose the ini branch
// under Win32s and the registry branch otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/types.h"
#include "win/types.h"

namespace qxtools {

// ---- Section keys ----------------------------------------------------------
// The registry key (under HKEY_CURRENT_USER) of a section: "Orlesk" directly
// under the maker's key, the product's name (string 10000 of the resource
// library) under the product key with " 3.0" appended, any other section
// under the product key as it is.
std::string SectionKey(const char* section);

// ---- Registry branch -------------------------------------------------------
// Texts read are cut to the caller's buffer and always terminated; a value
// that is missing or holds an empty text gives the default. A null key lists
// the section's value names.
int32_t RegistryGetString(const char* section, const char* key, const char* defaultText,
                          char* buffer, int32_t bufferSize);
// As RegistryGetString, emptying what it reads in the same step; a text
// longer than the buffer leaves its rest stored (plat::RegTakeText).
int32_t RegistryTakeString(const char* section, const char* key, const char* defaultText,
                           char* buffer, int32_t bufferSize);
int32_t RegistryGetStringSize(const char* section, const char* key);
int32_t RegistryGetInt(const char* section, const char* key, int32_t defaultValue);
int32_t RegistryWriteInt(const char* section, const char* key, int32_t value);
int32_t RegistryWriteString(const char* section, const char* key, const char* text);
int32_t RegistryAppendString(const char* section, const char* key, const char* text);

// ---- Ini branch (Win32s) ---------------------------------------------------
// Over the ini file; every call gives 0 (and an empty buffer) when the file
// could not be prepared.
int32_t IniGetString(const char* section, const char* key, const char* defaultText, char* buffer,
                     int32_t bufferSize);
int32_t IniGetInt(const char* section, const char* key, int32_t defaultValue);
int32_t IniWriteString(const char* section, const char* key, const char* text);

// The ini file's path once prepared (created from the template when
// missing), or nullptr when the preparation failed.
const char* PreparedIniPath();

// ---- Maker directory -------------------------------------------------------
// The maker directory, found once and kept; nullptr when the preparation
// failed.
const char* MakerDirectory();

// Drops the ini path and the maker directory (the library's detach).
void ForgetSettingsLocations();

// ---- Path texts ------------------------------------------------------------
// Whether the path's last character (a whole double-byte character counts as
// one) is a backslash.
bool EndsInBackslash(const char* path);

// folder + "\" when it does not end in one + name.
std::string JoinPath(const char* folder, const char* name);

}  // namespace qxtools
