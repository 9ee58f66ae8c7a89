// Polygons: drawn from the caller's polygon record in a movable global
// block (ports.h), whose point count is bounded by the block it lies in.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/clip_protocol.h"
#include "graphics/printer_patterns.h"
#include "graphics/shapes.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

int32_t Read32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

// The record's points, read with the block locked. The size word comes
// from stored layouts and picture data: a size below the header gives no
// points, and no more points are read than the block holds.
std::vector<POINT> ReadPolygon(HGLOBAL polygon) {
    std::vector<POINT> points;
    if (!polygon) return points;
    const SIZE_T block = GlobalSize(polygon);
    if (block < kPolygonHeaderBytes) return points;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(polygon));
    if (!bytes) return points;
    const int16_t size = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
    if (size >= kPolygonHeaderBytes) {
        const size_t claimed = static_cast<size_t>(size - kPolygonHeaderBytes) / kPolygonPointBytes;
        const size_t held = (block - kPolygonHeaderBytes) / kPolygonPointBytes;
        points.resize(std::min(claimed, held));
        const uint8_t* p = bytes + kPolygonHeaderBytes;
        for (POINT& point : points) {
            point = POINT{Read32(p), Read32(p + 4)};
            p += kPolygonPointBytes;
        }
    }
    GlobalUnlock(polygon);
    return points;
}

int16_t Local(LONG v) {
    return static_cast<int16_t>(std::clamp<LONG>(v, -32768, 32767));
}

void FillPolygon(GrafPtr port, HGLOBAL polygon, const Pattern& pattern) {
    std::vector<POINT> points = ReadPolygon(polygon);
    if (points.empty()) return;
    if (UsePrinterPatternPath(port, pattern)) {
        PrinterPolygon argument{points.data(), static_cast<int16_t>(points.size())};
        DrawPatternOnPrinter(port, kPrinterPolygon, pattern, &argument, 0, POINT{0, 0});
        return;
    }
    BrushAndNullPen objects(port, pattern);
    PortDrawing drawing(port);
    Polygon(port->dc, points.data(), static_cast<int>(points.size()));
}

}  // namespace
}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_FramePoly(GrafPtr port, HGLOBAL polygon) {
    const std::vector<POINT> points = ReadPolygon(polygon);
    if (points.empty()) return;
    ML_MoveTo(port, Local(points[0].x), Local(points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
        ML_LineTo(port, Local(points[i].x), Local(points[i].y));
}
QXTOOLS_API void ML_PaintPoly(GrafPtr port, HGLOBAL polygon) {
    FillPolygon(port, polygon, port->pnPat);
}
QXTOOLS_API void ML_ErasePoly(GrafPtr port, HGLOBAL polygon) {
    FillPolygon(port, polygon, port->bkPat);
}
QXTOOLS_API void ML_FillPoly(GrafPtr port, HGLOBAL polygon, const Pattern* pattern) {
    FillPolygon(port, polygon, *pattern);
}
QXTOOLS_API void ML_InvertPoly(GrafPtr port, HGLOBAL polygon) {
    const std::vector<POINT> points = ReadPolygon(polygon);
    if (points.empty()) return;
    PortDrawing drawing(port);
    HRGN region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING);
    InvertRgn(port->dc, region);
    DeleteObject(region);
}
