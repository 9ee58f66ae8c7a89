// Lines, shapes, polygons and regions through a window port, side by side
// in one run (side_by_side.h); targets: within 2x of cairo, 1.5x of pixman.
//
// On an 800 x 600 window port (the platform's 32-bit window surface):
// - 100,000 thin lines (ML_MoveTo, ML_LineTo with the 1 x 1 black pen)
//   against cairo stroking the same segments one by one, one pixel wide;
// - 20,000 swept lines of the 3 x 2 pen against cairo filling the same
//   hexagons one by one;
// both with CAIRO_ANTIALIAS_NONE on an RGB24 image surface of the window's
// size. The same work done by MoveToEx and LineTo, and by Polygon, directly
// on the port's DC is timed as well ("dc"; no target): what the port adds.
// - 1,000 rectangles by ML_PaintRect against pixman_fill on a 32-bit buffer
//   of the window's size (target 1.5x), and against Rectangle on the DC;
// - 1,000 ovals by ML_PaintOval and 1,000 ten-point polygons by ML_FillPoly
//   (black) against cairo filling the same ellipses and polygons (2x);
// - UnionRgn and DiffRgn of two regions of 1,000 rectangles each
//   (region_grid.h) against pixman_region32_union and _subtract (1.5x).
//
// QX_BENCH_QUICK set: a 128 x 96 window, a tenth of the lines and shapes.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "cairo_canvas.h"
#include "graphics/swept_lines.h"
#include "region_grid.h"
#include "side_by_side.h"
#include "toolbox/ports.h"
#include "window_port.h"

namespace {

using qxbench::CairoCanvas;
using qxbench::SideBySide;

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}
int Width() {
    return Quick() ? 128 : 800;
}
int Height() {
    return Quick() ? 96 : 600;
}
size_t Lines(size_t n) {
    return Quick() ? n / 10 : n;
}

struct Segment {
    int16_t x1, y1, x2, y2;
};

std::vector<Segment> RandomSegments(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    auto x = [&] { return static_cast<int16_t>(rng() % static_cast<unsigned>(Width() - 4)); };
    auto y = [&] { return static_cast<int16_t>(rng() % static_cast<unsigned>(Height() - 4)); };
    std::vector<Segment> out(n);
    for (Segment& s : out) s = Segment{x(), y(), x(), y()};
    return out;
}

// A window port of the benchmark's size.
struct WindowPort : qxbench::WindowPort {
    WindowPort() : qxbench::WindowPort(Width(), Height()) {}
};

// Each segment as ML_MoveTo and ML_LineTo with the port's pen.
void DrawThrough(GrafPtr port, const std::vector<Segment>& segments) {
    for (const Segment& s : segments) {
        ML_MoveTo(port, s.x1, s.y1);
        ML_LineTo(port, s.x2, s.y2);
    }
}

void ThinLines(benchmark::State& state) {
    const std::vector<Segment> segments = RandomSegments(Lines(100000), 1);
    WindowPort ours;
    CairoCanvas theirs(Width(), Height());
    SideBySide(
        state, "cairo", [&] { DrawThrough(&ours.port, segments); },
        [&] {
            for (const Segment& s : segments) {
                cairo_move_to(theirs.cr, s.x1 + 0.5, s.y1 + 0.5);
                cairo_line_to(theirs.cr, s.x2 + 0.5, s.y2 + 0.5);
                cairo_stroke(theirs.cr);
            }
            cairo_surface_flush(theirs.surface);
        });
}

void ThinLinesOnTheDC(benchmark::State& state) {
    const std::vector<Segment> segments = RandomSegments(Lines(100000), 1);
    WindowPort ours;
    HDC dc = ours.port.dc;
    SideBySide(
        state, "dc", [&] { DrawThrough(&ours.port, segments); },
        [&] {
            for (const Segment& s : segments) {
                MoveToEx(dc, s.x1, s.y1, nullptr);
                LineTo(dc, s.x2, s.y2);
            }
        });
}

// The hexagons the 3 x 2 pen sweeps along the segments.
std::vector<std::vector<POINT>> Hexagons(const std::vector<Segment>& segments) {
    std::vector<std::vector<POINT>> out;
    for (const Segment& s : segments) {
        POINT corners[6];
        const int n = graphics::SweptCorners(POINT{s.x1, s.y1}, POINT{s.x2, s.y2}, 3, 2, corners);
        out.emplace_back(corners, corners + n);
    }
    return out;
}

