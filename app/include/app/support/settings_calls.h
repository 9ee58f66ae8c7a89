// The settings store's wrappers (toolbox/settings.h). Sections, keys and
// defaults are zero-ended texts; values are length-prefixed where said.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// Stores an integer value; the toolbox's answer (0 when nothing was stored).
int32_t WritePrefInt(const char* section, const char* key, int32_t value);
// Stores a length-prefixed value as text; the toolbox's answer.
int32_t WritePrefString(const char* section, const char* key, const uint8_t* value);
// The value, at most 255 characters, as a length-prefixed string in buffer
// (256 bytes); the number of characters the store reported.
int32_t GetPrefString(const char* section, const char* key, const char* defaultText,
                      uint8_t* buffer);
// The value as zero-ended text (cut to bufferSize - 1); its length.
int32_t GetPrefCString(const char* section, const char* key, const char* defaultText, char* buffer,
                       int32_t bufferSize);
// As GetPrefCString, and the stored value is taken: it is read once.
int32_t GetPrefCStringClear(const char* section, const char* key, const char* defaultText,
                            char* buffer, int32_t bufferSize);
// The user name of the preferences ("User Name" in "4.0 Preferences"),
// length-prefixed in buffer (256 bytes); empty when none is set.
void GetPrefsUserName(uint8_t* buffer);
// Whether line widths are drawn scaled to the screen's resolution (the
// setting "Scale Line Widths" in "4.0 Preferences" is "1").
bool PrefsScaleLineWidths();
// Whether layouts are drawn at the screen's resolution rather than one
// pixel a point (the setting "Expand" in "4.0 Preferences" is "1").
bool PrefsExpand();
// The stored size of a text value, terminator included; 0 when missing.
int32_t GetPrefStringSize(const char* section, const char* key);
// The maker's shared settings folder as a length-prefixed string in buffer
// (256 bytes; a longer path is cut); false, with an empty string, when no
// folder was found.
bool GetOrleskFolder(uint8_t* buffer);
