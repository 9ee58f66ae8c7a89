// Device-independent bitmap formats (internal to the platform layer): the
// checked reading of a header and colour table, and the conversion of rows
// between a DIB's bits and 32-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/surface.h"
#include "win/gdi.h"

namespace plat::gdi {

constexpr int32_t kMaxDibSide = 32767;

// How a DIB's bits are laid out.
struct DibLayout {
    int32_t width = 0, height = 0;  // height > 0
    bool topDown = false;
    int bpp = 0;                    // 1, 4, 8, 16, 24, 32
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue at 16 and 32 bits
    size_t stride = 0;              // bytes per row
    size_t imageBytes = 0;

    // Rows of width pixels at bpp bits, padded to 32 bits.
    static DibLayout Make(int32_t width, int32_t height, bool topDown, int bpp);
    // 32 bits with the usual masks: the bits are surface pixels.
    bool DirectPixels() const {
        return bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    }
    // Bytes of row y counted from the top of the image.
    size_t RowOffset(int32_t y) const {
        return static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
    }
    // The pixels of rows as the bits hold them, row 0 the top row (a
    // DirectPixels layout only).
    Surface View(BYTE* bits) const;
};

// A checked header: the layout and where the colour table is.
struct DibHeader {
    DibLayout layout;
    BITMAPINFOHEADER info{};  // as given, or built from a core header
    bool core = false;
    size_t headerBytes = 0;     // header, masks and colour table
    size_t tableEntries = 0;    // colour table entries (bpp <= 8: what the bits index)
    const BYTE* table = nullptr;
    UINT usage = DIB_RGB_COLORS;
};

// Reads and checks a header: size (40, 108, 124, or 12 when allowCore),
// width and height (non-zero, at most 32767 each way), bit count,
// compression (BI_RGB, BI_BITFIELDS at 16 and 32 bits), colour count (at most
// 2^bits) and, where the header lies in a known memory block, that header,
// masks and table fit in it. false with ERROR_INVALID_PARAMETER otherwise.
// withTable false: a bare header (as CreateDIBitmap's first), no table.
bool ReadDibHeader(const void* info, UINT usage, bool allowCore, DibHeader& out, bool withTable = true);
// Whether `bytes` bytes may be read or written at p: false (with
// ERROR_INVALID_PARAMETER) when p lies in a known block that is too short.
bool FitsKnownBlock(const void* p, size_t bytes);

// The header's colour table as surface pixels: RGB entries as they are, or
// with DIB_PAL_COLORS the entries of `palette` the indexes name. Sized to
// 2^bpp for bpp <= 8 (entries past the table black), empty above.
std::vector<uint32_t> ColourTable(const DibHeader& h, const std::vector<PALETTEENTRY>* palette);

// Rows [top, bottom) of the image into 32-bit pixels (dst row 0 = row top).
void DecodeRows(const DibLayout& l, const BYTE* bits, const uint32_t* table, int top, int bottom,
                uint32_t* dst, ptrdiff_t dstStride, int width);
// Rows [top, bottom) of 32-bit pixels into the bits (nearest table entry at
// 8 bits and below).
void EncodeRows(const DibLayout& l, BYTE* bits, const uint32_t* table, size_t tableEntries,
                int top, int bottom, const uint32_t* src, ptrdiff_t srcStride, int width);

// Default colour tables: 2 (black, white), 16 (the VGA colours), 256.
const std::vector<uint32_t>& DefaultTable(int bpp);

}  // namespace plat::gdi
