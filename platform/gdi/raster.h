// Raster output (internal to the platform layer): ROP3 and ROP2 evaluation,
// brushes and pens as a DC draws them, and painting device-unit spans and
// regions through a DC's clip. Text drawing fills its opaque boxes and
// underlines through FillSolidBox.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/dc.h"

namespace plat::gdi {

// ---- Raster operations --------------------------------------------------------
// A ROP3's middle byte is its truth table: bit (P << 2 | S << 1 | D) is the
// result for pattern bit P, source bit S and destination bit D.
constexpr uint8_t RopByte(DWORD rop) {
    return static_cast<uint8_t>(rop >> 16);
}
constexpr bool RopUsesSource(uint8_t r) {
    return ((r >> 2) ^ r) & 0x33;
}
constexpr bool RopUsesPattern(uint8_t r) {
    return ((r >> 4) ^ r) & 0x0F;
}
// The ROP3 that applies an R2_* mix with the pen or brush as the pattern
// (R2_COPYPEN for anything out of range).
uint8_t RopOfMix(int rop2);
// The result for whole words, each bit position its own P, S and D.
uint32_t EvalRop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d);
// n pixels set to one value; n pixels copied with the unused byte cleared.
void FillPixels(uint32_t* dst, int n, uint32_t pixel);
// n pixels in each of `rows` rows, `stride` pixels apart, from first.
void FillRows(uint32_t* first, ptrdiff_t stride, int rows, int n, uint32_t pixel);
void CopyPixels(uint32_t* dst, const uint32_t* src, int n);
// dst[i] = rop(P, s[i], dst[i]) over n pixels, masked to kPixelMask. P is
// p[i], or `solid` when p is null; s may be null when the rop reads no
// source.
void ApplyRop(uint8_t rop, uint32_t* dst, const uint32_t* s, const uint32_t* p, uint32_t solid,
              int n);

// ---- Paint --------------------------------------------------------------------
// A brush or pen colour as a DC draws it on its target: one pixel, or a
// pattern tiled from the brush origin (device units).
struct Paint {
    bool none = false;   // the null brush: nothing is drawn
    uint32_t pixel = 0;  // when there is no pattern
    std::vector<uint32_t> pattern;
    std::vector<uint8_t> keep;  // hatch background under TRANSPARENT: left as it is
    int width = 0, height = 0;
    POINT origin{0, 0};

    bool Solid() const { return pattern.empty(); }
    // The n pattern pixels of device row y from column x on.
    void Row(int32_t x, int32_t y, int n, uint32_t* out) const;
    bool Kept(int32_t x, int32_t y) const;
};
// The DC's selected brush (or `brush`) realised for its target.
Paint PaintOfBrush(const Dc& dc, HGDIOBJ brush);
Paint SolidPaint(const Dc& dc, COLORREF color);

// ---- Painting -----------------------------------------------------------------
// A run of pixels: row y, columns [x0, x1).
struct Span {
    int32_t y, x0, x1;
};
// Spans in any order, overlapping or not, as a canonical region.
Region RegionOfSpans(std::vector<Span> spans);

// Paints a device-unit region with `paint` under the ROP3 byte, through the
// DC's clip.
void PaintRegion(const Dc& dc, const Region& region, const Paint& paint, uint8_t rop);
// PaintRegion of one box.
void PaintBox(const Dc& dc, const Box& box, const Paint& paint, uint8_t rop);
// Paints the pixels of device-unit spans as PaintRegion paints their region.
// Spans in scan order (rows from the top, left to right within a row, none
// overlapping), as the scan conversion gives them, are painted directly
// through the clip's bands; others go through their region.
void PaintSpans(const Dc& dc, const std::vector<Span>& spans, const Paint& paint, uint8_t rop);

// Fills a device-unit box with one colour through the DC's clip, whatever
// its ROP2 (as FillRect does). The entry point for text backgrounds and
// underlines.
void FillSolidBox(const Dc& dc, const Box& box, COLORREF color);

}  // namespace plat::gdi

namespace plat::gdi {

// ---- Block transfers ----------------------------------------------------------
// Pixels a raster operation reads: `pixels` covers source coordinates
// [left, left + pixels.width) x [top, top + pixels.height); samples outside
// leave their destination pixels alone.
struct BltSource {
    Surface pixels;
    int32_t left = 0, top = 0;
    bool mono = false;        // black and white: 0 bits take the destination's text colour
    uint32_t background = 0;  // on a monochrome destination, pixels of this colour become 1
};
// The pixels a DC draws on, as a source.
BltSource SourceOf(const Dc& dc);

// A signed extent along one axis: [from, from + size), or when size < 0
// [from + size, from) reversed.
struct Extent {
    int64_t from = 0, size = 0;
    int64_t Low() const { return size < 0 ? from + size : from; }
};

// Copies the source rectangle onto the destination's (device units) under
// the ROP3 byte, through the clip. Sizes of different magnitude stretch by
// the DC's stretch mode; sizes of opposite signs mirror. src may be null
// when the rop reads no source. Returns false when the rop needs a brush
// and the DC has the null one (nothing drawn).
bool RasterOp(const Dc& dc, Extent dx, Extent dy, const BltSource* src, Extent sx, Extent sy,
              uint8_t rop);

}  // namespace plat::gdi
