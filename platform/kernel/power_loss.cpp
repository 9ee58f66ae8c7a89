// The power watch: what each file's changes since its last sync replaced,
// and which entries each folder gained or lost since its last sync, kept so
// that a power cut can put files and folders back as they were at those syncs.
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

// One change of a folder's entries: a file made under `name`, or the file
// that stood there gone (deleted or renamed away).
struct EntryChange {
    std::string name;
    bool created = false;
    ino_t ino = 0;  // created: the file the entry names
    int kept = -1;  // gone: a descriptor of the file, which keeps its bytes
    mode_t mode = 0;
};

struct UnsyncedFolder {
    int fd = -1;  // the folder, opened by the watch
    std::vector<EntryChange> changes;
};

std::mutex mu;
std::map<std::pair<dev_t, ino_t>, Unsynced> files;
std::map<std::pair<dev_t, ino_t>, UnsyncedFolder> folders;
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

// The record of the folder holding hostPath (the lock held), and the
// entry's name in it; null when the folder cannot be opened.
UnsyncedFolder* FolderOf(const std::string& hostPath, std::string* name) {
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return nullptr;
    *name = hostPath.substr(slash + 1);
    const std::string dir = slash == 0 ? "/" : hostPath.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    UnsyncedFolder& f = folders[{st.st_dev, st.st_ino}];
    if (f.fd < 0)
        f.fd = fd;
    else
        close(fd);
    return &f;
}

// The folder is as the disk holds it.
void ForgetEntries(UnsyncedFolder& f) {
    for (const EntryChange& c : f.changes)
        if (c.kept >= 0) close(c.kept);
    f.changes.clear();
}

void CopyFile(int from, int to) {
    std::vector<char> buf(1 << 16);
    for (int64_t at = 0;;) {
        const ssize_t r = pread(from, buf.data(), buf.size(), at);
        if (r <= 0) return;
        WriteFully(to, buf.data(), static_cast<size_t>(r), at);
        at += r;
    }
}

// Undoes the folder's changes, newest first: a file made since the sync
// goes, a file gone comes back with its bytes (as the files were put back).
void PutBackEntries(UnsyncedFolder& f) {
    for (auto it = f.changes.rbegin(); it != f.changes.rend(); ++it) {
        if (it->created) {
            struct stat st;
            if (fstatat(f.fd, it->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                st.st_ino == it->ino)
                unlinkat(f.fd, it->name.c_str(), 0);
            continue;
        }
        const int out =
            openat(f.fd, it->name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, it->mode);
        if (out < 0) continue;
        CopyFile(it->kept, out);
        close(out);
    }
    ForgetEntries(f);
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

void NoteEntryCreated(const std::string& hostPath) {
    if (!PowerWatched()) return;
    std::lock_guard lock(mu);
    std::string name;
    UnsyncedFolder* f = FolderOf(hostPath, &name);
    struct stat st;
    if (!f || fstatat(f->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    f->changes.push_back({name, true, st.st_ino, -1, 0});
}

int KeepBeforeRemoval(const std::string& hostPath) {
    if (!PowerWatched()) return -1;
    const int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

void NoteEntryRemoved(const std::string& hostPath, int kept) {
    if (kept < 0) return;
    std::lock_guard lock(mu);
    std::string name;
    UnsyncedFolder* f = FolderOf(hostPath, &name);
    struct stat st;
    if (!f || fstat(kept, &st) != 0) {
        close(kept);
        return;
    }
    // A file made since the sync leaves no trace.
    for (auto it = f->changes.begin(); it != f->changes.end(); ++it) {
        if (it->created && it->name == name && it->ino == st.st_ino) {
            f->changes.erase(it);
            close(kept);
            return;
        }
    }
    f->changes.push_back({name, false, 0, kept, static_cast<mode_t>(st.st_mode & 07777)});
}

void NoteFolderSync(int fd) {
    if (!PowerWatched()) return;
    std::lock_guard lock(mu);
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    auto it = folders.find({st.st_dev, st.st_ino});
    if (it != folders.end()) ForgetEntries(it->second);
}

void BeginPowerWatch() {
    watching.store(true, std::memory_order_relaxed);
}

void CutPower(PowerCut how) {
    std::lock_guard lock(mu);
    for (auto& [key, u] : files) PutBack(u, how == PowerCut::TearLastWrite);
    // After the files: a file that comes back takes its bytes as put back.
    for (auto& [key, f] : folders) PutBackEntries(f);
    cuts.fetch_add(1, std::memory_order_acq_rel);
}

void EndPowerWatch() {
    std::lock_guard lock(mu);
    watching.store(false, std::memory_order_relaxed);
    for (auto& [key, u] : files)
        if (u.fd >= 0) close(u.fd);
    files.clear();
    for (auto& [key, f] : folders) {
        ForgetEntries(f);
        if (f.fd >= 0) close(f.fd);
    }
    folders.clear();
}

}  // namespace plat
