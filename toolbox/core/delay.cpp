// Delay: a busy wait on the millisecond counter. A tick is taken as 16.5 ms
// here, so the wait is compared in half milliseconds: ticks * 33 against
// elapsed ms * 2. The elapsed time is an unsigned difference of readings, so
// the wrap of the counter does not end the wait early or late.
#include <thread>

#include "toolbox/datetime.h"
#include "win/systime.h"

QXTOOLS_API int32_t Delay(int32_t ticks, int32_t* elapsed) {
    const int64_t halfMillisWanted = int64_t{ticks} * 33;
    const uint32_t start = GetTickCount();
    uint32_t millis = 0;
    while (int64_t{millis} * 2 < halfMillisWanted) {
        std::this_thread::yield();
        millis = GetTickCount() - start;
    }
    const auto result = static_cast<int32_t>(int64_t{millis} * 2 / 33);
    if (elapsed) *elapsed = result;
    return result;
}
