// Reading, writing, positioning and sizing open files.
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "kernel/clock.h"
#include "kernel/disk_faults.h"
#include "kernel/errno_map.h"
#include "kernel/file_info.h"
#include "kernel/file_object.h"
#include "plat/file_pieces.h"
#include "plat/folder_sync.h"
#include "win/files.h"

namespace plat {
namespace {

// Most pieces one call takes (Linux's own limit, IOV_MAX, is as large).
constexpr int kMaxPieces = 1024;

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

    // The current position, or -1 with errno.
    int64_t position() const { return file->positioned ? file->pos : lseek(fd(), 0, SEEK_CUR); }
    bool seek(int64_t target) const {
        if (!file->positioned) return lseek(fd(), target, SEEK_SET) >= 0;
        if (target > kPlainPositionLimit && lseek(fd(), target, SEEK_SET) < 0) return false;
        file->pos = target;
        return true;
    }
};

// Reads or writes the pieces in turn from `at` on (the descriptor's own
// position for files that have none of ours), going on after a partial
// transfer, until every byte moved, a read met the end of the file, or a
// call failed (*err set). The bytes moved; the pieces are used up.
template <bool kWrite>
size_t Transfer(const LockedFile& f, iovec* v, int count, int64_t at, DWORD* err) {
    size_t done = 0;
    while (count > 0) {
        if (v->iov_len == 0) {
            ++v;
            --count;
            continue;
        }
        const int n = std::min(count, IOV_MAX);
        const int64_t where = at + static_cast<int64_t>(done);
        ssize_t r;
        if constexpr (kWrite)
            r = f.file->positioned ? pwritev(f.fd(), v, n, where) : writev(f.fd(), v, n);
        else
            r = f.file->positioned ? preadv(f.fd(), v, n, where) : readv(f.fd(), v, n);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            *err = ErrorFromErrno(errno);
            break;
        }
        if (r == 0) {  // a read at the end of the file; a write: nothing more fits
            if (kWrite) *err = ERROR_DISK_FULL;
            break;
        }
        done += static_cast<size_t>(r);
        for (size_t left = static_cast<size_t>(r); left > 0 && count > 0;) {
            if (left < v->iov_len) {
                v->iov_base = static_cast<char*>(v->iov_base) + left;
                v->iov_len -= left;
                break;
            }
            left -= v->iov_len;
            ++v;
            --count;
        }
    }
    return done;
}

// Where a call at `offset` (-1: the file's position) starts: the file is
// moved there first, as SetFilePointer from the start moves it.
DWORD StartAt(const LockedFile& f, int64_t offset, int64_t* at) {
    if (offset >= 0 && !f.seek(offset)) return ErrorFromErrno(errno);
    *at = f.file->pos;
    return ERROR_SUCCESS;
}

