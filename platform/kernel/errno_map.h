// Linux errno values as Windows error codes (internal to the platform layer).
#pragma once

#include "win/errors.h"

namespace plat {

// The Windows code for a failed Linux call. ENOENT is ERROR_FILE_NOT_FOUND:
// callers have already resolved the folders on the way (a missing folder is
// ERROR_PATH_NOT_FOUND from the path lookup). Unlisted values give
// ERROR_GEN_FAILURE, never success.
DWORD ErrorFromErrno(int err);

// Sets the thread's last error and gives back `result`, for one-line failures.
template <class T>
T Fail(DWORD code, T result) {
    SetLastError(code);
    return result;
}

}  // namespace plat
