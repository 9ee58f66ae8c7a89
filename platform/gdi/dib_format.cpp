// Checked DIB headers and row conversion between DIB bits and 32-bit pixels.
#include "gdi/dib_format.h"

#include <bit>
#include <cstring>
#include <unordered_map>

#include "kernel/known_blocks.h"
#include "win/errors.h"

namespace plat::gdi {
namespace {

// Turns the bytes of a DIB header into a checked layout and colour table, and converts rows
// between packed bits and 32-bit pixels. Control starts in ReadDibHeader, whose DibHeader goes on
// to ColourTable; DecodeRows and EncodeRows then need just the layout and the resolved colours.
// DibHeader::table points into the caller's header memory, which has to stay in place until
// ColourTable has run. The row converters check nothing themselves, so bounds, depth and table
// size must be settled before them.
bool Refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

bool ValidDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// One component of a masked pixel, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    // A zero mask keeps shift at 0, because countr_zero would give 32 and shifting by that is
    // undefined. max uses shift, so the member order matters. 0x03E0 gives shift 5 and max 31.
    explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m >> shift) {}
    // The division truncates: a 5-bit value of 16 becomes 16 * 255 / 31 = 131. A zero max must not
    // reach it.
    uint32_t Get(uint32_t v) const { return max ? ((v & mask) >> shift) * 255 / max : 0; }
    // Adding 127 rounds to nearest, so 131 goes back to (131 * 31 + 127) / 255 = 16, the value Get
    // started from.
    uint32_t Put(uint32_t c) const { return max ? ((c * max + 127) / 255) << shift & mask : 0; }
};

uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

}  // namespace

DibLayout DibLayout::Make(int32_t width, int32_t height, bool topDown, int bpp) {
    DibLayout l;
    l.width = width;
    l.height = height;
    l.topDown = topDown;
    l.bpp = bpp;
    if (bpp == 16) {
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
    } else if (bpp == 32) {
        l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
    }
    // Rounds the row up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 = 16 bytes, one of them padding.
    l.stride = (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
    l.imageBytes = l.stride * static_cast<size_t>(height);
    return l;
}

Surface DibLayout::View(BYTE* bits) const {
    Surface s;
    s.width = width;
    s.height = height;
    // In a bottom-up image the top row is stored last, hence the negative stride: with 3 rows of
    // 16 bytes, row 0 starts at byte 32 and the next row lies 4 pixels back.
    s.pixels = reinterpret_cast<uint32_t*>(bits + RowOffset(0));
    const ptrdiff_t rowPixels = static_cast<ptrdiff_t>(stride / 4);
    s.stride = topDown ? rowPixels : -rowPixels;
    return s;
}

bool FitsKnownBlock(const void* p, size_t bytes) {
    size_t room = 0;
    if (plat::KnownBlockRoom(p, room) && room < bytes) return Refuse();
    return true;
}

// Each part is measured before it is read: 4 bytes, the header, the masks, then the table. On
// failure out may be partly filled.
bool ReadDibHeader(const void* info, UINT usage, bool allowCore, DibHeader& out, bool withTable) {
    if (!info || usage > DIB_PAL_COLORS || !FitsKnownBlock(info, 4)) return Refuse();
    const BYTE* p = static_cast<const BYTE*>(info);
    DWORD size;
    std::memcpy(&size, p, 4);
    out = DibHeader{};
    out.usage = usage;
    BITMAPINFOHEADER& h = out.info;
    if (size == sizeof(BITMAPCOREHEADER) && allowCore) {
        if (!FitsKnownBlock(info, size)) return false;
        BITMAPCOREHEADER c;
        std::memcpy(&c, p, sizeof c);
        // The sides of a core header are 16-bit and unsigned, so it is read as bottom-up.
        // biClrUsed stays 0, which later means a full table.
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = c.bcWidth;
        h.biHeight = c.bcHeight;
        h.biPlanes = c.bcPlanes;
        h.biBitCount = c.bcBitCount;
        h.biCompression = BI_RGB;
        out.core = true;
    } else if (size == 40 || size == 108 || size == 124) {
        if (!FitsKnownBlock(info, size)) return false;
        std::memcpy(&h, p, sizeof h);
    } else {
        return Refuse();
    }
    const int64_t height = h.biHeight;
    if (h.biWidth <= 0 || h.biWidth > kMaxDibSide || height == 0 || height > kMaxDibSide ||
        height < -kMaxDibSide || !ValidDepth(h.biBitCount))
        return Refuse();
    const int bpp = h.biBitCount;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(bitfields && (bpp == 16 || bpp == 32))) return Refuse();
    // 32 bits is left out because 1u << 32 is undefined.
    if (bpp < 32 && h.biClrUsed > (1u << bpp)) return Refuse();
    // The sign of the height moves into topDown: -480 becomes 480 rows, top row first. out.info
    // keeps the signed value.
    out.layout = DibLayout::Make(h.biWidth, static_cast<int32_t>(height < 0 ? -height : height),
                                 height < 0, bpp);
    size_t at = size;
    if (!withTable) return true;
    if (bitfields) {
        // After a 40-byte header the masks are 12 extra bytes and push the table to offset 52; the
        // longer headers hold them inside, so the table offset stays.
        if (size == 40) {
            if (!FitsKnownBlock(info, at + 12)) return false;
            std::memcpy(out.layout.masks, p + at, 12);
            at += 12;
        } else {
            std::memcpy(out.layout.masks, p + 40, 12);
        }
    }
    // A zero count means a full table at 8 bits and below. An 8-bit RGB DIB with a 40-byte header
    // then has 256 entries and 40 + 256 * 4 = 1064 header bytes.
    out.tableEntries = h.biClrUsed ? h.biClrUsed : bpp <= 8 ? (1u << bpp) : 0;
    const size_t entryBytes = usage == DIB_PAL_COLORS ? 2 : out.core ? 3 : 4;
    out.table = p + at;
    out.headerBytes = at + out.tableEntries * entryBytes;
    return FitsKnownBlock(info, out.headerBytes);
}

