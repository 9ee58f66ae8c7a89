// Last-write times not yet put on a file (internal to the platform layer).
//
// A write through a handle only notes the clock time; the stamp is put on the
// file once, when a handle of it is closed or flushed or its end is set. Until
// then the layer's readers of file times report the noted time (WriteTimeOf),
// so no caller sees the difference, and a block write costs one system call.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace plat {

// Shared by every open file object of one Linux file (device and inode).
struct PendingStamp {
    std::atomic<int64_t> unixMillis{0};  // clock time of the last write
    std::atomic<bool> pending{false};

    // After a write: the clock time to stamp.
    void Note(int64_t millis) {
        unixMillis.store(millis, std::memory_order_relaxed);
        pending.store(true, std::memory_order_release);
    }
    // Puts a noted time on the file behind `fd` (any open descriptor of it).
    void Apply(int fd);
};

// The record for the file `st` describes, made when none of its objects is open.
std::shared_ptr<PendingStamp> PendingStampOf(const struct stat& st);

// The last write time to report for the file `st` describes.
struct timespec WriteTimeOf(const struct stat& st);

}  // namespace plat
