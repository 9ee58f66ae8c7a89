// Texts in the registry changed in one step: read, join or empty a REG_SZ
// value under the registry's lock, so that several processes appending to
// one value, and one taking it, lose nothing between a read and a write.
// These go beyond Win32 (whose programs would read and write in two calls);
// the settings store uses them for texts one copy of the program hands to
// another.
//
// Thread: any thread. Results are ERROR_SUCCESS or a Windows error code, as
// the Reg* calls give them (ERROR_INVALID_HANDLE for a key that is not open).
#pragma once

#include <string>

#include "win/registry.h"
#include "win/types.h"

namespace plat {

// Stores the value's text (up to its first zero), one blank and `text` when
// the stored text is not empty, else `text` alone, as REG_SZ. *storedSize
// (when given) gets the bytes stored, terminator included. A joined text of
// more than maxSize bytes (terminator included) is not stored:
// ERROR_NOT_ENOUGH_MEMORY, the old text kept.
WINBASEAPI LONG RegAppendText(HKEY key, LPCSTR valueName, LPCSTR text, DWORD maxSize,
                              DWORD* storedSize);

// Takes the value's text (up to its first zero) into `taken` and empties the
// value. A text longer than maxLength bytes is taken only in part: its first
// maxLength bytes, and the one blank after them, leave the value and the rest
// stays for a later take, so that every byte appended is taken exactly once.
// A missing or empty value gives an empty `taken`, stores nothing and
// answers ERROR_SUCCESS (ERROR_FILE_NOT_FOUND when the value is missing).
WINBASEAPI LONG RegTakeText(HKEY key, LPCSTR valueName, DWORD maxLength, std::string& taken);

}  // namespace plat
