// The editor's 32-bit geometry and patterns: a destination rectangle may
// be far taller than a 16-bit Rect holds, so the editor keeps its
// rectangles and points in 32 bits and narrows them only for the port.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
#include "win/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// (vertical, horizontal), as the 16-bit Point of the port orders them.
struct LongPoint {
    int32_t v;
    int32_t h;
    friend bool operator==(const LongPoint&, const LongPoint&) = default;
};

struct LongRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
    friend bool operator==(const LongRect&, const LongRect&) = default;

    LongPoint TopLeft() const { return {top, left}; }
    LongPoint BottomRight() const { return {bottom, right}; }
    void Offset(LongPoint by) {
        top += by.v;
        bottom += by.v;
        left += by.h;
        right += by.h;
    }
    bool IsEmpty() const { return !(top < bottom && left < right); }
    bool IsValid() const { return !(bottom < top || right < left); }
};

// The larger top and left, the smaller bottom and right; an empty result is
// all zeros.
inline LongRect Intersect(const LongRect& a, const LongRect& b) {
    const LongRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                     std::min(a.right, b.right)};
    return r.IsEmpty() ? LongRect{0, 0, 0, 0} : r;
}

// The port's Rect (left, top, right, bottom); coordinates beyond 16 bits
// are held at the nearest 16-bit value rather than wrapped.
inline Rect ToRect(const LongRect& r) {
    auto narrow = [](int32_t x) { return int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)); };
    return {narrow(r.left), narrow(r.top), narrow(r.right), narrow(r.bottom)};
}

// A region's bounding box as a Rect (all zeros for no region).
Rect RegionBounds(HRGN region);

// ---- Patterns ------------------------------------------------------------------------
inline Pattern MakePattern(const uint8_t (&rows)[8]) {
    Pattern p;
    std::memcpy(p.rows, rows, 8);
    return p;
}
inline bool SamePattern(const Pattern& a, const Pattern& b) {
    return std::memcmp(a.rows, b.rows, 8) == 0;
}
inline bool IsWhitePattern(const Pattern& p) {
    return std::all_of(p.rows, p.rows + 8, [](uint8_t r) { return r == 0x00; });
}
inline bool IsBlackPattern(const Pattern& p) {
    return std::all_of(p.rows, p.rows + 8, [](uint8_t r) { return r == 0xFF; });
}

}  // namespace text

#pragma GCC visibility pop
