/*
 * Sets the random seed to the local time in seconds since midnight plus the tick count's absolute
 * signed value.
 */
#include "app/support/random_seed.h"

#include <cstdlib>

#include "app/support/support_state.h"
#include "toolbox/datetime.h"
#include "win/systime.h"

void InitRandomSeed() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const double seconds = (double(now.wHour) * 60 + now.wMinute) * 60 + now.wSecond;
    SupportState().randomSeed = seconds + std::abs(double(int32_t(TickCount())));
}