// ReadFile's work at `offset` (-1: the file's position) into the pieces.
BOOL ReadInto(HANDLE h, int64_t offset, iovec* v, int count, DWORD* read) {
    LockedFile f;
    if (DWORD err = f.Take(h); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (!f.can(GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    int64_t at = 0;
    if (DWORD err = StartAt(f, offset, &at); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (DWORD err = BeforeRead(*f.file); err != ERROR_SUCCESS) return Fail(err, FALSE);
    DWORD err = ERROR_SUCCESS;
    const size_t done = Transfer<false>(f, v, count, at, &err);
    f.file->pos = at + static_cast<int64_t>(done);
    *read = static_cast<DWORD>(done);
    return err == ERROR_SUCCESS ? TRUE : Fail(err, FALSE);
}

// WriteFile's work at `offset` (-1: the file's position) from the pieces,
// `total` bytes in all.
BOOL WriteFrom(HANDLE h, int64_t offset, iovec* v, int count, size_t total, DWORD* written) {
    LockedFile f;
    if (DWORD err = f.Take(h); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (!f.can(GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    int64_t at = 0;
    if (DWORD err = StartAt(f, offset, &at); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (Stopped(*f.file)) {  // the machine it was written on is off
        f.file->pos = at + static_cast<int64_t>(total);
        *written = static_cast<DWORD>(total);
        return TRUE;
    }
    // The power watch keeps the head of what is written (at most a sector).
    char head[512];
    const void* first = count > 0 ? v->iov_base : nullptr;
    if (count > 1 && v->iov_len < sizeof head) {
        size_t got = 0;
        for (int k = 0; k < count && got < sizeof head; ++k) {
            const size_t n = std::min(v[k].iov_len, sizeof head - got);
            std::memcpy(head + got, v[k].iov_base, n);
            got += n;
        }
        first = head;
    }
    if (DWORD err = BeforeWrite(*f.file, at, first, total); err != ERROR_SUCCESS)
        return Fail(err, FALSE);
    DWORD err = ERROR_SUCCESS;
    const size_t done = Transfer<true>(f, v, count, at, &err);
    f.file->pos = at + static_cast<int64_t>(done);
    // The time is put on the file later (pending_stamps.h).
    if (done) f.file->stamp->Note(ReadClockMillis());
    *written = static_cast<DWORD>(done);
    return err == ERROR_SUCCESS ? TRUE : Fail(err, FALSE);
}

// The pieces as iovecs, and their total; false for pieces no call takes.
bool ToIovecs(const FilePiece* pieces, int count, iovec* v, size_t* total) {
    if (count < 0 || count > kMaxPieces || (count > 0 && !pieces)) return false;
    *total = 0;
    for (int k = 0; k < count; ++k) {
        if (!pieces[k].bytes && pieces[k].size) return false;
        v[k] = {pieces[k].bytes, pieces[k].size};
        *total += pieces[k].size;
    }
    return *total <= 0xFFFFFFFFu;
}

// Either call of the pieces: checked, then moved as one ReadFile or WriteFile.
template <bool kWrite>
BOOL MovePieces(HANDLE file, int64_t offset, const FilePiece* pieces, int count, DWORD* done) {
    if (done) *done = 0;
    iovec v[kMaxPieces];
    size_t total = 0;
    if (!ToIovecs(pieces, count, v, &total)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (offset < 0) return Fail(ERROR_NEGATIVE_SEEK, FALSE);
    DWORD moved = 0;
    const BOOL ok = kWrite ? WriteFrom(file, offset, v, count, total, &moved)
                           : ReadInto(file, offset, v, count, &moved);
    if (done) *done = moved;
    return ok;
}

}  // namespace

BOOL ReadFilePieces(HANDLE file, int64_t offset, const FilePiece* pieces, int count, DWORD* done) {
    return MovePieces<false>(file, offset, pieces, count, done);
}

BOOL WriteFilePieces(HANDLE file, int64_t offset, const FilePiece* pieces, int count, DWORD* done) {
    return MovePieces<true>(file, offset, pieces, count, done);
}

}  // namespace plat

using plat::Fail;

namespace plat {
namespace {

// FlushFileBuffers' work, with the system's call that does the sync.
BOOL SyncFile(HANDLE h, int (*sync)(int)) {
    LockedFile f;
    if (DWORD err = f.Take(h); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (!f.can(GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (Stopped(*f.file)) return TRUE;
    if (DWORD err = BeforeSync(*f.file); err != ERROR_SUCCESS) return Fail(err, FALSE);
    f.file->stamp->Apply(f.fd());
    if (sync(f.fd()) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    AfterSync(*f.file);
    return TRUE;
}

}  // namespace

BOOL FlushFileData(HANDLE file) {
    return SyncFile(file, fdatasync);
}

}  // namespace plat

extern "C" {

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD n, LPDWORD lpRead,
                     LPOVERLAPPED lpOverlapped) {
    if (lpRead) *lpRead = 0;
    if (lpOverlapped || !lpRead || (!lpBuffer && n)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    iovec v{lpBuffer, n};
    return plat::ReadInto(hFile, -1, &v, 1, lpRead);
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD n, LPDWORD lpWritten,
                      LPOVERLAPPED lpOverlapped) {
    if (lpWritten) *lpWritten = 0;
    if (lpOverlapped || !lpWritten || (!lpBuffer && n)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    iovec v{const_cast<void*>(lpBuffer), n};
    return plat::WriteFrom(hFile, -1, &v, 1, n, lpWritten);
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
    return plat::SyncFile(hFile, fsync);
}

}  // extern "C"
