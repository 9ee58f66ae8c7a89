// Lines: a thin solid line with an operating-system pen for the plain 1 x 1
// black pen, else the polygon the pen rectangle sweeps from the pen location
// to the end point, filled with the pen pattern.
#include <utility>

#include "graphics/clip_protocol.h"
#include "graphics/gdi_cache.h"
#include "graphics/patterns.h"
#include "graphics/port_colours.h"
#include "graphics/port_objects.h"
#include "graphics/printer_patterns.h"
#include "graphics/shapes.h"
#include "graphics/swept_lines.h"
#include "toolbox/port_coords.h"

namespace graphics {
namespace {

bool ThinLine(GrafPtr port) {
    if (!SamePattern(port->pnPat, kBlackPattern) || port->pnSize.width != 1 ||
        port->pnSize.height != 1)
        return false;
    return port->portKind == kWindowOrDevicePort ||
           (port->portKind == kPrinterPort && port->hairline);
}

// Both ends are drawn: the context's line leaves out its last pixel, which
// is set directly (on printers, drawn again as a line of no length).
void DrawThinLine(GrafPtr port, int16_t h, int16_t v) {
    const int side = port->hairline ? 0 : 1;
    const COLORREF colour = ColourValue(port->rgbFgColor);
    HPEN pen = AcquirePen(LOGPEN{PS_SOLID, POINT{side, side}, colour});
    HPEN previous = pen ? PortSelectPen(port, pen) : nullptr;
    {
        PortDrawing drawing(port);
        LineTo(port->dc, h, v);
        if (port->portKind == kPrinterPort) {
            MoveToEx(port->dc, h, v, nullptr);
            LineTo(port->dc, h, v);
        } else {
            SetPixel(port->dc, h, v, colour);
        }
        // Before the clip is withdrawn, which moves the contexts to the pen.
        port->pnLoc = MakePoint(h, v);
    }
    if (pen) {
        if (previous) PortSelectPen(port, previous);
        ReleaseCachedObject(CacheKind::Pens, pen);
    }
}

void DrawSweptLine(GrafPtr port, int16_t h, int16_t v) {
    POINT corners[6];
    const int n = SweptCorners(POINT{PointH(port->pnLoc), PointV(port->pnLoc)}, POINT{h, v},
                               port->pnSize.width, port->pnSize.height, corners);
    if (UsePrinterPatternPath(port, port->pnPat)) {
        PrinterPolygon polygon{corners, static_cast<int16_t>(n)};
        DrawPatternOnPrinter(port, kPrinterPolygon, port->pnPat, &polygon, 0, POINT{0, 0});
        return;
    }
    BrushAndNullPen objects(port, port->pnPat);
    PortDrawing drawing(port);
    Polygon(port->dc, corners, n);
}

}  // namespace

// L is the end with the smaller h (or, on a vertical line, the smaller v).
int SweptCorners(POINT from, POINT to, int w, int t, POINT* out) {
    POINT l = from, r = to;
    if (r.x < l.x || (r.x == l.x && r.y < l.y)) std::swap(l, r);
    int n = 0;
    auto put = [&](int x, int y) { out[n++] = POINT{x, y}; };
    if (l.x == r.x) {
        put(l.x, l.y), put(l.x + w, l.y), put(r.x + w, r.y + t), put(r.x, r.y + t);
    } else if (l.y == r.y) {
        put(l.x, l.y), put(r.x + w, r.y), put(r.x + w, r.y + t), put(l.x, l.y + t);
    } else if (r.y > l.y) {  // R lower
        put(l.x, l.y + t), put(l.x, l.y), put(l.x + w, l.y);
        put(r.x + w, r.y), put(r.x + w, r.y + t), put(r.x, r.y + t);
    } else {  // R higher
        put(l.x + w, l.y + t), put(l.x, l.y + t), put(l.x, l.y);
        put(r.x, r.y), put(r.x + w, r.y), put(r.x + w, r.y + t);
    }
    return n;
}

}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_LineTo(GrafPtr port, int16_t h, int16_t v) {
    if (ThinLine(port)) {
        DrawThinLine(port, h, v);
        return;
    }
    if (port->pnSize.width > 0 || port->pnSize.height > 0) DrawSweptLine(port, h, v);
    ML_MoveTo(port, h, v);
}

QXTOOLS_API void ML_Line(GrafPtr port, int16_t dh, int16_t dv) {
    ML_LineTo(port, static_cast<int16_t>(PointH(port->pnLoc) + dh),
              static_cast<int16_t>(PointV(port->pnLoc) + dv));
}
