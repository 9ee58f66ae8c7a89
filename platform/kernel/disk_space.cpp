// Free space of drives: what the host sets, the growth of files taken from
// it, and GetDiskFreeSpaceA / GetDiskFreeSpaceExA.
#include <sys/statvfs.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include "kernel/disk_faults.h"
#include "kernel/drives.h"
#include "kernel/errno_map.h"
#include "kernel/paths.h"
#include "win/volumes.h"

namespace plat {
namespace {

// Clusters as the calls report them: 8 sectors of 512 bytes.
constexpr DWORD kBytesPerSector = 512;
constexpr DWORD kSectorsPerCluster = 8;
constexpr uint64_t kClusterBytes = kBytesPerSector * kSectorsPerCluster;

std::mutex mu;
std::map<char, uint64_t> freeBytes;  // by upper-case letter: the drives with a set free space
// Mirrors whether freeBytes has entries. It is written under mu but read without it, so that file
// calls skip the lock when no drive has a set free space.
std::atomic<bool> anySet{false};

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

struct Space {
    uint64_t free;
    uint64_t total;
};

// The space of the drive whose folder (or a folder on it) is hostPath: the
// Linux file system's, with the free space the host set instead.
std::optional<Space> SpaceOf(char letter, const std::string& hostPath) {
    struct statvfs vfs;
    if (statvfs(hostPath.c_str(), &vfs) != 0) return std::nullopt;
    // The counts are widened to 64 bits before multiplying, so large volumes don't overflow.
    // f_bavail counts the blocks open to unprivileged users, which can be fewer than all the free
    // ones.
    Space s{uint64_t(vfs.f_bavail) * vfs.f_frsize, uint64_t(vfs.f_blocks) * vfs.f_frsize};
    std::lock_guard lock(mu);
    if (auto it = freeBytes.find(Upper(letter)); it != freeBytes.end()) {
        s.free = it->second;
        // The set free space may exceed the real volume; the total is raised to match, so that
        // free never comes out larger than total.
        if (s.total < s.free) s.total = s.free;
    }
    return s;
}

// Rounds down to whole clusters of 4096 bytes, so 10000 bytes give 2. A count too large for a
// DWORD is held at 0xFFFFFFFF instead of wrapping round to a small number.
DWORD Clusters(uint64_t bytes) {
    const uint64_t n = bytes / kClusterBytes;
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(n);
}

void Put(PULARGE_INTEGER out, uint64_t value) {
    if (out) out->QuadPart = value;
}

}  // namespace

void SetDiskFreeSpace(char letter, uint64_t bytes) {
    std::lock_guard lock(mu);
    // Zero is a setting of its own (a full drive), distinct from having no entry, which leaves the
    // drive unlimited here.
    freeBytes[Upper(letter)] = bytes;
    anySet.store(true, std::memory_order_relaxed);
}

void ResetDiskFreeSpace() {
    std::lock_guard lock(mu);
    freeBytes.clear();
    anySet.store(false, std::memory_order_relaxed);
}

bool HasSetFreeSpace(char driveLetter) {
    if (!anySet.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(mu);
    return freeBytes.count(Upper(driveLetter)) > 0;
}

// The check and the subtraction happen under one lock, so two growing files can't both take the
// same bytes. With 1000 set, a growth of 600 leaves 400; another 600 then fails and the 400 stay,
// while exactly 400 would still succeed and leave 0.
DWORD TakeDiskSpace(char driveLetter, int64_t bytes) {
    if (!anySet.load(std::memory_order_relaxed) || bytes <= 0) return ERROR_SUCCESS;
    std::lock_guard lock(mu);
    auto it = freeBytes.find(Upper(driveLetter));
    if (it == freeBytes.end()) return ERROR_SUCCESS;
    if (static_cast<uint64_t>(bytes) > it->second) return ERROR_DISK_FULL;
    it->second -= static_cast<uint64_t>(bytes);
    return ERROR_SUCCESS;
}

// The counterpart of TakeDiskSpace, for a file that shrinks. A drive without a set free space is
// left alone, as adding an entry here would start limiting it.
void GiveDiskSpace(char driveLetter, int64_t bytes) {
    if (!anySet.load(std::memory_order_relaxed) || bytes <= 0) return;
    std::lock_guard lock(mu);
    auto it = freeBytes.find(Upper(driveLetter));
    if (it != freeBytes.end()) it->second += static_cast<uint64_t>(bytes);
}

}  // namespace plat

extern "C" BOOL WINAPI GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster,
                                         LPDWORD lpBytesPerSector, LPDWORD lpNumberOfFreeClusters,
                                         LPDWORD lpTotalNumberOfClusters) {
    // The letter must be tested before it is used: RootLetter gives nothing for text that is not a
    // drive root, and DriveFolder gives nothing for an unmapped letter. Both end as
    // ERROR_PATH_NOT_FOUND.
    auto letter = plat::RootLetter(lpRootPathName);
    auto folder = letter ? plat::DriveFolder(*letter) : std::nullopt;
    if (!folder) return plat::Fail(ERROR_PATH_NOT_FOUND, FALSE);
    const auto space = plat::SpaceOf(*letter, *folder);
    if (!space) return plat::Fail(ERROR_NOT_READY, FALSE);
    if (lpSectorsPerCluster) *lpSectorsPerCluster = plat::kSectorsPerCluster;
    if (lpBytesPerSector) *lpBytesPerSector = plat::kBytesPerSector;
    if (lpNumberOfFreeClusters) *lpNumberOfFreeClusters = plat::Clusters(space->free);
    if (lpTotalNumberOfClusters) *lpTotalNumberOfClusters = plat::Clusters(space->total);
    return TRUE;
}

// Unlike GetDiskFreeSpaceA this takes a folder, not just a root, and reports bytes, so the cluster
// cap doesn't apply. The full path supplies the drive letter for the set free space, and the host
// path the file system to measure.
extern "C" BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName,
                                           PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                           PULARGE_INTEGER lpTotalNumberOfBytes,
                                           PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    const std::string dir = lpDirectoryName ? lpDirectoryName : plat::CurrentDirectory();
    std::string full, host;
    if (DWORD err = plat::FullWindowsPath(dir, full); err != ERROR_SUCCESS)
        return plat::Fail(err, FALSE);
    if (DWORD err = plat::ToHostPath(full, host); err != ERROR_SUCCESS)
        return plat::Fail(err, FALSE);
    const auto space = plat::SpaceOf(full[0], host);
    // SpaceOf fails only at statvfs, before it does anything else, so errno still holds the reason
    // here.
    if (!space)
        return plat::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : plat::ErrorFromErrno(errno),
                          FALSE);
    plat::Put(lpFreeBytesAvailableToCaller, space->free);
    plat::Put(lpTotalNumberOfBytes, space->total);
    plat::Put(lpTotalNumberOfFreeBytes, space->free);
    return TRUE;
}
