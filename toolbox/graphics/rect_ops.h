// Rectangle operations of the drawing model (internal to QXTOOLS).
#pragma once

#include "graphics/graphics_internal.h"
#include "toolbox/types.h"
#include "win/windows.h"

namespace graphics {

// The intersection of two 32-bit rectangles: true and the common part when
// both are well formed (right >= left, bottom >= top) and overlap; else
// false and all zeros (rectangles that only touch do not overlap).
GRAPHICS_INTERNAL bool SectRect32(const RECT& a, const RECT& b, RECT* out);

// The region becomes the rectangle when it has an area (left < right and
// top < bottom), else empty: a Macintosh rectangle is never turned round.
GRAPHICS_INTERNAL void SetRegionToRect(HRGN region, const Rect& r);

inline Rect ToRect(const RECT& r) {
    return Rect{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                static_cast<int16_t>(r.right), static_cast<int16_t>(r.bottom)};
}

}  // namespace graphics
