// Deleting files, making and removing folders, attributes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/disk_faults.h"
#include "kernel/errno_map.h"
#include "kernel/file_info.h"
#include "kernel/paths.h"
#include "win/files.h"

using plat::ErrorFromErrno;
using plat::Fail;

extern "C" {

// Carries out Windows calls on file and folder names by running Linux calls on a host path. Each
// call first resolves the Windows path and stops with the lookup's error if that fails; a failed
// Linux call has its errno translated into the last error. The read-only attribute lives in the
// write permission bits: SetFileAttributesA changes them, GetFileAttributesA reports them and
// DeleteFileA obeys them.
BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    std::string host;
    if (DWORD err = plat::HostOf(lpFileName, host); err != ERROR_SUCCESS) return Fail(err, FALSE);
    struct stat st;
    // lstat looks at a symbolic link itself, as unlink does, so a link to a folder is not refused
    // as a folder.
    if (lstat(host.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // unlink checks the permissions of the containing folder, not the file's, so a read-only file
    // has to be refused here.
    if (S_ISREG(st.st_mode) && plat::IsReadOnly(st)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    const int kept = plat::KeepBeforeRemoval(host);
    if (unlink(host.c_str()) != 0) {
        // The errno is translated before close, which could overwrite it.
        const DWORD err = ErrorFromErrno(errno);
        if (kept >= 0) close(kept);
        return Fail(err, FALSE);
    }
    plat::NoteEntryRemoved(host, kept);
    std::string full;
    if (S_ISREG(st.st_mode) && plat::FullWindowsPath(lpFileName, full) == ERROR_SUCCESS)
        plat::GiveDiskSpace(full[0], st.st_size);
    return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    std::string host;
    if (DWORD err = plat::HostOf(lpPathName, host); err != ERROR_SUCCESS) return Fail(err, FALSE);
    // The table would give ERROR_FILE_EXISTS for EEXIST, but CreateDirectoryA reports
    // ERROR_ALREADY_EXISTS.
    if (mkdir(host.c_str(), 0777) != 0)
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno), FALSE);
    plat::StampWriteTime(host.c_str());
    return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::string host, spelling;
    if (DWORD err = plat::ResolvePath(lpPathName, host, spelling); err != ERROR_SUCCESS)
        return Fail(err, FALSE);
    if (spelling.size() == 3) return Fail(ERROR_ACCESS_DENIED, FALSE);  // a drive's root
    if (rmdir(host.c_str()) != 0) {
        const int e = errno;
        // ENOTDIR is handled apart from the table, which would give ERROR_PATH_NOT_FOUND. A folder
        // with entries may be reported as EEXIST or ENOTEMPTY; both end as ERROR_DIR_NOT_EMPTY.
        if (e == ENOTDIR) return Fail(ERROR_DIRECTORY, FALSE);
        if (e == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY, FALSE);
        return Fail(ErrorFromErrno(e), FALSE);
    }
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    std::string host;
    if (DWORD err = plat::HostOf(lpFileName, host); err != ERROR_SUCCESS)
        return Fail(err, INVALID_FILE_ATTRIBUTES);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno), INVALID_FILE_ATTRIBUTES);
    return plat::AttributesFromStat(st);
}

// Only FILE_ATTRIBUTE_READONLY has a Linux form (the write permission bits);
// the other attributes are accepted and not kept.
BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    std::string host;
    if (DWORD err = plat::HostOf(lpFileName, host); err != ERROR_SUCCESS) return Fail(err, FALSE);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits; clearing it gives back the owner's bit alone,
    // and only when none is set. So 0664 becomes 0444, and then 0644.
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~0222;
    else if (plat::IsReadOnly(st))
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && chmod(host.c_str(), mode) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

}  // extern "C"
