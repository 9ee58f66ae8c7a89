// Device-independent bitmaps: DDBs made from and read as DIBs, DIB
// sections, and DIBs stretched onto a DC.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/dc.h"
#include "gdi/display.h"
#include "gdi/metafile.h"
#include "gdi/pens.h"
#include "gdi/raster.h"
#include "win/errors.h"

using namespace plat::gdi;

namespace {

// Creates bitmaps from DIBs, copies lines between DIB bits and bitmaps, and draws DIBs on a DC.
// Apart from metafile recording, the entry points work under Lock and have the header checked
// before they touch pixels. CreateDIBitmap and SetDIBits meet in WriteLines, which decodes rows
// between a bitmap's Open and Store; GetDIBits goes the other way and encodes. The two drawing
// calls decode into a temporary array for RasterOp. Lines count in storage order and rows from the
// top, with RowOfLine translating for the bitmap copies.
int Refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// The palette DIB_PAL_COLORS indexes go through: the DC's; nullptr with
// DIB_RGB_COLORS. false when the DC is needed and is no DC.
bool PaletteFor(HDC hdc, UINT usage, const std::vector<PALETTEENTRY>*& palette) {
    palette = nullptr;
    // With DIB_RGB_COLORS hdc is not looked at, so a null handle passes here.
    if (usage != DIB_PAL_COLORS) return true;
    const Dc* dc = Get<Dc>(hdc);
    if (dc) palette = &DcPalette(*dc);
    return dc != nullptr;
}

// Reads and checks a DIB's header and resolves its colour table.
bool ReadDib(HDC hdc, const void* info, UINT usage, bool allowCore, DibHeader& h,
             std::vector<uint32_t>& colours) {
    const std::vector<PALETTEENTRY>* palette = nullptr;
    if (!ReadDibHeader(info, usage, allowCore, h) || !PaletteFor(hdc, usage, palette)) return false;
    colours = ColourTable(h, palette);
    return true;
}

// The bitmap row that DIB line `line` (counted in storage order) lands on.
int RowOfLine(const DibLayout& l, int bitmapHeight, int64_t line) {
    const int64_t row = l.topDown ? line : bitmapHeight - 1 - line;
    return row < 0 || row >= bitmapHeight ? -1 : static_cast<int>(row);
}

// The bitmap rows [top, bottom) that DIB lines first to first + lines - 1
// land on, cut to the bitmap: a section decodes and encodes only these, so
// reading or writing a tall bitmap a line at a time stays linear.
struct RowSpan {
    int top = 0, bottom = 0;
};
RowSpan RowsOfLines(const DibLayout& l, int bitmapHeight, int64_t first, int lines) {
    const int64_t a = l.topDown ? first : bitmapHeight - first - lines;
    const int64_t top = std::clamp<int64_t>(a, 0, bitmapHeight);
    const int64_t bottom = std::clamp<int64_t>(a + lines, top, bitmapHeight);
    return {static_cast<int>(top), static_cast<int>(bottom)};
}

// `lines` rows of DIB bits, storage row k being line first + k, into the
// bitmap. Returns the lines given.
int WriteLines(Bitmap& b, const DibHeader& h, const std::vector<uint32_t>& table, const BYTE* bits,
               int64_t first, int lines) {
    // bits begins with line first, so part describes the lines as a top-down image of their own,
    // with row k at k * stride. The true orientation stays in h.layout for RowOfLine.
    DibLayout part = h.layout;
    part.height = lines;
    part.topDown = true;
    const int width = std::min(b.width, h.layout.width);
    const RowSpan span = RowsOfLines(h.layout, b.height, first, lines);
    const Surface s = b.Open(span.top, span.bottom);
    for (int k = 0; k < lines; ++k) {
        const int row = RowOfLine(h.layout, b.height, first + k);
        if (row < 0) continue;
        uint32_t* dst = s.Row(row);
        DecodeRows(part, bits, table.data(), k, k + 1, dst, s.stride, width);
        if (b.Mono())
            for (int x = 0; x < width; ++x) dst[x] = b.Snap(dst[x]);
    }
    b.Store(span.top, span.bottom);
    return lines;
}

// biSize is left as the caller set it. The positive height describes a bottom-up DIB.
void FillHeader(const Bitmap& b, BITMAPINFOHEADER& h) {
    h.biWidth = b.width;
    h.biHeight = b.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b.bitsPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage =
        static_cast<DWORD>(DibLayout::Make(b.width, b.height, false, b.bitsPixel).imageBytes);
    h.biClrUsed = h.biClrImportant = 0;
}

}  // namespace

