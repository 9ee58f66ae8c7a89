// Share modes between opens of one file, within this process and between
// processes.
//
// Every open that reads or writes marks what it does and what it refuses to
// others with shared open-file-description locks on four marker bytes far
// beyond any data a file can hold: "reads", "writes", "denies reading",
// "denies writing". A new open first asks whether anyone else holds a marker
// it conflicts with, then takes its own. Such locks belong to the open file
// description, so they conflict between two opens of the same process as
// well, and they vanish with its last descriptor, also when a process is
// killed. An exclusive flock on the file serialises the ask-then-take step
// of concurrent openers; nothing else in the layer flocks open files, and
// flocks do not interact with the marker locks.
//
// An open that neither reads nor writes (a handle only to ask about the
// file) is neither checked nor recorded, as on Windows.
#include "kernel/share_modes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>

#include "win/errors.h"
#include "win/files.h"

namespace plat {
namespace {

constexpr off_t kMarkerBase = std::numeric_limits<off_t>::max() - 8;

enum Marker : int { kReads = 0, kWrites = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct flock MarkerLock(int marker, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kMarkerBase + marker;
    l.l_len = 1;
    return l;
}

// Whether another open file description holds the marker. A file system
// without locks answers no: share modes are then not enforced on it.
bool HeldByOthers(int fd, int marker) {
    struct flock l = MarkerLock(marker, F_WRLCK);
    if (fcntl(fd, F_OFD_GETLK, &l) != 0) return false;
    return l.l_type != F_UNLCK;
}

void Hold(int fd, int marker) {
    struct flock l = MarkerLock(marker, F_RDLCK);
    while (fcntl(fd, F_OFD_SETLK, &l) != 0 && errno == EINTR) {
    }
}

// A descriptor that may hold read locks: fd itself, or a new read-only one
// of the same file (-1 when the file cannot be read by this user).
int ReadableDescriptor(int fd, int& own) {
    own = -1;
    const int mode = fcntl(fd, F_GETFL);
    if (mode >= 0 && (mode & O_ACCMODE) != O_WRONLY) return fd;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    own = open(self.c_str(), O_RDONLY | O_CLOEXEC);
    return own;
}

class Gate {
  public:
    explicit Gate(int fd) : fd_(fd) {
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~Gate() { flock(fd_, LOCK_UN); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

  private:
    int fd_;
};

}  // namespace

DWORD RecordShareMode(int fd, DWORD access, DWORD share, int& recordFd) {
    recordFd = -1;
    const bool reads = access & GENERIC_READ;
    const bool writes = access & GENERIC_WRITE;
    if (!reads && !writes) return ERROR_SUCCESS;
    const bool deniesRead = !(share & FILE_SHARE_READ);
    const bool deniesWrite = !(share & FILE_SHARE_WRITE);

    int own = -1;
    const int holder = ReadableDescriptor(fd, own);
    Gate gate(fd);
    if ((reads && HeldByOthers(fd, kDeniesRead)) || (writes && HeldByOthers(fd, kDeniesWrite)) ||
        (deniesRead && HeldByOthers(fd, kReads)) || (deniesWrite && HeldByOthers(fd, kWrites))) {
        if (own >= 0) close(own);
        return ERROR_SHARING_VIOLATION;
    }
    if (holder >= 0) {
        if (reads) Hold(holder, kReads);
        if (writes) Hold(holder, kWrites);
        if (deniesRead) Hold(holder, kDeniesRead);
        if (deniesWrite) Hold(holder, kDeniesWrite);
    }
    recordFd = own;
    return ERROR_SUCCESS;
}

}  // namespace plat
