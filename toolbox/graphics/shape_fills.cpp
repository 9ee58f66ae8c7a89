// Paint, erase, fill and invert for rectangles, ovals, round rectangles and
// arcs: one fill path with a cached brush and the null pen (or the printer
// path), and inversions the way each context can record them.
#include <algorithm>

#include "graphics/clip_protocol.h"
#include "graphics/gdi_cache.h"
#include "graphics/memory_bitmap.h"
#include "graphics/port_objects.h"
#include "graphics/printer_patterns.h"
#include "graphics/shapes.h"

namespace graphics {

BrushAndNullPen::BrushAndNullPen(GrafPtr port, const Pattern& pattern)
    : port_(port), brush_(AcquireBrush(port, pattern)) {
    previousBrush_ = brush_ ? PortSelectBrush(port, brush_) : nullptr;
    previousPen_ = PortSelectPen(port, static_cast<HPEN>(GetStockObject(NULL_PEN)));
}

BrushAndNullPen::~BrushAndNullPen() {
    if (previousPen_) PortSelectPen(port_, previousPen_);
    if (brush_) {
        if (previousBrush_) PortSelectBrush(port_, previousBrush_);
        ReleaseCachedObject(CacheKind::Brushes, brush_);
    }
}

HeldBrush::HeldBrush(GrafPtr port, const Pattern& pattern) : brush_(AcquireBrush(port, pattern)) {}

HeldBrush::~HeldBrush() {
    if (brush_) ReleaseCachedObject(CacheKind::Brushes, brush_);
}

void FillShape(GrafPtr port, const Shape& shape, const Pattern& pattern) {
    if (UsePrinterPatternPath(port, pattern)) {
        static constexpr int16_t kKinds[] = {kPrinterRect, kPrinterOval, kPrinterRoundRect,
                                             kPrinterWedge};
        Shape argument = shape;
        DrawPatternOnPrinter(port, kKinds[static_cast<int>(shape.kind)], pattern, &argument, 0,
                             POINT{0, 0});
        return;
    }
    const POINT extra = ExtraUnit(port);
    BrushAndNullPen objects(port, pattern);
    PortDrawing drawing(port);
    DeviceShape(port->dc, shape, extra);
}

namespace {

Shape RectShape(const Rect* r) {
    return Shape{ShapeKind::Rect, *r, {}, 0, 0};
}
Shape OvalShape(const Rect* r) {
    return Shape{ShapeKind::Oval, *r, {}, 0, 0};
}
Shape RoundShape(const Rect* r, int16_t width, int16_t height) {
    return Shape{ShapeKind::RoundRect, *r, POINT{width, height}, 0, 0};
}
Shape ArcShape(const Rect* r, int16_t start, int16_t arc) {
    return Shape{ShapeKind::Arc, *r, {}, start, arc};
}

// On a window or plain device port in the copy mode, under a mapping that
// only moves (MM_TEXT), the box the null pen's rectangle fills (its right
// and bottom one short of the extra unit's) is filled with the brush
// directly: the same pixels without selecting brush and pen. False (the
// port unchanged) where the shared fill path must draw.
bool FillBoxDirectly(GrafPtr port, const Rect& r, const Pattern& pattern) {
    if (port->portKind != kWindowOrDevicePort || GetROP2(port->dc) != R2_COPYPEN ||
        GetMapMode(port->dc) != MM_TEXT)
        return false;
    HeldBrush brush(port, pattern);
    if (!brush.get()) return false;
    const POINT extra = ExtraUnit(port);
    const RECT box{r.left, r.top, r.right + extra.x - 1, r.bottom + extra.y - 1};
    if (box.right <= box.left || box.bottom <= box.top) return true;
    PortDrawing drawing(port);
    FillRect(port->dc, &box, brush.get());
    return true;
}

void FillRectangle(GrafPtr port, const Rect* r, const Pattern& pattern) {
    if (r->bottom < r->top || r->right < r->left) return;
    if (!FillBoxDirectly(port, *r, pattern)) FillShape(port, RectShape(r), pattern);
}

// A printer's rectangle fill is limited to the clip box (device units,
// right and bottom at most 0x7FFF - 16) grown by 16 on every side, so that
// the driver never meets coordinates it cannot scale.
Rect LimitToPrinterClip(GrafPtr port, Rect r) {
    RECT box = DeviceBox(port, port->clipRgn);
    box.right = std::min<LONG>(box.right, 0x7FFF - 16);
    box.bottom = std::min<LONG>(box.bottom, 0x7FFF - 16);
    box = RECT{box.left - 16, box.top - 16, box.right + 16, box.bottom + 16};
    auto clamp = [](LONG v) { return static_cast<int16_t>(std::clamp<LONG>(v, -32768, 32767)); };
    r.left = clamp(std::max<LONG>(r.left, box.left));
    r.right = clamp(std::min<LONG>(r.right, box.right));
    r.bottom = clamp(std::min<LONG>(r.bottom, box.bottom));
    if (r.top < box.top)
        r.top = clamp(box.top);
    else if (r.top > box.bottom)
        r.top = clamp(box.bottom);
    return r;
}

void InvertRegionOf(GrafPtr port, const Shape& shape, POINT extra) {
    HRGN region = ShapeRegion(shape, extra);
    {
        PortDrawing drawing(port);
        InvertRgn(port->dc, region);
    }
    DeleteObject(region);
}

}  // namespace
}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_PaintRect(GrafPtr port, const Rect* r) {
    FillRectangle(port, r, port->pnPat);
}
QXTOOLS_API void ML_EraseRect(GrafPtr port, const Rect* r) {
    FillRectangle(port, r, port->bkPat);
}
QXTOOLS_API void ML_FillRect(GrafPtr port, const Rect* r, const Pattern* pattern) {
    if (port->portKind == kPrinterPort) {
        const Rect limited = LimitToPrinterClip(port, *r);
        FillRectangle(port, &limited, *pattern);
        return;
    }
    FillRectangle(port, r, *pattern);
}

