// Settings in ini files ("profiles"). A file name without a path names a
// file in the Windows directory; the Profile forms use WIN.INI there.
// Sections and keys match without regard to case. Files are cp1252 text;
// lines may end in CRLF or LF and are written back with CRLF. Several
// processes may read and write the same file at once without losing writes.
//
// Reading: a value enclosed in matching quotes is returned without them; an
// entry with an empty value reads as the empty text. A null section lists
// the section names, a null key the key names of a section: each name
// followed by a zero, then one more zero. When the buffer is too small a
// value is cut to nSize - 1 bytes (the result is nSize - 1) and a list to
// nSize - 2 bytes followed by two zeros (the result is nSize - 2). A key that
// is missing gives the default (null: "") without its trailing blanks.
// GetLastError is ERROR_FILE_NOT_FOUND after a read of a missing file.
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

extern "C" {
WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                 LPCSTR lpDefault, LPSTR lpReturnedString,
                                                 DWORD nSize, LPCSTR lpFileName);
// The value read as a decimal number (an optional sign, then digits up to the
// first other character; none: 0). A missing key or an empty value gives
// nDefault.
WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                             LPCSTR lpFileName);
// Sets key=value in the section, creating the file and the section when
// needed. A null value deletes the key, a null key the whole section. A null
// section with a null key and value does nothing (writes are never held back)
// and succeeds. FALSE with GetLastError on failure.
WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                  LPCSTR lpString, LPCSTR lpFileName);

WINBASEAPI DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                          LPSTR lpReturnedString, DWORD nSize);
WINBASEAPI UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
WINBASEAPI BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
}
