// Milliseconds to ticks (internal to the toolbox library).
#pragma once

#include <cstdint>

namespace qxtools {

// ms * 6 / 100 without overflow of the product, as the 32-bit tick count
// (which wraps at 2^32 like any unsigned count).
constexpr uint32_t TicksFromMillis(uint64_t ms) {
    return static_cast<uint32_t>(ms * 6 / 100);
}

}  // namespace qxtools