extern "C" {

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit,
                              const void* pjBits, const BITMAPINFO* pbmi, UINT iUsage) {
    auto lock = Lock();
    DibHeader shape;
    // pbmih gives the new bitmap's size, while pbmi describes the bits. The two may differ;
    // WriteLines then cuts the width and skips lines that fall outside.
    if (!ReadDibHeader(pbmih, DIB_RGB_COLORS, true, shape, false)) return nullptr;
    const Dc* dc = hdc ? Get<Dc>(hdc) : nullptr;
    if (hdc && !dc) return nullptr;
    // Monochrome for a memory DC that still holds its first bitmap.
    const bool mono = dc && dc->Memory() && dc->state.bitmap == DefaultBitmap();
    DibHeader h;
    std::vector<uint32_t> colours;
    // Checked before the bitmap is made, so a failure leaves nothing to undo. Without CBM_INIT,
    // pjBits and pbmi are not looked at.
    if ((flInit & CBM_INIT) && (!pjBits || !ReadDib(hdc, pbmi, iUsage, true, h, colours) ||
                                !FitsKnownBlock(pjBits, h.layout.imageBytes))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::unique_ptr<Bitmap> b = NewDdb(shape.layout.width, shape.layout.height, mono);
    if (!b) return nullptr;
    if (flInit & CBM_INIT)
        WriteLines(*b, h, colours, static_cast<const BYTE*>(pjBits), 0, h.layout.height);
    return HandleAs<HBITMAP>(AddObject(std::move(b)));
}

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                     LPBITMAPINFO lpbmi, UINT usage) {
    auto lock = Lock();
    if ((hdc && !Get<Dc>(hdc))) return 0;
    Bitmap* b = Get<Bitmap>(hbm);
    if (!b) return 0;
    // Without bits and with a zero bit count: the header only.
    DWORD size = 0;
    if (!lpbmi || !FitsKnownBlock(lpbmi, sizeof size)) return Refuse();
    std::memcpy(&size, lpbmi, sizeof size);
    // Has to come before ReadDibHeader, which refuses a bit count of 0. The size test keeps out
    // core headers, whose bit count lies at another offset.
    if (!lpvBits && size >= sizeof(BITMAPINFOHEADER) &&
        FitsKnownBlock(lpbmi, sizeof(BITMAPINFOHEADER)) && lpbmi->bmiHeader.biBitCount == 0) {
        FillHeader(*b, lpbmi->bmiHeader);
        return b->height;
    }
    DibHeader h;
    if (!ReadDibHeader(lpbmi, usage, true, h)) return 0;
    const int bpp = h.layout.bpp;
    // The colour table, as the header says how many entries it holds.
    BYTE* table = const_cast<BYTE*>(h.table);
    size_t used = 0;
    const std::vector<uint32_t>& colours = b->TableAt(bpp, used);
    if (bpp <= 8) {
        // The count comes from the header, so writing stays inside the table that ReadDibHeader
        // measured. RGB entries beyond the bitmap's colours become black.
        for (size_t i = 0; i < h.tableEntries; ++i) {
            const uint32_t c = i < colours.size() ? colours[i] : 0;
            if (usage == DIB_PAL_COLORS) {
                const WORD index = static_cast<WORD>(i);
                std::memcpy(table + 2 * i, &index, 2);
            } else {
                BYTE* q = table + i * (h.core ? 3 : 4);
                q[0] = BYTE(c), q[1] = BYTE(c >> 8), q[2] = BYTE(c >> 16);
                if (!h.core) q[3] = 0;
            }
        }
    }
    // A core header is 12 bytes long, so a write to biSizeImage at offset 20 would land in its
    // colour table.
    if (!h.core && lpbmi->bmiHeader.biSizeImage == 0 && h.info.biCompression == BI_RGB)
        lpbmi->bmiHeader.biSizeImage = static_cast<DWORD>(h.layout.imageBytes);
    if (!lpvBits) return b->height;
    if (start >= static_cast<UINT>(b->height)) return 0;
    // Cutting to the bitmap's rows keeps start + k below b->height, so RowOfLine cannot return -1
    // in the loop. With 10 rows, start 8 and cLines 5 leave 2 lines.
    const int lines =
        static_cast<int>(std::min<uint64_t>({cLines, static_cast<uint64_t>(b->height) - start,
                                             static_cast<uint64_t>(h.layout.height)}));
    DibLayout part = h.layout;
    part.height = lines;
    part.topDown = true;
    if (!FitsKnownBlock(lpvBits, part.stride * static_cast<size_t>(lines))) return 0;
    const int width = std::min(b->width, h.layout.width);
    const RowSpan span = RowsOfLines(h.layout, b->height, start, lines);
    const Surface s = b->Open(span.top, span.bottom);
    BYTE* out = static_cast<BYTE*>(lpvBits);
    // As wide as the DIB and zeroed: when the bitmap is narrower, the columns past it are encoded
    // from black pixels.
    std::vector<uint32_t> row(static_cast<size_t>(h.layout.width), 0);
    for (int k = 0; k < lines; ++k) {
        const int r = RowOfLine(h.layout, b->height, int64_t{start} + k);
        std::copy_n(s.Row(r), width, row.begin());
        // A header with fewer entries than the depth allows also limits the search, so no index
        // points past the caller's table: 16 entries at 8 bits give at most index 15. The source
        // stride can be 0 because each call encodes one row.
        EncodeRows(part, out, colours.data(),
                   std::min(used, h.tableEntries ? h.tableEntries : used), k, k + 1, row.data(), 0,
                   h.layout.width);
    }
    return lines;
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                     const BITMAPINFO* lpbmi, UINT ColorUse) {
    auto lock = Lock();
    Bitmap* b = Get<Bitmap>(hbm);
    if (!b) return 0;
    DibHeader h;
    std::vector<uint32_t> colours;
    if (!lpBits || !ReadDib(hdc, lpbmi, ColorUse, true, h, colours)) return Refuse();
    // start is measured against the DIB's height, not the bitmap's.
    if (start >= static_cast<UINT>(h.layout.height)) return 0;
    const int lines = static_cast<int>(
        std::min<uint64_t>(cLines, static_cast<uint64_t>(h.layout.height) - start));
    if (!FitsKnownBlock(lpBits, h.layout.stride * static_cast<size_t>(lines))) return 0;
    return WriteLines(*b, h, colours, static_cast<const BYTE*>(lpBits), start, lines);
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                HANDLE hSection, DWORD) {
    auto lock = Lock();
    // Cleared first, so that each later failure leaves the caller a null pointer.
    if (ppvBits) *ppvBits = nullptr;
    DibHeader h;
    std::vector<uint32_t> colours;
    if (hSection || !ReadDib(hdc, pbmi, usage, false, h, colours)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (static_cast<size_t>(h.layout.width) * static_cast<size_t>(h.layout.height) >
        kMaxBitmapPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto b = std::make_unique<Bitmap>();
    b->bits = static_cast<BYTE*>(std::calloc(h.layout.imageBytes, 1));
    if (!b->bits) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->section = true;
    b->width = h.layout.width;
    b->height = h.layout.height;
    b->bitsPixel = h.layout.bpp;
    // The layout keeps the row direction and masks, since the caller reaches the same memory
    // through ppvBits; the first byte there belongs to the bottom row of a bottom-up section.
    b->layout = h.layout;
    b->table = std::move(colours);
    // Above 8 bits the table is empty and the count becomes 1, not 0. An 8-bit header with 16
    // entries gives 16, though the table has 256.
    b->tableUsed = std::max<size_t>(1, std::min(h.tableEntries, b->table.size()));
    if (ppvBits) *ppvBits = b->bits;
    return HandleAs<HBITMAP>(AddObject(std::move(b)));
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                         int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                         const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
    // A recorder gets the call to record and nothing is drawn. After the usage, the parameters go
    // in the reverse of their order in the call.
    if (meta::IsRecorder(hdc))
        return meta::RecordDib(hdc, META_STRETCHDIB,
                               {static_cast<int>(iUsage), SrcHeight, SrcWidth, ySrc, xSrc,
                                DestHeight, DestWidth, yDest, xDest},
                               rop, lpbmi, lpBits, iUsage, INT32_MAX);
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    if (!dc) return 0;
    DibHeader h;
    std::vector<uint32_t> table;
    if (!lpBits || !ReadDib(hdc, lpbmi, iUsage, true, h, table) ||
        !FitsKnownBlock(lpBits, h.layout.imageBytes))
        return Refuse();
    const DibLayout& l = h.layout;
    POINT a, c;
    // Both corners are converted, so the device size is c - a and may be negative. The sums are
    // 64-bit because xDest + DestWidth can exceed an int.
    if (!ToDevice(dc->state, xDest, yDest, a) ||
        !ToDevice(dc->state, int64_t{xDest} + DestWidth, int64_t{yDest} + DestHeight, c))
        return Refuse();
    if (DestWidth == 0 || DestHeight == 0 || SrcWidth == 0 || SrcHeight == 0 || a.x == c.x ||
        a.y == c.y)
        return 0;
    // Source rows counted from the top of the image; ySrc counts from the
    // bottom of a bottom-up DIB. Only the rows the source rectangle touches
    // are decoded.
    const int64_t top = l.topDown ? ySrc : int64_t{l.height} - ySrc - SrcHeight;
    // min and max cover a negative SrcHeight: in a bottom-up DIB of 10 rows, ySrc 2 and SrcHeight
    // -3 give ends 11 and 8, cut to rows 8 and 9.
    const int64_t first = std::clamp<int64_t>(std::min(top, top + SrcHeight), 0, l.height);
    const int64_t last = std::clamp<int64_t>(std::max(top, top + SrcHeight), 0, l.height);
    std::vector<uint32_t> rows(static_cast<size_t>(l.width) * static_cast<size_t>(last - first));
    if (last > first)
        DecodeRows(l, static_cast<const BYTE*>(lpBits), table.data(), static_cast<int>(first),
                   static_cast<int>(last), rows.data(), l.width, l.width);
    BltSource s;
    s.pixels = Surface{rows.data(), l.width, l.width, static_cast<int>(last - first)};
    // rows starts at image row first, while the source extent below counts from the top of the
    // whole image; s.top carries that offset.
    s.top = static_cast<int32_t>(first);
    RasterOp(*dc, Extent{a.x, int64_t{c.x} - a.x}, Extent{a.y, int64_t{c.y} - a.y}, &s,
             Extent{xSrc, SrcWidth}, Extent{top, SrcHeight}, RopByte(rop));
    return std::abs(SrcHeight);
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                             UINT StartScan, UINT cLines, const void* lpvBits,
                             const BITMAPINFO* lpbmi, UINT ColorUse) {
    if (meta::IsRecorder(hdc))
        return meta::RecordDib(
            hdc, META_SETDIBTODEV,
            {static_cast<int>(ColorUse), static_cast<int>(cLines), static_cast<int>(StartScan),
             ySrc, xSrc, static_cast<int>(h), static_cast<int>(w), yDest, xDest},
            0, lpbmi, lpvBits, ColorUse, static_cast<int>(std::min<UINT>(cLines, INT32_MAX)));
    auto lock = Lock();
    Dc* dc = DrawingDc(hdc);
    if (!dc) return 0;
    DibHeader head;
    std::vector<uint32_t> table;
    if (!lpvBits || !ReadDib(hdc, lpbmi, ColorUse, true, head, table)) return Refuse();
    const DibLayout& l = head.layout;
    if (StartScan >= static_cast<UINT>(l.height) || cLines == 0) return 0;
    const int lines =
        static_cast<int>(std::min<uint64_t>(cLines, static_cast<uint64_t>(l.height) - StartScan));
    if (!FitsKnownBlock(lpvBits, l.stride * static_cast<size_t>(lines))) return 0;
    POINT a;
    // Just the origin goes through ToDevice; w and h are passed on as device sizes, so the DC's
    // scale does not change them.
    if (!ToDevice(dc->state, xDest, yDest, a)) return Refuse();
    // The given scan lines (numbered from the bottom of a bottom-up image)
    // as image rows counted from the top.
    DibLayout part = l;
    // Keeps topDown, unlike the part in WriteLines, so the decoded rows come out top first
    // whatever the storage order.
    part.height = lines;
    const int64_t partTop = l.topDown ? int64_t{StartScan} : int64_t{l.height} - StartScan - lines;
    std::vector<uint32_t> rows(static_cast<size_t>(l.width) * static_cast<size_t>(lines));
    DecodeRows(part, static_cast<const BYTE*>(lpvBits), table.data(), 0, lines, rows.data(),
               l.width, l.width);
    BltSource s;
    s.pixels = Surface{rows.data(), l.width, l.width, lines};
    s.top = static_cast<int32_t>(partTop);
    // The source rectangle is placed in the whole image, not in the lines given, so calls that
    // pass one image in bands can repeat the same rectangle.
    const int64_t srcTop = l.topDown ? ySrc : int64_t{l.height} - ySrc - int64_t{h};
    RasterOp(*dc, Extent{a.x, int64_t{w}}, Extent{a.y, int64_t{h}}, &s, Extent{xSrc, int64_t{w}},
             Extent{srcTop, int64_t{h}}, RopByte(SRCCOPY));
    return lines;
}

}  // extern "C"
