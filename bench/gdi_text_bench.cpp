// Text against cairo and FreeType, side by side in one run: each benchmark
// alternates our call and the reference's on the same input, timing each on
// its own; the counters give microseconds per run of all lines and the ratio.
//
// - TextOutA of 2,000 lines of 80 characters in Arial at 12 points (16
//   pixels at 96 dpi) onto a 1024 x 768 32-bit bitmap, against cairo drawing
//   the same lines from the same file (cairo-ft, CAIRO_ANTIALIAS_NONE) onto a
//   1024 x 768 RGB24 image (target: ratio at most 1.5);
// - GetTextExtentPoint32A of the same lines, against FreeType alone: the
//   face sized once, FT_Get_Advance summed per character, unhinted like our
//   advances, which takes its fast path (target: ratio at
//   most 1).
//
// QX_BENCH_QUICK set: 50 lines, so that a run under ctest stays short.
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
#include "win/gdi.h"

namespace {

using qxbench::SideBySide;

constexpr int kPixels = 16;  // 12 points at 96 dpi
constexpr int kWidth = 1024, kHeight = 768;

// Lines of 80 characters: words of 2 to 9 letters, some capitalised, and
// punctuation, from a fixed sequence.
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        const int count = std::getenv("QX_BENCH_QUICK") ? 50 : 2000;
        std::vector<std::string> out;
        unsigned seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        for (int i = 0; i < count; ++i) {
            std::string line;
            while (line.size() < 80) {
                const int length = 2 + static_cast<int>(next() % 8);
                for (int k = 0; k < length; ++k) {
                    char c = static_cast<char>('a' + next() % 26);
                    if (k == 0 && next() % 5 == 0) c = static_cast<char>(c - 'a' + 'A');
                    line += c;
                }
                if (next() % 7 == 0) line += ",.;:!?"[next() % 6];
                line += ' ';
            }
            line.resize(80);
            out.push_back(line);
        }
        return out;
    }();
    return lines;
}

std::string ArialFile() {
    return plat::fonts::FacesFor(plat::fonts::Device{}).front()->files[plat::fonts::kRegular];
}

struct Ours {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HFONT font =
        CreateFontA(-kPixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    Ours() {
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        SelectObject(dc, bitmap);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
};

void BM_TextOut(benchmark::State& state) {
    Ours ours;
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, ArialFile().c_str(), 0, &face);
    {  // cairo lets go of the face before FreeType closes it
        qxbench::CairoText theirs(face, kWidth, kHeight, kPixels);
        cairo_t* cr = theirs.cr;
        cairo_surface_t* surface = theirs.surface;
        const std::vector<std::string>& lines = Lines();
        SideBySide(
            state, "cairo",
            [&] {
                int y = 0;
                for (const std::string& line : lines) {
                    TextOutA(ours.dc, 0, y, line.data(), static_cast<int>(line.size()));
                    y = (y + kPixels + 3) % (kHeight - 2 * kPixels);
                }
            },
            [&] {
                int y = 0;
                for (const std::string& line : lines) {
                    cairo_move_to(cr, 0, y + kPixels);
                    cairo_show_text(cr, line.c_str());
                    y = (y + kPixels + 3) % (kHeight - 2 * kPixels);
                }
                cairo_surface_flush(surface);
            });
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_TextOut)->Unit(benchmark::kMillisecond);

void BM_TextExtent(benchmark::State& state) {
    Ours ours;
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, ArialFile().c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, kPixels);
    const std::vector<std::string>& lines = Lines();
    long sink = 0;
    SideBySide(
        state, "freetype",
        [&] {
            for (const std::string& line : lines) {
                SIZE size{};
                GetTextExtentPoint32A(ours.dc, line.data(), static_cast<int>(line.size()), &size);
                sink += size.cx;
            }
        },
        [&] {
            for (const std::string& line : lines) {
                FT_Fixed total = 0;
                for (unsigned char c : line) {
                    FT_Fixed advance = 0;
                    FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING, &advance);
                    total += advance;
                }
                sink += total >> 16;
            }
        });
    benchmark::DoNotOptimize(sink);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_TextExtent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
