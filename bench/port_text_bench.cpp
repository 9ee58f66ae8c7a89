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

#include <cstdlib>
#include <string>
#include <vector>

#include "cairo_text.h"
#include "fonts/face_table.h"
#include "side_by_side.h"
#include "toolbox/font_table.h"
#include "toolbox/ports.h"
#include "win/gdi.h"
#include "window_port.h"

namespace {

using qxbench::SideBySide;

constexpr int kPixels = 16;  // 12 points at 96 dpi
constexpr int kWidth = 1024, kHeight = 768;

// Accented letters of the Macintosh set and their Unicode code points, for
// cairo, which takes UTF-8.
struct Accented {
    unsigned char mac;
    const char* utf8;
};
constexpr Accented kAccented[] = {{0x8A, "\xC3\xA4"}, {0x9A, "\xC3\xB6"}, {0x9F, "\xC3\xBC"},
                                  {0x8E, "\xC3\xA9"}, {0x88, "\xC3\xA0"}, {0xA7, "\xC3\x9F"}};

struct Run {
    std::string mac, utf8;
};

// Runs of 80 characters: words of 2 to 9 letters, some accented, some
// capitalised, punctuation, from a fixed sequence.
const std::vector<Run>& Runs() {
    static const std::vector<Run> runs = [] {
        const int count = std::getenv("QX_BENCH_QUICK") ? 50 : 2000;
        std::vector<Run> out;
        unsigned seed = 4242;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        for (int i = 0; i < count; ++i) {
            Run run;
            while (run.mac.size() < 80) {
                const int length = 2 + static_cast<int>(next() % 8);
                for (int k = 0; k < length && run.mac.size() < 80; ++k) {
                    if (next() % 9 == 0) {
                        const Accented& a = kAccented[next() % 6];
                        run.mac += static_cast<char>(a.mac);
                        run.utf8 += a.utf8;
                        continue;
                    }
                    char c = static_cast<char>('a' + next() % 26);
                    if (k == 0 && next() % 5 == 0) c = static_cast<char>(c - 'a' + 'A');
                    run.mac += c;
                    run.utf8 += c;
                }
                if (run.mac.size() < 80) {
                    const char c = next() % 7 == 0 ? ",.;:!?"[next() % 6] : ' ';
                    run.mac += c;
                    run.utf8 += c;
                }
            }
            out.push_back(run);
        }
        return out;
    }();
    return runs;
}

std::string ArialFile() {
    return plat::fonts::FacesFor(plat::fonts::Device{}).front()->files[plat::fonts::kRegular];
}

int16_t Arial() {
    const unsigned char name[] = {5, 'A', 'r', 'i', 'a', 'l'};
    int16_t font = 0;
    GetFNum(name, &font);
    return font;
}

// A window port in Arial 12, transparent text.
struct WindowPort : qxbench::WindowPort {
    WindowPort() : qxbench::WindowPort(kWidth, kHeight) {
        InitFonts();
        ML_TextFont(&port, Arial());
        ML_TextSize(&port, 12);
        ML_TextMode(&port, 1);
    }
};

struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeType() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, ArialFile().c_str(), 0, &face);
    }
    ~FreeType() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

void BM_PortDrawText(benchmark::State& state) {
    WindowPort ours;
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
    WindowPort ours;
    FreeType ft;
    FT_Set_Pixel_Sizes(ft.face, 0, kPixels);
    const std::vector<Run>& runs = Runs();
    // FreeType measures the same characters by their Unicode code points.
    std::vector<std::vector<FT_UInt>> glyphs;
    for (const Run& run : runs) {
        std::vector<FT_UInt> g;
        for (size_t i = 0; i < run.utf8.size(); ++i) {
            unsigned long code = static_cast<unsigned char>(run.utf8[i]);
            if (code >= 0xC0)
                code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(run.utf8[++i]) & 0x3F);
            g.push_back(static_cast<FT_UInt>(code));
        }
        glyphs.push_back(g);
    }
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
