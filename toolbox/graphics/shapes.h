// The shape families of the drawing model (internal to QXTOOLS): rectangles,
// ovals, round rectangles and arcs, their geometry and the one path that
// paints, erases and fills every shape with a cached brush.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"

namespace graphics {

enum class ShapeKind : uint8_t { Rect, Oval, RoundRect, Arc };

// One shape in local coordinates. corner is the round rectangle's corner
// width and height; start and arc are the arc's angles in degrees (0 up,
// clockwise positive).
struct Shape {
    ShapeKind kind;
    Rect rect;
    POINT corner;
    int16_t start;
    int16_t arc;
};

// What is added to the right and bottom edges where the device's shape call
// leaves them out: one device pixel in logical units on a printer port, else
// (1, 1), or (0, 0) once when the port's exact-shape flag is set (the flag is
// cleared here).
GRAPHICS_INTERNAL POINT ExtraUnit(GrafPtr port);

// The direction of an angle in degrees: a vector on the square of side 2000
// around the centre, (0, -1000) for 0 and (1000, 0) for 90.
GRAPHICS_INTERNAL POINT AngleDirection(int16_t angle);
// round(1000 x tan i degrees) for i = 0 to 45.
GRAPHICS_INTERNAL int16_t DirectionTable(int i);

// The arc's two radial end points in the order the device's arc and pie
// calls take them (counter-clockwise from the first to the second), in
// 16-bit arithmetic.
struct RadialPoints {
    POINT first;
    POINT second;
};
GRAPHICS_INTERNAL RadialPoints ArcRadials(const Rect& rect, int16_t start, int16_t arc);

// Draws the shape on the context with the device's call, right and bottom
// grown by `extra`, the pie of an arc; shifted by -offset (a bitmap's origin).
GRAPHICS_INTERNAL void DeviceShape(HDC dc, const Shape& shape, POINT extra, POINT offset = {0, 0});

// The region of an oval or round rectangle (the rectangle for the others),
// right and bottom grown by `extra`; the caller deletes it.
GRAPHICS_INTERNAL HRGN ShapeRegion(const Shape& shape, POINT extra);

// Paint, erase and fill: the shape in the pattern, through the printer path
// when it applies, else with a cached brush and the null pen, the extra unit
// added; the pen mode applies.
GRAPHICS_INTERNAL void FillShape(GrafPtr port, const Shape& shape, const Pattern& pattern);

// A cached brush of a pattern and the null pen selected into a port for one
// drawing; both put back, the brush given back, when it ends.
class BrushAndNullPen {
  public:
    BrushAndNullPen(GrafPtr port, const Pattern& pattern);
    ~BrushAndNullPen();
    BrushAndNullPen(const BrushAndNullPen&) = delete;
    BrushAndNullPen& operator=(const BrushAndNullPen&) = delete;

  private:
    GrafPtr port_;
    HBRUSH brush_;
    HBRUSH previousBrush_;
    HPEN previousPen_;
};

// A cached brush of a pattern held for one drawing (region fills, which
// take the brush as an argument).
class HeldBrush {
  public:
    HeldBrush(GrafPtr port, const Pattern& pattern);
    ~HeldBrush();
    HeldBrush(const HeldBrush&) = delete;
    HeldBrush& operator=(const HeldBrush&) = delete;
    HBRUSH get() const { return brush_; }

  private:
    HBRUSH brush_;
};

}  // namespace graphics
