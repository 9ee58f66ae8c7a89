// The seed of the calculation functions' random numbers.
#pragma once

extern double gRandomSeed;

// The seconds of the local time of day plus the tick count's absolute value.
void InitRandomSeed();
