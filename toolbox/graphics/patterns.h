// Patterns (internal to QXTOOLS).
#pragma once

#include <cstring>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"

namespace graphics {

constexpr Pattern kBlackPattern = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kWhitePattern = {{0, 0, 0, 0, 0, 0, 0, 0}};

inline bool SamePattern(const Pattern& a, const Pattern& b) {
    return std::memcmp(a.rows, b.rows, sizeof a.rows) == 0;
}

// A pattern brush from PatternToBitmap's bitmap (deleted again): its set
// bits take the context's text colour, its clear bits the background colour.
GRAPHICS_INTERNAL HBRUSH PatternBrush(const Pattern& pattern);

}  // namespace graphics
