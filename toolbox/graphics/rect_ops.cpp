// Rectangle operations of the drawing model.
#include "graphics/rect_ops.h"

namespace graphics {

bool SectRect32(const RECT& a, const RECT& b, RECT* out) {
    return Intersect(a, b, out);
}

void SetRegionToRect(HRGN region, const Rect& r) {
    if (r.left < r.right && r.top < r.bottom)
        SetRectRgn(region, r.left, r.top, r.right, r.bottom);
    else
        SetRectRgn(region, 0, 0, 0, 0);
}

}  // namespace graphics