void SweptLines(benchmark::State& state) {
    const std::vector<Segment> segments = RandomSegments(Lines(20000), 2);
    const std::vector<std::vector<POINT>> hexagons = Hexagons(segments);
    WindowPort ours;
    ML_PenSize(&ours.port, 3, 2);
    CairoCanvas theirs(Width(), Height());
    SideBySide(
        state, "cairo", [&] { DrawThrough(&ours.port, segments); },
        [&] {
            for (const std::vector<POINT>& h : hexagons) {
                cairo_move_to(theirs.cr, h[0].x, h[0].y);
                for (size_t i = 1; i < h.size(); ++i) cairo_line_to(theirs.cr, h[i].x, h[i].y);
                cairo_close_path(theirs.cr);
                cairo_fill(theirs.cr);
            }
            cairo_surface_flush(theirs.surface);
        });
}

void SweptLinesOnTheDC(benchmark::State& state) {
    const std::vector<Segment> segments = RandomSegments(Lines(20000), 2);
    const std::vector<std::vector<POINT>> hexagons = Hexagons(segments);
    WindowPort ours;
    ML_PenSize(&ours.port, 3, 2);
    HDC dc = ours.port.dc;
    SideBySide(
        state, "dc", [&] { DrawThrough(&ours.port, segments); },
        [&] {
            HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
            HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
            for (const std::vector<POINT>& h : hexagons)
                Polygon(dc, h.data(), static_cast<int>(h.size()));
            SelectObject(dc, pen);
            SelectObject(dc, brush);
        });
}

// Random boxes inside the window, 4 to 83 pixels a side.
std::vector<Rect> RandomBoxes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Rect> out(n);
    for (Rect& r : out) {
        const int w = 4 + static_cast<int>(rng() % 80), h = 4 + static_cast<int>(rng() % 80);
        const int x = static_cast<int>(rng() % static_cast<unsigned>(Width() - 4));
        const int y = static_cast<int>(rng() % static_cast<unsigned>(Height() - 4));
        r = Rect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
                 static_cast<int16_t>(y + h)};
    }
    return out;
}

void PaintRects(benchmark::State& state) {
    const std::vector<Rect> boxes = RandomBoxes(Lines(1000), 3);
    WindowPort ours;
    // Read once: the sizes come from the environment, which is no part of
    // either side's cost.
    const int width = Width(), height = Height();
    std::vector<uint32_t> bits(static_cast<size_t>(width) * static_cast<size_t>(height));
    SideBySide(
        state, "pixman",
        [&] {
            for (const Rect& r : boxes) ML_PaintRect(&ours.port, &r);
        },
        [&] {
            for (const Rect& r : boxes) {
                // pixman_fill leaves boxes past the buffer to its caller.
                const int right = std::min<int>(r.right, width);
                const int bottom = std::min<int>(r.bottom, height);
                pixman_fill(bits.data(), width, 32, r.left, r.top, right - r.left, bottom - r.top,
                            0);
            }
            benchmark::DoNotOptimize(bits.data());
        });
}

// The same rectangles drawn by Rectangle with a black brush and the null
// pen (right and bottom one further) directly on the port's DC.
void PaintRectsOnTheDC(benchmark::State& state) {
    const std::vector<Rect> boxes = RandomBoxes(Lines(1000), 3);
    WindowPort ours;
    HDC dc = ours.port.dc;
    SideBySide(
        state, "dc",
        [&] {
            for (const Rect& r : boxes) ML_PaintRect(&ours.port, &r);
        },
        [&] {
            HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
            HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
            for (const Rect& r : boxes) Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
            SelectObject(dc, pen);
            SelectObject(dc, brush);
        });
}