std::vector<uint32_t> ColourTable(const DibHeader& h, const std::vector<PALETTEENTRY>* palette) {
    if (h.layout.bpp > 8) return {};
    // The full size lets DecodeRows index with any value the bits can hold, without a check.
    std::vector<uint32_t> table(size_t{1} << h.layout.bpp, 0);
    const size_t n = std::min(table.size(), h.tableEntries);
    for (size_t i = 0; i < n; ++i) {
        if (h.usage == DIB_PAL_COLORS) {
            WORD index;
            std::memcpy(&index, h.table + 2 * i, 2);
            if (palette && index < palette->size()) {
                const PALETTEENTRY& e = (*palette)[index];
                table[i] = Pixel(e.peRed, e.peGreen, e.peBlue);
            }
        } else {
            const BYTE* q = h.table + i * (h.core ? 3 : 4);
            table[i] = Pixel(q[2], q[1], q[0]);
        }
    }
    return table;
}

void DecodeRows(const DibLayout& l, const BYTE* bits, const uint32_t* table, int top, int bottom,
                uint32_t* dst, ptrdiff_t dstStride, int width) {
    const Channel r(l.masks[0]), g(l.masks[1]), b(l.masks[2]);
    const bool direct = l.DirectPixels();
    for (int y = top; y < bottom; ++y, dst += dstStride) {
        const BYTE* row = bits + l.RowOffset(y);
        switch (l.bpp) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / l.bpp;
                const unsigned mask = (1u << l.bpp) - 1;
                for (int x = 0; x < width; ++x) {
                    // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4
                    // and x = 1 by 0.
                    const int shift = (perByte - 1 - x % perByte) * l.bpp;
                    dst[x] = table[(row[x / perByte] >> shift) & mask];
                }
                break;
            }
            case 16:
                for (int x = 0; x < width; ++x) {
                    const uint32_t v = row[2 * x] | uint32_t(row[2 * x + 1]) << 8;
                    dst[x] = Pixel(r.Get(v), g.Get(v), b.Get(v));
                }
                break;
            case 24:
                for (int x = 0; x < width; ++x, row += 3)
                    dst[x] = uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16;
                break;
            default:
                if (direct) {
                    for (int x = 0; x < width; ++x) {
                        uint32_t v;
                        std::memcpy(&v, row + 4 * x, 4);
                        dst[x] = v & kPixelMask;
                    }
                } else {
                    for (int x = 0; x < width; ++x) {
                        uint32_t v;
                        std::memcpy(&v, row + 4 * x, 4);
                        dst[x] = Pixel(r.Get(v), g.Get(v), b.Get(v));
                    }
                }
                break;
        }
    }
}

