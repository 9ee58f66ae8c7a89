// Styled text, side by side in one run (side_by_side.h), over the runs of
// text_runs.h in Arial 12 points:
// - OTBTextWidth of the runs cycling four styles with extended flags
//   (strike-through, small capitals, superscript, word underline; all four
//   cached) against FreeType alone summing FT_Get_Advance over the same
//   glyphs of the same Liberation file at the same pixel sizes (target: at
//   most 0.5x);
// - the same with six styles rotating, so that every run misses the cache
//   (printed besides, no target);
// - OTBDrawStringPtr of the runs in the four styles against cairo-ft
//   drawing the same glyphs (CAIRO_ANTIALIAS_NONE) with its own rectangles
//   for the underline and strike-through (target: within 2x).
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
#include "toolbox/text_editor.h"
#include "toolbox/text_measure.h"

namespace {

using namespace qxbench;

// The styles and the pixel size each measures at (12 points at 96 dpi is
// 16 pixels; superscript's 7 points are 9).
struct Style {
    uint16_t face;
    int pixels;
};
constexpr Style kCached[] = {
    {kStrikeThrough, 16}, {kSmallCaps, 16}, {kSuperscript, 9}, {kWordUnderline, 16}};
constexpr Style kRotating[] = {{kStrikeThrough, 16}, {kSmallCaps, 16}, {kSuperscript, 9},
                               {kWordUnderline, 16}, {kSubscript, 9},  {kDoubleUnderline, 16}};

// Arial 12 on a window port that the editor's current-port variable names.
struct StyledPort : ArialPort {
    GrafPtr current = &port;
    StyledPort() { ML_QTEInit(&current, nullptr, nullptr, 0, 0); }
    ~StyledPort() { ReleaseMetricCache(); }
};

template <size_t N>
void MeasureAgainstFreeType(benchmark::State& state, const Style (&styles)[N]) {
    StyledPort ours;
    FreeType ft;
    const std::vector<Run>& runs = Runs();
    std::vector<std::vector<FT_UInt>> glyphs;
    for (const Run& run : runs) {
        std::vector<FT_UInt> g;
        for (FT_UInt code : CodesOf(run)) g.push_back(FT_Get_Char_Index(ft.face, code));
        glyphs.push_back(g);
    }
    long sink = 0;
    SideBySide(
        state, "freetype",
        [&] {
            for (size_t i = 0; i < runs.size(); ++i)
                sink += OTBTextWidth(runs[i].mac.data(), 0, int16_t(runs[i].mac.size()),
                                     &styles[i % N].face);
        },
        [&] {
            for (size_t i = 0; i < glyphs.size(); ++i) {
                FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(styles[i % N].pixels));
                FT_Fixed total = 0;
                for (FT_UInt glyph : glyphs[i]) {
                    FT_Fixed advance = 0;
                    FT_Get_Advance(ft.face, glyph, FT_LOAD_NO_HINTING, &advance);
                    total += advance;
                }
                sink += total >> 16;
            }
        });
    benchmark::DoNotOptimize(sink);
}

void BM_StyledWidthCached(benchmark::State& state) {
    MeasureAgainstFreeType(state, kCached);
}
BENCHMARK(BM_StyledWidthCached)->Unit(benchmark::kMillisecond);

void BM_StyledWidthMisses(benchmark::State& state) {
    MeasureAgainstFreeType(state, kRotating);
}
BENCHMARK(BM_StyledWidthMisses)->Unit(benchmark::kMillisecond);

void BM_StyledDraw(benchmark::State& state) {
    StyledPort ours;
    FreeType ft;
    CairoText theirs(ft.face, kWidth, kHeight, kPixels);
    cairo_t* cr = theirs.cr;
    const std::vector<Run>& runs = Runs();
    std::vector<std::vector<uint8_t>> strings;
    for (const Run& run : runs) {
        std::vector<uint8_t> s{uint8_t(run.mac.size())};
        s.insert(s.end(), run.mac.begin(), run.mac.end());
        strings.push_back(s);
    }
    SideBySide(
        state, "cairo",
        [&] {
            int y = 0;
            for (size_t i = 0; i < strings.size(); ++i) {
                const Rect rect{0, int16_t(y), kWidth, int16_t(y + kPixels + 4)};
                OTBDrawStringPtr(strings[i].data(), &rect, 0, kPixels + 4, kPixels,
                                 &kCached[i % 4].face, ours.port.txFont, 1, 0, 0);
                y = (y + kPixels + 3) % (kHeight - 2 * kPixels);
            }
        },
        [&] {
            int y = 0;
            for (size_t i = 0; i < runs.size(); ++i) {
                const Style& s = kCached[i % 4];
                cairo_set_font_size(cr, s.pixels);
                const double baseline = y + kPixels - (s.pixels < kPixels ? kPixels / 2 : 0);
                cairo_move_to(cr, 0, baseline);
                cairo_show_text(cr, runs[i].utf8.c_str());
                double x = 0, unused = 0;
                cairo_get_current_point(cr, &x, &unused);
                const double line = s.face == kStrikeThrough ? baseline - 5 : baseline + 1;
                cairo_rectangle(cr, 0, line, x, 1);
                cairo_fill(cr);
                y = (y + kPixels + 3) % (kHeight - 2 * kPixels);
            }
            cairo_surface_flush(theirs.surface);
        });
}
BENCHMARK(BM_StyledDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
