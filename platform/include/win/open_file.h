// OpenFile, in the one form still asked of it: OF_EXIST, whether a file can
// be found along the documented search order.
//
// Thread: any thread.
#pragma once

#include "win/types.h"

#define OFS_MAXPATHNAME 128
#define OF_EXIST 0x4000
#define HFILE_ERROR ((HFILE)-1)
typedef int HFILE;
typedef struct _OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT;

extern "C" {

// Only OF_EXIST: whether the file can be found, its path in szPathName. A
// name with a drive or folder is taken as it stands; a bare name is looked
// for in the program's folder, the current folder, the system folder and the
// Windows folder, in that order. HFILE_ERROR with ERROR_FILE_NOT_FOUND (also
// in nErrCode) when it is nowhere, ERROR_NOT_SUPPORTED for any other style;
// a value other than HFILE_ERROR when found (no file stays open).
WINBASEAPI HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);

}  // extern "C"
