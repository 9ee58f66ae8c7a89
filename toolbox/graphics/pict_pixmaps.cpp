// Pixel maps of PICT data (bit maps, version-2 pixel maps, direct pixels):
// rows unpacked, converted into a DIB and stretched onto the port in bands
// of at most 65533 bytes. Sizes come from outside: a map of no area or one
// beyond 32767 pixels either way, an unknown depth or row bytes too small
// for its width and depth is passed over (its rows are skipped); band and
// DIB sizes are computed in 64 bits.
#include <algorithm>
#include <cstring>

#include "graphics/bit_copies.h"
#include "graphics/pict_player.h"
#include "graphics/port_state.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

constexpr int64_t kMaxBand = 65533;
constexpr int16_t kTransparentMode = 36;
constexpr DWORD kBrushThroughSource = 0xB8074A;  // brush where the source is black

struct PixMap {
    bool version2 = false;
    int32_t rowBytes = 0;
    Rect bounds{};
    int16_t packType = 0;
    int16_t pixelSize = 1;
    int16_t components = 1;
    int32_t hRes = 72, vRes = 72;  // whole dots per inch
    int32_t tableCount = 0;        // colour table entries read
    RGBQUAD colours[256]{};

    int32_t Width() const { return bounds.right - bounds.left; }
    int32_t Height() const { return bounds.bottom - bounds.top; }
    bool TwoColours() const { return !version2 || tableCount == 2; }
    // 2-, 16- and 32-bit rows are also unpacked with pack type 2.
    bool Unpacked() const {
        const bool wide = pixelSize == 2 || pixelSize == 16 || pixelSize == 32;
        return rowBytes < 8 || packType == 1 || (wide && packType == 2);
    }
    // Bytes an unpacked row holds in the data.
    int32_t StoredRowBytes() const {
        return pixelSize == 32 && packType == 2 ? rowBytes * 3 / 4 : rowBytes;
    }
    WORD DibBits() const {
        if (pixelSize == 2) return 4;
        if (pixelSize == 16 || pixelSize == 32) return 24;
        return static_cast<WORD>(pixelSize);
    }
    int64_t DibRow() const { return ((int64_t{Width()} * DibBits() - 1) / 32 + 1) * 4; }
    bool Valid() const {
        const bool depth = pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8 ||
                           pixelSize == 16 || pixelSize == 32;
        return depth && Width() > 0 && Height() > 0 && Width() <= 32767 && Height() <= 32767 &&
               rowBytes >= (int64_t{Width()} * pixelSize + 7) / 8 &&
               static_cast<size_t>(rowBytes) <= kRowBytesLimit;
    }
};

uint8_t High(int16_t component) {
    return static_cast<uint8_t>(static_cast<uint16_t>(component) >> 8);
}

// Entries go to the DIB index their value names until a value is
// negative, not below the count, or repeats the previous one; from there
// each goes to its own position.
void ReadColourTable(PictPlayer& p, PixMap& m) {
    PictSkip(p, 6);  // seed, flags
    const int32_t count = PictWord(p) + 1;
    const int32_t capacity = 1 << std::min<int>(m.DibBits(), 8);
    bool byValue = true;
    int32_t previous = -1;
    for (int32_t i = 0; i < count && p.reader != PictReader::Ended; ++i) {
        const int16_t value = PictWord(p);
        const int16_t r = PictWord(p), g = PictWord(p), b = PictWord(p);
        if (byValue && (value < 0 || value >= count || value == previous)) byValue = false;
        previous = value;
        const int32_t at = byValue ? value : i;
        if (at < capacity) m.colours[at] = RGBQUAD{High(b), High(g), High(r), 0};
    }
    m.tableCount = std::max(count, 0);
}

PixMap ReadPixMap(PictPlayer& p) {
    PixMap m;
    const auto raw = static_cast<uint16_t>(PictWord(p));
    m.version2 = (raw & 0x8000) != 0;
    m.rowBytes = m.version2 ? raw & 0x3FFF : raw & 0x7FFF;
    m.bounds = PictRect(p);
    if (!m.version2) return m;
    PictWord(p);  // version
    m.packType = PictWord(p);
    PictLong(p);  // pack size
    m.hRes = PictLong(p) >> 16;
    m.vRes = PictLong(p) >> 16;
    PictWord(p);  // pixel type
    m.pixelSize = PictWord(p);
    m.components = PictWord(p);
    PictSkip(p, 2 + 12);  // component size, plane bytes, table, reserved
    if (m.pixelSize <= 8) ReadColourTable(p, m);
    return m;
}

