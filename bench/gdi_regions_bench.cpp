// Regions and DIB conversion against pixman, side by side in one run: each
// benchmark alternates our call and pixman's on the same input, timing each
// on its own, so that both see the same machine load; the counters give
// microseconds per operation and their ratio (targets: at most 1 for the
// region operations, 1.2 for the DIB conversion).
//
// - union, intersection and difference (CombineRgn against
//   pixman_region32_union, _intersect, _subtract) of two regions of 1,000
//   rectangles each: 25 bands of 40, the second shifted against the first;
// - a 1024 x 768 24-bit DIB into a 32-bit bitmap (SetDIBits against
//   pixman_image_composite32 with PIXMAN_OP_SRC, r8g8b8 to x8r8g8b8).
//
// QX_BENCH_QUICK set: a 64 x 48 DIB, so that a run under ctest stays short.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "region_grid.h"
#include "side_by_side.h"
#include "win/gdi.h"

namespace {

using qxbench::SideBySide;

using Rect = qxbench::GridBox;
using qxbench::RegionGrid;

HRGN OurRegion(const std::vector<Rect>& rects) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    HRGN one = CreateRectRgn(0, 0, 0, 0);
    for (const Rect& q : rects) {
        SetRectRgn(one, q.x, q.y, q.x + q.w, q.y + q.h);
        CombineRgn(r, r, one, RGN_OR);
    }
    DeleteObject(one);
    return r;
}

void PixmanRegion(pixman_region32_t* r, const std::vector<Rect>& rects) {
    std::vector<pixman_box32_t> boxes;
    for (const Rect& q : rects) boxes.push_back(pixman_box32_t{q.x, q.y, q.x + q.w, q.y + q.h});
    pixman_region32_init_rects(r, boxes.data(), static_cast<int>(boxes.size()));
}

void Combine(benchmark::State& state, int mode) {
    const std::vector<Rect> a = RegionGrid(5, 0), b = RegionGrid(7, 10);
    HRGN ra = OurRegion(a), rb = OurRegion(b), out = CreateRectRgn(0, 0, 0, 0);
    pixman_region32_t pa, pb, pout;
    PixmanRegion(&pa, a);
    PixmanRegion(&pb, b);
    pixman_region32_init(&pout);
    SideBySide(
        state, "pixman", [&] { benchmark::DoNotOptimize(CombineRgn(out, ra, rb, mode)); },
        [&] {
            switch (mode) {
                case RGN_OR:
                    pixman_region32_union(&pout, &pa, &pb);
                    break;
                case RGN_AND:
                    pixman_region32_intersect(&pout, &pa, &pb);
                    break;
                default:
                    pixman_region32_subtract(&pout, &pa, &pb);
                    break;
            }
            benchmark::DoNotOptimize(pixman_region32_n_rects(&pout));
        });
    for (HRGN r : {ra, rb, out}) DeleteObject(r);
    for (pixman_region32_t* r : {&pa, &pb, &pout}) pixman_region32_fini(r);
}

void DibTo32(benchmark::State& state) {
    const bool quick = std::getenv("QX_BENCH_QUICK") != nullptr;
    const int width = quick ? 64 : 1024, height = quick ? 48 : 768;
    const int stride = width * 3;  // a multiple of 4 at these widths
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * height);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 7 + i / 3);
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    std::vector<uint32_t> target(static_cast<size_t>(width) * height);
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_r8g8b8, width, height, reinterpret_cast<uint32_t*>(bits.data()), stride);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, target.data(), width * 4);
    SideBySide(
        state, "pixman",
        [&] {
            benchmark::DoNotOptimize(SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height),
                                               bits.data(), &info, DIB_RGB_COLORS));
        },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width,
                                     height);
            benchmark::DoNotOptimize(target.data());
        });
    pixman_image_unref(src);
    pixman_image_unref(dst);
    DeleteObject(bitmap);
}

}  // namespace

BENCHMARK_CAPTURE(Combine, union, RGN_OR);
BENCHMARK_CAPTURE(Combine, intersection, RGN_AND);
BENCHMARK_CAPTURE(Combine, difference, RGN_DIFF);
BENCHMARK(DibTo32);
BENCHMARK_MAIN();
