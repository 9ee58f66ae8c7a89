// Raster output against pixman and cairo, side by side in one run
// (side_by_side.h); targets: within 1.2x of pixman, within 1.5x of cairo.
//
// On 1024 x 768 32-bit surfaces, against pixman:
// - FillRect with a solid brush (pixman_image_fill_rectangles, OP_SRC);
// - FillRect with an 8 x 8 pattern brush (composite OP_SRC of a repeating
//   8 x 8 image);
// - BitBlt SRCCOPY (composite OP_SRC, x8r8g8b8 to x8r8g8b8);
// - BitBlt of a monochrome bitmap onto colour (composite OP_SRC, a1 to
//   x8r8g8b8);
// - StretchBlt doubling 512 x 384 (COLORONCOLOR; a nearest-filter transform
//   scaling by 2).
// Against cairo with CAIRO_ANTIALIAS_NONE on an RGB24 surface of the same
// size: 10,000 random one-pixel lines (one stroked path), 1,000 filled
// ellipses and 1,000 filled ten-point polygons.
//
// QX_BENCH_QUICK set: 128 x 96 surfaces and a tenth of the shapes.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "cairo_canvas.h"
#include "side_by_side.h"
#include "win/gdi.h"

namespace {

using qxbench::CairoCanvas;
using qxbench::SideBySide;

// Only the variable's presence counts: an empty value or "0" also turns quick mode on. Width,
// Height and Shapes all read it afresh, so changing it during a run would give surfaces and point
// sets of different sizes.
bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}
int Width() {
    return Quick() ? 128 : 1024;
}
int Height() {
    return Quick() ? 96 : 768;
}
// Integer division: 10000 becomes 1000 and 1000 becomes 100, while a count below ten would become
// 0.
int Shapes(int n) {
    return Quick() ? n / 10 : n;
}

// A memory DC on a 32-bit (or monochrome) bitmap.
struct Surface {
    HDC dc;
    HBITMAP bitmap;
    // Leaves the bitmap selected and painted white, so drawing can start at once and no benchmark
    // reads undefined pixels.
    Surface(int w, int h, bool mono = false) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // The colour bitmap is made from the screen DC, not from dc: a new memory DC holds a 1 x 1
        // monochrome bitmap, and a bitmap compatible with that would be monochrome too.
        bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    // The DC goes first, because GDI does not delete a bitmap that is still selected into a DC.
    ~Surface() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// A pixman image with its own pixels.
struct Pix {
    // The image draws straight into this vector and holds no copy, so the vector must not be
    // resized while the image lives. The destructor body releases the image before the vector is
    // freed.
    std::vector<uint32_t> pixels;
    pixman_image_t* image;
    Pix(int w, int h, pixman_format_code_t format = PIXMAN_x8r8g8b8) {
        // Bytes per row, which pixman wants as a multiple of 4. One-bit rows round up to whole
        // 32-bit words: 1024 pixels take 128 bytes, and 33 pixels would take 8.
        const int stride = PIXMAN_FORMAT_BPP(format) == 1 ? (w + 31) / 32 * 4 : w * 4;
        // In a 32-bit image this word is one flat colour; in an a1 image the same word gives
        // alternating runs of eight set and eight clear bits.
        pixels.assign(static_cast<size_t>(stride / 4) * static_cast<size_t>(h), 0x00FF00FF);
        image = pixman_image_create_bits(format, w, h, pixels.data(), stride);
    }
    ~Pix() { pixman_image_unref(image); }
};

void FillSolid(benchmark::State& state) {
    const int w = Width(), h = Height();
    Surface ours(w, h);
    Pix theirs(w, h);
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    const RECT all{0, 0, w, h};
    // Pixman takes 16 bits per channel, so each byte of the brush colour is doubled: 10 is 0x0A
    // and becomes 0x0A0A, 200 becomes 0xC8C8 and 30 becomes 0x1E1E.
    const pixman_color_t colour{0x0A0A, 0xC8C8, 0x1E1E, 0xFFFF};
    const pixman_rectangle16_t rect{0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
    SideBySide(
        state, "pixman", [&] { FillRect(ours.dc, &all, brush); },
        [&] { pixman_image_fill_rectangles(PIXMAN_OP_SRC, theirs.image, &colour, 1, &rect); });
    DeleteObject(brush);
}

void FillPattern(benchmark::State& state) {
    const int w = Width(), h = Height();
    Surface ours(w, h), tile(8, 8);
    // As 3 and 8 share no factor, the eight pixels fall in eight different rows: 0, 3, 6, 1, 4, 7,
    // 2, 5. The red part rises from 0 to 210.
    for (int i = 0; i < 8; ++i) SetPixel(tile.dc, i, (i * 3) % 8, RGB(i * 30, 0, 200));
    HBRUSH brush = CreatePatternBrush(tile.bitmap);
    Pix theirs(w, h), pattern(8, 8);
    // Without the repeat, pixels outside the 8 x 8 source would read as transparent, and the
    // composite would not tile the surface.
    pixman_image_set_repeat(pattern.image, PIXMAN_REPEAT_NORMAL);
    const RECT all{0, 0, w, h};
    SideBySide(
        state, "pixman", [&] { FillRect(ours.dc, &all, brush); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, pattern.image, nullptr, theirs.image, 0, 0, 0,
                                     0, 0, 0, w, h);
        });
    DeleteObject(brush);
}

void CopyBlt(benchmark::State& state) {
    const int w = Width(), h = Height();
    Surface ours(w, h), source(w, h);
    Pix theirs(w, h), from(w, h);
    SideBySide(
        state, "pixman", [&] { BitBlt(ours.dc, 0, 0, w, h, source.dc, 0, 0, SRCCOPY); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, from.image, nullptr, theirs.image, 0, 0, 0, 0,
                                     0, 0, w, h);
        });
}

