// Bitmaps written as PICT data: one-bit bit maps (version 1), 4- and 8-bit
// pixel maps with their colour tables and direct 24-bit pixels (version 2),
// rows packed with PackBits. All words are big-endian.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/graphics_internal.h"
#include "graphics/pict_sink.h"
#include "toolbox/memory.h"
#include "toolbox/picture_conversions.h"

namespace {

using graphics::PictSink;

// The bitmap's rows read top row first, one scan line at a time, as a DIB
// of the writer's depth (bottom-up: scan line height - 1 - y is row y).
class RowReader {
  public:
    // Row buffers are padded to 32 bits as GetDIBits lays them out: 5 pixels of 24 bits take 15
    // bytes and get 16. The info block has room for the largest colour table, 256 entries.
    RowReader(HDC dc, HBITMAP bitmap, int width, int height, int bits)
        : dc_(dc),
          bitmap_(bitmap),
          height_(height),
          info_(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)),
          row_((size_t(width) * size_t(bits) + 31) / 32 * 4) {
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = WORD(bits);
        h.biCompression = BI_RGB;
        std::memcpy(info_.data(), &h, sizeof h);
    }
    // The colour table of an indexed depth, as GetDIBits gives it.
    bool ReadTable() {
        // With no bits buffer and a non-zero bit count GetDIBits fills in only the header and the
        // table, so no pixels are copied here.
        return GetDIBits(dc_, bitmap_, 0, UINT(height_), nullptr, Info(), DIB_RGB_COLORS) != 0;
    }
    RGBQUAD* Table() { return reinterpret_cast<RGBQUAD*>(info_.data() + sizeof(BITMAPINFOHEADER)); }
    // The result points into the one shared row buffer, so it holds only until the next call. For
    // an indexed depth GetDIBits also refills the colour table each time, undoing any reordering
    // made through Table().
    const uint8_t* Row(int y) {
        return GetDIBits(dc_, bitmap_, UINT(height_ - 1 - y), 1, row_.data(), Info(),
                         DIB_RGB_COLORS) == 1
                   ? row_.data()
                   : nullptr;
    }

  private:
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info_.data()); }
    HDC dc_;
    HBITMAP bitmap_;
    int height_;
    std::vector<uint8_t> info_;
    std::vector<uint8_t> row_;
};

struct Shape {
    int width, height, bits;  // bits: the writer's depth, 1, 4, 8 or 24
    int16_t dpi;
    // The frame is in 72nds of an inch: 300 rows at 150 dpi give 144. The product is taken in 64
    // bits, and dpi must not be 0, which BitmapToPictData checks.
    int32_t frameBottom() const { return int32_t(int64_t(height) * 72 / dpi); }
    int32_t frameRight() const { return int32_t(int64_t(width) * 72 / dpi); }
    // Row bytes as the picture declares them, always even: a width of 5 gives 2, 4 and 6 at 1, 4
    // and 8 bits. Indexed rows never exceed the DIB's 32-bit aligned row, so they can be copied
    // straight from it. Direct pixels count 4 bytes each although the DIB holds 3.
    uint32_t rowBytes() const {
        switch (bits) {
            case 1:
                return 2 * uint32_t((width + 15) / 16);
            case 4:
                return 2 * uint32_t((width + 3) / 4);
            case 8:
                return uint32_t(width + 1) & ~1u;
            default:
                return 4 * uint32_t(width);
        }
    }
};

void Frame(PictSink& out, const Shape& s) {
    out.Rect4(0, 0, s.frameBottom(), s.frameRight());
}