// Reads one row as stored into `row` (rowBytes long): unpacked, or
// PackBits behind a byte count (a word from 251 row bytes on); 16-bit
// pixels pack by words. A count beyond the scratch area is skipped and
// leaves the row blank.
void ReadRow(PictPlayer& p, const PixMap& m, uint8_t* row) {
    const auto rowBytes = static_cast<size_t>(m.rowBytes);
    std::memset(row, 0, rowBytes);
    if (m.Unpacked()) {
        PictRead(p, row, static_cast<size_t>(m.StoredRowBytes()));
        return;
    }
    const size_t count = m.rowBytes < 251 ? PictByte(p) : static_cast<uint16_t>(PictWord(p));
    uint8_t* packed = p.work->scratch + kSkipChunk;
    if (count > kScratchBytes - kSkipChunk) {
        PictSkip(p, count);
        return;
    }
    if (!PictRead(p, packed, count)) return;
    const size_t unit = m.pixelSize == 16 ? 2 : 1;
    size_t in = 0, out = 0;
    while (in < count && out < rowBytes) {
        const auto flag = static_cast<int8_t>(packed[in++]);
        if (flag >= 0) {
            const size_t n = std::min({(flag + 1u) * unit, count - in, rowBytes - out});
            std::memcpy(row + out, packed + in, n);
            in += (flag + 1u) * unit;
            out += n;
        } else if (flag != -128 || unit == 2) {
            if (in + unit > count) break;
            for (int k = 0; k < 1 - flag && out + unit <= rowBytes; ++k, out += unit)
                std::memcpy(row + out, packed + in, unit);
            in += unit;
        }
    }
}

void SkipRows(PictPlayer& p, const PixMap& m) {
    if (m.Height() <= 0) return;
    if (m.Height() > 32767) {
        PictEnd(p);
        return;
    }
    for (int32_t y = 0; y < m.Height() && p.reader != PictReader::Ended; ++y) {
        if (m.Unpacked()) {
            PictSkip(p, static_cast<uint64_t>(m.StoredRowBytes()));
        } else {
            PictSkip(p, m.rowBytes < 251 ? PictByte(p) : static_cast<uint16_t>(PictWord(p)));
        }
    }
}

uint8_t Expand5(unsigned c) {
    return static_cast<uint8_t>(c << 3 | c >> 2);
}

// One stored row into a DIB row (blue, green, red for direct pixels).
void Convert(const PixMap& m, const uint8_t* row, uint8_t* dib, size_t dibRow) {
    const auto width = static_cast<size_t>(m.Width());
    std::memset(dib, 0, dibRow);
    switch (m.pixelSize) {
        case 2:
            for (size_t i = 0; i < (width + 3) / 4; ++i) {
                const uint8_t b = row[i];
                if (2 * i < dibRow)
                    dib[2 * i] = static_cast<uint8_t>((b >> 6) << 4 | ((b >> 4) & 3));
                if (2 * i + 1 < dibRow)
                    dib[2 * i + 1] = static_cast<uint8_t>(((b >> 2) & 3) << 4 | (b & 3));
            }
            return;
        case 16:
            for (size_t x = 0; x < width; ++x) {
                const unsigned w = static_cast<unsigned>(row[2 * x]) << 8 | row[2 * x + 1];
                dib[3 * x] = Expand5(w & 31);
                dib[3 * x + 1] = Expand5((w >> 5) & 31);
                dib[3 * x + 2] = Expand5((w >> 10) & 31);
            }
            return;
        case 32: {
            const bool planes = !m.Unpacked();
            const size_t skip = planes && m.components == 4 ? width : 0;
            for (size_t x = 0; x < width; ++x) {
                uint8_t r, g, b;
                if (planes) {
                    r = row[skip + x], g = row[skip + width + x], b = row[skip + 2 * width + x];
                } else if (m.packType == 2) {
                    r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
                } else {
                    r = row[4 * x + 1], g = row[4 * x + 2], b = row[4 * x + 3];
                }
                dib[3 * x] = b;
                dib[3 * x + 1] = g;
                dib[3 * x + 2] = r;
            }
            return;
        }
        default:
            std::memcpy(dib, row, std::min(dibRow, static_cast<size_t>(m.rowBytes)));
            return;
    }
}

