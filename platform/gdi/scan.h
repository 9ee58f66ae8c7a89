// Scan conversion (internal to the platform layer): the pixels of polygons,
// ellipses, rounded rectangles and wide lines as row spans, in device
// pixels. A pixel is inside a filled shape when its centre (x + 0.5,
// y + 0.5) is.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/raster.h"

namespace plat::gdi {

// Coordinates beyond this magnitude are refused by the shape calls, so that
// the exact arithmetic of the scan conversion stays inside 64 bits.
constexpr int64_t kMaxShapeCoordinate = int64_t{1} << 27;
bool InShapeRange(int64_t x, int64_t y);
// At most this many points in one call (callers take counts from stored data).
constexpr size_t kMaxShapePoints = size_t{1} << 24;

// Rows the caller wants: [top, bottom).
struct RowRange {
    int32_t top = INT32_MIN, bottom = INT32_MAX;
};

// Closed polygons (counts[i] points each, in order) filled by ALTERNATE or
// WINDING: centres on a left edge are inside, on a right edge outside.
std::vector<Span> PolygonSpans(const POINT* points, const int* counts, size_t polygons,
                               int fillMode, RowRange rows = {});

// The ellipse inscribed in the box [left, right] x [top, bottom] (box edges
// in pixel-corner coordinates): one span per row.
std::vector<Span> EllipseSpans(const Box& box, RowRange rows = {});
// The box with its corners rounded by the ellipse of cornerWidth x
// cornerHeight (clamped to the box).
std::vector<Span> RoundRectSpans(const Box& box, int64_t cornerWidth, int64_t cornerHeight,
                                 RowRange rows = {});
// The pixels of a one-span-per-row shape that touch its outside (a
// neighbour above, below, left or right is not in it): a one-pixel outline.
std::vector<Span> OutlineOf(const std::vector<Span>& shape);

// A line of the given width between two pixels (centres at x + 0.5), with
// round ends: the pixels whose centre is nearer the segment than width / 2.
void WideSegmentSpans(POINT a, POINT b, int width, std::vector<Span>& out, RowRange rows = {});

// Spans of `shape` keeping only the pixels for which keep(x, y) holds.
template <class F>
std::vector<Span> Filter(const std::vector<Span>& shape, F keep) {
    std::vector<Span> out;
    for (const Span& s : shape) {
        int32_t run = s.x0;
        for (int32_t x = s.x0; x <= s.x1; ++x) {
            if (x < s.x1 && keep(x, s.y)) continue;
            if (run < x) out.push_back(Span{s.y, run, x});
            run = x + 1;
        }
    }
    return out;
}

}  // namespace plat::gdi
