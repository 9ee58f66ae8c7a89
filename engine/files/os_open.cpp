// Opening files named by FileSpec records.
#include <string>

#include "engine/file_layer.h"
#include "files/host_callbacks.h"
#include "files/os_paths.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/string_compare.h"
#include "win/volumes.h"

namespace engine {
namespace {

constexpr int kMaxShortcutSteps = 20;

// System errors the open maps to its own codes; anything else is -43.
constexpr DWORD kErrorInvalidAccess = 12;  // ERROR_INVALID_ACCESS
constexpr DWORD kErrorDriveLocked = 108;   // ERROR_DRIVE_LOCKED

struct ErrorCode {
    DWORD system;
    int16_t code;
};
constexpr ErrorCode kOpenErrors[] = {
    {ERROR_PATH_NOT_FOUND, -120}, {ERROR_ACCESS_DENIED, -45}, {kErrorInvalidAccess, -45},
    {ERROR_LOCK_VIOLATION, -45},  {kErrorDriveLocked, -45},   {ERROR_SHARING_VIOLATION, -54},
};

int16_t OpenErrorCode(DWORD system) {
    for (const auto& e : kOpenErrors)
        if (e.system == system) return e.code;
    return -43;
}

// Whether a removable drive takes files in this folder: a probe file is
// created there and deleted again. The probe is only ever a file this code
// created itself: it is made exclusively, and when the usual name is taken
// by someone's file, a fresh name is made instead.
bool FolderWritable(const std::string& folder) {
    char probe[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "foo", 0x543C, probe) == 0) return false;
    HANDLE h = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        DeleteFileA(probe);
        return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
    // A number of its own choosing: GetTempFileNameA creates that file.
    if (GetTempFileNameA(folder.c_str(), "foo", 0, probe) == 0) return false;
    DeleteFileA(probe);
    return true;
}

// Mode 0 on a drive that cannot be written counts as a locked drive.
bool DriveLocked(const std::string& path) {
    if (path.empty()) return false;
    const char root[4] = {path[0], ':', '\\', '\0'};
    switch (GetDriveTypeA(root)) {
        case DRIVE_CDROM:
            return true;
        case DRIVE_REMOVABLE:
            return !FolderWritable(std::string(FolderOf(path)));
        default:
            return false;
    }
}

}  // namespace

std::string FollowShortcuts(std::string path) {
    char target[MAX_PATH];
    for (int step = 0; step < kMaxShortcutSteps; ++step) {
        if (!Resolve95Shortcut(MainWindow(), path.c_str(), target, 0)) break;
        if (lstrcmpiA(target, path.c_str()) == 0) break;
        path = target;
    }
    return path;
}

}  // namespace engine

QX_EXPORT int16_t WINAPI OSAsyncOpen(FileSpec* spec, HANDLE* ref, uint8_t mode,
                                     uint8_t* asyncWrites) {
    using namespace engine;
    *ref = INVALID_HANDLE_VALUE;
    std::string path = FullPath(spec);
    // A path the record could not hold again is not opened.
    if (path.size() >= MAX_PATH) return -43;
    path = FollowShortcuts(path);
    if (!FileExists(path)) return -43;
    if (mode == 0 && DriveLocked(path)) return -45;

    DWORD access = GENERIC_READ;
    DWORD share = FILE_SHARE_READ;
    if (mode == 0)
        access |= GENERIC_WRITE;
    else if (mode == 'U')
        share |= FILE_SHARE_WRITE;
    HANDLE h = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const int16_t code = OpenErrorCode(GetLastError());
        if (code == -54) RewriteSpec(spec, path);
        return code;
    }
    if (asyncWrites) *asyncWrites = 0;
    RewriteSpec(spec, path);
    *ref = h;
    return 0;
}

QX_EXPORT int16_t WINAPI OSOpen(FileSpec* spec, HANDLE* ref, uint8_t mode) {
    return OSAsyncOpen(spec, ref, mode, nullptr);
}

QX_EXPORT int16_t WINAPI OSSpecialOpen(FileSpec* spec, HANDLE* ref) {
    return OSAsyncOpen(spec, ref, 'U', nullptr);
}