void MonoToColour(benchmark::State& state) {
    const int w = Width(), h = Height();
    Surface ours(w, h), mono(w, h, true);
    // Rows 0, 3, 6 and so on turn black and the others keep the white of the constructor, so the
    // source holds both bit values.
    for (int y = 0; y < h; y += 3) PatBlt(mono.dc, 0, y, w, 1, BLACKNESS);
    Pix theirs(w, h), mask(w, h, PIXMAN_a1);
    SideBySide(
        state, "pixman", [&] { BitBlt(ours.dc, 0, 0, w, h, mono.dc, 0, 0, SRCCOPY); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, mask.image, nullptr, theirs.image, 0, 0, 0, 0,
                                     0, 0, w, h);
        });
}

void StretchDouble(benchmark::State& state) {
    const int w = Width(), h = Height();
    Surface ours(w, h), source(w / 2, h / 2);
    // The stretch mode belongs to the destination DC. COLORONCOLOR drops or repeats pixels without
    // blending, which is what the nearest filter does on the other side.
    SetStretchBltMode(ours.dc, COLORONCOLOR);
    Pix theirs(w, h), from(w / 2, h / 2);
    pixman_transform_t half;
    // A pixman transform maps destination coordinates back to the source, so doubling needs 0.5:
    // destination pixels 10 and 11 both read source pixel 5.
    pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(from.image, &half);
    pixman_image_set_filter(from.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    SideBySide(
        state, "pixman",
        [&] { StretchBlt(ours.dc, 0, 0, w, h, source.dc, 0, 0, w / 2, h / 2, SRCCOPY); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, from.image, nullptr, theirs.image, 0, 0, 0, 0,
                                     0, 0, w, h);
        });
}

// A cairo RGB24 surface drawing black without antialiasing.
std::vector<POINT> RandomPoints(size_t n, unsigned seed) {
    // The fixed seed gives the same points in each run of the same size; the callers pass
    // different seeds, so their shapes differ. The braces below fix the order of the draws, x
    // before y, and the remainders keep points inside the surface.
    std::mt19937 rng(seed);
    std::vector<POINT> out(n);
    for (POINT& p : out)
        p = POINT{static_cast<LONG>(rng() % static_cast<unsigned>(Width())),
                  static_cast<LONG>(rng() % static_cast<unsigned>(Height()))};
    return out;
}

void Lines(benchmark::State& state) {
    const size_t n = static_cast<size_t>(Shapes(10000));
    // Line i runs from point 2i to point 2i + 1, hence two points per line; both sides read the
    // same array.
    const std::vector<POINT> ends = RandomPoints(2 * n, 1);
    Surface ours(Width(), Height());
    SelectObject(ours.dc, GetStockObject(BLACK_PEN));
    CairoCanvas theirs(Width(), Height());
    SideBySide(
        state, "cairo",
        [&] {
            for (size_t i = 0; i < n; ++i) {
                MoveToEx(ours.dc, ends[2 * i].x, ends[2 * i].y, nullptr);
                LineTo(ours.dc, ends[2 * i + 1].x, ends[2 * i + 1].y);
            }
        },
        [&] {
            for (size_t i = 0; i < n; ++i) {
                // Cairo's whole coordinates lie on pixel edges, so 0.5 moves each end to the
                // centre of the pixel that GDI addresses.
                cairo_move_to(theirs.cr, ends[2 * i].x + 0.5, ends[2 * i].y + 0.5);
                cairo_line_to(theirs.cr, ends[2 * i + 1].x + 0.5, ends[2 * i + 1].y + 0.5);
            }
            // One stroke draws all the lines gathered above and also clears the path, so the next
            // call starts from an empty one.
            cairo_stroke(theirs.cr);
            // Makes cairo finish any pending drawing inside the timed call.
            cairo_surface_flush(theirs.surface);
        });
}

