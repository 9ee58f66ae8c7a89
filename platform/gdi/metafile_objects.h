// Writing a metafile's object records and packed DIBs as parameter words
// (internal to the platform layer).
#pragma once

#include <vector>

#include "gdi/metafile.h"

namespace plat::gdi {

// The record that makes an object like o (pens, brushes, fonts, palettes,
// regions); false for other kinds.
bool CreationRecord(const Object& o, WORD& function, std::vector<WORD>& params);
// A bottom-up 24-bit packed DIB (info header and bits) of the pixels.
std::vector<WORD> PackedDib24(const uint32_t* pixels, int width, int height, ptrdiff_t stride);
// Bytes as little-endian words, the last padded with 0.
void PutPackedBytes(std::vector<WORD>& out, const void* p, size_t n);
void PutPaletteEntries(std::vector<WORD>& out, const PALETTEENTRY* e, size_t n);

}  // namespace plat::gdi
