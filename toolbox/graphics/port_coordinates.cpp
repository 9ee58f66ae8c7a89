// Points between a port's local coordinates and the screen: through the
// reference context's mapping (local to device) and the port's window
// (client to screen).
#include <algorithm>

#include "toolbox/grafport.h"
#include "toolbox/port_coords.h"

namespace {

Point Packed(POINT p) {
    auto narrow = [](LONG v) { return static_cast<int16_t>(std::clamp<LONG>(v, -32768, 32767)); };
    return MakePoint(narrow(p.x), narrow(p.y));
}

}  // namespace

QXTOOLS_API void ML_LocalToGlobal(GrafPtr port, Point* point) {
    if (!port) return;
    POINT p{PointH(*point), PointV(*point)};
    LPtoDP(port->refDC, &p, 1);
    if (port->window) ClientToScreen(port->window, &p);
    *point = Packed(p);
}

QXTOOLS_API void ML_GlobalToLocal(GrafPtr port, Point* point) {
    if (!port) return;
    POINT p{PointH(*point), PointV(*point)};
    if (port->window) ScreenToClient(port->window, &p);
    DPtoLP(port->refDC, &p, 1);
    *point = Packed(p);
}
