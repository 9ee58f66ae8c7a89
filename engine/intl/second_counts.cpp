// Second counts: hours x 3600 + minutes x 60 + seconds, negative for a
// negative time.
#include <cstdint>

#include "engine/intl.h"

void WINAPI Intl_SecondsToTRec(int32_t seconds, TRec* out) {
    // Widened to 64 bits before negating, since the lowest 32-bit value has no positive 32-bit
    // counterpart.
    const int64_t a = seconds < 0 ? -int64_t{seconds} : int64_t{seconds};
    if (a / 3600 >= -int64_t{kNoHours}) {
        *out = TRec{kNoHours, 0, 0, kTimeInvalid, 2};
        return;
    }
    // Each part carries the sign, so a time under an hour stays negative: -90 gives hours 0,
    // minutes -1, seconds -30.
    const int sign = seconds < 0 ? -1 : 1;
    out->hours = static_cast<int16_t>(sign * (a / 3600));
    out->minutes = static_cast<int16_t>(sign * (a % 3600 / 60));
    out->seconds = static_cast<int16_t>(sign * (a % 60));
    out->state = kTimeValid;
    out->fieldsGiven = 2;
}

void WINAPI Intl_TRecToSeconds(const TRec* time, int32_t* seconds) {
    const int32_t h = time->hours < 0 ? -int32_t{time->hours} : time->hours;
    const int32_t m = time->minutes < 0 ? -int32_t{time->minutes} : time->minutes;
    const int32_t s = time->seconds < 0 ? -int32_t{time->seconds} : time->seconds;
    const int32_t total = (h * 60 + m) * 60 + s;
    // One negative part makes the whole time negative, as hours may be 0: 0, -1, -30 gives -90.
    const bool negative = time->hours < 0 || time->minutes < 0 || time->seconds < 0;
    *seconds = negative ? -total : total;
}