// One drawing of a pixel map: the DIB header and table, the band buffer
// and the raster operation.
struct Drawing {
    PictPlayer& p;
    const PixMap& m;
    BITMAPINFO* info;
    uint8_t* band;
    int64_t dibRow;
    int32_t rowsPerBand;
    DWORD operation;
};

bool MeetsClipVertically(const PictPlayer& p, const Rect& d) {
    const Rect& box = p.work->clipBox;
    return std::max(d.top, d.bottom) > box.top && std::min(d.top, d.bottom) < box.bottom;
}

// Taller than a band: bounds, source and destination are split at half
// their heights and drawn top half first.
void DrawRows(Drawing& d, const Rect& bounds, const Rect& source, const Rect& destination) {
    const int32_t height = bounds.bottom - bounds.top;
    if (height > d.rowsPerBand) {
        auto half = [](const Rect& r) {
            return static_cast<int16_t>(r.top + (r.bottom - r.top) / 2);
        };
        const int16_t b = half(bounds), s = half(source), t = half(destination);
        DrawRows(d, Rect{bounds.left, bounds.top, bounds.right, b},
                 Rect{source.left, source.top, source.right, s},
                 Rect{destination.left, destination.top, destination.right, t});
        DrawRows(d, Rect{bounds.left, b, bounds.right, bounds.bottom},
                 Rect{source.left, s, source.right, source.bottom},
                 Rect{destination.left, t, destination.right, destination.bottom});
        return;
    }
    if (height <= 0) return;
    uint8_t* row = d.p.work->scratch;
    for (int32_t y = 0; y < height; ++y) {
        ReadRow(d.p, d.m, row);
        Convert(d.m, row, d.band + (height - 1 - y) * d.dibRow, static_cast<size_t>(d.dibRow));
    }
    if (d.p.reader == PictReader::Ended || d.p.work->suppressed ||
        !MeetsClipVertically(d.p, destination))
        return;
    d.info->bmiHeader.biHeight = height;
    d.info->bmiHeader.biSizeImage = static_cast<DWORD>(height * d.dibRow);
    const int srcH = source.bottom - source.top;
    const int top = source.top - bounds.top;
    StretchDIBits(d.p.port->dc, destination.left, destination.top,
                  destination.right - destination.left, destination.bottom - destination.top,
                  source.left - bounds.left, height - top - srcH, source.right - source.left, srcH,
                  d.band, d.info, DIB_RGB_COLORS, d.operation);
}

// The largest band of whole rows within 65533 bytes that can be had:
// halved (plus a row) until it fits. 0 when not even that.
int32_t RowsPerBand(const PixMap& m, Ptr* buffer) {
    const int64_t row = m.DibRow();
    int64_t band = row * m.Height();
    for (;;) {
        if (band <= kMaxBand && MemNewPtr(buffer, static_cast<uint32_t>(band), 1) == noErr)
            return static_cast<int32_t>(band / row);
        const int64_t smaller = row + band / 2;
        if (smaller >= band) return 0;
        band = smaller;
    }
}

RGBColor Wide(const RGBQUAD& q) {
    return RGBColor{static_cast<uint16_t>(q.rgbRed * 257), static_cast<uint16_t>(q.rgbGreen * 257),
                    static_cast<uint16_t>(q.rgbBlue * 257)};
}
RGBQUAD Narrow(const RGBColor& c) {
    return RGBQUAD{static_cast<uint8_t>(c.blue >> 8), static_cast<uint8_t>(c.green >> 8),
                   static_cast<uint8_t>(c.red >> 8), 0};
}

// The procedure record's colour hook rewrites a two-colour map's colours
// and mode.
void RunColourHook(const PictPlayer& p, PixMap& m, int16_t* mode) {
    const auto* procs = static_cast<const DrawingProcs*>(p.port->procs);
    if (!m.TwoColours() || !procs || !procs->entries[0]) return;
    if (*mode == kTransparentMode) *mode = 0;
    RGBColor fore = Wide(m.colours[1]), back = Wide(m.colours[0]);
    reinterpret_cast<PictColourHook>(procs->entries[0])(&fore, &back, mode);
    m.colours[1] = Narrow(fore);
    m.colours[0] = Narrow(back);
}

