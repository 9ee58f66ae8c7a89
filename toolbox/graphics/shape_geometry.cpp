// Geometry of the shape families: the extra unit, arc directions and radial
// points, the device's shape calls and regions, and the exported rectangle
// intersection and point-pair rectangle.
#include <algorithm>
#include <utility>

#include "graphics/rect_ops.h"
#include "graphics/shapes.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

// round(1000 x tan i degrees), i = 0 to 45.
constexpr int16_t kTangents[46] = {0,   17,  35,  52,  70,  87,  105, 123, 141, 158, 176, 194,
                                   213, 231, 249, 268, 287, 306, 325, 344, 364, 384, 404, 424,
                                   445, 466, 488, 510, 532, 554, 577, 601, 625, 649, 675, 700,
                                   727, 754, 781, 810, 839, 869, 900, 933, 966, 1000};

// One device pixel in logical units along one axis, rounded; d is the
// viewport extent in the driver's scaled units, not 0.
int DevicePixel(int windowExtent, int d) {
    // Half of d is added before the division so that it rounds to the nearest: an extent of 10
    // over a d of 4 gives (10 + 2) / 4 = 3. A d of 0 would divide by zero, so ExtraUnit tests for
    // it first.
    return (windowExtent + d / 2) / d;
}

// Keeps the low 16 bits, so a sum past the range comes round: 32760 + 10 becomes -32766.
int16_t Wrap(int v) {
    return static_cast<int16_t>(v);
}

}  // namespace

POINT ExtraUnit(GrafPtr port) {
    if (port->portKind == kPrinterPort) {
        SIZE window{1, 1}, viewport{1, 1};
        GetWindowExtEx(port->refDC, &window);
        GetViewportExtEx(port->refDC, &viewport);
        const int dx = viewport.cx >> port->scaleShiftH, dy = viewport.cy >> port->scaleShiftV;
        // The shifts can bring a small extent down to 0; leaving here keeps DevicePixel from
        // dividing by it.
        if (dx == 0 || dy == 0) return POINT{1, 1};
        return POINT{DevicePixel(window.cx, dx), DevicePixel(window.cy, dy)};
    }
    if (port->exactShape) {
        // One call uses the flag up. A second call for the same drawing would get (1, 1), so take
        // the unit once and hand the value on.
        port->exactShape = 0;
        return POINT{0, 0};
    }
    return POINT{1, 1};
}

int16_t DirectionTable(int i) {
    return kTangents[i];
}

POINT AngleDirection(int16_t angle) {
    // The remainder takes the sign of the angle, hence the second step: -90 becomes 270, and 720
    // becomes 0.
    const int a = ((angle % 360) + 360) % 360;
    if (a <= 45) return POINT{kTangents[a], -1000};
    if (a <= 90) return POINT{1000, -kTangents[90 - a]};
    if (a <= 180) {
        // The lower right quarter mirrors the upper right one: 135 looks up 45, (1000, -1000), and
        // returns (1000, 1000).
        const POINT p = AngleDirection(static_cast<int16_t>(180 - a));
        return POINT{p.x, -p.y};
    }
    // The left half mirrors the right: 270 looks up 90 and returns (-1000, 0). The argument is now
    // 1 to 179, so the recursion goes at most two deep.
    const POINT p = AngleDirection(static_cast<int16_t>(360 - a));
    return POINT{-p.x, p.y};
}

RadialPoints ArcRadials(const Rect& r, int16_t start, int16_t arc) {
    const int16_t ch = Wrap(r.left + (r.right - r.left) / 2);
    const int16_t cv = Wrap(r.top + (r.bottom - r.top) / 2);
    const POINT d1 = AngleDirection(start);
    const POINT d2 = AngleDirection(Wrap(start + arc));
    RadialPoints p{POINT{Wrap(ch + d1.x), Wrap(cv + d1.y)},
                   POINT{Wrap(ch + d2.x), Wrap(cv + d2.y)}};
    // The device runs counter-clockwise from the first point to the second.
    if (arc > 0) std::swap(p.first, p.second);
    // For a centre of (50, 50), start 0 and arc 90, the points are (50, -950) and (1050, 50); the
    // swap puts (1050, 50) first. A negative arc already runs counter-clockwise and keeps its
    // order.
    return p;
}

void DeviceShape(HDC dc, const Shape& s, POINT extra, POINT offset) {
    const int l = s.rect.left - offset.x, t = s.rect.top - offset.y;
    const int r = s.rect.right - offset.x + extra.x, b = s.rect.bottom - offset.y + extra.y;
    switch (s.kind) {
        case ShapeKind::Rect:
            Rectangle(dc, l, t, r, b);
            break;
        case ShapeKind::Oval:
            Ellipse(dc, l, t, r, b);
            break;
        case ShapeKind::RoundRect:
            RoundRect(dc, l, t, r, b, s.corner.x, s.corner.y);
            break;
        case ShapeKind::Arc: {
            // The radials come from the rectangle without the extra unit, so growing the edges
            // does not move the centre the angles are taken from.
            const RadialPoints p = ArcRadials(s.rect, s.start, s.arc);
            Pie(dc, l, t, r, b, p.first.x - offset.x, p.first.y - offset.y, p.second.x - offset.x,
                p.second.y - offset.y);
            break;
        }
    }
}

HRGN ShapeRegion(const Shape& s, POINT extra) {
    const int l = s.rect.left, t = s.rect.top;
    const int r = s.rect.right + extra.x, b = s.rect.bottom + extra.y;
    switch (s.kind) {
        case ShapeKind::Oval:
            return CreateEllipticRgn(l, t, r, b);
        case ShapeKind::RoundRect:
            return CreateRoundRectRgn(l, t, r, b, s.corner.x, s.corner.y);
        default:
            return CreateRectRgn(l, t, r, b);
    }
}

}  // namespace graphics

using namespace graphics;

QXTOOLS_API Boolean SectRect(const Rect* a, const Rect* b, Rect* out) {
    return Intersect(*a, *b, out) ? 1 : 0;
}

// Sorts each axis by itself, so the two points may be any opposite corners: (30, 5) and (10, 20)
// give left 10, top 5, right 30, bottom 20. The same point twice gives an empty rectangle.
QXTOOLS_API void Pt2Rect(Point p1, Point p2, Rect* out) {
    *out = Rect{std::min(PointH(p1), PointH(p2)), std::min(PointV(p1), PointV(p2)),
                std::max(PointH(p1), PointH(p2)), std::max(PointV(p1), PointV(p2))};
}
