// The reader behind XLoadSysColorBitmap (internal to QXTOOLS): a bitmap
// resource's bytes checked and its colour table recoloured to the system
// colours. The resource comes from a module on disk, so every size and
// count in it is checked before anything is read.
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

}  // namespace graphics
