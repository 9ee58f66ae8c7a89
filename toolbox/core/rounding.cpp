// The rounding direction, kept in the floating-point environment of the
// calling thread.
#include <cfenv>
#include <iterator>

#include "toolbox/numerics.h"

namespace {

// Indexed by the package's direction number.
constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

}  // namespace

QXTOOLS_API void SetRound(int16_t direction) {
    if (direction < 0 || direction >= static_cast<int16_t>(std::size(kModes))) return;
    std::fesetround(kModes[direction]);
}

QXTOOLS_API int16_t GetRound(void) {
    const int mode = std::fegetround();
    for (int16_t d = 0; d < static_cast<int16_t>(std::size(kModes)); ++d) {
        if (kModes[d] == mode) return d;
    }
    return kRoundToNearest;
}
