// Kernel object handles (files, and later events, semaphores, ...).
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

extern "C" {
// Closes one handle; the object goes when its last handle is closed.
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open (or a find
// handle, which FindClose closes).
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
}
