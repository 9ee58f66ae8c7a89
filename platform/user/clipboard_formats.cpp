// What the clipboard does with the handles of each format: how they are
// freed, and the formats made from others. Every conversion reads its source
// only as far as the source's global block reaches.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/dib_format.h"
#include "gdi/metafile.h"
#include "user/clipboard.h"
#include "win/memory.h"
#include "win/oem.h"

namespace plat::user {
namespace {

// A global block locked for the scope; size 0 and no bytes when it cannot be.
class Locked {
  public:
    explicit Locked(HANDLE h)
        : h_(h),
          p_(h ? static_cast<BYTE*>(GlobalLock(h)) : nullptr),
          size_(p_ ? GlobalSize(h) : 0) {}
    ~Locked() {
        if (p_) GlobalUnlock(h_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    BYTE* bytes() const { return p_; }
    size_t size() const { return size_; }

  private:
    HANDLE h_;
    BYTE* p_;
    size_t size_;
};

HANDLE NewBlock(size_t bytes) {
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
}

// The text up to its first zero or the block's end, converted, with a zero.
HANDLE ConvertText(HANDLE source, BOOL(WINAPI* convert)(LPCSTR, LPSTR, DWORD)) {
    Locked in(source);
    if (!in.bytes()) return nullptr;
    const auto* text = reinterpret_cast<const char*>(in.bytes());
    const size_t length = std::find(text, text + in.size(), '\0') - text;
    HANDLE out = NewBlock(length + 1);
    Locked o(out);
    if (!o.bytes()) {
        GlobalFree(out);
        return nullptr;
    }
    auto* dst = reinterpret_cast<char*>(o.bytes());
    convert(text, dst, static_cast<DWORD>(length));
    dst[length] = '\0';
    return out;
}

HANDLE TextToOem(HANDLE source) {
    return ConvertText(source, CharToOemBuffA);
}

HANDLE OemToText(HANDLE source) {
    return ConvertText(source, OemToCharBuffA);
}

// A packed DIB's header read and checked against its block; the bits follow
// the header and colour table.
bool ReadPackedDib(const Locked& in, gdi::DibHeader& h) {
    return in.bytes() && gdi::ReadDibHeader(in.bytes(), DIB_RGB_COLORS, true, h) &&
           h.headerBytes <= in.size();
}

HANDLE DibToBitmap(HANDLE source) {
    Locked in(source);
    gdi::DibHeader h;
    if (!ReadPackedDib(in, h)) return nullptr;
    HDC screen = GetDC(nullptr);
    // CreateDIBitmap checks the bits' length against the block they lie in.
    HBITMAP bitmap =
        CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(in.bytes()), CBM_INIT,
                       in.bytes() + h.headerBytes, reinterpret_cast<const BITMAPINFO*>(in.bytes()),
                       DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The DIB's colour table as a palette; none for a DIB without a table.
HANDLE DibToPalette(HANDLE source) {
    Locked in(source);
    gdi::DibHeader h;
    if (!ReadPackedDib(in, h) || h.tableEntries == 0) return nullptr;
    const std::vector<uint32_t> table = gdi::ColourTable(h, nullptr);
    const size_t n = std::min(h.tableEntries, table.size());
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto* pal = reinterpret_cast<LOGPALETTE*>(storage.data());
    pal->palVersion = 0x300;
    pal->palNumEntries = static_cast<WORD>(n);
    for (size_t i = 0; i < n; ++i)
        pal->palPalEntry[i] =
            PALETTEENTRY{static_cast<BYTE>(table[i] >> 16), static_cast<BYTE>(table[i] >> 8),
                         static_cast<BYTE>(table[i]), 0};
    return CreatePalette(pal);
}

bool DibHasTable(HANDLE source) {
    Locked in(source);
    gdi::DibHeader h;
    return ReadPackedDib(in, h) && h.tableEntries > 0;
}

// A packed DIB of the bitmap at its own depth (bitmaps here are 1 or 32
// bits), bottom-up as DIBs usually are.
HANDLE BitmapToDib(HANDLE source) {
    BITMAP bm{};
    if (!GetObjectA(source, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
    const WORD bpp = bm.bmBitsPixel == 1 ? 1 : 32;
    const size_t tableBytes = bpp == 1 ? 2 * sizeof(RGBQUAD) : 0;
    const size_t stride = (static_cast<size_t>(bm.bmWidth) * bpp + 31) / 32 * 4;
    const size_t image = stride * static_cast<size_t>(bm.bmHeight);
    HANDLE out = NewBlock(sizeof(BITMAPINFOHEADER) + tableBytes + image);
    int lines = 0;
    {
        Locked o(out);
        if (o.bytes()) {
            auto* info = reinterpret_cast<BITMAPINFO*>(o.bytes());
            info->bmiHeader = BITMAPINFOHEADER{};
            info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info->bmiHeader.biWidth = bm.bmWidth;
            info->bmiHeader.biHeight = bm.bmHeight;
            info->bmiHeader.biPlanes = 1;
            info->bmiHeader.biBitCount = bpp;
            info->bmiHeader.biCompression = BI_RGB;
            info->bmiHeader.biSizeImage = static_cast<DWORD>(image);
            HDC screen = GetDC(nullptr);
            lines =
                GetDIBits(screen, static_cast<HBITMAP>(source), 0, static_cast<UINT>(bm.bmHeight),
                          o.bytes() + sizeof(BITMAPINFOHEADER) + tableBytes, info, DIB_RGB_COLORS);
            ReleaseDC(nullptr, screen);
        }
    }
    if (lines != bm.bmHeight) {
        GlobalFree(out);
        return nullptr;
    }
    return out;
}

// The formats made from others. `offered` (when given) decides from the
// source's handle whether the source gives this format at all.
struct MadeFormat {
    UINT format, source;
    HANDLE (*make)(HANDLE source);
    bool (*offered)(HANDLE source);
};
constexpr MadeFormat kMadeFormats[] = {
    {CF_OEMTEXT, CF_TEXT, TextToOem, nullptr}, {CF_TEXT, CF_OEMTEXT, OemToText, nullptr},
    {CF_BITMAP, CF_DIB, DibToBitmap, nullptr}, {CF_PALETTE, CF_DIB, DibToPalette, DibHasTable},
    {CF_DIB, CF_BITMAP, BitmapToDib, nullptr},
};

const MadeFormat* MadeFormatOf(UINT format) {
    for (const MadeFormat& m : kMadeFormats)
        if (m.format == format) return &m;
    return nullptr;
}

bool IsGdiFormat(UINT format) {
    return format == CF_BITMAP || format == CF_PALETTE ||
           (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST);
}

bool IsPrivateFormat(UINT format) {
    return format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST;
}

}  // namespace

void FreeClipboardData(UINT format, HANDLE data) {
    if (!data || IsPrivateFormat(format)) return;  // private handles are the owner's
    if (IsGdiFormat(format))
        DeleteObject(data);
    else if (format == CF_METAFILEPICT)
        plat::gdi::FreeMetafilePict(data);  // the clipboard owns the metafile too
    else
        GlobalFree(data);
}

bool IsByteFormat(UINT format) {
    return format != 0 && !IsGdiFormat(format) && !IsPrivateFormat(format) &&
           format != CF_METAFILEPICT && format != CF_ENHMETAFILE;
}

void OfferMadeFormats(Clipboard& c) {
    const auto set = [&](UINT format) {
        const ClipEntry* e = FindEntry(c, format);
        return e && !e->made;
    };
    std::vector<ClipEntry> kept;
    for (ClipEntry& e : c.entries) {
        if (e.made) {
            // Its conversion is made again when asked for.
            FreeClipboardData(e.format, e.data);
            continue;
        }
        kept.push_back(e);
    }
    c.entries.swap(kept);
    for (const MadeFormat& m : kMadeFormats) {
        const ClipEntry* source = FindEntry(c, m.source);
        if (!source || source->made || set(m.format) || FindEntry(c, m.format)) continue;
        if (m.offered && !(source->data && m.offered(source->data))) continue;
        c.entries.push_back(ClipEntry{m.format, nullptr, true});
    }
}

HANDLE MakeFormat(UINT format, Clipboard& c) {
    const MadeFormat* m = MadeFormatOf(format);
    if (!m) return nullptr;
    const ClipEntry* source = FindEntry(c, m->source);
    if (!source || source->made) return nullptr;
    HANDLE data = ClipboardData(m->source);
    return data ? m->make(data) : nullptr;
}

}  // namespace plat::user
