// The seed of the calculation functions' random numbers
// (SupportState().randomSeed).
#pragma once

// The seconds of the local time of day plus the tick count's absolute value.
void InitRandomSeed();
