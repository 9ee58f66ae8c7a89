// Fonts realised for a device (internal to the platform layer): a face's
// file at a size in device pixels, its metrics, its advances and a bounded
// cache of its glyph bitmaps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fonts/face_table.h"
#include "fonts/freetype_files.h"
#include "gdi/gdi_objects.h"

namespace plat::fonts {

// A glyph as coverage, one byte per pixel (0 or 255 when monochrome), placed
// relative to the pen on the baseline: `left` pixels right, `top` rows up.
struct Glyph {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> bits;
};

struct RealFont {
    Face face;  // as chosen (a copy: the table may be rescanned)
    FT_Face ft = nullptr;
    FT_Size size = nullptr;
    double em = 0, emWidth = 0;  // device pixels
    bool synthBold = false, synthItalic = false;
    int escapement = 0;  // tenths of a degree
    TEXTMETRICA tm{};    // device units
    DWORD fontType = TRUETYPE_FONTTYPE;
    std::array<FT_UInt, 256> glyphIndex{};
    std::array<int, 256> advance{};           // whole device pixels, -1 until loaded
    int underlinePos = 0, underlineSize = 1;  // below the baseline
    int strikePos = 0, strikeSize = 1;        // above the baseline
    std::array<std::unique_ptr<Glyph>, 256> glyphs, greyGlyphs;
    Glyph part;  // the visible part of a glyph too large to cache

    ~RealFont();
    // The advance of a code in whole device pixels.
    int Advance(BYTE code);
    // The glyph of a code, monochrome or in grey levels, rendered (and
    // cached) on first use. A glyph of more pixels than the bound (see
    // SetWholeGlyphPixels) is not cached: only its part inside `visible`
    // (device pixels from the pen, y down) is rendered, into a scratch glyph
    // valid until the next call, with the pixels the whole one has there.
    const Glyph& GlyphOf(BYTE code, bool grey, const gdi::Box& visible);
    // Left bearing, inked width and right bearing of a code (unrotated).
    ABC AbcOf(BYTE code);

  private:
    // Whether glyphs are hinted as one-bit screen faces are (see GlyphOf).
    bool ScreenHinted(bool grey) const;
    // Renders into `part` the pixels of the loaded outline inside `visible`.
    void RenderPart(const gdi::Box& whole, const gdi::Box& visible, bool grey, int shift);
};

// The device a DC draws for: the screen's resolution unless the DC was
// given another (printers).
Device DeviceOf(const gdi::Dc& dc);

// A logical font realised for a device and a DC state's mapping.
RealFont& FontFor(const LOGFONTA& lf, const Device& device, const gdi::DcState& state);

// The DC's selected font (the system font when none is), realised for its
// device and mapping. Valid until the next realisation.
RealFont& FontOf(const gdi::Dc& dc);

// Device pixels horizontally and vertically per logical unit.
double ScaleX(const gdi::DcState& s);
double ScaleY(const gdi::DcState& s);

// The description of a stock font.
LOGFONTA StockFont(int index);

// Drops the realised fonts and the fonts folder's scan (a fresh machine).
void ResetFonts();

}  // namespace plat::fonts