bool WriteOneBit(PictSink& out, RowReader& rows, const Shape& s) {
    const uint32_t rowBytes = s.rowBytes();
    out.Word(0);
    Frame(out, s);
    // Version 1 opcodes are single bytes and need no even offsets, hence no padding anywhere in
    // this writer.
    out.Byte(0x11), out.Byte(0x01);
    out.Byte(0x01), out.Word(10), Frame(out, s);
    // 0x90 announces unpacked rows and 0x98 packed ones; the limit of 8 must stay the same as in
    // IndexedRow, or a reader would take the rows in the wrong form.
    out.Byte(rowBytes < 8 ? 0x90 : 0x98);
    out.Word(rowBytes);
    out.Rect4(0, 0, s.height, s.width);
    out.Rect4(0, 0, s.height, s.width);
    Frame(out, s);
    out.Word(0);
    std::vector<uint8_t> row(rowBytes);
    // A full sink only ends the loop early; the caller finds that failure through ok(), while
    // false from here means a row could not be read.
    for (int y = 0; y < s.height && out.ok(); ++y) {
        const uint8_t* bits = rows.Row(y);
        if (!bits) return false;
        // Windows 0 is black, Macintosh 1 is.
        for (uint32_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~bits[i]);
        out.IndexedRow(row.data(), rowBytes);
    }
    out.Byte(0xFF);
    return true;
}

// The version-2 opening through the pixel map's opcode, and the pixel map
// up to its colour table.
void VersionTwoPixMap(PictSink& out, const Shape& s, uint32_t opcode) {
    const bool direct = s.bits == 24;
    out.Word(0);
    Frame(out, s);
    out.Word(0x0011), out.Word(0x02FF);
    out.Word(0x0C00), out.Fill(0xFF, 24);
    out.Word(0x0001), out.Word(10), Frame(out, s);
    out.Word(opcode);
    // Only the direct opcode carries a base address before the row bytes.
    if (direct) out.Long(0x000000FF);
    // The high bit of the row bytes marks a pixel map rather than a one-bit bit map.
    out.Word(s.rowBytes() | 0x8000);
    out.Rect4(0, 0, s.height, s.width);
    out.Word(0);
    // Pack type 4 means packed by component, which is why WriteDirect splits its rows into planes.
    // It declares 32-bit pixels with three components of 8 bits, so the unused byte is not stored
    // in packed rows.
    out.Word(direct ? 4 : 0);
    out.Long(0);
    out.Long(uint32_t(s.dpi) << 16), out.Long(uint32_t(s.dpi) << 16);
    out.Word(direct ? 16 : 0);
    out.Word(direct ? 32 : uint32_t(s.bits));
    out.Word(direct ? 3 : 1);
    out.Word(direct ? 8 : uint32_t(s.bits));
    out.Long(0), out.Long(0), out.Long(0);
}

void SourceDestinationMode(PictSink& out, const Shape& s) {
    out.Rect4(0, 0, s.height, s.width);
    Frame(out, s);
    out.Word(0);
}

void VersionTwoEnd(PictSink& out) {
    // Packed rows can end on an odd offset, and version 2 opcodes must start on an even one.
    if (out.size() % 2) out.Byte(0);
    out.Word(0x00FF);
}

bool IsColour(const RGBQUAD& q, uint8_t v) {
    return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v;
}

// White to index 0 and black to the last, in the table and (through the
// returned map) in every pixel.
std::vector<uint8_t> WhiteFirstBlackLast(RGBQUAD* table, int n) {
    // The map goes from a pixel's old index to its new one and starts as the identity.
    std::vector<uint8_t> map(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) map[size_t(i)] = uint8_t(i);
    int white = -1, black = -1;
    for (int i = 0; i < n; ++i) {
        if (IsColour(table[i], 0xFF)) white = i;
        if (IsColour(table[i], 0x00)) black = i;
    }
    auto exchange = [&](int a, int b) {
        std::swap(table[a], table[b]);
        // The map's values are current positions, so a second exchange builds correctly on the
        // first.
        for (auto& m : map)
            if (m == a)
                m = uint8_t(b);
            else if (m == b)
                m = uint8_t(a);
    };
    if (white > 0) {
        exchange(white, 0);
        // Black stood at 0 and has just been moved to white's old place. With white at 15 and
        // black at 0 of 16, this one exchange settles both.
        if (black == 0) black = white;
    }
    if (black >= 0 && black != n - 1) exchange(black, n - 1);
    return map;
}

