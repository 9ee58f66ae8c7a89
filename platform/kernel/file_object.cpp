// Closing an open file.
#include "kernel/file_object.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/errno_map.h"
#include "win/files.h"

namespace plat {

FileObject::~FileObject() {
    if (fd >= 0) CloseLocked();  // never closed through a handle
}

DWORD FileObject::Close() {
    std::lock_guard lock(mu);
    return CloseLocked();
}

DWORD FileObject::CloseLocked() {
    if (fd < 0) return ERROR_SUCCESS;
    stamp->Apply(fd);
    if (flags & FILE_FLAG_DELETE_ON_CLOSE) {
        // Only when the name still leads to this file: it may have been
        // moved away, and another file created under the old name.
        struct stat mine, named;
        if (fstat(fd, &mine) == 0 && stat(hostPath.c_str(), &named) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
            unlink(hostPath.c_str());
    }
    // The descriptor is gone after close() whatever it reports; an error
    // there (a late write failure) is still passed on.
    DWORD err = close(fd) == 0 || errno == EINTR ? ERROR_SUCCESS : ErrorFromErrno(errno);
    fd = -1;
    if (shareFd >= 0) close(shareFd);
    shareFd = -1;
    return err;
}

}  // namespace plat