bool IsColour(const RGBQUAD& q, uint8_t v) {
    return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v;
}

// Two-colour maps in modes 1 and 3 that are not black on white draw a solid
// brush where the source is black. The brush stays selected until the
// port's state is restored; the caller deletes it.
HBRUSH ThroughBrush(const PictPlayer& p, PixMap& m, int16_t mode, DWORD* operation) {
    GrafPtr port = p.port;
    if (port->dc) SetStretchBltMode(port->dc, BLACKONWHITE);
    if ((mode != 1 && mode != 3) || (IsColour(m.colours[1], 0) && IsColour(m.colours[0], 0xFF)))
        return nullptr;
    const RGBQUAD& q = mode == 1 ? m.colours[1] : m.colours[0];
    COLORREF colour = PALETTERGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    if (port->portKind != kPrinterPort) colour = GetNearestColor(port->refDC, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return nullptr;
    SelectObject(port->dc, brush);
    m.colours[0] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    m.colours[1] = RGBQUAD{0, 0, 0, 0};
    *operation = kBrushThroughSource;
    return brush;
}

void Draw(PictPlayer& p, PixMap& m, const Rect& source, const Rect& destination, int16_t mode,
          bool withMask) {
    GrafPtr port = p.port;
    if (!m.version2) {
        m.colours[0] = Narrow(port->rgbBkColor);
        m.colours[1] = Narrow(port->rgbFgColor);
    }
    const WORD bits = m.DibBits();
    const uint32_t raised = bits == 4 ? 16 : bits == 8 ? 256 : bits == 1 ? 2 : 0;
    const uint32_t used = std::max<uint32_t>(std::min<uint32_t>(m.tableCount, 256), raised);
    Ptr header = nullptr, band = nullptr;
    const int32_t rows =
        MemNewPtr(&header, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 1) == noErr
            ? RowsPerBand(m, &band)
            : 0;
    const uint8_t suppressed = p.work->suppressed;
    if (rows > 0) {
        RunColourHook(p, m, &mode);
        DWORD operation = CopyModeOperation(mode);
        SavePortState(port);
        if (withMask) PictClipRegion(p);
        HBRUSH brush = m.TwoColours() ? ThroughBrush(p, m, mode, &operation) : nullptr;
        auto* info = reinterpret_cast<BITMAPINFO*>(header);
        info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                           m.Width(),
                                           rows,
                                           1,
                                           bits,
                                           BI_RGB,
                                           static_cast<DWORD>(rows * m.DibRow()),
                                           m.hRes * 39,
                                           m.vRes * 39,
                                           used,
                                           static_cast<DWORD>(std::min(m.tableCount, 256))};
        std::memcpy(info->bmiColors, m.colours, sizeof m.colours);
        Drawing d{p, m, info, reinterpret_cast<uint8_t*>(band), m.DibRow(), rows, operation};
        DrawRows(d, m.bounds, source, destination);
        RestorePortState(port);
        if (brush) DeleteObject(brush);
    } else {
        // No room for the table or the smallest band: the data is passed over.
        if (withMask) {
            if (HRGN mask = PictShapeRegion(p)) DeleteObject(mask);
        }
        SkipRows(p, m);
    }
    p.work->suppressed = suppressed;
    if (band) MemDisposePtr(band);
    if (header) MemDisposePtr(header);
}

}  // namespace

void PictPixelMap(PictPlayer& p, bool withMask) {
    PixMap m = ReadPixMap(p);
    const Rect source = PictRect(p);
    const Rect destination = PictScaled(p, PictRect(p));
    const int16_t mode = PictWord(p);
    if (p.reader == PictReader::Ended) return;
    if (!m.Valid()) {
        if (withMask) {
            if (HRGN mask = PictShapeRegion(p)) DeleteObject(mask);
        }
        SkipRows(p, m);
        return;
    }
    Draw(p, m, source, destination, mode, withMask);
}

void PictSkipPatternPixelMap(PictPlayer& p) {
    const PixMap m = ReadPixMap(p);
    SkipRows(p, m);
}

}  // namespace graphics
