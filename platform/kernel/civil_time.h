// Calendar fields from and to a time count (internal to the platform layer).
// The count is milliseconds since 1 January 1601 00:00 (the FILETIME origin),
// on the proleptic Gregorian calendar.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace plat {

// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kMillis1601To1970 = 11644473600000LL;

// Fills every field, wDayOfWeek included. ms >= 0.
SYSTEMTIME CivilFromMillis(int64_t ms);

// False when a field is out of its range (years 1601 to 30827; the day must
// exist in its month). wDayOfWeek is not looked at.
bool MillisFromCivil(const SYSTEMTIME& st, int64_t& ms);

}  // namespace plat
