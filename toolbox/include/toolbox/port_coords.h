// Coordinates of graphics ports: a port draws into a window, whose client
// area has its own local coordinates.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"

struct GrafPort;  // toolbox/grafport.h
typedef GrafPort* GrafPtr;

// Turns a point in screen coordinates into the local coordinates of the
// port's window. The conversion is not built yet: every point is left
// unchanged, as it is for no port (nullptr).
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
