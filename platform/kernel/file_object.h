// An open file behind a HANDLE (internal to the platform layer).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/handles.h"
#include "kernel/pending_stamps.h"

namespace plat {

class FileObject final : public KernelObject {
  public:
    FileObject(int fileFd, DWORD fileAccess, DWORD fileShareMode, DWORD fileFlags,
               std::string fileHostPath, bool filePositioned,
               std::shared_ptr<PendingStamp> fileStamp)
        : fd(fileFd),
          positioned(filePositioned),
          access(fileAccess),
          shareMode(fileShareMode),
          flags(fileFlags),
          hostPath(std::move(fileHostPath)),
          stamp(std::move(fileStamp)) {}
    ~FileObject() override;

    // Closes the descriptor; with FILE_FLAG_DELETE_ON_CLOSE it first removes
    // the file, when the path still names this file. (A file still open when
    // the process ends is not removed.)
    DWORD Close() override;

    // One call at a time per open file, as on a synchronous Windows handle:
    // the file position is shared and moves with each read and write.
    std::mutex mu;
    int fd;            // -1 once closed
    int shareFd = -1;  // descriptor holding the share-mode record when fd cannot (share_modes.h)
    // A regular file keeps its position here and is read and written at it
    // (pread/pwrite: no seek per call); other files (devices, pipes) use the
    // descriptor's own position.
    const bool positioned;
    int64_t pos = 0;

    const DWORD access;     // GENERIC_READ | GENERIC_WRITE
    const DWORD shareMode;  // FILE_SHARE_*, kept for share-mode checks
    const DWORD flags;      // dwFlagsAndAttributes as given to CreateFileA
    const std::string hostPath;
    const std::shared_ptr<PendingStamp> stamp;  // the file's last write time, until applied
    std::string winPath;     // the absolute Windows path it was opened by (fault controls)
    uint64_t powerCuts = 0;  // power cuts before it was opened (disk_faults.h)

  private:
    DWORD CloseLocked();
};

}  // namespace plat
