// The polygon a pen sweeps along a line (internal to QXTOOLS; the benchmark
// draws the same polygons).
#pragma once

#include "graphics/graphics_internal.h"
#include "win/windows.h"

namespace graphics {

// The corners of the polygon a w x t pen rectangle, hanging below and to
// the right of its location, sweeps from `from` to `to`: 4 on a vertical or
// horizontal line, else the 6 of the hull of the pen at both ends. Returns
// the corner count.
GRAPHICS_INTERNAL int SweptCorners(POINT from, POINT to, int w, int t, POINT* out);

}  // namespace graphics
