// Which Windows the program runs on, as the host chose it
// (plat::SetWindowsKind; Windows NT 4.0 unless told otherwise).
//
//                 GetVersion   GetVersionExA: major.minor  build        platform
//   Windows NT 4.0  0x05650004                 4.0          1381         VER_PLATFORM_WIN32_NT
//   Windows 95      0xC0000004                 4.0          0x040003B6   VER_PLATFORM_WIN32_WINDOWS
//   Win32s          0x80AC0A03                 1.30         172          VER_PLATFORM_WIN32s
//
// GetVersion's low byte is the major version and the next byte the minor one
// (Win32s reports the Windows 3.10 it runs on); its top bit is clear for
// Windows NT, whose build number fills the rest of the high word; Win32s
// carries its build number there too. GetVersionExA reports Win32s's own
// version, 1.30. Windows 95's build word holds the version in its high word.
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;  // set by the caller to sizeof(OSVERSIONINFOA), 148
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];  // service pack text; empty
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

extern "C" {
WINBASEAPI DWORD WINAPI GetVersion(void);
// FALSE with ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is not 148,
// ERROR_INVALID_PARAMETER for a null pointer.
WINBASEAPI BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
}