void Ellipses(benchmark::State& state) {
    const size_t n = static_cast<size_t>(Shapes(1000));
    const std::vector<POINT> corners = RandomPoints(2 * n, 2);
    Surface ours(Width(), Height());
    // With no pen only the interior is drawn, matching cairo, which fills without an outline.
    SelectObject(ours.dc, GetStockObject(NULL_PEN));
    SelectObject(ours.dc, GetStockObject(BLACK_BRUSH));
    CairoCanvas theirs(Width(), Height());
    SideBySide(
        state, "cairo",
        [&] {
            for (size_t i = 0; i < n; ++i)
                Ellipse(ours.dc, corners[2 * i].x, corners[2 * i].y, corners[2 * i + 1].x,
                        corners[2 * i + 1].y);
        },
        [&] {
            for (size_t i = 0; i < n; ++i) {
                const POINT a = corners[2 * i], b = corners[2 * i + 1];
                // The two random corners come in any order, hence the absolute values. Corners
                // (300, 50) and (100, 150) give radii 100 and 50 around the centre (200, 100).
                const double rx = std::abs(b.x - a.x) / 2.0, ry = std::abs(b.y - a.y) / 2.0;
                // Radii are multiples of 0.5, so this skips just the boxes of zero width or
                // height. Scaling by zero would put the cairo context into an error state, and
                // later drawing on it would do nothing.
                if (rx < 0.5 || ry < 0.5) continue;
                cairo_save(theirs.cr);
                cairo_translate(theirs.cr, (a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
                cairo_scale(theirs.cr, rx, ry);
                cairo_arc(theirs.cr, 0, 0, 1, 0, 6.283185307179586);
                // The path survives the restore, already placed and scaled, while the matrix
                // returns to what it was; otherwise the scales would pile up from one ellipse to
                // the next.
                cairo_restore(theirs.cr);
                cairo_fill(theirs.cr);
            }
            cairo_surface_flush(theirs.surface);
        });
}

void Polygons(benchmark::State& state) {
    const size_t n = static_cast<size_t>(Shapes(1000));
    const std::vector<POINT> points = RandomPoints(10 * n, 3);
    Surface ours(Width(), Height());
    SelectObject(ours.dc, GetStockObject(NULL_PEN));
    SelectObject(ours.dc, GetStockObject(BLACK_BRUSH));
    CairoCanvas theirs(Width(), Height());
    // Random ten-point polygons cross themselves, so the rule decides which parts are filled.
    // Even-odd matches ALTERNATE, the default polygon mode of a GDI DC.
    cairo_set_fill_rule(theirs.cr, CAIRO_FILL_RULE_EVEN_ODD);
    SideBySide(
        state, "cairo",
        [&] {
            for (size_t i = 0; i < n; ++i) Polygon(ours.dc, &points[10 * i], 10);
        },
        [&] {
            for (size_t i = 0; i < n; ++i) {
                // After a fill the path is empty, and cairo_line_to without a current point acts
                // as a move, so the first corner needs no separate call.
                for (size_t k = 0; k < 10; ++k)
                    cairo_line_to(theirs.cr, points[10 * i + k].x, points[10 * i + k].y);
                cairo_close_path(theirs.cr);
                cairo_fill(theirs.cr);
            }
            cairo_surface_flush(theirs.surface);
        });
}

}  // namespace

BENCHMARK(FillSolid);
BENCHMARK(FillPattern);
BENCHMARK(CopyBlt);
BENCHMARK(MonoToColour);
BENCHMARK(StretchDouble);
BENCHMARK(Lines);
BENCHMARK(Ellipses);
BENCHMARK(Polygons);
// Supplies main, which reads the --benchmark_ flags and runs the functions registered above.
BENCHMARK_MAIN();
