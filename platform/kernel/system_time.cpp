// The tick counter, the current time and the time zone, all read from the
// platform's clock.
#include "kernel/civil_time.h"
#include "kernel/clock.h"
#include "win/errors.h"
#include "win/systime.h"

namespace {

int64_t NowMillis1601(bool local) {
    plat::ClockReading c = plat::ReadClock();
    int64_t ms = c.unixMillis + plat::kMillis1601To1970;
    if (local) ms += int64_t{c.utcOffsetMinutes} * 60000;
    return ms;
}

}  // namespace

extern "C" {

DWORD WINAPI GetTickCount(void) {
    return plat::ReadTicks();
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime) *lpSystemTime = plat::CivilFromMillis(NowMillis1601(false));
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime) *lpSystemTime = plat::CivilFromMillis(NowMillis1601(true));
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    if (!lpSystemTimeAsFileTime) return;
    uint64_t t = static_cast<uint64_t>(NowMillis1601(false)) * 10000;
    *lpSystemTimeAsFileTime = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
    if (!lpTimeZoneInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    *lpTimeZoneInformation = TIME_ZONE_INFORMATION{};
    lpTimeZoneInformation->Bias = -plat::ReadClock().utcOffsetMinutes;
    return TIME_ZONE_ID_UNKNOWN;
}

}  // extern "C"
