// SetSystemTime: moves the test clock's wall time; the machine's clock is
// not ours to set.
#include "kernel/civil_time.h"
#include "kernel/clock.h"
#include "win/errors.h"
#include "win/systime.h"

extern "C" BOOL WINAPI SetSystemTime(const SYSTEMTIME* lpSystemTime) {
    int64_t ms1601 = 0;
    if (!lpSystemTime || !plat::MillisFromCivil(*lpSystemTime, ms1601)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!plat::SetWallClock(ms1601 - plat::kMillis1601To1970)) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    return TRUE;
}
