// Share modes of open files, enforced between every open of a file in this
// process and in others (internal to the platform layer).
#pragma once

#include "win/types.h"

namespace plat {

// Checks an open of access `access` (GENERIC_READ / GENERIC_WRITE) and share
// mode `share` (FILE_SHARE_*) against the opens of the same file that exist,
// and records it. `fd` is the new open's descriptor. Returns ERROR_SUCCESS
// or ERROR_SHARING_VIOLATION (nothing is recorded then). The record lives as
// long as the descriptor holding it: `fd` itself, or, when `fd` cannot read,
// a descriptor of its own given back in `recordFd` (-1 otherwise) that the
// caller closes with the file.
DWORD RecordShareMode(int fd, DWORD access, DWORD share, int& recordFd);

}  // namespace plat
