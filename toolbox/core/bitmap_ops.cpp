// The bitmap routines of the drawing code: rotation by quarter turns,
// masking of a key colour and the colours of the first two pixels. Each
// checks its rectangles and row bytes against the buffers it is given and
// refuses (paramErr, nothing touched) what does not fit.
#include "core/bitmap_pixels.h"
#include "toolbox/intl_text.h"

namespace {

// Colours at a depth of at most 24 bits are cut to the depth.
uint32_t CutToDepth(uint32_t colour, int depth) {
    return depth <= 24 ? colour & ((1u << depth) - 1) : colour;
}

}  // namespace

QXTOOLS_API OSErr OIURotateBitmapLeft(const void* sourceBits, void* destinationBits,
                                      const BitmapRect* sourceRect,
                                      const BitmapRect* destinationRect, int32_t sourceRowBytes,
                                      int32_t destinationRowBytes, int32_t pixelFormat,
                                      int32_t angle, uint32_t sourceBytes,
                                      uint32_t destinationBytes) {
    if (!sourceRect || !destinationRect) return paramErr;
    const tb::PixelMap src(sourceBits, sourceBytes, sourceRowBytes, pixelFormat, *sourceRect);
    tb::PixelMap dst(destinationBits, destinationBytes, destinationRowBytes, pixelFormat,
                     *destinationRect);
    if (!src.Valid() || !dst.Valid()) return paramErr;
    const int w = src.Width(), h = src.Height();
    const int quarter = ((angle % 360) + 360) % 360;
    const bool half = quarter == 180;
    if (half ? (dst.Width() != w || dst.Height() != h) : (dst.Width() != h || dst.Height() != w))
        return paramErr;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = src.Get(x, y);
            if (quarter == 90) {
                dst.Set(y, w - 1 - x, v);  // the top row becomes the left column, upwards
            } else if (half) {
                dst.Set(w - 1 - x, h - 1 - y, v);
            } else {
                dst.Set(h - 1 - y, x, v);  // 270: the top row becomes the right column
            }
        }
    }
    return noErr;
}

QXTOOLS_API OSErr OIUMaskBitmap(void* sourceBits, void* maskBits, const BitmapRect* sourceRect,
                                const BitmapRect* maskRect, int32_t sourceRowBytes,
                                int32_t maskRowBytes, int32_t pixelFormat, int16_t maskDepth,
                                uint32_t keyColour, uint32_t replacementColour,
                                uint32_t sourceBytes, uint32_t maskBytes) {
    if (!sourceRect || !maskRect) return paramErr;
    tb::PixelMap src(sourceBits, sourceBytes, sourceRowBytes, pixelFormat, *sourceRect);
    if (!src.Valid()) return paramErr;
    const int depth = src.Depth();
    // One bit per pixel at 8 bits and more or for a mask depth of 1; else
    // colours at the mask depth.
    const bool bitMask = depth >= 8 || maskDepth == 1;
    tb::PixelMap mask(maskBits, maskBytes, maskRowBytes, bitMask ? 1 : maskDepth, 1, *maskRect);
    if (!mask.Valid() || mask.Width() != src.Width() || mask.Height() != src.Height())
        return paramErr;
    const uint32_t key = CutToDepth(keyColour, depth);
    const uint32_t replacement = CutToDepth(replacementColour, depth);
    // A bit mask of whole pixels starts from clear rows: no bit past the
    // rectangle's right edge stays set from before.
    if (depth >= 8) mask.ClearRows();
    for (int y = 0; y < src.Height(); ++y) {
        for (int x = 0; x < src.Width(); ++x) {
            const bool marked = src.Get(x, y) == key;
            if (marked) src.Set(x, y, replacement);
            if (bitMask) {
                mask.Set(x, y, marked ? 1 : 0);
            } else {
                mask.Set(x, y, marked ? keyColour : replacementColour);
            }
        }
    }
    return noErr;
}

QXTOOLS_API OSErr OIUGetBitmapColors(const void* bits, const BitmapRect* rect, int32_t rowBytes,
                                     int32_t pixelFormat, uint32_t* secondPixel,
                                     uint32_t* firstPixel, uint32_t bytes) {
    if (!rect || !secondPixel || !firstPixel) return paramErr;
    if (rect->right <= rect->left || rect->bottom <= rect->top || rect->left > INT16_MAX - 2)
        return paramErr;
    // The second pixel is the row's, also past a one-pixel-wide rectangle:
    // the row and the buffer must hold it.
    const BitmapRect firstTwo = {rect->top, rect->left, static_cast<int16_t>(rect->top + 1),
                                 static_cast<int16_t>(rect->left + 2)};
    const tb::PixelMap map(bits, bytes, rowBytes, pixelFormat, firstTwo);
    if (!map.Valid()) return paramErr;
    *firstPixel = map.Get(0, 0);
    *secondPixel = map.Get(1, 0);
    return noErr;
}
