// The settings store: every persistent setting goes through these calls.
// Outside Win32s the values live in the registry under
// HKEY_CURRENT_USER\Software\Orlesk Corp.\Quindoral Pro\<section> (the
// section "Orlesk" directly under Software\Orlesk Corp.); under Win32s in
// ORLESK.INI in the Windows directory. Texts are zero-terminated ANSI.
#pragma once

#include "toolbox/types.h"
#include "win/types.h"

QXTOOLS_API int32_t ML_GetOrleskProfileString(const char* section, const char* key,
                                              const char* defaultText, char* buffer,
                                              int32_t bufferSize);
QXTOOLS_API int32_t ML_GetOrleskProfileStringClear(const char* section, const char* key,
                                                   const char* defaultText, char* buffer,
                                                   int32_t bufferSize);
QXTOOLS_API int32_t ML_GetOrleskProfileStringSize(const char* section, const char* key);
QXTOOLS_API int32_t GetOrleskProfileInt(const char* section, const char* key, int32_t defaultValue);
QXTOOLS_API int32_t ML_WriteOrleskProfileInt(const char* section, const char* key, int32_t value);
QXTOOLS_API int32_t ML_WriteOrleskProfileString(const char* section, const char* key,
                                                const char* text);
QXTOOLS_API int32_t ML_AppendOrleskProfileString(const char* section, const char* key,
                                                 const char* text);
QXTOOLS_API Boolean GetOrleskDir(char* buffer260);
QXTOOLS_API void StripFileName(char* path);
QXTOOLS_API Boolean SetQXToolsResourceInstance(HINSTANCE resourceInstance);
// The resource library's instance recorded above (nullptr before).
QXTOOLS_API HINSTANCE GetQXToolsResourceInstance(void);
