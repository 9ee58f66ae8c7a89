// Scan conversion of polygons, ellipses and wide lines into row spans.
// Polygon edges are crossed at row centres with exact integer arithmetic
// (coordinates within 2^27 keep every product inside 64 bits).
#include "gdi/scan.h"

#include <algorithm>
#include <cmath>

namespace plat::gdi {

bool InShapeRange(int64_t x, int64_t y) {
    return x >= -kMaxShapeCoordinate && x <= kMaxShapeCoordinate && y >= -kMaxShapeCoordinate &&
           y <= kMaxShapeCoordinate;
}

namespace {

// ceil(n / d) for d > 0.
int64_t CeilDiv(int64_t n, int64_t d) {
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// floor(n / d) for d > 0.
int64_t FloorDiv(int64_t n, int64_t d) {
    return -CeilDiv(-n, d);
}

struct Edge {
    int64_t x0, y0, x1, y1;  // y0 < y1
    int dir;                 // +1 downwards as given, -1 upwards
    // While active: the first pixel at or right of the crossing on the
    // current row, x = ceil(n / d), kept with its excess x * d - n (0 to
    // d - 1) and stepped row by row without dividing.
    int64_t x = 0, excess = 0, d = 0, stepWhole = 0, stepPart = 0;

    // The crossing with row y's centre: x >= xc - 1/2 with
    // xc = x0 + dx (2y + 1 - 2 y0) / (2 dy), in quarters.
    void Start(int64_t y) {
        const int64_t dx = x1 - x0, dy = y1 - y0;
        const int64_t n = 4 * x0 * dy + 2 * dx * (2 * y + 1 - 2 * y0) - 2 * dy;
        d = 4 * dy;
        x = CeilDiv(n, d);
        excess = x * d - n;
        stepWhole = FloorDiv(4 * dx, d);  // n grows by 4 dx a row
        stepPart = 4 * dx - stepWhole * d;
    }
    void Step() {
        const int64_t over = stepPart - excess;
        if (over > 0) {
            x += stepWhole + 1;
            excess = d - over;
        } else {
            x += stepWhole;
            excess = -over;
        }
    }
};

}  // namespace

std::vector<Span> PolygonSpans(const POINT* points, const int* counts, size_t polygons,
                               int fillMode, RowRange rows) {
    std::vector<Edge> edges;
    size_t at = 0;
    for (size_t k = 0; k < polygons; ++k) {
        const size_t n = static_cast<size_t>(counts[k]);
        for (size_t i = 0; i < n; ++i) {
            const POINT a = points[at + i], b = points[at + (i + 1) % n];
            if (a.y == b.y) continue;
            if (a.y < b.y)
                edges.push_back(Edge{a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back(Edge{b.x, b.y, a.x, a.y, -1});
        }
        at += n;
    }
    std::vector<Span> out;
    if (edges.empty()) return out;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    int64_t top = edges.front().y0, bottom = top;
    for (const Edge& e : edges) bottom = std::max(bottom, e.y1);
    top = std::max<int64_t>(top, rows.top);
    bottom = std::min<int64_t>(bottom, rows.bottom);
    std::vector<Edge*> active;
    std::vector<std::pair<int64_t, int>> crossings;
    size_t next = 0;
    for (int64_t y = top; y < bottom; ++y) {
        // Edges whose half-open span [y0, y1) holds the row centre y + 0.5.
        while (next < edges.size() && edges[next].y0 <= y) {
            edges[next].Start(y);
            active.push_back(&edges[next++]);
        }
        std::erase_if(active, [y](const Edge* e) { return e->y1 <= y; });
        if (active.empty()) {
            if (next == edges.size()) break;
            continue;
        }
        crossings.clear();
        for (Edge* e : active) {
            crossings.emplace_back(e->x, e->dir);
            e->Step();
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += fillMode == WINDING ? crossings[i].second : 1;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (inside && crossings[i].first < crossings[i + 1].first)
                out.push_back(Span{static_cast<int32_t>(y),
                                   static_cast<int32_t>(crossings[i].first),
                                   static_cast<int32_t>(crossings[i + 1].first)});
        }
    }
    return out;
}

namespace {

// The rows [top, bottom) of the ellipse in `box` (in doubled coordinates the
// centre is (l + r, t + b) and the semi-axes are A = r - l and B = b - t;
// pixel x's centre is 2x + 1). Row y holds the pixels with X^2 B^2 + Y^2 A^2
// <= A^2 B^2 for X = 2x + 1 - (l + r), Y = 2y + 1 - (t + b): those with |X|
// up to the largest such X, estimated as A / B sqrt(B^2 - Y^2) in floating
// point and corrected with exact products. Wide holds A^2 B^2, Real the
// estimate.
template <class Wide, class Real>
void EllipseRows(const Box& box, int64_t top, int64_t bottom, std::vector<Span>& out) {
    const Wide A = Wide{box.right} - box.left, B = Wide{box.bottom} - box.top;
    const Wide AA = A * A, BB = B * B;
    const Real ratio = static_cast<Real>(A) / static_cast<Real>(B);
    const int64_t sum = int64_t{box.left} + box.right;
    for (int64_t y = top; y < bottom; ++y) {
        const Wide Y = 2 * y + 1 - box.top - int64_t{box.bottom};
        const Wide room = AA * (BB - Y * Y);  // > 0: rows of the box have |Y| < B
        auto X = static_cast<int64_t>(ratio * std::sqrt(static_cast<Real>(BB - Y * Y)));
        while (X > 0 && static_cast<Wide>(X) * X * BB > room) --X;
        while (static_cast<Wide>(X + 1) * (X + 1) * BB <= room) ++X;
        // Pixels with |2x + 1 - (l + r)| <= X.
        const int64_t x0 = CeilDiv(sum - X - 1, 2), x1 = FloorDiv(sum + X - 1, 2) + 1;
        if (x0 < x1)
            out.push_back(
                Span{static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
    }
}

}  // namespace

std::vector<Span> EllipseSpans(const Box& box, RowRange rows) {
    std::vector<Span> out;
    const int64_t A = int64_t{box.right} - box.left, B = int64_t{box.bottom} - box.top;
    if (A <= 0 || B <= 0) return out;
    const int64_t top = std::max<int64_t>(box.top, rows.top),
                  bottom = std::min<int64_t>(box.bottom, rows.bottom);
    if (top >= bottom) return out;
    out.reserve(static_cast<size_t>(bottom - top));
    // Below 2^15 both ways every product fits in 64 bits and a double's
    // estimate is close; shapes run up to 2^28 across.
    constexpr int64_t kNarrow = int64_t{1} << 15;
    if (A < kNarrow && B < kNarrow)
        EllipseRows<int64_t, double>(box, top, bottom, out);
    else
        EllipseRows<__int128, long double>(box, top, bottom, out);
    return out;
}

std::vector<Span> RoundRectSpans(const Box& box, int64_t cornerWidth, int64_t cornerHeight,
                                 RowRange rows) {
    const int64_t w = std::clamp<int64_t>(cornerWidth, 0, int64_t{box.right} - box.left);
    const int64_t h = std::clamp<int64_t>(cornerHeight, 0, int64_t{box.bottom} - box.top);
    std::vector<Span> out;
    if (box.Empty()) return out;
    if (w < 2 || h < 2) {
        for (int64_t y = std::max<int64_t>(box.top, rows.top);
             y < std::min<int64_t>(box.bottom, rows.bottom); ++y)
            out.push_back(Span{static_cast<int32_t>(y), box.left, box.right});
        return out;
    }
    // The corner ellipse's rows, split at its middle: the upper half serves
    // the top rows, the lower half the bottom rows. inset[k]: how far row k
    // of the corner ellipse starts inside the box (-1: the row is empty).
    std::vector<int64_t> inset(static_cast<size_t>(h), -1);
    for (const Span& s : EllipseSpans(Box{box.left, box.top, static_cast<int32_t>(box.left + w),
                                          static_cast<int32_t>(box.top + h)}))
        inset[static_cast<size_t>(s.y - box.top)] = s.x0 - box.left;
    const int64_t upper = (h + 1) / 2, lower = h - upper;
    for (int64_t y = std::max<int64_t>(box.top, rows.top);
         y < std::min<int64_t>(box.bottom, rows.bottom); ++y) {
        const int64_t fromTop = y - box.top, fromBottom = box.bottom - 1 - y;
        int64_t in = 0;
        if (fromTop < upper)
            in = inset[static_cast<size_t>(fromTop)];
        else if (fromBottom < lower)
            in = inset[static_cast<size_t>(h - 1 - fromBottom)];
        if (in >= 0 && box.left + in < box.right - in)
            out.push_back(Span{static_cast<int32_t>(y), static_cast<int32_t>(box.left + in),
                               static_cast<int32_t>(box.right - in)});
    }
    return out;
}

std::vector<Span> OutlineOf(const std::vector<Span>& shape) {
    std::vector<Span> out;
    auto rowSpan = [&](size_t i, int32_t y) -> const Span* {
        return i < shape.size() && shape[i].y == y ? &shape[i] : nullptr;
    };
    for (size_t i = 0; i < shape.size(); ++i) {
        const Span& s = shape[i];
        const Span* above = i > 0 ? rowSpan(i - 1, s.y - 1) : nullptr;
        const Span* below = rowSpan(i + 1, s.y + 1);
        // The columns with a shape pixel both above and below.
        int32_t lo = s.x1, hi = s.x1;
        if (above && below) {
            lo = std::max({above->x0, below->x0, s.x0 + 1});
            hi = std::min({above->x1, below->x1, s.x1 - 1});
        }
        if (lo >= hi) {
            out.push_back(s);
            continue;
        }
        out.push_back(Span{s.y, s.x0, lo});
        out.push_back(Span{s.y, hi, s.x1});
    }
    return out;
}

void WideSegmentSpans(POINT a, POINT b, int width, std::vector<Span>& out, RowRange rows) {
    // Pixel centres are at x + 0.5; even widths sit half a pixel up and left
    // so that they cover exactly `width` pixels across.
    const double shift = width % 2 == 0 ? 0.0 : 0.5;
    const double ax = a.x + shift, ay = a.y + shift, bx = b.x + shift, by = b.y + shift;
    const double r = width / 2.0, rr = r * r;
    const double dx = bx - ax, dy = by - ay, ll = dx * dx + dy * dy;
    const int64_t top =
        std::max<int64_t>(static_cast<int64_t>(std::floor(std::min(ay, by) - r)), rows.top);
    const int64_t bottom =
        std::min<int64_t>(static_cast<int64_t>(std::ceil(std::max(ay, by) + r)) + 1, rows.bottom);
    for (int64_t y = top; y < bottom; ++y) {
        const double yc = static_cast<double>(y) + 0.5;
        double lo = INFINITY, hi = -INFINITY;
        auto disk = [&](double cx, double cy) {
            const double h = rr - (yc - cy) * (yc - cy);
            if (h <= 0) return;
            const double half = std::sqrt(h);
            lo = std::min(lo, cx - half);
            hi = std::max(hi, cx + half);
        };
        disk(ax, ay);
        disk(bx, by);
        if (ll > 0) {
            // Points (x, yc) with 0 <= t <= 1 and perpendicular distance < r:
            // each a linear bound on x.
            double from = -INFINITY, to = INFINITY;
            auto bound = [&](double k, double c, double lower, double upper) {
                // lower <= k x + c <= upper
                if (k == 0) {
                    if (c < lower || c > upper) from = INFINITY, to = -INFINITY;
                    return;
                }
                double p = (lower - c) / k, q = (upper - c) / k;
                if (p > q) std::swap(p, q);
                from = std::max(from, p);
                to = std::min(to, q);
            };
            bound(dx, (yc - ay) * dy - ax * dx, 0, ll);
            const double len = std::sqrt(ll);
            bound(dy, -(yc - ay) * dx - ax * dy, -r * len, r * len);
            if (from < to) lo = std::min(lo, from), hi = std::max(hi, to);
        }
        if (!(lo < hi)) continue;
        // Centres x + 0.5 strictly inside (lo, hi).
        const int64_t x0 = static_cast<int64_t>(std::floor(lo - 0.5)) + 1;
        const int64_t x1 = static_cast<int64_t>(std::ceil(hi - 0.5));
        if (x0 < x1)
            out.push_back(
                Span{static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
    }
}

}  // namespace plat::gdi