QXTOOLS_API void ML_PaintOval(GrafPtr port, const Rect* r) {
    FillShape(port, OvalShape(r), port->pnPat);
}
QXTOOLS_API void ML_EraseOval(GrafPtr port, const Rect* r) {
    FillShape(port, OvalShape(r), port->bkPat);
}
QXTOOLS_API void ML_FillOval(GrafPtr port, const Rect* r, const Pattern* pattern) {
    FillShape(port, OvalShape(r), *pattern);
}

QXTOOLS_API void ML_PaintRoundRect(GrafPtr port, const Rect* r, int16_t width, int16_t height) {
    FillShape(port, RoundShape(r, width, height), port->pnPat);
}
QXTOOLS_API void ML_EraseRoundRect(GrafPtr port, const Rect* r, int16_t width, int16_t height) {
    FillShape(port, RoundShape(r, width, height), port->bkPat);
}
QXTOOLS_API void ML_FillRoundRect(GrafPtr port, const Rect* r, int16_t width, int16_t height,
                                  const Pattern* pattern) {
    FillShape(port, RoundShape(r, width, height), *pattern);
}

QXTOOLS_API void ML_PaintArc(GrafPtr port, const Rect* r, int16_t start, int16_t arc) {
    FillShape(port, ArcShape(r, start, arc), port->pnPat);
}
QXTOOLS_API void ML_EraseArc(GrafPtr port, const Rect* r, int16_t start, int16_t arc) {
    FillShape(port, ArcShape(r, start, arc), port->bkPat);
}
QXTOOLS_API void ML_FillArc(GrafPtr port, const Rect* r, int16_t start, int16_t arc,
                            const Pattern* pattern) {
    FillShape(port, ArcShape(r, start, arc), *pattern);
}

// A metafile records an inversion only as a region's, so a picture port
// inverts a rectangular region.
QXTOOLS_API void ML_InvertRect(GrafPtr port, const Rect* r) {
    if (port->portKind == kPicturePort) {
        InvertRegionOf(port, RectShape(r), POINT{0, 0});
        return;
    }
    PortDrawing drawing(port);
    const RECT device{r->left, r->top, r->right, r->bottom};
    InvertRect(port->dc, &device);
}

QXTOOLS_API void ML_InvertOval(GrafPtr port, const Rect* r) {
    InvertRegionOf(port, OvalShape(r), ExtraUnit(port));
}

QXTOOLS_API void ML_InvertRoundRect(GrafPtr port, const Rect* r, int16_t width, int16_t height) {
    InvertRegionOf(port, RoundShape(r, width, height), ExtraUnit(port));
}

// The wedge in black on a white bitmap, copied with destination XNOR
// source: pixels under the wedge are inverted, the others kept. The bitmap
// covers only the part of the wedge's box the port's clip lets through.
QXTOOLS_API void ML_InvertArc(GrafPtr port, const Rect* r, int16_t start, int16_t arc) {
    const POINT extra = ExtraUnit(port);
    PortDrawing drawing(port);
    const RECT part = ReachablePart(port, RECT{r->left, r->top, r->right, r->bottom});
    const int width = part.right - part.left, height = part.bottom - part.top;
    MemoryBitmap wedge(port->refDC, width, height);
    if (!wedge.ok()) return;
    {
        Selected brush(wedge.dc(), GetStockObject(BLACK_BRUSH));
        Selected pen(wedge.dc(), GetStockObject(NULL_PEN));
        DeviceShape(wedge.dc(), ArcShape(r, start, arc), extra, POINT{part.left, part.top});
    }
    BitBlt(port->dc, part.left, part.top, width, height, wedge.dc(), 0, 0, 0x990066);
}
