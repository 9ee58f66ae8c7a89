// Well-known folders, the current directory and full path names.
#include "kernel/errno_map.h"
#include "kernel/paths.h"
#include "kernel/string_out.h"
#include "win/files.h"

namespace {
// The fixed layout of the C: drive (the drive table creates these folders).
constexpr char kTempPath[] = "C:\\TEMP\\";
constexpr char kWindowsDirectory[] = "C:\\WINDOWS";
constexpr char kSystemDirectory[] = "C:\\WINDOWS\\SYSTEM";
}  // namespace

extern "C" {

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    return plat::CopyOut(kTempPath, lpBuffer, nBufferLength);
}

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return plat::CopyOut(kWindowsDirectory, lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return plat::CopyOut(kSystemDirectory, lpBuffer, uSize);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    return plat::CopyOut(plat::CurrentDirectory(), lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName) return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    DWORD err = plat::ChangeCurrentDirectory(lpPathName);
    return err == ERROR_SUCCESS ? TRUE : plat::Fail(err, FALSE);
}

// By the text alone; the file need not exist. lpFilePart, when given, points
// at the last name in the buffer, or is null when the path ends in '\'.
DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                              LPSTR* lpFilePart) {
    if (!lpFileName) return plat::Fail(ERROR_INVALID_PARAMETER, 0u);
    std::string full;
    if (DWORD err = plat::FullWindowsPath(lpFileName, full); err != ERROR_SUCCESS)
        return plat::Fail(err, 0u);
    DWORD n = plat::CopyOut(full, lpBuffer, nBufferLength);
    if (lpFilePart && n == full.size()) {
        size_t cut = full.rfind('\\');
        *lpFilePart = cut + 1 < full.size() ? lpBuffer + cut + 1 : nullptr;
    }
    return n;
}

}  // extern "C"
