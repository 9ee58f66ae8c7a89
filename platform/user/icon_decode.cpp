// Reading .ico and .cur directories and their DIB images: every size and
// offset is checked against the bytes given before anything is read there.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "user/icon_images.h"

namespace plat::user {
namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr size_t kInfoHeader = 40;  // BITMAPINFOHEADER
constexpr size_t kDirHeader = 6;    // reserved, type, count
constexpr size_t kDirEntry = 16;
constexpr int kLargest = 256;  // pixels a side

size_t Stride(int width, int bpp) {
    return (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
}

// A DIB of an icon or cursor: a BITMAPINFOHEADER (or a longer one), the
// colour table, the XOR rows and the AND mask's rows, all uncompressed.
bool ReadDib(const uint8_t* dib, size_t size, IconImage& out) {
    if (size < kInfoHeader) return false;
    const uint32_t header = U32(dib);
    const auto width = static_cast<int32_t>(U32(dib + 4));
    const auto doubled = static_cast<int32_t>(U32(dib + 8));
    const int bpp = U16(dib + 14);
    const uint32_t compression = U32(dib + 16), used = U32(dib + 32);
    if (header < kInfoHeader || header > size || compression != 0) return false;
    if (width < 1 || width > kLargest || doubled < 2 || doubled % 2 || doubled / 2 > kLargest)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    // Up to 8 bits the table holds the colours used (all when 0); deeper
    // images may carry a table for the palette's sake, unused here.
    const uint32_t full = bpp <= 8 ? 1u << bpp : 0;
    if (bpp <= 8 && used > full) return false;
    const size_t entries = bpp <= 8 ? (used ? used : full) : used;
    const int height = doubled / 2;
    const size_t rows = static_cast<size_t>(height);
    const size_t table = header + 4 * entries;  // entries < 2^32: no overflow
    if (table > size) return false;
    const size_t total = table + (Stride(width, bpp) + Stride(width, 1)) * rows;
    if (total > size) return false;
    out.dib = dib;
    out.dibSize = total;
    out.width = width;
    out.height = height;
    out.bpp = bpp;
    out.colours = dib + header;
    out.colourCount = bpp <= 8 ? static_cast<unsigned>(entries) : 0;
    out.xorBits = dib + table;
    out.andBits = out.xorBits + Stride(width, bpp) * rows;
    return true;
}

}  // namespace

bool ReadIconImage(const uint8_t* data, size_t size, bool cursor, IconImage& out) {
    if (!data) return false;
    IconImage image;
    const size_t skip = cursor ? 4 : 0;
    if (size < skip || !ReadDib(data + skip, size - skip, image)) return false;
    if (cursor) image.hotspot = POINT{U16(data), U16(data + 2)};
    out = image;
    return true;
}

bool ReadIconDirectory(const uint8_t* data, size_t size, IconDirectory& out) {
    if (!data || size < kDirHeader) return false;
    const int type = U16(data + 2), count = U16(data + 4);
    if (U16(data) != 0 || (type != 1 && type != 2) || count == 0) return false;
    if (kDirHeader + kDirEntry * static_cast<size_t>(count) > size) return false;
    IconDirectory dir;
    dir.type = type;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = data + kDirHeader + kDirEntry * static_cast<size_t>(i);
        const size_t length = U32(e + 8), offset = U32(e + 12);
        IconImage image;
        if (offset > size || length > size - offset || !ReadDib(data + offset, length, image))
            return false;
        if (type == 2) image.hotspot = POINT{U16(e + 4), U16(e + 6)};
        dir.images.push_back(image);
        dir.sizes.push_back(POINT{e[0] ? e[0] : kLargest, e[1] ? e[1] : kLargest});
    }
    out = std::move(dir);
    return true;
}

