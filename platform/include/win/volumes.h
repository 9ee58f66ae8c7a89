// Drives and volumes: what kind of drive a letter stands for, the label of
// its volume and its free space. Every mapped drive is a fixed disk with an
// empty label and the Linux file system's free space unless the host says
// otherwise (plat::SetDriveKind, plat::SetDriveLabel, plat::SetDiskFreeSpace).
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

// The mapped drives as bits: bit 0 A:, bit 1 B:, ... bit 25 Z:.
WINBASEAPI DWORD WINAPI GetLogicalDrives(void);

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

// Free space of a drive whose root is given (as GetDriveTypeA takes it), in
// clusters of 8 sectors of 512 bytes; counts past 32 bits are cut to
// 0xFFFFFFFF. Every out argument may be NULL. FALSE with ERROR_PATH_NOT_FOUND
// for a root that is not a mapped drive's.
WINBASEAPI BOOL WINAPI GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster,
                                         LPDWORD lpBytesPerSector, LPDWORD lpNumberOfFreeClusters,
                                         LPDWORD lpTotalNumberOfClusters);
// The same in bytes, for the disk of any existing folder (NULL: the current
// directory's): free to this caller, the disk's size, free in all.
// FALSE with the error of the path when the folder cannot be found.
WINBASEAPI BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName,
                                           PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                           PULARGE_INTEGER lpTotalNumberOfBytes,
                                           PULARGE_INTEGER lpTotalNumberOfFreeBytes);

}  // extern "C"
