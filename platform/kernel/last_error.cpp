// The calling thread's last error, as GetLastError reports it.
#include "win/errors.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

extern "C" {
DWORD WINAPI GetLastError(void) {
    return lastError;
}
void WINAPI SetLastError(DWORD code) {
    lastError = code;
}
}
