// Drawings the metafile tests make both directly and through a metafile:
// each is a sequence of calls on a DC that makes and deletes its own
// objects, as a program's drawing code would.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "plat/ui.h"
#include "win/gdi.h"

namespace qxtest {

using Drawing = std::function<void(HDC)>;

constexpr int kCanvas = 64;

// A 32-bit memory DC of kCanvas x kCanvas, white.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kCanvas, kCanvas, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Canvas() { PatBlt(dc, 0, 0, kCanvas, kCanvas, WHITENESS); }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    plat::Image Image() const { return *plat::ImageOfDC(dc); }
};

inline HMETAFILE Record(const Drawing& draw, const char* file = nullptr) {
    HDC meta = CreateMetaFileA(file);
    draw(meta);
    return CloseMetaFile(meta);
}

// A packed 4-bit DIB of w x h with a 16-entry table, its pixels a pattern.
inline std::vector<uint8_t> PackedDib4(int w, int h) {
    BITMAPINFOHEADER header{sizeof header, w, h, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
    const size_t stride = (static_cast<size_t>(w) * 4 + 31) / 32 * 4;
    std::vector<uint8_t> out(sizeof header + 16 * 4 + stride * static_cast<size_t>(h));
    std::memcpy(out.data(), &header, sizeof header);
    for (int i = 0; i < 16; ++i) {
        const RGBQUAD q{BYTE(i * 16), BYTE(255 - i * 16), BYTE(i * 40 % 256), 0};
        std::memcpy(out.data() + sizeof header + 4 * static_cast<size_t>(i), &q, 4);
    }
    for (size_t i = sizeof header + 64; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 37 + 11);
    return out;
}

// A packed 24-bit DIB of w x h (no table): a checkerboard of two colours
// in squares of `square` pixels.
inline std::vector<uint8_t> PackedDib24(int w, int h, int square) {
    const uint8_t colours[2][3] = {{20, 80, 200}, {220, 160, 30}};
    BITMAPINFOHEADER header{sizeof header, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> out(sizeof header + stride * static_cast<size_t>(h));
    std::memcpy(out.data(), &header, sizeof header);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[sizeof header + static_cast<size_t>(y) * stride + static_cast<size_t>(x * 3 + c)] =
                    colours[(x / square + y / square) % 2][c];
    return out;
}

inline const BITMAPINFO* InfoOf(const std::vector<uint8_t>& dib) {
    return reinterpret_cast<const BITMAPINFO*>(dib.data());
}
inline const void* BitsOf(const std::vector<uint8_t>& dib) {
    return dib.data() + sizeof(BITMAPINFOHEADER) + 64;
}

// Lines, shapes, polygons, a DIB, a pattern brush, a clip and saved states:
// what outside renderers can draw (no text).
inline void SceneWithoutText(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 160));
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, hatch);
    MoveToEx(dc, 2, 2, nullptr);
    LineTo(dc, 60, 10);
    Rectangle(dc, 4, 14, 24, 30);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 28, 14, 60, 34);
    SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    const POINT star[] = {{10, 36}, {20, 62}, {2, 46}, {18, 46}, {0, 62}};
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
    // One colour: outside renderers smooth the edges between colours.
    const std::vector<uint8_t> dib = PackedDib24(12, 10, 16);
    StretchDIBits(dc, 24, 38, 12, 10, 0, 0, 12, 10, dib.data() + sizeof(BITMAPINFOHEADER), InfoOf(dib),
                  DIB_RGB_COLORS, SRCCOPY);
    // Squares of 2: the same pattern wherever a renderer starts the tiles.
    const std::vector<uint8_t> tile = PackedDib24(8, 8, 2);
    HBRUSH patterned = CreateDIBPatternBrushPt(tile.data(), DIB_RGB_COLORS);
    SaveDC(dc);
    IntersectClipRect(dc, 40, 36, 60, 60);
    SelectObject(dc, patterned);
    SetTextColor(dc, RGB(0, 128, 0));
    PatBlt(dc, 36, 36, 28, 28, PATCOPY);
    SaveDC(dc);
    IntersectClipRect(dc, 36, 36, 56, 56);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, 38, 38, 62, 62, 8, 8);
    RestoreDC(dc, -1);
    Pie(dc, 40, 44, 60, 62, 60, 53, 40, 53);
    RestoreDC(dc, -1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(hatch);
    DeleteObject(patterned);
}

}  // namespace qxtest
