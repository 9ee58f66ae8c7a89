#include "app/support/random_seed.h"

#include <cstdlib>

#include "toolbox/datetime.h"
#include "win/systime.h"

double gRandomSeed = 0;

void InitRandomSeed() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const double seconds = (double(now.wHour) * 60 + now.wMinute) * 60 + now.wSecond;
    gRandomSeed = seconds + std::abs(double(int32_t(TickCount())));
}
