// Time in the Macintosh manner: ticks (sixtieths of a second) from the
// system's millisecond counter, and local time as seconds since 00:00:00 on
// 1 January 1904 or as a DateTimeRec.
//
// Seconds are an unsigned 32-bit count, so they reach from 1904 to
// 6 February 2040 06:28:15; every fourth year counts as a leap year, which is
// right over that whole range.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

struct DateTimeRec {
    int16_t year;       // full, e.g. 1998
    int16_t month;      // 1-12
    int16_t day;        // 1-31
    int16_t hour;       // 0-23
    int16_t minute;     // 0-59
    int16_t second;     // 0-59
    int16_t dayOfWeek;  // 1 = Sunday .. 7 = Saturday
};

// ---- Ticks ----

// Ticks since the system started: milliseconds * 6 / 100. The count goes on
// across the wrap of the 32-bit millisecond counter (about every 49.7 days)
// and itself wraps at 2^32, so the unsigned difference of two readings is
// the ticks between them (TicksBetween).
QXTOOLS_API uint32_t TickCount(void);
// later - earlier, right across the wrap of the tick count.
inline uint32_t TicksBetween(uint32_t earlier, uint32_t later) {
    return later - earlier;
}
// The caret blink time and the double-click time, in ticks.
QXTOOLS_API uint32_t GetCaretTime(void);
QXTOOLS_API uint32_t GetDblTime(void);
// Busy-waits until ticks * 16.5 milliseconds have passed (nothing for 0 or
// less). The result, also stored in *elapsed when given, is the elapsed
// milliseconds * 2 / 33.
QXTOOLS_API int32_t Delay(int32_t ticks, int32_t* elapsed);

// ---- Seconds since 1904 and DateTimeRec (local time) ----

QXTOOLS_API void GetDateTime(uint32_t* seconds);
QXTOOLS_API OSErr ReadDateTime(uint32_t* seconds);  // noErr
QXTOOLS_API void GetTime(DateTimeRec* date);
// The seconds of the record; the day of week is ignored. Fields outside the
// range above give a count modulo 2^32.
QXTOOLS_API void Date2Secs(const DateTimeRec* date, uint32_t* seconds);
// The record of the seconds, day of week included.
QXTOOLS_API void SecondsToDate(uint32_t seconds, DateTimeRec* date);
// Set the system clock to that local date and time: noErr, or clkWrErr when
// the clock could not be set (not allowed, or a date it cannot hold).
QXTOOLS_API OSErr SetDateTime(uint32_t seconds);
QXTOOLS_API OSErr SetTime(const DateTimeRec* date);

enum : OSErr { clkWrErr = -86 };
