// Rectangle operations of the drawing model.
#include "graphics/rect_ops.h"

#include <algorithm>

namespace graphics {

bool SectRect32(const RECT& a, const RECT& b, RECT* out) {
    const bool formed =
        a.right >= a.left && a.bottom >= a.top && b.right >= b.left && b.bottom >= b.top;
    if (!formed || a.left >= b.right || a.top >= b.bottom || b.left >= a.right ||
        b.top >= a.bottom) {
        *out = RECT{0, 0, 0, 0};
        return false;
    }
    *out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    return true;
}

void SetRegionToRect(HRGN region, const Rect& r) {
    if (r.left < r.right && r.top < r.bottom)
        SetRectRgn(region, r.left, r.top, r.right, r.bottom);
    else
        SetRectRgn(region, 0, 0, 0, 0);
}

}  // namespace graphics
