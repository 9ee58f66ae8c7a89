// FlushFolderBuffers: a folder's entries synced to the disk.
#include "plat/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/disk_faults.h"
#include "kernel/errno_map.h"
#include "kernel/paths.h"

namespace plat {

// Syncs a folder's entries to the disk. The open descriptor, taken read-only, carries the whole
// job, and a fault injected for the full Windows path takes the place of fsync. NoteFolderSync
// runs only after a sync that worked, while the descriptor is still open.
BOOL FlushFolderBuffers(LPCSTR folder) {
    std::string host, full;
    if (DWORD err = HostOf(folder, host); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (DWORD err = FullWindowsPath(folder, full); err != ERROR_SUCCESS) return Fail(err, FALSE);
    const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno), FALSE);
    DWORD err = InjectedFault(FileOp::Sync, full);
    if (err == ERROR_SUCCESS && fsync(fd) != 0) err = ErrorFromErrno(errno);
    if (err == ERROR_SUCCESS) NoteFolderSync(fd);
    close(fd);
    return err == ERROR_SUCCESS ? TRUE : Fail(err, FALSE);
}

}  // namespace plat
