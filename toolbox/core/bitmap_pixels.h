// Pixel access for the bitmap routines (internal to the toolbox library):
// one bitmap as a buffer of known size, its row bytes, depth, planes and the
// rectangle of it that a routine works on, checked against the buffer.
#pragma once

#include <cstdint>

#include "toolbox/intl_text.h"

namespace tb {

class PixelMap {
  public:
    // pixelFormat: bits per pixel in the low byte, planes in the next one
    // (when 256 or more); the row bytes are taken modulo 0x8000.
    PixelMap(const void* bits, uint32_t bytes, int32_t rowBytes, int32_t pixelFormat,
             const BitmapRect& rect);
    // A depth of a single plane's pixels given on its own (mask bitmaps).
    PixelMap(const void* bits, uint32_t bytes, int32_t rowBytes, int depth, int planes,
             const BitmapRect& rect);

    // True when the depth is 1, 2, 4, 8, 16, 24 or 32 (planes x depth at most
    // 32), the rectangle is well formed with top and left not negative, each
    // row holds the rectangle's right edge, and its last row ends within the
    // buffer.
    bool Valid() const { return valid_; }
    int Width() const { return rect_.right - rect_.left; }
    int Height() const { return rect_.bottom - rect_.top; }
    int Depth() const { return depth_ * planes_; }  // bits of a pixel's value

    // Pixel (x, y) of the rectangle (0, 0 is its top left).
    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t value);
    // Zeroes the rectangle's rows whole (every plane's row bytes, the last
    // row up to the end of the buffer).
    void ClearRows();

  private:
    void Check(uint32_t bytes);
    uint32_t GetPlane(int x, int y, int plane) const;
    void SetPlane(int x, int y, int plane, uint32_t value);

    unsigned char* bits_;
    uint32_t bytes_;
    int32_t rowBytes_;
    int depth_;
    int planes_;
    BitmapRect rect_;
    bool valid_ = false;
};

}  // namespace tb
