// Regions: thin operations on the platform's regions in local coordinates,
// and region drawing with cached brushes (or the printer path).
#include "graphics/clip_protocol.h"
#include "graphics/printer_patterns.h"
#include "graphics/rect_ops.h"
#include "graphics/shapes.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

// Paint, erase and fill of a region all end here and differ only in the pattern they pass.
void FillRegion(GrafPtr port, HRGN region, const Pattern& pattern) {
    if (UsePrinterPatternPath(port, pattern)) {
        // The address is that of this function's own copy of the handle; a filled region is left
        // as it was, so the caller's handle stays valid.
        DrawPatternOnPrinter(port, kPrinterRegion, pattern, &region, 0, POINT{0, 0});
        return;
    }
    // Declared before the drawing scope, so it is destroyed after it: the brush is held until the
    // drawing has ended.
    HeldBrush brush(port, pattern);
    PortDrawing drawing(port);
    FillRgn(port->dc, region, brush.get());
}

}  // namespace
}  // namespace graphics

using namespace graphics;

// Starts empty; the caller owns the handle and frees it with DisposeRgn.
QXTOOLS_API HRGN NewRgn(void) {
    return CreateRectRgn(0, 0, 0, 0);
}
QXTOOLS_API void DisposeRgn(HRGN region) {
    DeleteObject(region);
}
// The target must already exist, since CombineRgn replaces its contents and creates no region.
QXTOOLS_API void CopyRgn(HRGN source, HRGN target) {
    CombineRgn(target, source, nullptr, RGN_COPY);
}
QXTOOLS_API void SetEmptyRgn(HRGN region) {
    if (region) SetRectRgn(region, 0, 0, 0, 0);
}
// Edges in the wrong order are not swapped: left 10 and right 5 give an empty region.
QXTOOLS_API void M_SetRectRgn(HRGN region, int16_t left, int16_t top, int16_t right,
                              int16_t bottom) {
    SetRegionToRect(region, Rect{left, top, right, bottom});
}
QXTOOLS_API void RectRgn(HRGN region, const Rect* rect) {
    SetRegionToRect(region, *rect);
}
QXTOOLS_API void M_OffsetRgn(HRGN region, int16_t dh, int16_t dv) {
    OffsetRgn(region, dh, dv);
}
// The target may be one of the sources, here and in the other combining calls.
QXTOOLS_API void SectRgn(HRGN a, HRGN b, HRGN target) {
    CombineRgn(target, a, b, RGN_AND);
}
QXTOOLS_API void UnionRgn(HRGN a, HRGN b, HRGN target) {
    CombineRgn(target, a, b, RGN_OR);
}
// Order matters: with equal heights, a spanning 0 to 10 less b spanning 4 to 10 leaves 0 to 4.
QXTOOLS_API void DiffRgn(HRGN a, HRGN b, HRGN target) {
    CombineRgn(target, a, b, RGN_DIFF);
}
QXTOOLS_API void XorRgn(HRGN a, HRGN b, HRGN target) {
    CombineRgn(target, a, b, RGN_XOR);
}
QXTOOLS_API Boolean PtInRgn(Point point, HRGN region) {
    return PtInRegion(region, PointH(point), PointV(point)) ? 1 : 0;
}
// True as soon as part of the rectangle lies in the region; it need not be contained.
QXTOOLS_API Boolean RectInRgn(const Rect* rect, HRGN region) {
    const RECT r{rect->left, rect->top, rect->right, rect->bottom};
    return RectInRegion(region, &r) ? 1 : 0;
}
QXTOOLS_API Boolean EmptyRgn(HRGN region) {
    RECT box{};
    return GetRgnBox(region, &box) == NULLREGION ? 1 : 0;
}
// Regions are not recorded from drawing, and insetting is not supported.
QXTOOLS_API void OpenRgn(void) {}
QXTOOLS_API void CloseRgn(HRGN) {}
QXTOOLS_API void InsetRgn(HRGN, int16_t, int16_t) {}

QXTOOLS_API void ML_FrameRgn(GrafPtr port, HRGN region) {
    if (UsePrinterPatternPath(port, port->pnPat)) {
        DrawPatternOnPrinter(port, kPrinterRegionFrame, port->pnPat, &region, kFrameRegion,
                             POINT{0, 0});
        return;
    }
    HeldBrush brush(port, port->pnPat);
    PortDrawing drawing(port);
    // The strokes lie inside the region: a 3 x 1 pen gives vertical edges 3 wide and horizontal
    // edges 1 high.
    FrameRgn(port->dc, region, brush.get(), port->pnSize.width, port->pnSize.height);
}
QXTOOLS_API void ML_PaintRgn(GrafPtr port, HRGN region) {
    FillRegion(port, region, port->pnPat);
}
QXTOOLS_API void ML_EraseRgn(GrafPtr port, HRGN region) {
    FillRegion(port, region, port->bkPat);
}
QXTOOLS_API void ML_FillRgn(GrafPtr port, HRGN region, const Pattern* pattern) {
    FillRegion(port, region, *pattern);
}
QXTOOLS_API void ML_InvertRgn(GrafPtr port, HRGN region) {
    // InvertRgn takes no brush, so none is held here.
    PortDrawing drawing(port);
    InvertRgn(port->dc, region);
}
