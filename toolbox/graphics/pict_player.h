// The PICT interpreter's state for one call of ML_DrawPicture (internal to
// QXTOOLS): the work area, the data reader, the scaling from the picture's
// frame to the destination, and the opcode handlers split by kind (shapes
// and text here, regions in pict_regions.cpp, pixel maps in
// pict_pixmaps.cpp, the font map in pict_fonts.cpp).
//
// The data is untrusted: every read is bounded by the bytes present, and a
// read past the end (or a version above 2) switches the reader to one that
// gives 0xFF for every byte, which ends the picture.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"
#include "toolbox/pictures.h"

namespace graphics {

// Bytes of the scratch area: texts, font names, skipped data (in chunks of
// kSkipChunk) and rows; packed rows are read into its second half.
constexpr size_t kScratchBytes = 32766;
constexpr size_t kSkipChunk = 16383;
constexpr size_t kRowBytesLimit = 16383;  // an unpacked row lives in the first half

// Macintosh font id -> font table number, a ring of 32 slots (newest
// first on lookup); a removed slot holds -1 in both.
struct PictFontMap {
    int16_t ids[32];
    int16_t numbers[32];
    int16_t count;
    int16_t next;
};

// Allocated per call with MemNewPtr, in this order.
struct PictWorkArea {
    uint8_t scratch[kScratchBytes];
    PictFontMap fonts;
    int16_t textSize;  // as the picture gave it, unscaled
    int16_t ratioNumH, ratioNumV, ratioDenH, ratioDenV;
    int16_t version2;
    Pattern fillPattern;
    int16_t ovalWidth, ovalHeight;  // scaled
    Rect lastRect;                  // scaled
    int16_t textH, textV;           // last text location, unscaled
    int16_t lineH, lineV;           // last line end, unscaled
    Rect clipBox;                   // the port's coordinates
    uint8_t suppressed;             // no drawing until the first clip region
    GrafPort savedPort;
    Rect frame, destination;
};

enum class PictReader : uint8_t { Handle, Procs, Ended };

struct PictPlayer {
    GrafPtr port;
    PictWorkArea* work;
    const uint8_t* data;  // the locked handle's bytes
    size_t size;          // bytes in the handle
    size_t offset;        // next byte of the handle to read
    uint64_t bytesRead;   // by any reader, for the pad byte of version 2
    PictReader reader;
    PictDataReader procsReader;
    // Scaling: picture (x0, y0, srcW, srcH) onto port (X0, Y0, dstW, dstH).
    int32_t x0, y0, srcW, srcH;
    int32_t X0, Y0, dstW, dstH;
};

// ---- Reading ----------------------------------------------------------------------
// Copies n bytes; false (and 0xFF bytes) once the data has run out.
GRAPHICS_INTERNAL bool PictRead(PictPlayer& p, void* out, size_t n);
GRAPHICS_INTERNAL void PictSkip(PictPlayer& p, uint64_t n);
GRAPHICS_INTERNAL uint8_t PictByte(PictPlayer& p);
GRAPHICS_INTERNAL int16_t PictWord(PictPlayer& p);  // big-endian
GRAPHICS_INTERNAL int32_t PictLong(PictPlayer& p);  // big-endian
// A big-endian rectangle (top, left, bottom, right), unscaled.
GRAPHICS_INTERNAL Rect PictRect(PictPlayer& p);
// Ends the picture: every later read gives 0xFF.
GRAPHICS_INTERNAL void PictEnd(PictPlayer& p);

// ---- Scaling ----------------------------------------------------------------------
// Picture coordinates onto the port, rounded half away from zero and
// clamped to 16 bits.
GRAPHICS_INTERNAL int16_t PictX(const PictPlayer& p, int32_t x);
GRAPHICS_INTERNAL int16_t PictY(const PictPlayer& p, int32_t y);
GRAPHICS_INTERNAL Rect PictScaled(const PictPlayer& p, const Rect& r);
// Sizes: MulDiv by the scale; a non-zero size never becomes 0.
GRAPHICS_INTERNAL int16_t PictSizeH(const PictPlayer& p, int32_t v);
GRAPHICS_INTERNAL int16_t PictSizeV(const PictPlayer& p, int32_t v);
// Whether drawing is suppressed (before the first clip, or pen mode 23).
GRAPHICS_INTERNAL bool PictSuppressed(const PictPlayer& p);

// ---- Opcode groups -------------------------------------------------------------------
// Clip region (0x01): sets the clip; may suppress drawing.
GRAPHICS_INTERNAL void PictClipRegion(PictPlayer& p);
// Shape region (0x80..0x84): a region to draw, or null (nothing to draw).
GRAPHICS_INTERNAL HRGN PictShapeRegion(PictPlayer& p);
// Pixel maps: 0x90..0x9B (base address already skipped), and the pixel
// map of a pattern (0x12..0x14 with a pattern map): read and skipped.
GRAPHICS_INTERNAL void PictPixelMap(PictPlayer& p, bool withMask);
GRAPHICS_INTERNAL void PictSkipPatternPixelMap(PictPlayer& p);
// The font map.
GRAPHICS_INTERNAL void PictFontsStart(PictFontMap& map);
GRAPHICS_INTERNAL void PictFontsAdd(PictFontMap& map, int16_t id, int16_t number);
GRAPHICS_INTERNAL int16_t PictFontsFind(const PictFontMap& map, int16_t id);
// FontName (0x2C).
GRAPHICS_INTERNAL void PictFontName(PictPlayer& p);

}  // namespace graphics
