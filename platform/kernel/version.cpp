// GetVersion and GetVersionExA for the Windows the host chose.
#include "win/version.h"

#include <cstring>

#include "plat/control.h"
#include "win/errors.h"

namespace {

struct VersionFacts {
    DWORD version;  // GetVersion's word
    DWORD major, minor, build, platform;
};

// Indexed by plat::WindowsKind.
constexpr VersionFacts kFacts[] = {
    {0x05650004, 4, 0, 1381, VER_PLATFORM_WIN32_NT},             // Windows NT 4.0
    {0xC0000004, 4, 0, 0x040003B6, VER_PLATFORM_WIN32_WINDOWS},  // Windows 95
    {0x80AC0A03, 1, 30, 172, VER_PLATFORM_WIN32s},               // Win32s 1.30 on Windows 3.10
};

const VersionFacts& Facts() {
    return kFacts[static_cast<int>(plat::GetWindowsKind())];
}

}  // namespace

extern "C" {

DWORD WINAPI GetVersion(void) {
    return Facts().version;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const VersionFacts& f = Facts();
    info->dwMajorVersion = f.major;
    info->dwMinorVersion = f.minor;
    info->dwBuildNumber = f.build;
    info->dwPlatformId = f.platform;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

}  // extern "C"

static_assert(sizeof(OSVERSIONINFOA) == 148);
