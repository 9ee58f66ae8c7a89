// File faults set by the host, and what the fault controls make of each call
// on an open file.
#include "kernel/disk_faults.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include "kernel/errno_map.h"
#include "kernel/paths.h"
#include "text/case_fold.h"
#include "win/files.h"

namespace plat {
namespace {

struct Armed {
    FileFault fault;
    std::string fullPath;  // the fault's path made absolute; "" for any file
    unsigned seen = 0;     // matching calls so far
    unsigned hits = 0;     // calls failed
};

std::mutex mu;
std::vector<Armed> faults;
std::atomic<bool> armed{false};  // faults is not empty (read without the lock)

char DriveOf(const FileObject& file) {
    return file.winPath.empty() ? '\0' : file.winPath[0];
}

// Whether a call needs the file's length: some control may act on growth.
bool WatchesGrowth(const FileObject& file) {
    return file.positioned && (armed.load(std::memory_order_relaxed) ||
                               HasSetFreeSpace(DriveOf(file)) || PowerWatched());
}

// The file's length, or -1 with errno.
int64_t LengthOf(const FileObject& file) {
    struct stat st;
    return fstat(file.fd, &st) == 0 ? st.st_size : -1;
}

// The error of a call that grows the file from `length` to `end`, counting
// the extend faults and taking the growth from the drive's free space.
DWORD Grow(const FileObject& file, int64_t length, int64_t end, DWORD err) {
    if (end <= length) return err;
    const DWORD extend = InjectedFault(FileOp::Extend, file.winPath);
    if (err == ERROR_SUCCESS) err = extend;
    return err == ERROR_SUCCESS ? TakeDiskSpace(DriveOf(file), end - length) : err;
}

bool WritesThrough(const FileObject& file) {
    return (file.flags & FILE_FLAG_WRITE_THROUGH) != 0;
}

}  // namespace

int AddFileFault(const FileFault& fault) {
    Armed a{fault, "", 0, 0};
    if (!fault.path.empty() && FullWindowsPath(fault.path, a.fullPath) != ERROR_SUCCESS)
        a.fullPath = fault.path;  // matches no file's path
    std::lock_guard lock(mu);
    faults.push_back(std::move(a));
    armed.store(true, std::memory_order_relaxed);
    return static_cast<int>(faults.size()) - 1;
}

unsigned FileFaultHits(int fault) {
    std::lock_guard lock(mu);
    return fault >= 0 && static_cast<size_t>(fault) < faults.size() ? faults[fault].hits : 0;
}

void ClearFileFaults() {
    std::lock_guard lock(mu);
    faults.clear();
    armed.store(false, std::memory_order_relaxed);
}

void ResetFileFaults() {
    ClearFileFaults();
    ResetDiskFreeSpace();
    EndPowerWatch();
}

DWORD InjectedFault(FileOp op, const std::string& winPath) {
    if (!armed.load(std::memory_order_relaxed)) return ERROR_SUCCESS;
    std::lock_guard lock(mu);
    DWORD err = ERROR_SUCCESS;
    for (Armed& a : faults) {
        if (a.fault.op != op || (!a.fullPath.empty() && !EqualNoCase(a.fullPath, winPath)))
            continue;
        ++a.seen;
        if (a.seen == a.fault.nth || (a.fault.onward && a.seen > a.fault.nth)) {
            ++a.hits;
            if (err == ERROR_SUCCESS) err = a.fault.error;
        }
    }
    return err;
}

bool Stopped(const FileObject& file) {
    return file.powerCuts != PowerCuts();
}

DWORD BeforeRead(const FileObject& file) {
    return InjectedFault(FileOp::Read, file.winPath);
}

DWORD BeforeWrite(const FileObject& file, int64_t at, const void* bytes, size_t n) {
    DWORD err = InjectedFault(FileOp::Write, file.winPath);
    if (!WatchesGrowth(file)) return err;
    const int64_t length = LengthOf(file);
    if (length < 0) return err == ERROR_SUCCESS ? ErrorFromErrno(errno) : err;
    err = Grow(file, length, at + static_cast<int64_t>(n), err);
    if (err != ERROR_SUCCESS) return err;
    if (WritesThrough(file))
        NoteSync(file.fd);
    else
        NoteWrite(file.fd, length, at, bytes, n);
    return ERROR_SUCCESS;
}

DWORD BeforeResize(const FileObject& file, int64_t newLength) {
    if (!WatchesGrowth(file)) return ERROR_SUCCESS;
    const int64_t length = LengthOf(file);
    if (length < 0) return ErrorFromErrno(errno);
    if (DWORD err = Grow(file, length, newLength, ERROR_SUCCESS); err != ERROR_SUCCESS) return err;
    if (newLength < length) GiveDiskSpace(DriveOf(file), length - newLength);
    if (WritesThrough(file))
        NoteSync(file.fd);
    else
        NoteResize(file.fd, length, newLength);
    return ERROR_SUCCESS;
}

DWORD BeforeSync(const FileObject& file) {
    return InjectedFault(FileOp::Sync, file.winPath);
}

void AfterSync(const FileObject& file) {
    if (PowerWatched()) NoteSync(file.fd);
}

}  // namespace plat
