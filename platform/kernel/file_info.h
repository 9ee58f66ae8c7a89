// What Windows reports about a file, from its Linux status (internal to the
// platform layer).
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "win/types.h"

namespace plat {

// FILE_ATTRIBUTE_DIRECTORY for folders; FILE_ATTRIBUTE_READONLY when no write
// permission bit is set; FILE_ATTRIBUTE_NORMAL when neither applies.
DWORD AttributesFromStat(const struct stat& st);

// Read-only in the Windows sense: no write permission bit at all. Enforced by
// the layer itself (the super-user would otherwise write anyway).
inline bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & 0222) == 0;
}

// FILETIME (100 ns units since 1601-01-01 UTC) of a Linux time.
FILETIME FileTimeFromTimespec(const struct timespec& ts);

// Stamps the last write time of an open file, or of a path, with the layer's
// clock (so a test clock decides file times too). Failures are ignored: the
// time is informational and the data change already happened.
void StampWriteTime(int fd);
void StampWriteTime(const char* hostPath);
// The same with a clock time already read (UTC milliseconds).
void StampWriteTime(int fd, int64_t unixMillis);

// A Linux time of UTC milliseconds.
struct timespec TimespecFromMillis(int64_t unixMillis);

}  // namespace plat
