// Lines drawn through a window port, side by side in one run
// (side_by_side.h); target: within 2x of cairo.
//
// On an 800 x 600 window port (the platform's 32-bit window surface):
// - 100,000 thin lines (ML_MoveTo, ML_LineTo with the 1 x 1 black pen)
//   against cairo stroking the same segments one by one, one pixel wide;
// - 20,000 swept lines of the 3 x 2 pen against cairo filling the same
//   hexagons one by one;
// both with CAIRO_ANTIALIAS_NONE on an RGB24 image surface of the window's
// size. The same work done by MoveToEx and LineTo, and by Polygon, directly
// on the port's DC is timed as well ("dc"; no target): what the port adds.
//
// QX_BENCH_QUICK set: a 128 x 96 window and a tenth of the lines.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "cairo_canvas.h"
#include "graphics/swept_lines.h"
#include "side_by_side.h"
#include "toolbox/ports.h"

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

// A visible window with a port on it, and the object cache.
struct WindowPort {
    HWND window;
    GrafPort port{};
    WindowPort() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "QxBenchPort";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "QxBenchPort", "", WS_POPUP | WS_VISIBLE, 0, 0, Width(),
                                 Height(), nullptr, nullptr, nullptr, nullptr);
        QDrawCacheInit();
        port.window = window;
        ML_OpenPort(&port);
    }
    ~WindowPort() {
        ClosePort(&port);
        QDrawCacheClose();
        DestroyWindow(window);
    }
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

}  // namespace

BENCHMARK(ThinLines)->Unit(benchmark::kMillisecond);
BENCHMARK(ThinLinesOnTheDC)->Unit(benchmark::kMillisecond);
BENCHMARK(SweptLines)->Unit(benchmark::kMillisecond);
BENCHMARK(SweptLinesOnTheDC)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
