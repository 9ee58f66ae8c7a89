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

// The small rectangle operations the library uses inside (picture
// conversion, the text editor), on 16-bit rectangles; coordinates wrap as
// 16-bit values.
inline Rect MakeRect(int left, int top, int right, int bottom) {
    return Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}
inline Rect OffsetRectBy(const Rect& r, int dh, int dv) {
    return MakeRect(r.left + dh, r.top + dv, r.right + dh, r.bottom + dv);
}
// Left and top grow by (dh, dv), right and bottom shrink by them.
inline Rect InsetRectBy(const Rect& r, int dh, int dv) {
    return MakeRect(r.left + dh, r.top + dv, r.right - dh, r.bottom - dv);
}
// True unless top < bottom and left < right.
inline bool EmptyRectangle(const Rect& r) {
    return !(r.top < r.bottom && r.left < r.right);
}
inline bool EqualRectangles(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// left <= h < right and top <= v < bottom.
inline bool PointInRectangle(int h, int v, const Rect& r) {
    return r.left <= h && h < r.right && r.top <= v && v < r.bottom;
}
// The smallest rectangle holding both; an empty one is ignored, and two
// empty ones give all zeros.
inline Rect UnionRectangles(const Rect& a, const Rect& b) {
    if (EmptyRectangle(a)) return EmptyRectangle(b) ? Rect{0, 0, 0, 0} : b;
    if (EmptyRectangle(b)) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

inline Rect ToRect(const RECT& r) {
    return Rect{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                static_cast<int16_t>(r.right), static_cast<int16_t>(r.bottom)};
}

}  // namespace graphics
