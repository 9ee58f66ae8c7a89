// The minimal-standard (Lehmer) generator: seed = seed * 16807 mod (2^31 - 1).
// For seeds below 2^31 the product stays below 2^46, exact in a double.
#include <cmath>

#include "toolbox/numerics.h"

QXTOOLS_API void ML_RandomX(double* seed) {
    *seed = std::fmod(*seed * 16807.0, 2147483647.0);
}
