// Network connections of drive letters (the host connects them:
// plat::ConnectNetworkShare): the universal name of a path on a connected
// drive, and the list of connected disk resources.
//
// Thread: any thread, as on Win32.
#pragma once

#include "win/types.h"

#define UNIVERSAL_NAME_INFO_LEVEL 1u

#define RESOURCE_CONNECTED 1u
#define RESOURCETYPE_ANY 0u
#define RESOURCETYPE_DISK 1u
#define RESOURCEDISPLAYTYPE_SHARE 3u
#define RESOURCEUSAGE_CONNECTABLE 1u

struct UNIVERSAL_NAME_INFOA {
    LPSTR lpUniversalName;  // points into the caller's buffer, after the record
};

struct NETRESOURCEA {
    DWORD dwScope;
    DWORD dwType;
    DWORD dwDisplayType;
    DWORD dwUsage;
    LPSTR lpLocalName;   // "X:"
    LPSTR lpRemoteName;  // "\\server\share"
    LPSTR lpComment;
    LPSTR lpProvider;
};
typedef NETRESOURCEA* LPNETRESOURCEA;

extern "C" {

// The universal name of a path on a connected drive ("X:\a" gives
// "\\server\share\a"), in the caller's buffer after an UNIVERSAL_NAME_INFOA
// that points to it. NO_ERROR; ERROR_MORE_DATA with the size needed in
// *lpBufferSize; ERROR_NOT_CONNECTED for a drive that is not connected;
// ERROR_BAD_DEVICE for a path without a drive letter, and under Windows 95
// (plat::WindowsKind::Win95) for every path, as its redirector gives no
// universal names; ERROR_NOT_SUPPORTED for another level.
WINBASEAPI DWORD WINAPI WNetGetUniversalNameA(LPCSTR lpLocalPath, DWORD dwInfoLevel,
                                              LPVOID lpBuffer, LPDWORD lpBufferSize);

// Enumeration of the connected resources (dwScope RESOURCE_CONNECTED, any
// usage, lpNetResource NULL): NO_ERROR and a handle for WNetEnumResourceA;
// ERROR_NOT_SUPPORTED for another scope.
WINBASEAPI DWORD WINAPI WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD dwUsage,
                                      LPNETRESOURCEA lpNetResource, LPHANDLE lphEnum);
// As many of the next resources as fit, up to *lpcCount (0xFFFFFFFF: all),
// as NETRESOURCEA records followed by their texts. NO_ERROR with the count
// in *lpcCount; ERROR_NO_MORE_ITEMS at the end; ERROR_MORE_DATA with the
// size one record needs in *lpBufferSize when not even one fits;
// ERROR_INVALID_HANDLE.
WINBASEAPI DWORD WINAPI WNetEnumResourceA(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer,
                                          LPDWORD lpBufferSize);
WINBASEAPI DWORD WINAPI WNetCloseEnum(HANDLE hEnum);

}  // extern "C"
