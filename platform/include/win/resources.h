// Resources: the typed, named data blocks compiled into a module from its
// resource script (tools/qxrc; layouts in win/resources_formats.h).
//
// Types and names are either numbers (MAKEINTRESOURCE(n), or the string "#n")
// or names, matched without regard to ASCII case. A module has one language;
// FindResourceExA accepts any language id.
//
// Failures set the thread's last error: ERROR_RESOURCE_DATA_NOT_FOUND when the
// module holds no resources at all, ERROR_RESOURCE_TYPE_NOT_FOUND when none of
// the type, ERROR_RESOURCE_NAME_NOT_FOUND when none of that name within the
// type, ERROR_INVALID_HANDLE for a null resource handle.
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

extern "C" {

// The resource of that name and type in the module (NULL: the program).
WINBASEAPI HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
WINBASEAPI HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName,
                                        WORD wLanguage);

// The resource's data stays where the module holds it: loading, locking and
// freeing copy nothing, and the pointer is valid while the module is loaded.
// The data is read-only.
WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL hResData);
WINBASEAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL hResData);  // nothing to free: FALSE

// Copies string uID (cp1252) into lpBuffer, cut to cchBufferMax - 1 characters
// and zero-terminated; returns the number of characters copied. 0 when the
// string is missing or empty (lpBuffer then holds ""), or when the buffer
// is NULL or cchBufferMax below 1 (nothing written; ERROR_INVALID_PARAMETER).
WINBASEAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

}  // extern "C"
