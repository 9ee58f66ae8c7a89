// ROP3 and ROP2 evaluation over rows of 32-bit pixels: a generic evaluator
// from the code's truth table, and direct loops for the common codes.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "gdi/raster.h"

namespace plat::gdi {

uint8_t RopOfMix(int rop2) {
    // R2_* - 1 is a 4-bit table indexed by (pen << 1 | destination).
    const unsigned table =
        rop2 >= R2_BLACK && rop2 <= R2_WHITE ? static_cast<unsigned>(rop2 - 1) : R2_COPYPEN - 1;
    uint8_t rop = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned p = i >> 2 & 1, d = i & 1;
        if (table >> (p << 1 | d) & 1) rop = static_cast<uint8_t>(rop | 1u << i);
    }
    return rop;
}

uint32_t EvalRop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(rop >> i & 1)) continue;
        r |= (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
    }
    return r;
}

namespace {

// Four pixels at a time (unaligned 16-byte stores), which the compiler
// keeps as vector moves at every optimisation level; the long loops do four
// of those a turn, so that stores rather than the loop bound their speed.
using Quad = uint32_t __attribute__((vector_size(16)));

void StoreQuad(uint32_t* dst, Quad q) {
    std::memcpy(dst, &q, sizeof q);
}

Quad LoadQuad(const uint32_t* src) {
    Quad q;
    std::memcpy(&q, src, sizeof q);
    return q;
}

}  // namespace

// The C library's wide-character fill stores 32-bit units with the widest
// stores the processor has (chosen when the program starts).
static_assert(sizeof(wchar_t) == sizeof(uint32_t));

void FillPixels(uint32_t* dst, int n, uint32_t pixel) {
    if (n > 0)
        std::wmemset(reinterpret_cast<wchar_t*>(dst), static_cast<wchar_t>(pixel),
                     static_cast<size_t>(n));
}

void FillRows(uint32_t* first, ptrdiff_t stride, int rows, int n, uint32_t pixel) {
    for (int y = 0; y < rows; ++y, first += stride) FillPixels(first, n, pixel);
}

void CopyPixels(uint32_t* dst, const uint32_t* src, int n) {
    const Quad mask = {kPixelMask, kPixelMask, kPixelMask, kPixelMask};
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const Quad a = LoadQuad(src + i), b = LoadQuad(src + i + 4), c = LoadQuad(src + i + 8),
                   d = LoadQuad(src + i + 12);
        StoreQuad(dst + i, a & mask);
        StoreQuad(dst + i + 4, b & mask);
        StoreQuad(dst + i + 8, c & mask);
        StoreQuad(dst + i + 12, d & mask);
    }
    for (; i + 4 <= n; i += 4) StoreQuad(dst + i, LoadQuad(src + i) & mask);
    for (; i < n; ++i) dst[i] = src[i] & kPixelMask;
}

namespace {

template <class F>
void Each(uint32_t* dst, const uint32_t* s, const uint32_t* p, uint32_t solid, int n, F f) {
    if (p) {
        for (int i = 0; i < n; ++i) dst[i] = f(p[i], s ? s[i] : 0, dst[i]) & kPixelMask;
    } else {
        for (int i = 0; i < n; ++i) dst[i] = f(solid, s ? s[i] : 0, dst[i]) & kPixelMask;
    }
}

}  // namespace

void ApplyRop(uint8_t rop, uint32_t* dst, const uint32_t* s, const uint32_t* p, uint32_t solid,
              int n) {
    if (n <= 0) return;
    switch (rop) {
        case 0x00:
            return FillPixels(dst, n, 0);  // BLACKNESS
        case 0xFF:
            return FillPixels(dst, n, kPixelMask);  // WHITENESS
        case 0xAA:
            return;  // D
        case 0xCC:
            return CopyPixels(dst, s, n);  // SRCCOPY
        case 0xF0:                         // PATCOPY
            return p ? CopyPixels(dst, p, n) : FillPixels(dst, n, solid & kPixelMask);
        case 0x55:  // DSTINVERT
            for (int i = 0; i < n; ++i) dst[i] = ~dst[i] & kPixelMask;
            return;
        case 0x5A:
            return Each(dst, s, p, solid, n,
                        [](uint32_t P, uint32_t, uint32_t D) { return P ^ D; });
        case 0x88:
            return Each(dst, s, p, solid, n,
                        [](uint32_t, uint32_t S, uint32_t D) { return S & D; });
        case 0xEE:
            return Each(dst, s, p, solid, n,
                        [](uint32_t, uint32_t S, uint32_t D) { return S | D; });
        case 0x66:
            return Each(dst, s, p, solid, n,
                        [](uint32_t, uint32_t S, uint32_t D) { return S ^ D; });
        case 0x33:
            return Each(dst, s, p, solid, n, [](uint32_t, uint32_t S, uint32_t) { return ~S; });
        case 0x99:
            return Each(dst, s, p, solid, n,
                        [](uint32_t, uint32_t S, uint32_t D) { return ~(S ^ D); });
        case 0xB8:  // where the source is 1 the destination, else the pattern
            return Each(dst, s, p, solid, n,
                        [](uint32_t P, uint32_t S, uint32_t D) { return (S & D) | (~S & P); });
        default:
            return Each(dst, s, p, solid, n, [rop](uint32_t P, uint32_t S, uint32_t D) {
                return EvalRop(rop, P, S, D);
            });
    }
}

}  // namespace plat::gdi
