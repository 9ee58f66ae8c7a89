// Coordinates of graphics ports: a port draws into a window, whose client
// area has its own local coordinates.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

struct GrafPort;  // toolbox/grafport.h
typedef GrafPort* GrafPtr;

// A point in the port's local coordinates to screen coordinates: through
// the reference context's mapping to device units, then from the client area
// of the port's window to the screen (a port without a window stops at the
// device). ML_GlobalToLocal is the reverse. No port (nullptr) leaves the
// point as it is; results beyond 16 bits are clamped.
QXTOOLS_API void ML_LocalToGlobal(GrafPtr port, Point* point);
QXTOOLS_API void ML_GlobalToLocal(GrafPtr port, Point* point);

// Points pack the horizontal coordinate in the low 16 bits and the vertical
// in the high 16.
inline Point MakePoint(int16_t h, int16_t v) {
    return static_cast<Point>(static_cast<uint32_t>(static_cast<uint16_t>(v)) << 16 |
                              static_cast<uint16_t>(h));
}
inline int16_t PointH(Point p) {
    return static_cast<int16_t>(static_cast<uint32_t>(p) & 0xFFFF);
}
inline int16_t PointV(Point p) {
    return static_cast<int16_t>(static_cast<uint32_t>(p) >> 16);
}