void PaintOvals(benchmark::State& state) {
    const std::vector<Rect> boxes = RandomBoxes(Lines(1000), 4);
    WindowPort ours;
    CairoCanvas theirs(Width(), Height());
    SideBySide(
        state, "cairo",
        [&] {
            for (const Rect& r : boxes) ML_PaintOval(&ours.port, &r);
        },
        [&] {
            for (const Rect& r : boxes) {
                const double w = r.right - r.left, h = r.bottom - r.top;
                cairo_save(theirs.cr);
                cairo_translate(theirs.cr, r.left + w / 2, r.top + h / 2);
                cairo_scale(theirs.cr, w / 2, h / 2);
                cairo_arc(theirs.cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(theirs.cr);
                cairo_fill(theirs.cr);
            }
            cairo_surface_flush(theirs.surface);
        });
}

// Ten points around a centre at random radii: star-like, often crossing.
std::vector<std::vector<POINT>> RandomPolygons(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<POINT>> out(n);
    for (std::vector<POINT>& poly : out) {
        const int cx = static_cast<int>(rng() % static_cast<unsigned>(Width()));
        const int cy = static_cast<int>(rng() % static_cast<unsigned>(Height()));
        for (int i = 0; i < 10; ++i) {
            const double a = i * M_PI / 5, radius = 4.0 + static_cast<double>(rng() % 40);
            poly.push_back(POINT{cx + static_cast<int>(radius * std::cos(a)),
                                 cy + static_cast<int>(radius * std::sin(a))});
        }
    }
    return out;
}

// A polygon record (toolbox/ports.h) of the points.
HGLOBAL PolygonRecord(const std::vector<POINT>& points) {
    const size_t bytes = kPolygonHeaderBytes + kPolygonPointBytes * points.size();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    const auto size = static_cast<uint16_t>(bytes);
    std::memcpy(p, &size, 2);  // little-endian, as the record's
    for (size_t i = 0; i < points.size(); ++i) {
        const int32_t xy[2] = {points[i].x, points[i].y};
        std::memcpy(p + kPolygonHeaderBytes + kPolygonPointBytes * i, xy, sizeof xy);
    }
    GlobalUnlock(h);
    return h;
}

void FillPolys(benchmark::State& state) {
    const std::vector<std::vector<POINT>> polygons = RandomPolygons(Lines(1000), 5);
    std::vector<HGLOBAL> records;
    for (const auto& p : polygons) records.push_back(PolygonRecord(p));
    WindowPort ours;
    CairoCanvas theirs(Width(), Height());
    // The device's polygon fill and cairo's default rule agree: winding.
    SetPolyFillMode(ours.port.dc, WINDING);
    const Pattern black = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    SideBySide(
        state, "cairo",
        [&] {
            for (HGLOBAL h : records) ML_FillPoly(&ours.port, h, &black);
        },
        [&] {
            for (const auto& p : polygons) {
                cairo_move_to(theirs.cr, p[0].x, p[0].y);
                for (size_t i = 1; i < p.size(); ++i) cairo_line_to(theirs.cr, p[i].x, p[i].y);
                cairo_close_path(theirs.cr);
                cairo_fill(theirs.cr);
            }
            cairo_surface_flush(theirs.surface);
        });
    for (HGLOBAL h : records) GlobalFree(h);
}

// Two regions of 1,000 rectangles each (region_grid.h), made by UnionRgn,
// against pixman's regions of the same rectangles.
void CombineRegions(benchmark::State& state, bool difference) {
    using qxbench::GridBox;
    const std::vector<GridBox> a = qxbench::RegionGrid(5, 0), b = qxbench::RegionGrid(7, 10);
    auto ourRegion = [](const std::vector<GridBox>& boxes) {
        HRGN region = NewRgn(), one = NewRgn();
        for (const GridBox& q : boxes) {
            M_SetRectRgn(one, static_cast<int16_t>(q.x), static_cast<int16_t>(q.y),
                         static_cast<int16_t>(q.x + q.w), static_cast<int16_t>(q.y + q.h));
            UnionRgn(region, one, region);
        }
        DisposeRgn(one);
        return region;
    };
    auto pixmanRegion = [](pixman_region32_t* region, const std::vector<GridBox>& boxes) {
        pixman_region32_init(region);
        for (const GridBox& q : boxes)
            pixman_region32_union_rect(region, region, q.x, q.y, static_cast<unsigned>(q.w),
                                       static_cast<unsigned>(q.h));
    };
    HRGN ra = ourRegion(a), rb = ourRegion(b), out = NewRgn();
    pixman_region32_t pa, pb, pout;
    pixmanRegion(&pa, a);
    pixmanRegion(&pb, b);
    pixman_region32_init(&pout);
    SideBySide(
        state, "pixman",
        [&] {
            if (difference)
                DiffRgn(ra, rb, out);
            else
                UnionRgn(ra, rb, out);
            benchmark::DoNotOptimize(out);
        },
        [&] {
            if (difference)
                pixman_region32_subtract(&pout, &pa, &pb);
            else
                pixman_region32_union(&pout, &pa, &pb);
            benchmark::DoNotOptimize(pixman_region32_n_rects(&pout));
        });
    for (HRGN r : {ra, rb, out}) DisposeRgn(r);
    for (pixman_region32_t* r : {&pa, &pb, &pout}) pixman_region32_fini(r);
}

void UnionRegions(benchmark::State& state) {
    CombineRegions(state, false);
}
void DiffRegions(benchmark::State& state) {
    CombineRegions(state, true);
}

}  // namespace

BENCHMARK(ThinLines)->Unit(benchmark::kMillisecond);
BENCHMARK(ThinLinesOnTheDC)->Unit(benchmark::kMillisecond);
BENCHMARK(SweptLines)->Unit(benchmark::kMillisecond);
BENCHMARK(SweptLinesOnTheDC)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintRects)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintRectsOnTheDC)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintOvals)->Unit(benchmark::kMillisecond);
BENCHMARK(FillPolys)->Unit(benchmark::kMillisecond);
BENCHMARK(UnionRegions)->Unit(benchmark::kMillisecond);
BENCHMARK(DiffRegions)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
