// Lock files, change detection and replacement by rename for settings files.
#include "registry/shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kernel/errno_map.h"
#include "win/errors.h"

namespace plat {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Reads with an explicit offset, so the descriptor's own position neither matters nor moves. On
// failure `out` may hold part of the file, which Refresh clears.
bool ReadAll(int fd, std::string& out) {
    out.clear();
    char buf[65536];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text; `done` marks where the next attempt resumes. Empty
        // text skips the loop and succeeds.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The Windows code for a failed Linux call; `fallback` names what failed
// when the errno has no code of its own.
DWORD ErrnoToWinError(int err, DWORD fallback) {
    const DWORD code = ErrorFromErrno(err);
    return code == ERROR_GEN_FAILURE ? fallback : code;
}

}  // namespace

FileLock::FileLock(const std::string& lockPath, bool exclusive) {
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = ErrnoToWinError(errno, ERROR_CANTOPEN);
        return;
    }
    int r;
    // Waits until conflicting locks are gone; a signal that interrupts the wait only starts it
    // again.
    do r = flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    while (r < 0 && errno == EINTR);
    if (r < 0) {
        error_ = ERROR_LOCK_VIOLATION;
        close(fd_);
        // Keeps the destructor from closing the same descriptor number a second time.
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) close(fd_);  // releases the flock
}

SharedFile::~SharedFile() {
    Forget();
}

void SharedFile::Forget() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    loaded_ = false;
    text_.clear();
}

DWORD SharedFile::Refresh(bool& changed) {
    changed = false;
    struct stat now {};
    if (stat(path_.c_str(), &now) != 0) {
        if (errno != ENOENT) return ErrnoToWinError(errno, ERROR_CANTREAD);
        // Must come before Forget, which resets both fields. loaded_ without a descriptor means
        // already known to be missing: for a file that never existed, the first call reports a
        // change and the second does not.
        changed = !loaded_ || fd_ >= 0;
        Forget();
        loaded_ = true;  // known to be missing: empty
        return ERROR_SUCCESS;
    }
    if (loaded_ && fd_ >= 0 && SameFile(now, seen_)) return ERROR_SUCCESS;
    Forget();
    changed = true;
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrnoToWinError(errno, ERROR_CANTREAD);
    // seen_ is taken from the opened descriptor, not from `now`, so it describes the very file
    // that is read. On failure loaded_ stays false and the next Refresh tries again.
    if (fstat(fd, &seen_) != 0 || !ReadAll(fd, text_)) {
        close(fd);
        text_.clear();
        return ERROR_CANTREAD;
    }
    fd_ = fd;
    loaded_ = true;
    return ERROR_SUCCESS;
}

DWORD SharedFile::Replace(const std::string& text) {
    // The process id keeps processes apart: process 42 writes path_ plus ".42.tmp".
    std::string temp = path_ + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWinError(errno, ERROR_CANTWRITE);
    DWORD err = ERROR_SUCCESS;
    if (!WriteAll(fd, text) || fsync(fd) != 0) err = ErrnoToWinError(errno, ERROR_CANTWRITE);
    struct stat st {};
    // Taken after the last write, so size and modification time are final. The rename keeps them
    // and the inode, so the next Refresh finds a match and does not re-read.
    if (err == ERROR_SUCCESS && fstat(fd, &st) != 0) err = ERROR_CANTWRITE;
    if (err == ERROR_SUCCESS && rename(temp.c_str(), path_.c_str()) != 0)
        err = ErrnoToWinError(errno, ERROR_CANTWRITE);
    if (err != ERROR_SUCCESS) {
        close(fd);
        unlink(temp.c_str());
        Forget();
        return err;
    }
    // Closes the old file before fd_ is overwritten. It also empties text_, so `text` must not be
    // a reference to this object's own text().
    Forget();
    fd_ = fd;
    seen_ = st;
    text_ = text;
    loaded_ = true;
    return ERROR_SUCCESS;
}

}  // namespace plat
