// DrawIconEx and DrawIcon: .ico and .cur data decoded as they are drawn.
#include <cstring>

#include "user/icon_images.h"
#include "win/icons.h"
#include "win/metrics.h"

namespace plat::user {
namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool DecodeIcon(const void* data, int want, IconImage& out) {
    const auto* file = static_cast<const uint8_t*>(data);
    const uint16_t type = U16(file + 2), count = U16(file + 4);
    if (U16(file) != 0 || (type != 1 && type != 2) || count == 0 || count > 64) return false;
    int best = -1, bestSize = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = file + 6 + 16 * i;
        const int size = e[0] ? e[0] : 256;
        if (best < 0 || size == want || (bestSize != want && size > bestSize)) {
            best = i;
            bestSize = size;
        }
    }
    const uint8_t* e = file + 6 + 16 * best;
    out.hotspot = type == 2 ? POINT{U16(e + 4), U16(e + 6)} : POINT{0, 0};
    const uint8_t* dib = file + U32(e + 12);
    if (U32(dib) < 40) return false;
    out.dib = dib;
    out.width = static_cast<int>(U32(dib + 4));
    out.height = static_cast<int>(U32(dib + 8)) / 2;
    out.bpp = U16(dib + 14);
    if (out.width <= 0 || out.height <= 0 || out.width > 256 || out.height > 256) return false;
    if (out.bpp != 1 && out.bpp != 4 && out.bpp != 8 && out.bpp != 24 && out.bpp != 32)
        return false;
    uint32_t used = U32(dib + 32);
    if (out.bpp <= 8 && used == 0) used = 1u << out.bpp;
    if (out.bpp > 8) used = 0;
    out.colours = dib + U32(dib);
    out.xorBits = out.colours + 4 * used;
    const size_t xorStride = static_cast<size_t>((out.width * out.bpp + 31) / 32 * 4);
    out.andBits = out.xorBits + xorStride * static_cast<size_t>(out.height);
    return true;
}

uint32_t XorAt(const IconImage& m, int x, int y) {
    const int row = m.height - 1 - y;
    const size_t stride = static_cast<size_t>((m.width * m.bpp + 31) / 32 * 4);
    const uint8_t* p = m.xorBits + stride * static_cast<size_t>(row);
    auto entry = [&](unsigned i) {
        const uint8_t* c = m.colours + 4 * i;
        return uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
    };
    switch (m.bpp) {
        case 1:
            return entry(p[x / 8] >> (7 - x % 8) & 1);
        case 4:
            return entry(x % 2 ? p[x / 2] & 0x0F : p[x / 2] >> 4);
        case 8:
            return entry(p[x]);
        case 24:
            return uint32_t(p[3 * x + 2]) << 16 | uint32_t(p[3 * x + 1]) << 8 | p[3 * x];
        default:
            return uint32_t(p[4 * x + 2]) << 16 | uint32_t(p[4 * x + 1]) << 8 | p[4 * x];
    }
}

bool AndAt(const IconImage& m, int x, int y) {
    const size_t stride = static_cast<size_t>((m.width + 31) / 32 * 4);
    const uint8_t* p = m.andBits + stride * static_cast<size_t>(m.height - 1 - y);
    return (p[x / 8] >> (7 - x % 8) & 1) != 0;
}

namespace {
COLORREF Ref(uint32_t pixel) {
    return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}
}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                       HBRUSH, UINT diFlags) {
    if (!hIcon) return FALSE;
    if (IsSystemImage(hIcon)) return TRUE;  // it holds no image
    IconImage m;
    if (!DecodeIcon(hIcon, cxWidth ? cxWidth : GetSystemMetrics(SM_CXICON), m)) return FALSE;
    const int cx = cxWidth ? cxWidth : m.width, cy = cyWidth ? cyWidth : m.height;
    if (!(diFlags & DI_NORMAL)) diFlags |= DI_NORMAL;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            const int sx = x * m.width / cx, sy = y * m.height / cy;
            const bool keep = (diFlags & DI_MASK) ? AndAt(m, sx, sy) : false;
            const uint32_t image = (diFlags & DI_IMAGE) ? XorAt(m, sx, sy) : 0;
            if (!keep) {
                SetPixel(hdc, xLeft + x, yTop + y, Ref(image));
            } else if (image) {
                const COLORREF under = GetPixel(hdc, xLeft + x, yTop + y);
                if (under != CLR_INVALID)
                    SetPixel(hdc, xLeft + x, yTop + y, (under ^ Ref(image)) & 0xFFFFFF);
            }
        }
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    return DrawIconEx(hDC, X, Y, hIcon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0,
                      nullptr, DI_NORMAL);
}

}  // extern "C"
