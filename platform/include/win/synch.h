// Semaphores and waiting on them.
//
// A named semaphore belongs to the machine (every process using the same C:
// root): it exists from its first creation until the last handle to it, in
// any process, is closed or its process ends, however it ends. Names are
// case-sensitive, at most MAX_PATH characters, and hold no backslash; an
// unnamed (NULL or "") semaphore is private to its process. A process
// started from this one with exec does not inherit its handles.
//
// Waits run on real time, never on a test clock.
//
// Thread: any thread, as on Win32.
#pragma once

#include "win/types.h"

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFF

#define SYNCHRONIZE 0x00100000L
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x001F0003

extern "C" {
// A new semaphore (count lInitialCount, at most lMaximumCount), or with a
// name already on the machine a new handle to that one (its counts kept),
// the last error then ERROR_ALREADY_EXISTS, else 0. Of processes creating
// one name at once exactly one finds it new. NULL with ERROR_INVALID_PARAMETER
// for a maximum below 1 or an initial count outside 0 ... maximum,
// ERROR_FILENAME_EXCED_RANGE for a name longer than MAX_PATH,
// ERROR_PATH_NOT_FOUND for one holding a backslash.
WINBASEAPI HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes,
                                          LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName);
// A new handle to the named semaphore of the machine; NULL with
// ERROR_FILE_NOT_FOUND when there is none (ERROR_INVALID_PARAMETER for no
// name). Access rights are accepted, not enforced.
WINBASEAPI HANDLE WINAPI OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// Adds lReleaseCount to the count; *lpPreviousCount (when given) gets the
// count before. FALSE with ERROR_TOO_MANY_POSTS (count unchanged) when the
// sum would pass the maximum, ERROR_INVALID_PARAMETER for a release count
// below 1, ERROR_INVALID_HANDLE for a handle that is no semaphore.
WINBASEAPI BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount,
                                        LPLONG lpPreviousCount);
// Waits until the semaphore's count is above 0 and takes one: WAIT_OBJECT_0,
// or WAIT_TIMEOUT after dwMilliseconds (0: only a look; INFINITE: no limit).
// WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is no semaphore.
WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
}
