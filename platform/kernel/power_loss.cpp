// The power watch: what each file's changes since its last sync replaced,
// kept so that a power cut can put the file back as it was at that sync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kernel/disk_faults.h"

namespace plat {
namespace {

// Disks write whole sectors; a torn write keeps its first one.
constexpr int64_t kSectorBytes = 512;

// One change of a file: the length before it and the bytes from `at` on
// that it replaced (those within that length).
struct Change {
    int64_t at;
    int64_t length;
    std::vector<char> old;
};

struct Unsynced {
    int fd = -1;  // a descriptor of the file's own (the caller's may close or be write-only)
    std::vector<Change> changes;
    // The last write since the sync: where, and its bytes up to the first
    // sector boundary after its start.
    int64_t lastWriteAt = -1;
    std::vector<char> lastWriteHead;
};

std::mutex mu;
std::map<std::pair<dev_t, ino_t>, Unsynced> files;
std::atomic<bool> watching{false};
std::atomic<uint64_t> cuts{0};

void ReadFully(int fd, char* out, size_t n, int64_t at) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = pread(fd, out + done, n - done, at + static_cast<int64_t>(done));
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
}

void WriteFully(int fd, const char* in, size_t n, int64_t at) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = pwrite(fd, in + done, n - done, at + static_cast<int64_t>(done));
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
}

// The record of the file behind fd (the lock held), opening the record's
// own descriptor the first time; null when the file cannot be reopened.
Unsynced* RecordOf(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return nullptr;
    Unsynced& u = files[{st.st_dev, st.st_ino}];
    if (u.fd < 0) {
        // A new open of the same file, whatever its name is now.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        u.fd = open(self.c_str(), O_RDWR | O_CLOEXEC);
    }
    return u.fd < 0 ? nullptr : &u;
}

// Keeps a change of [at, at + n) of a file of `length` bytes.
Unsynced* Keep(int fd, int64_t length, int64_t at, size_t n) {
    Unsynced* u = RecordOf(fd);
    if (!u) return nullptr;
    Change c{at, length, {}};
    if (at < length) {
        c.old.resize(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), length - at)));
        ReadFully(u->fd, c.old.data(), c.old.size(), at);
    }
    u->changes.push_back(std::move(c));
    return u;
}

// The file is as the disk holds it: nothing to undo.
void Forget(Unsynced& u) {
    u.changes.clear();
    u.lastWriteAt = -1;
    u.lastWriteHead.clear();
}

// Undoes every change, newest first, then puts back a torn write's head.
void PutBack(Unsynced& u, bool tear) {
    for (auto it = u.changes.rbegin(); it != u.changes.rend(); ++it) {
        WriteFully(u.fd, it->old.data(), it->old.size(), it->at);
        if (ftruncate(u.fd, it->length) != 0) break;
    }
    if (tear && u.lastWriteAt >= 0)
        WriteFully(u.fd, u.lastWriteHead.data(), u.lastWriteHead.size(), u.lastWriteAt);
    Forget(u);
}

}  // namespace

uint64_t PowerCuts() {
    return cuts.load(std::memory_order_acquire);
}

bool PowerWatched() {
    return watching.load(std::memory_order_relaxed);
}

void NoteWrite(int fd, int64_t length, int64_t at, const void* bytes, size_t n) {
    if (!PowerWatched()) return;
    std::lock_guard lock(mu);
    Unsynced* u = Keep(fd, length, at, n);
    if (!u) return;
    const auto head = std::min<int64_t>(static_cast<int64_t>(n), kSectorBytes - at % kSectorBytes);
    const char* in = static_cast<const char*>(bytes);
    u->lastWriteAt = at;
    u->lastWriteHead.assign(in, in + head);
}

void NoteResize(int fd, int64_t length, int64_t newLength) {
    if (!PowerWatched()) return;
    std::lock_guard lock(mu);
    Keep(fd, length, newLength, static_cast<size_t>(std::max<int64_t>(length - newLength, 0)));
}

void NoteSync(int fd) {
    if (!PowerWatched()) return;
    std::lock_guard lock(mu);
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    auto it = files.find({st.st_dev, st.st_ino});
    if (it != files.end()) Forget(it->second);
}

void BeginPowerWatch() {
    watching.store(true, std::memory_order_relaxed);
}

void CutPower(PowerCut how) {
    std::lock_guard lock(mu);
    for (auto& [key, u] : files) PutBack(u, how == PowerCut::TearLastWrite);
    cuts.fetch_add(1, std::memory_order_acq_rel);
}

void EndPowerWatch() {
    std::lock_guard lock(mu);
    watching.store(false, std::memory_order_relaxed);
    for (auto& [key, u] : files)
        if (u.fd >= 0) close(u.fd);
    files.clear();
}

}  // namespace plat
