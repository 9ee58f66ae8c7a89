// A module file's version resource (RT_VERSION, id 1): read whole, and its
// fixed part found in it.
//
// The block is VS_VERSIONINFO as a module carries it: a 16-bit total length,
// a 16-bit value length, a 16-bit type, the UTF-16 key "VS_VERSION_INFO"
// with its terminator, padding to 4 bytes, then the value, a
// VS_FIXEDFILEINFO (children follow; they are not read here).
//
// Thread: any thread.
#pragma once

#include "win/types.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;  // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;  // major << 16 | minor
    DWORD dwFileVersionLS;  // release << 16 | build
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

extern "C" {

// Bytes of the module file's version resource (the file is found as
// LoadLibraryA finds it): the block's own total length; *lpdwHandle is set
// to 0. 0 when the file cannot be loaded (its error) or has no version
// resource, or one whose length runs past the resource
// (ERROR_RESOURCE_TYPE_NOT_FOUND).
WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies the block, cut to dwLen bytes (a cut block's length word then
// says dwLen). FALSE as above.
WINBASEAPI BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen,
                                           LPVOID lpData);
// "\\": the VS_FIXEDFILEINFO inside the block. FALSE for any other path, and
// when the block is not a version block whose fixed part lies within its
// own length and carries the signature.
WINBASEAPI BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer,
                                      UINT* puLen);

}  // extern "C"
