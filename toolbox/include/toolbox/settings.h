// The settings store: every persistent setting goes through these calls.
// Outside Win32s the values live in the registry under
// HKEY_CURRENT_USER\Software\Orlesk Corp.\Quindoral Pro\<section> (the
// section "Orlesk" directly under Software\Orlesk Corp.); under Win32s in
// ORLESK.INI in the Windows directory (made from the resource library's
// TEMPLATE resource on first use). Texts are zero-terminated ANSI.
//
// No call reports an error code: a missing value gives the default, and a
// section key that cannot be opened (reading) or created (writing) makes
// reads give the default and writes answer 0. A failed write leaves the
// stored value as it was.
//
// Thread: the program's main thread only (the ini path and the maker
// directory are found once and kept in process-wide state).
#pragma once

#include "toolbox/types.h"
#include "win/types.h"

// Copies the value's text into buffer (cut to bufferSize - 1 bytes and
// terminated) and answers its length; for a missing or empty value the
// default is copied likewise (nothing but the terminator when it is null).
// A null key lists the section's value names instead, each followed by a
// zero and the list by one more (at most 2047 bytes of names); the answer
// is the bytes before that last zero. A null buffer or a size below 1
// answers 0 (nothing is copied).
QXTOOLS_API int32_t ML_GetOrleskProfileString(const char* section, const char* key,
                                              const char* defaultText, char* buffer,
                                              int32_t bufferSize);
// As ML_GetOrleskProfileString; a text found in the registry is taken from
// it in the same step under the registry's lock, so it is read once, and a
// text another process appends meanwhile is either read here or left for the
// next call (the default is never stored). A text longer than bufferSize - 1
// bytes is taken only in part: what is copied, and the one blank after it,
// leave the value; the rest stays for the next call. Under Win32s the value
// is kept.
QXTOOLS_API int32_t ML_GetOrleskProfileStringClear(const char* section, const char* key,
                                                   const char* defaultText, char* buffer,
                                                   int32_t bufferSize);
// The stored size of the value in bytes, terminator included; 0 when it is
// missing, and always 0 under Win32s.
QXTOOLS_API int32_t ML_GetOrleskProfileStringSize(const char* section, const char* key);
// The stored 32-bit value; when it is missing (in the registry also when it
// is no REG_DWORD) the low 16 bits of the default, unsigned (-1 gives 65535).
QXTOOLS_API int32_t GetOrleskProfileInt(const char* section, const char* key, int32_t defaultValue);
// Stores the value (REG_DWORD; decimal text under Win32s), creating the
// section when missing: 4 (1 under Win32s), or 0 when nothing was stored.
QXTOOLS_API int32_t ML_WriteOrleskProfileInt(const char* section, const char* key, int32_t value);
// Stores the text, creating the section when missing: the stored size
// (length + 1) as a whole 32-bit count (1 under Win32s), or 0 when nothing
// was stored (also for a null text in the registry).
QXTOOLS_API int32_t ML_WriteOrleskProfileString(const char* section, const char* key,
                                                const char* text);
// Appends one blank and the text to a non-empty stored text, else stores the
// text, in one step under the registry's lock (copies appending at once keep
// every text): the answer of ML_WriteOrleskProfileString for what was
// stored; 0 with the old text kept when the joined text would pass the
// largest block (kMaxHandleSize). Under Win32s the text replaces the old one.
QXTOOLS_API int32_t ML_AppendOrleskProfileString(const char* section, const char* key,
                                                 const char* text);
// Fills buffer260 (MAX_PATH bytes) with the maker's shared settings folder:
// outside Win32s a non-empty registry value "Orlesk Directory" of section
// "Orlesk" wins; otherwise the folder found once by searching (and stored
// there), else the program's folder or a drive root. False, with an empty
// text, when the search could not run (no Windows directory, or the ini file
// of Win32s could not be made), and for a null buffer.
QXTOOLS_API Boolean GetOrleskDir(char* buffer260);
// Cuts the path in place at its last backslash (stepping over double-byte
// characters whole): the folder without a trailing backslash; a path
// without one becomes empty. Null is ignored.
QXTOOLS_API void StripFileName(char* path);
// Records the resource library every toolbox text and dialog is loaded
// from. False, with nothing recorded, under Win32s for a second process or
// while another copy of the program has a window open.
QXTOOLS_API Boolean SetQXToolsResourceInstance(HINSTANCE resourceInstance);
// The resource library's instance recorded above (nullptr before).
QXTOOLS_API HINSTANCE GetQXToolsResourceInstance(void);
