// A view of 32-bit pixels (internal to the platform layer): blue, green,
// red, unused, as the uint32 0x00RRGGBB; row 0 is the top row, rows are
// `stride` pixels apart (negative for bits stored bottom-up).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gdi/region.h"
#include "win/gdi.h"

namespace plat::gdi {

struct Surface {
    uint32_t* pixels = nullptr;
    ptrdiff_t stride = 0;
    int width = 0, height = 0;

    uint32_t* Row(int y) const { return pixels + y * stride; }
    uint32_t& At(int x, int y) const { return pixels[y * stride + x]; }
    // Whether every pixel of b lies on the surface (an empty box always does).
    bool Holds(const Box& b) const {
        return b.Empty() || (b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height);
    }
};

constexpr uint32_t kPixelMask = 0x00FFFFFF;

inline uint32_t PixelOf(COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
inline COLORREF ColorOf(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16;
}

// The entry of `table` nearest to `pixel` (least squared distance, the lowest
// index on ties).
size_t NearestEntry(const uint32_t* table, size_t count, uint32_t pixel);

}  // namespace plat::gdi
