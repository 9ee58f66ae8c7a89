// The calls a program makes as it starts: the error mode, the old handle
// and queue sizes, the keyboard's kind, and finding a file along the search
// path.
//
// Thread: any thread.
#pragma once

#include "win/types.h"

// SetErrorMode flags (kept and reported back; the layer shows no system
// error boxes whatever the mode).
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004
#define SEM_NOOPENFILEERRORBOX 0x8000

typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)
#define OFS_MAXPATHNAME 128
#define OF_EXIST 0x00004000

typedef struct _OFSTRUCT {
    BYTE cBytes;  // the structure's size
    BYTE fFixedDisk;
    WORD nErrCode;  // the error of a failed call
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[OFS_MAXPATHNAME];  // the full path found
} OFSTRUCT, *LPOFSTRUCT;

extern "C" {
// Sets the process's error mode; the previous one (0 at start).
WINBASEAPI UINT WINAPI SetErrorMode(UINT uMode);
// Handles are not counted: answers its argument.
WINBASEAPI UINT WINAPI SetHandleCount(UINT uNumber);
// Queues grow as needed: TRUE.
WINBASEAPI BOOL WINAPI SetMessageQueue(int cMessagesMax);
// The enhanced 101/102-key keyboard: 4 for the type (0), 0 for the subtype
// (1), 12 function keys (2); 0 for any other flag.
WINBASEAPI int WINAPI GetKeyboardType(int nTypeFlag);

// Finds a file: in the folders of lpPath (';'-separated) when given, else in
// the program's folder, the current folder, the system folder, the Windows
// folder, then the folders of $PATH (Linux folders, mapped into the
// namespace). A name with a folder or drive is only looked for there.
// lpExtension (".EXT") is added to a name without an extension. Writes the
// full path as spelled on disk and answers its length; when nBufferLength
// is too small, writes nothing and answers the size needed (terminator
// included). *lpFilePart (when given) points at the file's name in lpBuffer.
// 0 with ERROR_FILE_NOT_FOUND when no folder holds it,
// ERROR_INVALID_PARAMETER for no name.
WINBASEAPI DWORD WINAPI SearchPathA(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension,
                                    DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
// Only OF_EXIST: whether the file exists, found as SearchPathA finds it (a
// name without a folder); 1 with its full path in lpReOpenBuff->szPathName,
// else HFILE_ERROR with the error in nErrCode (and the last error). Other
// styles are refused with ERROR_INVALID_PARAMETER.
WINBASEAPI HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);
}
