// Patterned drawing on high-resolution printers (internal to QXTOOLS): the
// shape calls ask before each patterned drawing whether the printer path
// draws it instead of a pattern brush.
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"

namespace graphics {

// Shape kinds of the printer path.
enum : int16_t {
    kPrinterRect = 1,
    kPrinterOval = 2,
    kPrinterRoundRect = 3,
    kPrinterPolygon = 4,
    kPrinterRegionFrame = 5,
    kPrinterRegion = 6,
    kPrinterWedge = 7,
};

// What a region frame (kPrinterRegionFrame) outlines.
enum : int16_t {
    kFrameNone = 0,
    kFrameRect = 1,
    kFrameOval = 2,
    kFrameRoundRect = 3,
    kFrameRegion = 8,
};

// The shape argument of a polygon: points of two 32-bit coordinates.
struct PrinterPolygon {
    const POINT* points;
    int16_t count;
};

// Whether the pattern goes through the printer path on this port: the port
// has the high-resolution flag, the pattern is neither all set nor all
// clear, and the foreground and background are not both white. Inversions
// never ask.
GRAPHICS_INTERNAL bool UsePrinterPatternPath(GrafPtr port, const Pattern& pattern);
// Draws one shape of a kind in two layers; `shape` is the kind's argument:
// a graphics::Shape (shapes.h) for rectangles, ovals, round rectangles and
// wedges, a PrinterPolygon, or the variable holding a region handle. A
// region frame of a rectangle, oval or round rectangle (`corner` its corner
// size) deletes the caller's region and leaves a new one in the variable,
// which the caller deletes; the frame of a region (kFrameRegion) and a
// filled region leave the region as it was. The clip protocol applies.
GRAPHICS_INTERNAL void DrawPatternOnPrinter(GrafPtr port, int16_t kind, const Pattern& pattern,
                                            void* shape, int16_t frameKind, POINT corner);

}  // namespace graphics
