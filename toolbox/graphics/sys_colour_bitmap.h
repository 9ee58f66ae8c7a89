// The readers behind XLoadSysColorBitmap and the splash pictures (internal
// to QXTOOLS): a bitmap resource's bytes checked and its colour table
// recoloured to the system colours, or a whole bitmap file checked. The resource comes from a
// module on disk, so every size and count in it is checked before anything is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/graphics_internal.h"
#include "win/gdi.h"

namespace graphics {

// One recolouring: a table entry of colour `from` becomes `to` (COLORREF).
struct Recolouring {
    COLORREF from, to;
};

struct RecolouredBitmap {
    std::vector<uint8_t> info;  // BITMAPINFOHEADER and the recoloured table
    const uint8_t* bits;        // inside the resource
    int32_t width, height;      // height as stored (negative: top-down)
};

// Refused (nullopt) when the bytes are shorter than the header, the header
// is not a BITMAPINFOHEADER, the size has no area or is absurd, there is
// more than one plane, the compression is not BI_RGB, the bit count is not
// 1, 4, 8, 16, 24 or 32, the colour count is above what the bit count
// allows, or the table and the pixels do not fit in the bytes. Every entry
// of the table (at most 256) is recoloured by the first rule that names
// its colour; a bitmap without a table is kept as it is.
GRAPHICS_INTERNAL std::optional<RecolouredBitmap> ReadSysColourBitmap(
    const uint8_t* bytes, size_t size, const std::vector<Recolouring>& rules);

// A bitmap file: a 14-byte file header ("BM", the bits' offset at byte 10,
// little-endian), then what ReadSysColourBitmap takes. Refused as there,
// and when the header is short or not "BM", or the offset lies inside the
// headers and table or leaves too few bytes for the pixels. Colours are kept.
GRAPHICS_INTERNAL std::optional<RecolouredBitmap> ReadBitmapFile(const uint8_t* bytes, size_t size);

}  // namespace graphics
