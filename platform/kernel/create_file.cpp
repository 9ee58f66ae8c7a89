// CreateFileA: opening and creating files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "kernel/disk_faults.h"
#include "kernel/errno_map.h"
#include "kernel/file_info.h"
#include "kernel/file_object.h"
#include "kernel/paths.h"
#include "kernel/share_modes.h"
#include "win/files.h"
#include "win/security.h"

namespace plat {
namespace {

bool MayCreate(DWORD disposition) {
    return disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
}

int OpenFlags(DWORD access, DWORD flags) {
    int o = O_CLOEXEC;
    if (access & GENERIC_WRITE)
        o |= (access & GENERIC_READ) ? O_RDWR : O_WRONLY;
    else
        o |= O_RDONLY;  // reading, or neither (a handle only to ask about the file)
    if (flags & FILE_FLAG_WRITE_THROUGH) o |= O_DSYNC;
    return o;
}

// Opens or creates the file as the disposition says; `existed` tells which.
// A file that appears or disappears between the two tries is tried again.
int OpenOrCreate(const std::string& host, DWORD disposition, int oflags, mode_t mode,
                 bool& existed) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (MayCreate(disposition)) {
            int fd = open(host.c_str(), oflags | O_CREAT | O_EXCL, mode);
            if (fd >= 0 || errno != EEXIST || disposition == CREATE_NEW) {
                existed = fd < 0;
                return fd;
            }
        }
        int fd = open(host.c_str(), oflags);
        if (fd >= 0 || errno != ENOENT || !MayCreate(disposition)) {
            existed = true;
            return fd;
        }
    }
    return -1;  // errno is ENOENT from the last try
}

// What follows a successful open: refusals by attribute, then truncation.
// `stamp` receives the file's record of pending write times.
DWORD Finish(int fd, const std::string& host, DWORD access, DWORD disposition, int oflags,
             bool existed, struct stat& st, std::shared_ptr<PendingStamp>& stamp) {
    if (fstat(fd, &st) != 0) return ErrorFromErrno(errno);
    stamp = PendingStampOf(st);
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    const bool truncate =
        existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (existed && IsReadOnly(st) && ((access & GENERIC_WRITE) || truncate))
        return ERROR_ACCESS_DENIED;
    const bool writable = (oflags & O_ACCMODE) != O_RDONLY;
    if (truncate && (writable ? ftruncate(fd, 0) : ::truncate(host.c_str(), 0)) != 0)
        return ErrorFromErrno(errno);
    if (!existed || truncate) {
        // This stamp is newer than any write noted through other handles.
        stamp->pending.store(false, std::memory_order_release);
        if (writable)
            StampWriteTime(fd);
        else
            StampWriteTime(host.c_str());
    }
    return ERROR_SUCCESS;
}

}  // namespace
}  // namespace plat

extern "C" HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE) {
    using namespace plat;
    const DWORD disposition = dwCreationDisposition;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !(dwDesiredAccess & GENERIC_WRITE)))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::string host;
    if (DWORD err = HostOf(lpFileName, host); err != ERROR_SUCCESS)
        return Fail(err, INVALID_HANDLE_VALUE);

    const int oflags = OpenFlags(dwDesiredAccess, dwFlagsAndAttributes);
    const bool ownerOnly = OwnerOnly(lpSecurityAttributes);
    const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? (ownerOnly ? 0400 : 0444)
                        : ownerOnly                                      ? 0600
                                                                         : 0666;
    bool existed = false;
    int fd = OpenOrCreate(host, disposition, oflags, mode, existed);
    if (fd < 0) return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
    // A file remade for its owner alone loses what others could do before.
    if (ownerOnly && existed && disposition == CREATE_ALWAYS) fchmod(fd, mode);
    // Share modes are checked before anything is changed (truncation).
    int shareFd = -1;
    if (DWORD err = RecordShareMode(fd, dwDesiredAccess, dwShareMode, shareFd);
        err != ERROR_SUCCESS) {
        close(fd);
        return Fail(err, INVALID_HANDLE_VALUE);
    }
    struct stat st;
    std::shared_ptr<PendingStamp> stamp;
    if (DWORD err = Finish(fd, host, dwDesiredAccess, disposition, oflags, existed, st, stamp);
        err != ERROR_SUCCESS) {
        close(fd);
        if (shareFd >= 0) close(shareFd);
        return Fail(err, INVALID_HANDLE_VALUE);
    }
    if (!existed) NoteEntryCreated(host);
    auto file = std::make_shared<FileObject>(fd, dwDesiredAccess, dwShareMode, dwFlagsAndAttributes,
                                             host, S_ISREG(st.st_mode), std::move(stamp));
    file->shareFd = shareFd;
    FullWindowsPath(lpFileName, file->winPath);
    file->powerCuts = PowerCuts();
    HANDLE h = NewHandle(std::move(file));
    const bool reported = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reported ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}
