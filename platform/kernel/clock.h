// The layer's one clock (internal to the platform layer).
#pragma once

#include <cstdint>

namespace plat {

struct ClockReading {
    int64_t unixMillis;        // UTC wall time
    int32_t utcOffsetMinutes;  // local = UTC + offset
    uint32_t ticks;            // milliseconds since start, wrapping at 2^32
};

ClockReading ReadClock();

// The wall time alone (UTC milliseconds), without the zone look-up.
int64_t ReadClockMillis();
// The tick count alone, without the zone look-up.
uint32_t ReadTicks();
// Moves a test clock's wall time (ticks stay); false for the machine's clock.
bool SetWallClock(int64_t unixMillis);
// Whether the test clock is in use (time moves only when told).
bool UsingTestClock();

}  // namespace plat
