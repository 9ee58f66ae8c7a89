// Frames of rectangles, ovals, round rectangles and arcs, drawn inside the
// shape: a square black pen becomes an inside-frame pen; an arc with a
// pattern is drawn through a bitmap mask; other patterned or non-square
// pens fill the band between the shape and the shape inset by the pen;
// shapes one pixel thin are lines.
#include <algorithm>
#include <cstdlib>

#include "graphics/clip_protocol.h"
#include "graphics/gdi_cache.h"
#include "graphics/memory_bitmap.h"
#include "graphics/patterns.h"
#include "graphics/port_colours.h"
#include "graphics/port_objects.h"
#include "graphics/printer_patterns.h"
#include "graphics/shapes.h"

namespace graphics {
namespace {

// A cached pen and the null brush selected into a port for one drawing.
class PenAndNullBrush {
  public:
    PenAndNullBrush(GrafPtr port, const LOGPEN& key) : port_(port), pen_(AcquirePen(key)) {
        previousPen_ = pen_ ? PortSelectPen(port, pen_) : nullptr;
        previousBrush_ = PortSelectBrush(port, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    }
    ~PenAndNullBrush() {
        if (previousBrush_) PortSelectBrush(port_, previousBrush_);
        if (pen_) {
            if (previousPen_) PortSelectPen(port_, previousPen_);
            ReleaseCachedObject(CacheKind::Pens, pen_);
        }
    }
    PenAndNullBrush(const PenAndNullBrush&) = delete;
    PenAndNullBrush& operator=(const PenAndNullBrush&) = delete;

  private:
    GrafPtr port_;
    HPEN pen_;
    HPEN previousPen_;
    HBRUSH previousBrush_;
};

// The pen size as an inside-frame pen's, 0 x 0 for a printer's hairline.
POINT FramePenSize(GrafPtr port) {
    if (port->hairline) return POINT{0, 0};
    return POINT{port->pnSize.width, port->pnSize.height};
}

// Step 1: the device's own outline with an inside-frame pen of the pen size
// in the foreground colour (the screen's nearest colour off printers).
void FrameWithPen(GrafPtr port, const Shape& s) {
    COLORREF colour = ColourValue(port->rgbFgColor);
    if (port->portKind != kPrinterPort) colour = GetNearestColor(port->refDC, colour);
    PenAndNullBrush objects(port, LOGPEN{PS_INSIDEFRAME, FramePenSize(port), colour});
    PortDrawing drawing(port);
    if (s.kind == ShapeKind::Arc) {
        const RadialPoints p = ArcRadials(s.rect, s.start, s.arc);
        Arc(port->dc, s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, p.first.x, p.first.y,
            p.second.x, p.second.y);
    } else {
        DeviceShape(port->dc, s, POINT{0, 0});
    }
}

// Step 2: the arc drawn in black on a white mask (inset by half the pen so
// the centred stroke stays inside), then the port's brush of the pen
// pattern painted where the mask is black (0xB8074A).
// The mask covers only the part of the arc's box the port's clip lets
// through.
void FrameArcWithPattern(GrafPtr port, const Shape& s) {
    BrushAndNullPen objects(port, port->pnPat);
    PortDrawing drawing(port);
    const RECT part =
        ReachablePart(port, RECT{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom});
    const int width = part.right - part.left, height = part.bottom - part.top;
    MemoryBitmap mask(port->refDC, width, height);
    if (!mask.ok()) return;
    const POINT size = FramePenSize(port);
    HPEN pen = CreatePen(PS_INSIDEFRAME, size.x, 0x02000000);
    {
        Selected selected(mask.dc(), pen);
        const RadialPoints p = ArcRadials(s.rect, s.start, s.arc);
        const int hx = port->pnSize.width / 2, hy = port->pnSize.height / 2;
        Arc(mask.dc(), s.rect.left + hx - part.left, s.rect.top + hy - part.top,
            s.rect.right - hx - part.left, s.rect.bottom - hy - part.top, p.first.x - part.left,
            p.first.y - part.top, p.second.x - part.left, p.second.y - part.top);
    }
    DeleteObject(pen);
    BitBlt(port->dc, part.left, part.top, width, height, mask.dc(), 0, 0, 0xB8074A);
}

// Step 3: the band between the outer shape and the shape inset by the pen,
// or, when the pen is at least half as thick as the shape, the outer
// region framed at the pen's width and height (which covers it whole).
void FrameWithRegion(GrafPtr port, const Shape& s, POINT extra) {
    static constexpr int16_t kFrameKinds[] = {kFrameRect, kFrameOval, kFrameRoundRect, kFrameNone};
    HRGN outer = ShapeRegion(s, s.kind == ShapeKind::Rect ? POINT{0, 0} : extra);
    if (UsePrinterPatternPath(port, port->pnPat)) {
        DrawPatternOnPrinter(port, kPrinterRegionFrame, port->pnPat, &outer,
                             kFrameKinds[static_cast<int>(s.kind)], s.corner);
        DeleteObject(outer);
        return;
    }
    const int pw = port->pnSize.width, ph = port->pnSize.height;
    const Rect& r = s.rect;
    const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    HeldBrush brush(port, port->pnPat);
    {
        PortDrawing drawing(port);
        if (2 * pw < right - left && 2 * ph < bottom - top) {
            const int il = left + pw, it = top + ph, ir = right - pw, ib = bottom - ph;
            HRGN band = s.kind == ShapeKind::Oval
                            ? CreateEllipticRgn(il, it, ir + extra.x, ib + extra.y)
                            : CreateRectRgn(il, it, ir, ib);
            CombineRgn(band, outer, band, RGN_DIFF);
            FillRgn(port->dc, band, brush.get());
            DeleteObject(band);
        } else {
            FrameRgn(port->dc, outer, brush.get(), pw, ph);
        }
    }
    DeleteObject(outer);
}

// Step 4: a shape one pixel wide or high is a line along its left or top
// edge, through the pen at 1 x 1, ending on the shape's last pixel; the pen
// stays at the line's end.
void FrameAsLine(GrafPtr port, const Rect& r) {
    const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    if (right == left || bottom == top) return;
    const PenSize saved = port->pnSize;
    ML_PenSize(port, 1, 1);
    ML_MoveTo(port, static_cast<int16_t>(left), static_cast<int16_t>(top));
    if (right - left < 2)
        ML_LineTo(port, static_cast<int16_t>(left), static_cast<int16_t>(bottom - 1));
    else
        ML_LineTo(port, static_cast<int16_t>(right - 1), static_cast<int16_t>(top));
    ML_PenSize(port, saved.width, saved.height);
}

bool Thin(const Rect& r) {
    return std::abs(r.right - r.left) < 2 || std::abs(r.bottom - r.top) < 2;
}

void FrameShape(GrafPtr port, const Shape& s) {
    const bool curved = s.kind == ShapeKind::Oval || s.kind == ShapeKind::RoundRect;
    // Curved frames take the extra unit even when they draw nothing, so the
    // exact-shape flag is used up either way.
    const POINT extra = curved ? ExtraUnit(port) : POINT{0, 0};
    if (port->pnSize.width <= 0 || port->pnSize.height <= 0) return;
    const bool black = SamePattern(port->pnPat, kBlackPattern);
    const bool squarePen = port->pnSize.width == port->pnSize.height;
    // The device's inside-frame pen leaves gaps (or draws nothing) once it
    // is half as thick as the shape; such frames and thin shapes take the
    // region and line paths, which cover the shape whole.
    const bool penFits = 2 * port->pnSize.width < std::abs(s.rect.right - s.rect.left) &&
                         2 * port->pnSize.height < std::abs(s.rect.bottom - s.rect.top);
    if (black && (s.kind == ShapeKind::Arc || (squarePen && penFits))) {
        FrameWithPen(port, s);
    } else if (s.kind == ShapeKind::Arc) {
        FrameArcWithPattern(port, s);
    } else if (!Thin(s.rect)) {
        FrameWithRegion(port, s, extra);
    } else {
        FrameAsLine(port, s.rect);
    }
}

}  // namespace
}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_FrameRect(GrafPtr port, const Rect* r) {
    if (r->right < r->left || r->bottom < r->top) return;
    FrameShape(port, Shape{ShapeKind::Rect, *r, {}, 0, 0});
}

QXTOOLS_API void ML_FrameOval(GrafPtr port, const Rect* r) {
    FrameShape(port, Shape{ShapeKind::Oval, *r, {}, 0, 0});
}

QXTOOLS_API void ML_FrameRoundRect(GrafPtr port, const Rect* r, int16_t width, int16_t height) {
    FrameShape(port, Shape{ShapeKind::RoundRect, *r, POINT{width, height}, 0, 0});
}

QXTOOLS_API void ML_FrameArc(GrafPtr port, const Rect* r, int16_t start, int16_t arc) {
    FrameShape(port, Shape{ShapeKind::Arc, *r, {}, start, arc});
}

// A grey outline whatever the pen pattern: dotted for a 1 x 1 pen, else an
// inside-frame pen of the pen size in light grey.
QXTOOLS_API void ML_FrameGrayOval(GrafPtr port, const Rect* r) {
    ExtraUnit(port);
    const int pw = port->pnSize.width, ph = port->pnSize.height;
    if (pw <= 0 && ph <= 0) return;
    if (Thin(*r)) {
        FrameAsLine(port, *r);
        return;
    }
    const LOGPEN key = pw == 1 && ph == 1 ? LOGPEN{PS_DOT, POINT{1, 1}, 0}
                                          : LOGPEN{PS_INSIDEFRAME, POINT{pw, ph}, 0x00A0A0A0};
    PenAndNullBrush objects(port, key);
    PortDrawing drawing(port);
    Ellipse(port->dc, r->left, r->top, r->right, r->bottom);
}
