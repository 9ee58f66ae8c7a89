// Pens as a DC draws them (internal to the platform layer): one-pixel lines
// by Bresenham with their dash styles, wider lines as round-ended strokes.
#pragma once

#include <vector>

#include "gdi/raster.h"
#include "gdi/scan.h"

namespace plat::gdi {

struct PenDraw {
    bool none = false;  // PS_NULL: nothing is drawn
    int style = PS_SOLID;
    int width = 1;  // device pixels, at least 1
    bool insideFrame = false;
    Paint ink;  // the pen's colour
    Paint gap;  // the background colour, for the gaps of a styled line
    bool opaqueGaps = false;
    uint8_t rop = 0xF0;  // the DC's ROP2 as a ROP3
    int styleAt = 0;     // where in its dash pattern the next line starts
};
// The DC's selected pen, its width scaled to device pixels (0: one pixel).
PenDraw PenOf(const Dc& dc);

// Strokes the lines between device points (each line's last pixel left out
// for a one-pixel pen), closing the figure when asked.
void Stroke(const Dc& dc, PenDraw& pen, const std::vector<POINT>& points, bool closed);

// Device points of logical ones; false (ERROR_INVALID_PARAMETER) when a
// point is out of the shapes' coordinate range.
bool DevicePoints(const DcState& s, const POINT* points, size_t count, std::vector<POINT>& out);

// The DC a drawing call draws on: nullptr for a handle that is no DC
// (ERROR_INVALID_HANDLE) and for an information context, which draws
// nothing.
Dc* DrawingDc(HDC hdc);

}  // namespace plat::gdi
