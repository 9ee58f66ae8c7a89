// MoveFileA: renaming, never over an existing file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "kernel/disk_faults.h"
#include "kernel/errno_map.h"
#include "kernel/paths.h"
#include "kernel/pending_stamps.h"
#include "text/cp1252.h"
#include "win/files.h"

namespace plat {
namespace {

DWORD CopyData(int in, int out) {
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t r = read(in, buf.data(), buf.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return ErrorFromErrno(errno);
        if (r == 0) return ERROR_SUCCESS;
        for (ssize_t done = 0; done < r;) {
            ssize_t w = write(out, buf.data() + done, static_cast<size_t>(r - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return w < 0 ? ErrorFromErrno(errno) : ERROR_DISK_FULL;
            done += w;
        }
    }
}

// A file moved to another Linux file system: copied under the new name
// (which must not exist), with its times and permissions, then the original
// removed. On any failure the copy is removed and the original stays.
DWORD MoveAcross(const std::string& from, const std::string& to, const struct stat& st) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return ErrorFromErrno(errno);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        DWORD err = errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno);
        close(in);
        return err;
    }
    DWORD err = CopyData(in, out);
    const struct timespec times[2] = {st.st_atim, WriteTimeOf(st)};
    if (err == ERROR_SUCCESS && futimens(out, times) != 0) err = ErrorFromErrno(errno);
    if (close(out) != 0 && err == ERROR_SUCCESS) err = ErrorFromErrno(errno);
    close(in);
    if (err == ERROR_SUCCESS && unlink(from.c_str()) != 0) err = ErrorFromErrno(errno);
    if (err != ERROR_SUCCESS) unlink(to.c_str());
    return err;
}

// For file systems without RENAME_NOREPLACE: a file is linked under the new
// name (which fails when it exists) and unlinked under the old one; a folder,
// which cannot be linked, is renamed after the caller's check.
DWORD RenameWithoutReplace(const std::string& from, const std::string& to, bool folder) {
    if (folder)
        return rename(from.c_str(), to.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
    if (link(from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno);
    unlink(from.c_str());
    return ERROR_SUCCESS;
}

DWORD MoveEntry(const std::string& from, const std::string& to, const struct stat& st) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return ERROR_SUCCESS;
    switch (errno) {
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case EXDEV:
            return S_ISREG(st.st_mode) ? MoveAcross(from, to, st) : ERROR_NOT_SAME_DEVICE;
        case EINVAL:
            return RenameWithoutReplace(from, to, S_ISDIR(st.st_mode));
        default:
            return ErrorFromErrno(errno);
    }
}

DWORD Move(const char* fromName, const char* toName) {
    if (!fromName || !toName) return ERROR_INVALID_PARAMETER;
    std::string from, fromSpelling, to, toSpelling;
    if (DWORD err = ResolvePath(fromName, from, fromSpelling); err != ERROR_SUCCESS) return err;
    if (DWORD err = ResolvePath(toName, to, toSpelling); err != ERROR_SUCCESS) return err;
    if (fromSpelling.size() == 3 || toSpelling.size() == 3) return ERROR_ACCESS_DENIED;  // roots
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return ErrorFromErrno(errno);
    struct stat existing;
    if (lstat(to.c_str(), &existing) == 0) {
        if (to != from) return ERROR_ALREADY_EXISTS;
        // The new name is the old one in another case: the name changes to
        // the new spelling.
        std::string full;
        if (DWORD err = FullWindowsPath(toName, full); err != ERROR_SUCCESS) return err;
        to = from.substr(0, from.rfind('/') + 1) + Cp1252ToUtf8(full.substr(full.rfind('\\') + 1));
        if (to == from) return ERROR_SUCCESS;
    }
    // A power cut before both folders are synced puts the old name back.
    const int kept = KeepBeforeRemoval(from);
    const DWORD err = MoveEntry(from, to, st);
    if (err != ERROR_SUCCESS) {
        if (kept >= 0) close(kept);
        return err;
    }
    NoteEntryRemoved(from, kept);
    if (kept >= 0) NoteEntryCreated(to);
    return ERROR_SUCCESS;
}

}  // namespace
}  // namespace plat

extern "C" BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    DWORD err = plat::Move(lpExistingFileName, lpNewFileName);
    return err == ERROR_SUCCESS ? TRUE : plat::Fail(err, FALSE);
}
