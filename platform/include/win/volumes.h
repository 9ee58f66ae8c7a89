// Drives and volumes: what kind of drive a letter stands for and the label
// of its volume. Every mapped drive is a fixed disk with an empty label
// unless the host says otherwise (plat::SetDriveKind, plat::SetDriveLabel).
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

// GetDriveTypeA results
#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u  // not a mapped drive's root
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define DRIVE_RAMDISK 6u

// GetVolumeInformationA file system flags
#define FILE_CASE_PRESERVED_NAMES 0x00000002u
#define FILE_READ_ONLY_VOLUME 0x00080000u

extern "C" {

// The kind of the drive whose root is given ("C:\", also "C:" or "c:/"; NULL:
// the current directory's drive). DRIVE_NO_ROOT_DIR for a letter that is not
// mapped or a path that is not a drive's root.
WINBASEAPI UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName);

// The volume of a drive's root (as GetDriveTypeA takes it). Every out
// argument may be NULL. The label and the file system name ("NTFS" for fixed
// and remote drives, "FAT" for removable ones, "CDFS" for CD-ROMs) are cut to
// their buffers and zero-terminated. The serial number is the same for the
// life of the drive's folder; names may have 255 characters. FALSE with
// ERROR_PATH_NOT_FOUND for a root that is not a mapped drive's.
WINBASEAPI BOOL WINAPI GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer,
                                             DWORD nVolumeNameSize, LPDWORD lpVolumeSerialNumber,
                                             LPDWORD lpMaximumComponentLength,
                                             LPDWORD lpFileSystemFlags,
                                             LPSTR lpFileSystemNameBuffer,
                                             DWORD nFileSystemNameSize);

}  // extern "C"
