// Time as the system reports it: the tick counter, the current date and time
// (UTC and local) and conversions between FILETIME (100 ns units since
// 1 January 1601 UTC) and SYSTEMTIME. Everything comes from the platform's
// clock (plat::UseTestClock and friends), never straight from the machine.
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

typedef char16_t WCHAR;  // UTF-16 code unit

// The zone is a fixed offset from UTC (the clock's current one): no daylight
// saving rules are reported.
struct TIME_ZONE_INFORMATION {
    LONG Bias;  // minutes: UTC = local + Bias
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;  // all zero: no change-over date
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;

#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

extern "C" {
// Milliseconds since the system started; wraps to 0 after 2^32 - 1.
WINBASEAPI DWORD WINAPI GetTickCount(void);
WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
WINBASEAPI DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);
// Sets the clock's UTC wall time (wDayOfWeek is ignored). Only a test clock
// can be set: with the machine's clock FALSE with ERROR_PRIVILEGE_NOT_HELD;
// FALSE with ERROR_INVALID_PARAMETER for no time or a field out of its range.
WINBASEAPI BOOL WINAPI SetSystemTime(const SYSTEMTIME* lpSystemTime);

// FALSE with ERROR_INVALID_PARAMETER for a time outside the range (a FILETIME
// from 2^63 on; SYSTEMTIME fields outside their ranges, years 1601 to 30827).
// wDayOfWeek is computed on the way out and ignored on the way in.
WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// Shift by the zone's current offset, whatever the date converted.
WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime,
                                               LPFILETIME lpLocalFileTime);
WINBASEAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime,
                                               LPFILETIME lpFileTime);
}
