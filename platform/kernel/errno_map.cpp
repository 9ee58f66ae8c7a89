// The one errno -> Windows error table.
#include "kernel/errno_map.h"

#include <cerrno>

namespace plat {
namespace {

// Turns the errno left by a failed Linux call into a Windows error code, by a linear search
// through a constant table. The first entry with that errno decides, and a value with no entry, 0
// included, gives ERROR_GEN_FAILURE.
struct ErrnoEntry {
    int err;
    DWORD code;
};

// Keep each errno value to one entry, since a second would never be reached. Linux defines
// EWOULDBLOCK as EAGAIN and ENOTSUP as EOPNOTSUPP, so those names are covered already.
constexpr ErrnoEntry kTable[] = {
    {EPERM, ERROR_ACCESS_DENIED},
    {EACCES, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},  // a folder opened as a file
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EEXIST, ERROR_FILE_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EBADF, ERROR_INVALID_HANDLE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {EROFS, ERROR_WRITE_PROTECT},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ESPIPE, ERROR_SEEK},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {EIO, ERROR_GEN_FAILURE},
    {ENODEV, ERROR_NOT_READY},
    {ENXIO, ERROR_NOT_READY},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
};

}  // namespace

DWORD ErrorFromErrno(int err) {
    for (const auto& e : kTable)
        if (e.err == err) return e.code;
    return ERROR_GEN_FAILURE;
}

}  // namespace plat
