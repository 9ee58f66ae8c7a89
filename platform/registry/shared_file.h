// Settings files shared by several processes (internal to the platform layer).
//
// Discipline, followed by every process using the same C: root:
//   - each access holds a flock on a lock file beside the data (shared to
//     read, exclusive to change), taken afresh on its own descriptor so that
//     threads and forked children exclude each other as well;
//   - a process keeps the contents it last read and re-reads them only when
//     the file on disk is another one (device, inode, size or modification
//     time differ); it keeps that file open, so its inode number cannot be
//     reused by a later replacement and mistaken for it;
//   - a change writes the whole new text to a temporary file in the same
//     folder, syncs it and renames it over the old one, so a reader sees
//     either the old or the new file and a crash leaves one of them whole.
#pragma once

#include <sys/stat.h>

#include <string>

#include "win/types.h"

namespace plat {

// A held flock on a lock file (created when missing).
class FileLock {
  public:
    FileLock(const std::string& lockPath, bool exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // ERROR_SUCCESS when held; otherwise a Windows error code.
    DWORD error() const { return error_; }

  private:
    int fd_ = -1;
    DWORD error_ = 0;
};

// The last known contents of one data file. Use only under its FileLock.
class SharedFile {
  public:
    explicit SharedFile(std::string path) : path_(std::move(path)) {}
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    const std::string& path() const { return path_; }
    // Brings text() up to date with the disk; `changed` tells whether it was
    // re-read. A missing file reads as empty. ERROR_SUCCESS or an error code.
    DWORD Refresh(bool& changed);
    const std::string& text() const { return text_; }
    bool exists() const { return fd_ >= 0; }
    // Replaces the file with `text` (temporary file, fsync, rename).
    DWORD Replace(const std::string& text);
    // Forgets the contents: the next Refresh re-reads.
    void Forget();

  private:
    std::string path_;
    int fd_ = -1;  // the file text_ came from, held open
    struct stat seen_ {};
    bool loaded_ = false;
    std::string text_;
};

}  // namespace plat
