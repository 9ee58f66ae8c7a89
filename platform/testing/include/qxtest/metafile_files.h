// Metafiles as files outside tools read: the bits of a memory metafile with
// the 22-byte placeable header those tools expect, and a comparison of
// images drawn by two renderers that place edges differently by a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "win/gdi.h"

namespace qxtest {

// The metafile's bits (its header and records), as GetMetaFileBitsEx gives them.
std::vector<uint8_t> MetafileBits(HMETAFILE metafile);

// The bits behind a placeable header: key, handle 0, the bounding box
// (0, 0, width, height), units per inch, reserved, and the XOR of the ten
// words before the checksum.
std::vector<uint8_t> Placeable(const std::vector<uint8_t>& bits, int width, int height,
                               int perInch);

// Writes the bytes to the Linux path: false when the file cannot be written.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The pixels of two images of one size at which either has no pixel of its
// colour (within `channel` on each channel) at the same place in the other
// or next to it.
size_t PixelsWithoutNeighbour(const plat::Image& a, const plat::Image& b, int channel);

}  // namespace qxtest
