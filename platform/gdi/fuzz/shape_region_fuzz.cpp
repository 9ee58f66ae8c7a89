// Fuzz target: the region creators given point lists and counts as callers
// read them from stored data. Each call either refuses its input or makes a
// region holding exactly the pixels the matching shape fills on a 32 x 32
// surface with the null pen.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "plat/ui.h"
#include "win/gdi.h"

const long kFuzzReplayRuns = 3000;

namespace {

// The input: what to make, then counts, then 16-bit coordinates (a set
// flag bit pushes a coordinate past the accepted range).
struct Header {
    uint8_t kind;   // 0 polygon, 1 poly-polygon, 2 ellipse, 3 rounded rectangle
    uint8_t mode;   // the fill mode as given
    uint8_t polygons;
    uint8_t far;    // bit i: coordinate i is made huge
};
constexpr int kSide = 32;

HDC surface;

void Check(HRGN rgn, bool drew) {
    if (!rgn) return;
    if (drew) {
        HRGN visible = CreateRectRgn(0, 0, kSide, kSide);
        CombineRgn(rgn, rgn, visible, RGN_AND);
        DeleteObject(visible);
        const auto image = plat::ImageOfDC(surface);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if ((image->At(x, y) == 0) != (PtInRegion(rgn, x, y) != FALSE)) std::abort();
    }
    DeleteObject(rgn);
}

std::vector<uint8_t> Input(Header h, const std::vector<int8_t>& counts, const std::vector<int16_t>& coords) {
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    for (const int8_t c : counts) out.push_back(static_cast<uint8_t>(c));
    for (const int16_t v : coords) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
    }
    return out;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {
        Input(Header{0, ALTERNATE, 1, 0}, {6}, {10, 12, 10, 10, 13, 10, 23, 30, 23, 32, 20, 32}),
        Input(Header{1, WINDING, 2, 0}, {3, 4}, {0, 0, 40, 0, 0, 40, 5, 5, 60, 5, 60, 60, 5, 60}),
        Input(Header{0, WINDING, 1, 2}, {3}, {0, 0, 1, 0, 0, 1}),
        Input(Header{2, 0, 0, 0}, {}, {3, 4, 50, 33}),
        Input(Header{3, 0, 0, 0}, {}, {-5, 2, 70, 40, 12, 9}),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    HDC screen = GetDC(nullptr);
    surface = CreateCompatibleDC(screen);
    SelectObject(surface, CreateCompatibleBitmap(screen, kSide, kSide));
    ReleaseDC(nullptr, screen);
    SelectObject(surface, GetStockObject(NULL_PEN));
    SelectObject(surface, GetStockObject(BLACK_BRUSH));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Header h;
    if (size < sizeof h) return 0;
    std::memcpy(&h, data, sizeof h);
    size_t at = sizeof h;
    const int polygons = h.kind == 1 ? h.polygons % 5 : h.kind == 0 ? 1 : 0;
    std::vector<INT> counts;
    for (int i = 0; i < polygons && at < size; ++i) counts.push_back(static_cast<int8_t>(data[at++]) % 24);
    std::vector<int32_t> coords;
    for (; at + 1 < size && coords.size() < 200; at += 2) {
        int32_t v = static_cast<int16_t>(data[at] | data[at + 1] << 8);
        if (coords.size() < 8 && (h.far >> coords.size() & 1)) v = v < 0 ? v - (1 << 28) : v + (1 << 28);
        coords.push_back(v);
    }
    PatBlt(surface, 0, 0, kSide, kSide, WHITENESS);
    SetPolyFillMode(surface, h.mode);
    if (h.kind <= 1) {
        // The points the counts name, when the input holds that many.
        size_t needed = 0;
        for (const INT c : counts) needed += c > 0 ? static_cast<size_t>(c) : 0;
        if (counts.empty() || needed * 2 > coords.size()) return 0;
        std::vector<POINT> points;
        for (size_t i = 0; i < needed; ++i) points.push_back(POINT{coords[2 * i], coords[2 * i + 1]});
        const bool drew = (h.mode == ALTERNATE || h.mode == WINDING) &&
                          PolyPolygon(surface, points.data(), counts.data(), static_cast<int>(counts.size()));
        Check(h.kind == 0 ? CreatePolygonRgn(points.data(), counts[0], h.mode)
                          : CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int>(counts.size()), h.mode),
              drew);
    } else if (coords.size() >= 4) {
        const bool rounded = h.kind == 3 && coords.size() >= 6;
        const int w = rounded ? coords[4] : 0, ht = rounded ? coords[5] : 0;
        const bool drew = rounded ? RoundRect(surface, coords[0], coords[1], coords[2], coords[3], w, ht)
                                  : Ellipse(surface, coords[0], coords[1], coords[2], coords[3]);
        Check(rounded ? CreateRoundRectRgn(coords[0], coords[1], coords[2], coords[3], w, ht)
                      : CreateEllipticRgn(coords[0], coords[1], coords[2], coords[3]),
              drew);
    }
    return 0;
}
