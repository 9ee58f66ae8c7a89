// What the host's fault controls (plat/control.h: file faults, free disk
// space, power loss) make of the calls on open files (internal to the
// platform layer). Each is called with the file's lock held, before the call
// changes anything; an error other than ERROR_SUCCESS fails the call.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/file_object.h"
#include "plat/control.h"
#include "win/types.h"

namespace plat {

// The error the first fault that fails this call gives, or ERROR_SUCCESS.
// Counts the call for every fault it matches.
DWORD InjectedFault(FileOp op, const std::string& winPath);

// Whether the handle belongs to the machine a power cut stopped.
bool Stopped(const FileObject& file);

DWORD BeforeRead(const FileObject& file);
// A write of n bytes at `at` (bytes is what will be written).
DWORD BeforeWrite(const FileObject& file, int64_t at, const void* bytes, size_t n);
// SetEndOfFile at newLength.
DWORD BeforeResize(const FileObject& file, int64_t newLength);
DWORD BeforeSync(const FileObject& file);
// After a sync that succeeded.
void AfterSync(const FileObject& file);

// ---- Free space (disk_space.cpp) ----
// Takes `bytes` of growth from the drive's set free space: ERROR_DISK_FULL
// (nothing taken) when it has less; ERROR_SUCCESS for a drive without one.
DWORD TakeDiskSpace(char driveLetter, int64_t bytes);
void GiveDiskSpace(char driveLetter, int64_t bytes);
// Whether the drive has a set free space.
bool HasSetFreeSpace(char driveLetter);

// ---- The unsynced changes of files (power_loss.cpp) ----
// How many power cuts there have been; a file object opened at an earlier
// count is stopped.
uint64_t PowerCuts();
bool PowerWatched();
// Before a change of the file behind fd, of length `length`: keeps what the
// change replaces. A write keeps [at, at + n)'s old bytes and, for a torn
// cut, the head of what it writes.
void NoteWrite(int fd, int64_t length, int64_t at, const void* bytes, size_t n);
void NoteResize(int fd, int64_t length, int64_t newLength);
// Everything written to the file so far is on the disk.
void NoteSync(int fd);
void EndPowerWatch();

// ---- The unsynced entries of folders (power_loss.cpp) ----
// After a file was made at hostPath (a new entry of its folder).
void NoteEntryCreated(const std::string& hostPath);
// Before the entry at hostPath goes (deleted, or renamed away): a descriptor
// of the file that keeps its bytes for a cut to put back, or -1 when the
// power is not watched or the entry is not a file. Given back by
// NoteEntryRemoved once the entry is gone, or closed when it stays.
int KeepBeforeRemoval(const std::string& hostPath);
void NoteEntryRemoved(const std::string& hostPath, int kept);
// The folder open as fd is synced: its entries are on the disk.
void NoteFolderSync(int fd);

}  // namespace plat
