// A text's advances as drawn and measured (internal to the platform layer).
#pragma once

#include <string_view>
#include <vector>

#include "fonts/realised_font.h"
#include "gdi/dc.h"

namespace plat::fonts {

// The advance of each character in device pixels: the font's advance, the
// DC's character extra between characters (none after the last), and the justification extra spread
// over the break characters (the remainder to the first ones); or, with `dx`, exactly text.size()
// caller advances in logical units.
std::vector<int> Advances(RealFont& font, const gdi::DcState& s, std::string_view text,
                          const INT* dx = nullptr);

// Device to logical units horizontally and vertically (rounded).
int LogicalX(const gdi::DcState& s, long device);
int LogicalY(const gdi::DcState& s, long device);

// Writes glyphs in `pixel` onto the DC's surface where `mask` (width x
// height, one byte per pixel) is not 0, its top-left at (x, y), inside
// `clip`, whatever the DC's ROP2. The surface is opened once per drawing
// call and stored when the painter goes; solid boxes go through the raster
// layer's FillSolidBox and PaintRegion, never while a painter is open.
class TextPainter {
  public:
    // Through the DC's effective clip.
    explicit TextPainter(const gdi::Dc& dc);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Keeps what follows inside `box` too (ETO_CLIPPED).
    void Limit(const gdi::Box& box) { limit_ = box; }
    void Mask(int x, int y, int width, int height, const uint8_t* mask, uint32_t pixel);
    // Mixes `pixel` into the surface by the coverage (0..255) of `mask`.
    void Blend(int x, int y, int width, int height, const uint8_t* coverage, uint32_t pixel);
    uint32_t Snap(uint32_t pixel) const { return target_.Snap(pixel); }
    // Where drawing can reach (device pixels): the clip's bounds inside the
    // limit; empty when nothing can be drawn.
    gdi::Box Visible() const;

  private:
    template <class Put>
    void Each(int x, int y, int width, int height, const uint8_t* mask, Put put);

    gdi::Region clip_;  // before target_, which is made with it
    gdi::Target target_;
    gdi::Box limit_{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    gdi::Surface surface_;
    int top_ = 0, bottom_ = 0;
};

}  // namespace plat::fonts
