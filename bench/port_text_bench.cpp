// Text through a window port, side by side in one run (side_by_side.h):
// - ML_DrawText of 2,000 runs of 80 characters in the Macintosh character
//   set (letters, punctuation and accented letters), Arial 12 points, on a
//   1024 x 768 window port, against cairo drawing the same glyphs from the
//   same Liberation file (cairo-ft, CAIRO_ANTIALIAS_NONE) on an RGB24 image
//   of that size (target: within 2x);
// - ML_TextWidth of the same runs against FreeType alone: the face sized
//   once, FT_Get_Advance summed per character (target: no slower, 1x).
//
// QX_BENCH_QUICK set: 50 runs, so that a run under ctest stays short.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <string>
#include <vector>

#include "cairo_text.h"
#include "side_by_side.h"
#include "text_runs.h"
#include "win/gdi.h"

namespace {

using namespace qxbench;

void BM_PortDrawText(benchmark::State& state) {
    ArialPort ours;
    FreeType ft;
    qxbench::CairoText theirs(ft.face, kWidth, kHeight, kPixels);
    cairo_t* cr = theirs.cr;
    cairo_surface_t* surface = theirs.surface;
    const std::vector<Run>& runs = Runs();
    SideBySide(
        state, "cairo",
        [&] {
            int y = kPixels;
            for (const Run& run : runs) {
                ML_MoveTo(&ours.port, 0, static_cast<int16_t>(y));
                ML_DrawText(&ours.port, run.mac.data(), 0, static_cast<int16_t>(run.mac.size()));
                y = (y + kPixels + 3) % (kHeight - 2 * kPixels) + kPixels;
            }
        },
        [&] {
            int y = kPixels;
            for (const Run& run : runs) {
                cairo_move_to(cr, 0, y);
                cairo_show_text(cr, run.utf8.c_str());
                y = (y + kPixels + 3) % (kHeight - 2 * kPixels) + kPixels;
            }
            cairo_surface_flush(surface);
        });
}
BENCHMARK(BM_PortDrawText)->Unit(benchmark::kMillisecond);

void BM_PortTextWidth(benchmark::State& state) {
    ArialPort ours;
    FreeType ft;
    FT_Set_Pixel_Sizes(ft.face, 0, kPixels);
    const std::vector<Run>& runs = Runs();
    // FreeType measures the same characters by their Unicode code points.
    std::vector<std::vector<FT_UInt>> glyphs;
    for (const Run& run : runs) glyphs.push_back(CodesOf(run));
    long sink = 0;
    SideBySide(
        state, "freetype",
        [&] {
            for (const Run& run : runs)
                sink += ML_TextWidth(&ours.port, run.mac.data(), 0,
                                     static_cast<int16_t>(run.mac.size()));
        },
        [&] {
            for (const std::vector<FT_UInt>& codes : glyphs) {
                FT_Fixed total = 0;
                for (FT_UInt code : codes) {
                    FT_Fixed advance = 0;
                    FT_Get_Advance(ft.face, FT_Get_Char_Index(ft.face, code), FT_LOAD_NO_HINTING,
                                   &advance);
                    total += advance;
                }
                sink += total >> 16;
            }
        });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PortTextWidth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