void Remap(uint8_t* row, uint32_t rowBytes, int bits, const std::vector<uint8_t>& map) {
    for (uint32_t i = 0; i < rowBytes; ++i) {
        if (bits == 8) {
            row[i] = map[row[i]];
        } else {
            // Two pixels share a byte, the left one in the high half: with 0 and 15 exchanged,
            // 0x0F becomes 0xF0.
            row[i] = uint8_t(map[row[i] >> 4] << 4 | map[row[i] & 0x0F]);
        }
    }
}

bool WriteIndexed(PictSink& out, RowReader& rows, const Shape& s) {
    const int n = 1 << s.bits;
    if (!rows.ReadTable()) return false;
    // The reordered table must be written out before the first Row call, which overwrites it.
    const std::vector<uint8_t> map = WhiteFirstBlackLast(rows.Table(), n);
    const uint32_t rowBytes = s.rowBytes();
    VersionTwoPixMap(out, s, rowBytes < 8 ? 0x0090 : 0x0098);
    // The table's header ends in the index of its last entry, not the number of entries.
    out.Long(0), out.Word(0), out.Word(uint32_t(n - 1));
    for (int i = 0; i < n; ++i) {
        const RGBQUAD& q = rows.Table()[i];
        out.Word(uint32_t(i));
        // Components widen to 16 bits by repeating the byte: 0x80 becomes 0x8080 and 0xFF becomes
        // 0xFFFF.
        for (uint8_t c : {q.rgbRed, q.rgbGreen, q.rgbBlue}) out.Word(uint32_t(c) * 257);
    }
    SourceDestinationMode(out, s);
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < s.height && out.ok(); ++y) {
        const uint8_t* bits = rows.Row(y);
        if (!bits) return false;
        std::memcpy(row.data(), bits, rowBytes);
        Remap(row.data(), rowBytes, s.bits, map);
        out.IndexedRow(row.data(), rowBytes);
    }
    VersionTwoEnd(out);
    return true;
}

bool WriteDirect(PictSink& out, RowReader& rows, const Shape& s) {
    VersionTwoPixMap(out, s, 0x009A);
    SourceDestinationMode(out, s);
    const size_t width = size_t(s.width);
    std::vector<uint8_t> planes(3 * width);
    for (int y = 0; y < s.height && out.ok(); ++y) {
        const uint8_t* bgr = rows.Row(y);
        if (!bgr) return false;
        if (s.rowBytes() < 8) {
            // One pixel: below 8 row bytes rows are not packed; the unpacked
            // form of direct pixels is 32 bits (0, red, green, blue).
            const uint8_t pixel[4] = {0, bgr[2], bgr[1], bgr[0]};
            out.Put(pixel, 4);
            continue;
        }
        // The DIB's blue, green, red triples become all reds, then all greens, then all blues, so
        // equal neighbours of a component can form runs.
        for (size_t x = 0; x < width; ++x) {
            planes[x] = bgr[3 * x + 2];
            planes[width + x] = bgr[3 * x + 1];
            planes[2 * width + x] = bgr[3 * x];
        }
        // The count's width follows the declared row bytes, not the plane bytes: 63 pixels declare
        // 252 and take a word count, though only 189 bytes are packed.
        out.PackedRow(planes.data(), planes.size(), width * 4 >= 251);
    }
    VersionTwoEnd(out);
    return true;
}

