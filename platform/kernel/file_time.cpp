// FILETIME conversions: to and from calendar fields, and between UTC and the
// local zone.
#include "kernel/civil_time.h"
#include "kernel/clock.h"
#include "win/errors.h"
#include "win/systime.h"

namespace {

// Converts FILETIMEs, counts of 100 ns units since 1601, to and from calendar fields and between
// UTC and local time. The two 32-bit halves are joined into one number, worked on and split again;
// calendar fields go by way of milliseconds. This limit is the largest signed 64-bit value.
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;

uint64_t Value(const FILETIME& ft) {
    return (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
}

FILETIME Make(uint64_t v) {
    return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

BOOL Invalid() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Moves a FILETIME by the local zone's offset (direction +1: UTC to local).
BOOL Shift(const FILETIME* in, LPFILETIME out, int direction) {
    if (!in || !out) return Invalid();
    // The offset is read from the clock without regard to the time being converted. An offset of
    // +60 minutes gives 36000000000 units.
    int64_t delta = int64_t{plat::ReadClock().utcOffsetMinutes} * 60 * 10000000 * direction;
    uint64_t v = Value(*in);
    // Checked before the addition, which is unsigned: a negative delta subtracts by wrapping
    // round, which is right only while v is at least that large.
    if ((delta < 0 && v < static_cast<uint64_t>(-delta)) ||
        (delta > 0 && v > kMaxFileTime - static_cast<uint64_t>(delta)))
        return Invalid();
    *out = Make(v + static_cast<uint64_t>(delta));
    return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    // The division by 10000 drops what is below a millisecond, so a round trip through SYSTEMTIME
    // loses it.
    if (!lpFileTime || !lpSystemTime || Value(*lpFileTime) > kMaxFileTime) return Invalid();
    *lpSystemTime = plat::CivilFromMillis(static_cast<int64_t>(Value(*lpFileTime) / 10000));
    return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
    int64_t ms;
    if (!lpSystemTime || !lpFileTime || !plat::MillisFromCivil(*lpSystemTime, ms)) return Invalid();
    *lpFileTime = Make(static_cast<uint64_t>(ms) * 10000);
    return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
    return Shift(lpFileTime, lpLocalFileTime, +1);
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
    return Shift(lpLocalFileTime, lpFileTime, -1);
}

}  // extern "C"
