// Reading, writing, positioning and sizing open files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "kernel/clock.h"
#include "kernel/disk_faults.h"
#include "kernel/errno_map.h"
#include "kernel/file_info.h"
#include "kernel/file_object.h"
#include "win/files.h"

namespace plat {
namespace {

// Largest single read or write asked of Linux (it moves at most ~2 GB a call).
constexpr size_t kChunk = 1u << 30;

// Positions up to here are accepted by every file system; beyond, Linux is
// asked whether the file system takes them (lseek refuses what it cannot hold).
constexpr int64_t kPlainPositionLimit = 0xFFFFFFFFLL;

// An open file behind a handle, held and locked for one call.
struct LockedFile {
    std::shared_ptr<FileObject> file;
    std::unique_lock<std::mutex> lock;

    DWORD Take(HANDLE h) {
        file = FindHandleOf<FileObject>(h);
        if (!file) return ERROR_INVALID_HANDLE;
        lock = std::unique_lock(file->mu);
        return file->fd < 0 ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;  // closed meanwhile
    }
    int fd() const { return file->fd; }
    bool can(DWORD access) const { return (file->access & access) != 0; }

    // One read or write at the file's position (which the caller moves).
    ssize_t read(void* p, size_t n, int64_t at) const {
        return file->positioned ? pread(fd(), p, n, at) : ::read(fd(), p, n);
    }
    ssize_t write(const void* p, size_t n, int64_t at) const {
        return file->positioned ? pwrite(fd(), p, n, at) : ::write(fd(), p, n);
    }
    // The current position, or -1 with errno.
    int64_t position() const { return file->positioned ? file->pos : lseek(fd(), 0, SEEK_CUR); }
    bool seek(int64_t target) const {
        if (!file->positioned) return lseek(fd(), target, SEEK_SET) >= 0;
        if (target > kPlainPositionLimit && lseek(fd(), target, SEEK_SET) < 0) return false;
        file->pos = target;
        return true;
    }
};

}  // namespace
}  // namespace plat

using plat::Fail;

extern "C" {

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD n, LPDWORD lpRead,
                     LPOVERLAPPED lpOverlapped) {
    if (lpRead) *lpRead = 0;
    if (lpOverlapped || !lpRead || (!lpBuffer && n)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    plat::LockedFile f;
    if (DWORD err = f.Take(hFile); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (!f.can(GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (DWORD err = plat::BeforeRead(*f.file); err != ERROR_SUCCESS) return Fail(err, FALSE);
    auto* out = static_cast<char*>(lpBuffer);
    const int64_t at = f.file->pos;
    DWORD done = 0;
    while (done < n) {
        ssize_t r = f.read(out + done, std::min<size_t>(n - done, plat::kChunk), at + done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            const DWORD err = plat::ErrorFromErrno(errno);
            f.file->pos = at + done;
            *lpRead = done;
            return Fail(err, FALSE);
        }
        if (r == 0) break;  // end of file: success with what there was
        done += static_cast<DWORD>(r);
    }
    f.file->pos = at + done;
    *lpRead = done;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD n, LPDWORD lpWritten,
                      LPOVERLAPPED lpOverlapped) {
    if (lpWritten) *lpWritten = 0;
    if (lpOverlapped || !lpWritten || (!lpBuffer && n)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    plat::LockedFile f;
    if (DWORD err = f.Take(hFile); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (!f.can(GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    auto* in = static_cast<const char*>(lpBuffer);
    const int64_t at = f.file->pos;
    if (plat::Stopped(*f.file)) {  // the machine it was written on is off
        f.file->pos = at + n;
        *lpWritten = n;
        return TRUE;
    }
    if (DWORD err = plat::BeforeWrite(*f.file, at, in, n); err != ERROR_SUCCESS)
        return Fail(err, FALSE);
    DWORD done = 0;
    DWORD err = ERROR_SUCCESS;
    while (done < n) {
        ssize_t r = f.write(in + done, std::min<size_t>(n - done, plat::kChunk), at + done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {  // 0: nothing more fits
            err = r < 0 ? plat::ErrorFromErrno(errno) : ERROR_DISK_FULL;
            break;
        }
        done += static_cast<DWORD>(r);
    }
    f.file->pos = at + done;
    // The time is put on the file later (pending_stamps.h).
    if (done) f.file->stamp->Note(plat::ReadClockMillis());
    *lpWritten = done;
    return err == ERROR_SUCCESS ? TRUE : Fail(err, FALSE);
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
    plat::LockedFile f;
    if (DWORD err = f.Take(hFile); err != ERROR_SUCCESS) return Fail(err, INVALID_SET_FILE_POINTER);
    // With the high part the distance is a signed 64-bit value, else 32-bit.
    const int64_t distance =
        lpDistanceToMoveHigh
            ? static_cast<int64_t>(
                  (static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                  static_cast<uint32_t>(lDistanceToMove))
            : static_cast<int64_t>(lDistanceToMove);
    int64_t base = 0;
    if (dwMoveMethod == FILE_CURRENT) {
        base = f.position();
    } else if (dwMoveMethod == FILE_END) {
        struct stat st;
        base = fstat(f.fd(), &st) == 0 ? st.st_size : -1;
    } else if (dwMoveMethod != FILE_BEGIN) {
        return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    }
    if (base < 0) return Fail(plat::ErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
    int64_t target;
    if (__builtin_add_overflow(base, distance, &target))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    if (target < 0) return Fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
    // Without a high part to receive it, a position must fit below the
    // failure value.
    if (!lpDistanceToMoveHigh && target >= static_cast<int64_t>(INVALID_SET_FILE_POINTER))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    if (!f.seek(target)) return Fail(plat::ErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(target >> 32);
    SetLastError(NO_ERROR);  // a low part of 0xFFFFFFFF is then told from failure
    return static_cast<DWORD>(target);
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    plat::LockedFile f;
    if (DWORD err = f.Take(hFile); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (!f.can(GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    const int64_t pos = f.position();
    if (pos < 0) return Fail(plat::ErrorFromErrno(errno), FALSE);
    if (plat::Stopped(*f.file)) return TRUE;
    if (DWORD err = plat::BeforeResize(*f.file, pos); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (ftruncate(f.fd(), pos) != 0) return Fail(plat::ErrorFromErrno(errno), FALSE);
    f.file->stamp->Note(plat::ReadClockMillis());
    f.file->stamp->Apply(f.fd());
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    plat::LockedFile f;
    if (DWORD err = f.Take(hFile); err != ERROR_SUCCESS) return Fail(err, INVALID_FILE_SIZE);
    struct stat st;
    if (fstat(f.fd(), &st) != 0) return Fail(plat::ErrorFromErrno(errno), INVALID_FILE_SIZE);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size);
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    plat::LockedFile f;
    if (DWORD err = f.Take(hFile); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (!f.can(GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (plat::Stopped(*f.file)) return TRUE;
    if (DWORD err = plat::BeforeSync(*f.file); err != ERROR_SUCCESS) return Fail(err, FALSE);
    f.file->stamp->Apply(f.fd());
    if (fsync(f.fd()) != 0) return Fail(plat::ErrorFromErrno(errno), FALSE);
    plat::AfterSync(*f.file);
    return TRUE;
}

}  // extern "C"
