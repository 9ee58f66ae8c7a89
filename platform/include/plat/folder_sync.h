// Making a folder's entries durable. A file created, deleted or renamed in a
// folder reaches the disk with the folder's own next write-back, not with
// the file's sync: a program whose commit is the creation or deletion of a
// file (a rollback journal) syncs the folder to know the change survives a
// power cut. Win32 reaches this only through FlushFileBuffers on a folder
// handle opened with backup semantics, which the programs here never open.
#pragma once

#include "win/types.h"

namespace plat {

// Writes the entries of the folder (a Windows path; a trailing separator is
// allowed) to the disk: TRUE, or FALSE with the last error (the path's, or
// the sync's). The fault controls count it as a sync of the folder's path
// as given, made absolute (plat/control.h), and a power cut keeps what it
// made durable.
WINBASEAPI BOOL FlushFolderBuffers(LPCSTR folder);

// As FlushFileBuffers, but only what reading the file's bytes back needs is
// made durable (its bytes and its length); its times may be lost to a power
// cut. The fault controls and the power model count it as a sync. Linux
// skips the file system's metadata commit when only the times changed, which
// makes a commit point that rewrites a kept file's bytes cost one data write.
WINBASEAPI BOOL FlushFileData(HANDLE file);

}  // namespace plat
