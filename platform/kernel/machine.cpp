// The machine's folder and its lock.
#include "kernel/machine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "plat/control.h"

namespace plat {

std::string MachineFolder() {
    std::string windows = CRoot() + "/WINDOWS";
    std::string folder = windows + "/OBJECTS";
    mkdir(windows.c_str(), 0755);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return {};
    return folder;
}

MachineLock::MachineLock(const char* name, bool exclusive) {
    std::string folder = MachineFolder();
    if (folder.empty()) return;
    fd_ = open((folder + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    int r;
    do {
        r = flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        close(fd_);
        fd_ = -1;
    }
}

MachineLock::~MachineLock() {
    if (fd_ >= 0) close(fd_);  // lets the flock go
}

bool HeldByAProcess(int fd) {
    // A shared lock of our own would be granted beside other shared holders:
    // only an exclusive try tells whether anyone holds one.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

uint64_t NameHash(const std::string& name) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace plat