int ChooseIconEntry(const std::vector<IconCandidate>& entries, int cx, int cy, int depth) {
    int best = -1;
    long bestDistance = 0;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const IconCandidate& c = entries[static_cast<size_t>(i)];
        const long distance = std::labs(long{c.width} - cx) + std::labs(long{c.height} - cy);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            continue;
        }
        if (distance > bestDistance) continue;
        const IconCandidate& b = entries[static_cast<size_t>(best)];
        if (c.width + c.height != b.width + b.height) {
            if (c.width + c.height > b.width + b.height) best = i;
            continue;
        }
        // As near and as big: the colour depth decides.
        const bool fits = c.bpp <= depth, bestFits = b.bpp <= depth;
        if (fits != bestFits ? fits : fits ? c.bpp > b.bpp : c.bpp < b.bpp) best = i;
    }
    return best;
}

std::vector<uint8_t> SingleImageFile(int type, const IconImage& image) {
    // The directory, then the image's DIB copied in after it.
    std::vector<uint8_t> out(kDirHeader + kDirEntry + image.dibSize);
    auto put16 = [&](size_t at, unsigned v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, size_t v) {
        put16(at, static_cast<unsigned>(v & 0xFFFF));
        put16(at + 2, static_cast<unsigned>(v >> 16 & 0xFFFF));
    };
    put16(2, static_cast<unsigned>(type));
    put16(4, 1);
    out[6] = static_cast<uint8_t>(image.width);  // 256 is stored as 0
    out[7] = static_cast<uint8_t>(image.height);
    out[8] = static_cast<uint8_t>(image.bpp < 8 ? 1u << image.bpp : 0);
    put16(10, type == 2 ? static_cast<unsigned>(image.hotspot.x) : 1);
    put16(12,
          type == 2 ? static_cast<unsigned>(image.hotspot.y) : static_cast<unsigned>(image.bpp));
    put32(14, image.dibSize);
    put32(18, kDirHeader + kDirEntry);
    std::copy(image.dib, image.dib + image.dibSize, out.begin() + kDirHeader + kDirEntry);
    return out;
}

bool DecodeIconData(const uint8_t* data, size_t size, int cx, int cy, IconImage& out) {
    IconDirectory dir;
    if (!ReadIconDirectory(data, size, dir)) return false;
    std::vector<IconCandidate> entries;
    for (size_t i = 0; i < dir.images.size(); ++i)
        entries.push_back({dir.sizes[i].x, dir.sizes[i].y, dir.images[i].bpp});
    // Drawing goes to 32-bit surfaces: the deepest image serves best.
    out = dir.images[static_cast<size_t>(ChooseIconEntry(entries, cx, cy, 32))];
    return true;
}

bool DecodeIcon(const void* handle, int cx, int cy, IconImage& out) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    return IconBytes(handle, data, size) && DecodeIconData(data, size, cx, cy, out);
}

uint32_t XorAt(const IconImage& m, int x, int y) {
    const int row = m.height - 1 - y;
    const uint8_t* p = m.xorBits + Stride(m.width, m.bpp) * static_cast<size_t>(row);
    // An index past a short table reads as black.
    auto entry = [&](unsigned i) {
        if (i >= m.colourCount) return uint32_t{0};
        const uint8_t* c = m.colours + 4 * i;
        return uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
    };
    switch (m.bpp) {
        case 1:
            return entry(p[x / 8] >> (7 - x % 8) & 1);
        case 4:
            return entry(x % 2 ? p[x / 2] & 0x0F : p[x / 2] >> 4);
        case 8:
            return entry(p[x]);
        case 24:
            return uint32_t(p[3 * x + 2]) << 16 | uint32_t(p[3 * x + 1]) << 8 | p[3 * x];
        default:
            return uint32_t(p[4 * x + 2]) << 16 | uint32_t(p[4 * x + 1]) << 8 | p[4 * x];
    }
}

bool AndAt(const IconImage& m, int x, int y) {
    const uint8_t* p = m.andBits + Stride(m.width, 1) * static_cast<size_t>(m.height - 1 - y);
    return (p[x / 8] >> (7 - x % 8) & 1) != 0;
}

}  // namespace plat::user
