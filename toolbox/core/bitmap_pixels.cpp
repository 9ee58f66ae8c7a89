// Pixel access of the bitmap routines. Layouts: pixels below 8 bits packed
// most significant bits first; 16- and 32-bit pixels little-endian; a 24-bit
// pixel's value is its first byte << 16 | its next two bytes as a
// little-endian word; a planar bitmap keeps row r of plane p at
// (r * planes + p) * rowBytes, plane p holding bits p * depth and up.
#include "core/bitmap_pixels.h"

#include <algorithm>
#include <cstring>

namespace tb {
namespace {

bool KnownDepth(int depth) {
    switch (depth) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

}  // namespace

PixelMap::PixelMap(const void* bits, uint32_t bytes, int32_t rowBytes, int32_t pixelFormat,
                   const BitmapRect& rect)
    : PixelMap(bits, bytes, rowBytes, pixelFormat & 0xFF,
               pixelFormat >= 256 ? (pixelFormat >> 8) & 0xFF : 1, rect) {}

PixelMap::PixelMap(const void* bits, uint32_t bytes, int32_t rowBytes, int depth, int planes,
                   const BitmapRect& rect)
    : bits_(static_cast<unsigned char*>(const_cast<void*>(bits))),
      bytes_(bytes),
      rowBytes_(rowBytes & 0x7FFF),
      depth_(depth),
      planes_(planes),
      rect_(rect) {
    Check(bytes);
}

void PixelMap::Check(uint32_t bytes) {
    if (!bits_ || !KnownDepth(depth_) || planes_ < 1 || depth_ * planes_ > 32) return;
    if (planes_ > 1 && !KnownDepth(depth_ * planes_)) return;
    if (rect_.top < 0 || rect_.left < 0 || rect_.bottom < rect_.top || rect_.right < rect_.left)
        return;
    const int64_t rowEnd = (int64_t{rect_.right} * depth_ + 7) / 8;  // bytes the rectangle uses
    if (rowEnd > rowBytes_) return;
    if (rect_.bottom > rect_.top) {
        const int64_t lastRow = int64_t{rect_.bottom - 1} * planes_ + (planes_ - 1);
        if (lastRow * rowBytes_ + rowEnd > int64_t{bytes}) return;
    }
    valid_ = true;
}

uint32_t PixelMap::GetPlane(int x, int y, int plane) const {
    const int64_t row = (int64_t{rect_.top + y} * planes_ + plane) * rowBytes_;
    const int64_t px = rect_.left + x;
    const unsigned char* p = bits_ + row;
    switch (depth_) {
        case 8:
            return p[px];
        case 16:
            return p[px * 2] | (uint32_t{p[px * 2 + 1]} << 8);
        case 24:
            return (uint32_t{p[px * 3]} << 16) | p[px * 3 + 1] | (uint32_t{p[px * 3 + 2]} << 8);
        case 32:
            return p[px * 4] | (uint32_t{p[px * 4 + 1]} << 8) | (uint32_t{p[px * 4 + 2]} << 16) |
                   (uint32_t{p[px * 4 + 3]} << 24);
        default: {  // 1, 2 or 4 bits, most significant first
            const int64_t bit = px * depth_;
            const int shift = 8 - depth_ - static_cast<int>(bit % 8);
            return (p[bit / 8] >> shift) & ((1u << depth_) - 1);
        }
    }
}

void PixelMap::SetPlane(int x, int y, int plane, uint32_t v) {
    const int64_t row = (int64_t{rect_.top + y} * planes_ + plane) * rowBytes_;
    const int64_t px = rect_.left + x;
    unsigned char* p = bits_ + row;
    switch (depth_) {
        case 8:
            p[px] = static_cast<unsigned char>(v);
            break;
        case 16:
            p[px * 2] = static_cast<unsigned char>(v);
            p[px * 2 + 1] = static_cast<unsigned char>(v >> 8);
            break;
        case 24:
            p[px * 3] = static_cast<unsigned char>(v >> 16);
            p[px * 3 + 1] = static_cast<unsigned char>(v);
            p[px * 3 + 2] = static_cast<unsigned char>(v >> 8);
            break;
        case 32:
            for (int i = 0; i < 4; ++i) p[px * 4 + i] = static_cast<unsigned char>(v >> (8 * i));
            break;
        default: {
            const int64_t bit = px * depth_;
            const int shift = 8 - depth_ - static_cast<int>(bit % 8);
            const unsigned mask = ((1u << depth_) - 1) << shift;
            unsigned char& b = p[bit / 8];
            b = static_cast<unsigned char>((b & ~mask) | ((v << shift) & mask));
            break;
        }
    }
}

uint32_t PixelMap::Get(int x, int y) const {
    uint32_t v = 0;
    for (int plane = 0; plane < planes_; ++plane) v |= GetPlane(x, y, plane) << (plane * depth_);
    return v;
}

void PixelMap::ClearRows() {
    if (!valid_ || rect_.bottom == rect_.top) return;
    const int64_t start = int64_t{rect_.top} * planes_ * rowBytes_;
    const int64_t end = int64_t{rect_.bottom} * planes_ * rowBytes_;
    const int64_t last = std::min<int64_t>(end, bytes_);
    if (last > start) std::memset(bits_ + start, 0, static_cast<size_t>(last - start));
}

void PixelMap::Set(int x, int y, uint32_t value) {
    const uint32_t mask = depth_ == 32 ? 0xFFFFFFFFu : (1u << depth_) - 1;
    for (int plane = 0; plane < planes_; ++plane)
        SetPlane(x, y, plane, (value >> (plane * depth_)) & mask);
}

}  // namespace tb
