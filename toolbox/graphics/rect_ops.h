// Rectangle operations of the drawing model (internal to QXTOOLS).
#pragma once

#include <algorithm>

#include "graphics/graphics_internal.h"
#include "toolbox/types.h"
#include "win/windows.h"

namespace graphics {

// The intersection of two rectangles (Rect or RECT): true and the common
// part when both are well formed (right >= left, bottom >= top) and
// overlap; else false and all zeros (rectangles that only touch do not
// overlap).
template <class R>
bool Intersect(const R& a, const R& b, R* out) {
    const bool formed =
        a.right >= a.left && a.bottom >= a.top && b.right >= b.left && b.bottom >= b.top;
    if (!formed || a.left >= b.right || a.top >= b.bottom || b.left >= a.right ||
        b.top >= a.bottom) {
        *out = R{0, 0, 0, 0};
        return false;
    }
    *out = R{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    return true;
}
// The 32-bit intersection of the clip protocol.
GRAPHICS_INTERNAL bool SectRect32(const RECT& a, const RECT& b, RECT* out);

// The region becomes the rectangle when it has an area (left < right and
// top < bottom), else empty: a Macintosh rectangle is never turned round.
GRAPHICS_INTERNAL void SetRegionToRect(HRGN region, const Rect& r);

inline Rect ToRect(const RECT& r) {
    return Rect{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                static_cast<int16_t>(r.right), static_cast<int16_t>(r.bottom)};
}

}  // namespace graphics