// Depths round up to the next one the writer has, so 2 bits become 4, and 16 or 32 become 24.
int WriterBits(const BITMAP& bm) {
    const int bits = bm.bmPlanes * bm.bmBitsPixel;
    if (bits <= 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    return 24;
}

// The largest result: every row at its worst packing, and the opening,
// colour table and end.
uint64_t LargestPict(const Shape& s) {
    // PackBitsRow adds at most one byte per started 127, and the count takes up to two more, hence
    // row / 127 + 3. The 4 spare bytes for direct rows also cover the unpacked single pixel.
    const uint64_t row = s.bits == 24 ? 3 * uint64_t(s.width) + 4 : s.rowBytes();
    return uint64_t(s.height) * (row / 127 + row + 3) + 512 + 8 * 256;
}

}  // namespace

// Encodes runs of equal bytes and literal stretches: 5 5 5 9 becomes 0xFE 5 0 9. A header of 1 -
// run marks a repeat, and length - 1 a literal.
QXTOOLS_API size_t PackBitsRow(const uint8_t* row, size_t length, uint8_t* out) {
    size_t at = 0;
    for (size_t i = 0; i < length;) {
        size_t run = 1;
        while (i + run < length && run < 127 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            out[at++] = uint8_t(1 - int(run));
            out[at++] = row[i];
            i += run;
            continue;
        }
        size_t end = i + 1;
        // A literal stops just before two equal bytes, leaving them to the next run.
        while (end < length && end - i < 127 && !(end + 1 < length && row[end] == row[end + 1]))
            ++end;
        out[at++] = uint8_t(end - i - 1);
        std::memcpy(out + at, row + i, end - i);
        at += end - i;
        i = end;
    }
    // Short literals between short runs can make the result longer than the row; it is then
    // discarded and rewritten as plain literals, which bounds the growth.
    if (at < length + 1) return at;
    // Literal chunks of 127 bytes and the rest.
    at = 0;
    for (size_t i = 0; i < length; i += 127) {
        const size_t chunk = std::min<size_t>(127, length - i);
        out[at++] = uint8_t(chunk - 1);
        std::memcpy(out + at, row + i, chunk);
        at += chunk;
    }
    return at;
}

// Every failure returns memFullErr and leaves a given handle with size 0, so a partial picture is
// never left behind.
QXTOOLS_API OSErr BitmapToPictData(const ScrapRecord*, HDC dc, HBITMAP bitmap, Handle pict,
                                   int16_t dpi) {
    BITMAP bm{};
    if (!pict || dpi <= 0 || GetObjectA(bitmap, sizeof bm, &bm) != int(sizeof bm) ||
        bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        if (pict) MemSetHandleSize(pict, 0);
        return memFullErr;
    }
    const Shape s{int(bm.bmWidth), int(bm.bmHeight), WriterBits(bm), dpi};
    // The estimate may exceed what a handle can hold while the packed picture still fits, so it is
    // capped here and the sink reports a real overflow.
    const uint64_t reserve = std::min<uint64_t>(LargestPict(s), kMaxHandleSize);
    if (MemSetHandleSize(pict, uint32_t(reserve)) != noErr) {
        MemSetHandleSize(pict, 0);
        return memFullErr;
    }
    // The sink keeps a raw pointer into the block, so the resizing to the reserve comes before the
    // lock and the trimming after the unlock.
    MemSetHandleLock(pict, 1);
    PictSink out(reinterpret_cast<uint8_t*>(*pict), reserve);
    RowReader rows(dc, bitmap, s.width, s.height, s.bits);
    bool written = false;
    switch (s.bits) {
        case 1:
            written = WriteOneBit(out, rows, s);
            break;
        case 4:
        case 8:
            written = WriteIndexed(out, rows, s);
            break;
        default:
            written = WriteDirect(out, rows, s);
    }
    out.FinishSize();
    MemSetHandleLock(pict, -1);
    if (!written || !out.ok()) {
        graphics::DebugTrace("BitmapToPictData: the picture cannot be had.\r\n");
        MemSetHandleSize(pict, 0);
        return memFullErr;
    }
    MemSetHandleSize(pict, uint32_t(out.size()));
    return noErr;
}
