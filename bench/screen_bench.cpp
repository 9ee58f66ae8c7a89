// The window layer's screen against pixman, side by side in one run (the
// counters give microseconds per operation and their ratio; target: at most
// 1.2):
//
// - composing a 1024 x 768 screen of 12 overlapping top-level windows after
//   full damage (plat::ComposeScreen against pixman_image_composite32 with
//   PIXMAN_OP_SRC of the same surfaces, bottom to top, over the desktop
//   colour);
// - ScrollWindowEx of an 800 x 600 client by 16 rows against pixman_blt of
//   the same pixels.
//
// QX_BENCH_QUICK set: the same, so that the run under ctest covers both.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "plat/ui.h"
#include "side_by_side.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace {

using qxbench::SideBySide;

HWND Window(RECT r) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QxBenchScreen";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "QxBenchScreen", "", WS_POPUP | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
}

void ComposeTwelve(benchmark::State& state) {
    std::vector<HWND> windows;
    std::vector<plat::Image> surfaces;
    std::vector<RECT> places;
    for (int i = 0; i < 12; ++i) {
        const RECT r{(i % 4) * 220 - 40, (i / 4) * 220 - 30, (i % 4) * 220 + 400,
                     (i / 4) * 220 + 330};
        windows.push_back(Window(r));
        places.push_back(r);
    }
    for (HWND w : windows) surfaces.push_back(*plat::CaptureWindow(w));
    std::vector<uint32_t> screen(1024 * 768);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, 1024, 768, screen.data(), 1024 * 4);
    std::vector<pixman_image_t*> srcs;
    for (plat::Image& s : surfaces)
        srcs.push_back(pixman_image_create_bits(PIXMAN_x8r8g8b8, s.width, s.height, s.pixels.data(),
                                                s.width * 4));
    pixman_color_t teal{0, 0x8080, 0x8080, 0xFFFF};
    pixman_rectangle16_t all{0, 0, 1024, 768};
    SideBySide(
        state, "pixman", [] { plat::ComposeScreen(true); },
        [&] {
            pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &teal, 1, &all);
            for (size_t i = 0; i < srcs.size(); ++i)
                pixman_image_composite32(
                    PIXMAN_OP_SRC, srcs[i], nullptr, dst, 0, 0, 0, 0, places[i].left, places[i].top,
                    places[i].right - places[i].left, places[i].bottom - places[i].top);
        });
    for (pixman_image_t* s : srcs) pixman_image_unref(s);
    pixman_image_unref(dst);
    for (HWND w : windows) DestroyWindow(w);
}
BENCHMARK(ComposeTwelve)->Unit(benchmark::kMicrosecond);

void Scroll16Rows(benchmark::State& state) {
    HWND w = Window({0, 0, 800, 600});
    std::vector<uint32_t> pixels(800 * 600, 0x123456);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    SideBySide(
        state, "pixman", [&] { ScrollWindowEx(w, 0, -16, nullptr, nullptr, update, nullptr, 0); },
        [&] {
            auto* p = reinterpret_cast<uint32_t*>(pixels.data());
            pixman_blt(p, p, 800, 800, 32, 32, 0, 16, 0, 0, 800, 584);
        });
    DeleteObject(update);
    DestroyWindow(w);
}
BENCHMARK(Scroll16Rows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
