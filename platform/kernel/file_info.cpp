// File attributes and times.
#include "kernel/file_info.h"

#include <fcntl.h>

#include "kernel/clock.h"
#include "win/files.h"

namespace plat {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifference = 11644473600LL;

}  // namespace

struct timespec TimespecFromMillis(int64_t ms) {
    int64_t sec = ms / 1000, rem = ms % 1000;
    // Division truncates toward zero, so times before 1970 can leave a negative remainder, which
    // tv_nsec may not hold. For -1500 ms, sec -1 and rem -500 become sec -2 and rem 500, giving
    // 500000000 ns.
    if (rem < 0) {
        rem += 1000;
        --sec;
    }
    return {static_cast<time_t>(sec), static_cast<long>(rem * 1000000)};
}

DWORD AttributesFromStat(const struct stat& st) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (IsReadOnly(st)) a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

FILETIME FileTimeFromTimespec(const struct timespec& ts) {
    // The epoch is moved before scaling to 100 ns units, so Unix time 0 gives 116444736000000000.
    // Nanoseconds below 100 are dropped.
    uint64_t t = static_cast<uint64_t>(
        (static_cast<int64_t>(ts.tv_sec) + kEpochDifference) * 10000000LL + ts.tv_nsec / 100);
    return {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

void StampWriteTime(int fd) {
    StampWriteTime(fd, ReadClockMillis());
}

void StampWriteTime(int fd, int64_t unixMillis) {
    // The first slot is the access time, which UTIME_OMIT leaves as it is.
    struct timespec times[2] = {{0, UTIME_OMIT}, TimespecFromMillis(unixMillis)};
    (void)futimens(fd, times);
}

void StampWriteTime(const char* hostPath) {
    struct timespec times[2] = {{0, UTIME_OMIT}, TimespecFromMillis(ReadClockMillis())};
    (void)utimensat(AT_FDCWD, hostPath, times, 0);
}

}  // namespace plat
