// Rectangle operations of the drawing model.
#include "graphics/rect_ops.h"

#include <cmath>

#include "toolbox/ports.h"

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

namespace {

// One coordinate from [from0, from1] onto [to0, to1]: the scale in floating
// point, the result rounded half away from zero; a source of no length
// gives to0.
int16_t MapCoordinate(int x, int from0, int from1, int to0, int to1) {
    if (from1 == from0) return static_cast<int16_t>(to0);
    const double scale = static_cast<double>(to1 - to0) / static_cast<double>(from1 - from0);
    const double mapped = to0 + std::round(scale * static_cast<double>(x - from0));
    return static_cast<int16_t>(std::clamp(mapped, -32768.0, 32767.0));
}

}  // namespace

QXTOOLS_API void MapRect(Rect* rect, const Rect* source, const Rect* destination) {
    const Rect r = *rect, s = *source, d = *destination;
    rect->left = MapCoordinate(r.left, s.left, s.right, d.left, d.right);
    rect->right = MapCoordinate(r.right, s.left, s.right, d.left, d.right);
    rect->top = MapCoordinate(r.top, s.top, s.bottom, d.top, d.bottom);
    rect->bottom = MapCoordinate(r.bottom, s.top, s.bottom, d.top, d.bottom);
}

QXTOOLS_API Boolean PointInRect(Point point, const Rect* rect) {
    return graphics::PointInRectangle(PointH(point), PointV(point), *rect) ? 1 : 0;
}