void EncodeRows(const DibLayout& l, BYTE* bits, const uint32_t* table, size_t tableEntries,
                int top, int bottom, const uint32_t* src, ptrdiff_t srcStride, int width) {
    const Channel r(l.masks[0]), g(l.masks[1]), b(l.masks[2]);
    // Keeps the result of each table search for the whole call, so a repeated colour costs one
    // lookup. This holds because the table is the same for all rows.
    std::unordered_map<uint32_t, BYTE> nearest;
    const size_t used = (static_cast<size_t>(width) * static_cast<size_t>(l.bpp) + 7) / 8;
    for (int y = top; y < bottom; ++y, src += srcStride) {
        BYTE* row = bits + l.RowOffset(y);
        // Padding is cleared; packed pixels are or-ed into cleared bytes.
        if (l.stride > used) std::memset(row + used, 0, l.stride - used);
        switch (l.bpp) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / l.bpp;
                std::memset(row, 0, used);
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = src[x] & kPixelMask;
                    auto it = nearest.find(p);
                    if (it == nearest.end())
                        it = nearest.emplace(p, static_cast<BYTE>(NearestEntry(table, tableEntries, p))).first;
                    // The index must be below 2^bpp, or its bits would spill into neighbouring
                    // pixels; tableEntries sets that bound.
                    row[x / perByte] |= static_cast<BYTE>(it->second << ((perByte - 1 - x % perByte) * l.bpp));
                }
                break;
            }
            case 16:
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = src[x];
                    const uint32_t v = r.Put(p >> 16 & 0xFF) | g.Put(p >> 8 & 0xFF) | b.Put(p & 0xFF);
                    row[2 * x] = static_cast<BYTE>(v);
                    row[2 * x + 1] = static_cast<BYTE>(v >> 8);
                }
                break;
            case 24:
                for (int x = 0; x < width; ++x, row += 3) {
                    row[0] = static_cast<BYTE>(src[x]);
                    row[1] = static_cast<BYTE>(src[x] >> 8);
                    row[2] = static_cast<BYTE>(src[x] >> 16);
                }
                break;
            default:
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = src[x];
                    const uint32_t v = l.DirectPixels()
                                           ? (p & kPixelMask)
                                           : (r.Put(p >> 16 & 0xFF) | g.Put(p >> 8 & 0xFF) | b.Put(p & 0xFF));
                    std::memcpy(row + 4 * x, &v, 4);
                }
                break;
        }
    }
}

// The squared distance is at most 3 * 255 * 255 = 195075, so int is wide enough. Ties go to the
// lowest index, and an empty table gives 0. With black and white, 0x808080 is 49152 from black and
// 48387 from white, so white wins.
size_t NearestEntry(const uint32_t* table, size_t count, uint32_t pixel) {
    size_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    for (size_t i = 0; i < count; ++i) {
        const int dr = int(table[i] >> 16 & 0xFF) - r, dg = int(table[i] >> 8 & 0xFF) - g,
                  db = int(table[i] & 0xFF) - b;
        const uint32_t d = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

}  // namespace plat::gdi
