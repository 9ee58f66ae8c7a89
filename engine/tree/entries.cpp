// Key order of entries.
#include "tree/entries.h"

#include <cstring>

namespace engine {

int CompareKeys(const uint8_t* a, int na, const uint8_t* b, int nb) {
    const int n = na < nb ? na : nb;
    if (n > 0) {
        if (const int d = std::memcmp(a, b, static_cast<size_t>(n))) return d < 0 ? -1 : 1;
    }
    // The shared bytes are equal here, so length decides: 2 against 3 gives 0 - 1 = -1.
    return (na > nb) - (na < nb);
}

}  // namespace engine
