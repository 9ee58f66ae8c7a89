// Conversions between metafile pictures, recorded pictures, flattened
// metafiles, PICT data, DIBs and bitmaps, done on the scrap owner's context.
#include "toolbox/picture_conversions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/graphics_internal.h"
#include "graphics/picture_ports.h"
#include "graphics/port_objects.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "toolbox/scrap.h"

using namespace graphics;

namespace {

// A null scrap is allowed: the window is then null, and GetDC(nullptr) gives the context of the
// whole screen, so conversions still run without an owner.
HWND OwnerOf(const ScrapRecord* scrap) {
    return scrap ? scrap->owner : nullptr;
}
HPALETTE PaletteOf(const ScrapRecord* scrap) {
    return scrap ? scrap->palette : nullptr;
}

// The owner window's drawing context for the length of a conversion.
class OwnerContext {
  public:
    // window_ is declared before dc_, so it is set by the time GetDC reads it. GetDC can fail, so
    // each user checks dc() before drawing.
    explicit OwnerContext(const ScrapRecord* scrap)
        : window_(OwnerOf(scrap)), dc_(GetDC(window_)) {}
    ~OwnerContext() {
        // ReleaseDC must get the same window that GetDC got, which is why the window is kept
        // rather than looked up again from the scrap.
        if (dc_) ReleaseDC(window_, dc_);
    }
    OwnerContext(const OwnerContext&) = delete;
    OwnerContext& operator=(const OwnerContext&) = delete;
    HDC dc() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

// A palette selected and realised in a context, the previous one back at the end.
class RealizedPalette {
  public:
    RealizedPalette(HDC dc, HPALETTE palette) : dc_(dc) {
        // Without a palette previous_ stays null, and the destructor then leaves the context
        // alone.
        if (!palette) return;
        previous_ = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    ~RealizedPalette() {
        // Must run while the context still exists. Callers therefore declare this object after the
        // OwnerContext, or give it a scope that ends before DeleteDC.
        if (previous_) SelectPalette(dc_, previous_, FALSE);
    }
    RealizedPalette(const RealizedPalette&) = delete;
    RealizedPalette& operator=(const RealizedPalette&) = delete;

  private:
    HDC dc_;
    HPALETTE previous_ = nullptr;
};

// Writes the lowest byte first whatever the machine's own order: 0x1234 in 2 bytes becomes 34 12.
// The caller provides room for that many bytes.
void PutLE(uint8_t* at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(v >> (8 * i));
}
// The reverse of PutLE. Two bytes come back without sign, so signed fields are cast to int16_t by
// the caller: FF FF reads as 65535 and becomes -1.
uint32_t GetLE(const uint8_t* at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(at[i]) << (8 * i);
    return v;
}

// A new movable, shareable block holding the metafile picture.
OSErr NewMetafilePict(const METAFILEPICT& picture, HGLOBAL* out) {
    *out = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    // On failure *out is null and the metafile named in the picture still belongs to the caller,
    // who must delete it if it was made for this block.
    if (!*out) return memFullErr;
    *static_cast<METAFILEPICT*>(GlobalLock(*out)) = picture;
    GlobalUnlock(*out);
    return noErr;
}

// A picture record of a metafile picture: size 338, the header's frame
// (points), units and signature, and the picture's fields.
PictureRecord PicMetaRecord(const MetaFlatHeader& h, const METAFILEPICT& picture) {
    // Starts zeroed, so fields not set here, such as savedPort, hold no stray bytes. The metafile
    // handle is shared with the picture, not duplicated; a caller that needs its own must copy it.
    PictureRecord r{};
    r.size = kPicMetaRecordSize;
    r.frame = Rect{h.left, h.top, h.right, h.bottom};
    r.unitsPerInch = uint16_t(h.unitsPerInch);
    r.signature = h.signature;
    r.metafile = picture;
    return r;
}

// Saturates instead of wrapping, so an oversized extent of 40000 becomes 32767 and not a negative
// coordinate.
int16_t Clamp16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The picture's size in points, isotropic and anisotropic pictures by
// their extents' meaning (a suggested size when positive, an aspect ratio
// when negative).
void PointSize(int32_t mm, int32_t x, int32_t y, int64_t* width, int64_t* height) {
    // Each fraction is 72 divided by the mode's units per inch, in lowest terms. For MM_LOMETRIC
    // an inch is 254 units, and 254 * 36 / 127 = 72 points. The ratios have to agree with
    // MapModeUnitsPerInch.
    struct Scale {
        int32_t mode, num, den;
    };
    static constexpr Scale kScales[] = {{MM_LOMETRIC, 36, 127},
                                        {MM_HIMETRIC, 18, 635},
                                        {MM_LOENGLISH, 18, 25},
                                        {MM_HIENGLISH, 9, 125},
                                        {MM_TWIPS, 1, 20}};
    // In these modes the y axis points up, so the height changes sign: in MM_TWIPS a yExt of -1440
    // gives a height of 72. The products are 64 bits wide so that large extents cannot overflow.
    for (const Scale& s : kScales)
        if (s.mode == mm) {
            *width = int64_t(x) * s.num / s.den;
            *height = -(int64_t(y) * s.num / s.den);
            return;
        }
    // Any other mode, MM_TEXT among them, counts one unit as one point.
    if (mm != MM_ISOTROPIC && mm != MM_ANISOTROPIC) {
        *width = x, *height = y;
    } else if (x < 0 && y < 0) {
        // Negative extents give only a ratio, so the shorter side is made about 256 points long.
        // With -100 and -200 the scale is 256 percent, giving 256 by 512.
        const int32_t scale = MulDiv(256, 100, std::min(-x, -y));
        *width = MulDiv(-x, scale, 100);
        *height = MulDiv(-y, scale, 100);
    } else if (x > 0 && y > 0) {
        *width = MulDiv(x, 18, 635);
        *height = MulDiv(y, 18, 635);
    } else {
        *width = *height = 256;
    }
}

// A memory context compatible with the owner's, with a white bitmap of
// width x height compatible with the owner's context (so that colours
// survive) selected into it.
struct WhiteBitmap {
    // These three are filled in the order of creation, and the destructor copes with a Make that
    // stopped partway, for instance with a context but no bitmap.
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ displaced = nullptr;
    bool Make(HDC owner, int width, int height) {
        // Counts 4 bytes a pixel whatever the real depth, in 64 bits, so that the product cannot
        // overflow before it is compared with the limit.
        if (width <= 0 || height <= 0 || int64_t(width) * height * 4 > kMaxHandleSize) return false;
        memory = CreateCompatibleDC(owner);
        // Made from the owner and not from the new memory context, which still holds its default
        // monochrome bitmap and would yield a monochrome one.
        bitmap = memory ? CreateCompatibleBitmap(owner, width, height) : nullptr;
        if (!bitmap) return false;
        displaced = SelectObject(memory, bitmap);
        PatBlt(memory, 0, 0, width, height, WHITENESS);
        return true;
    }
    // The bitmap handed out, deselected; the context deleted.
    HBITMAP Take() {
        // The bitmap has to leave the context before the caller can select it elsewhere. Both
        // members end up null, so the destructor then does nothing and the caller owns the bitmap.
        // Call it only after Make succeeded.
        SelectObject(memory, displaced);
        DeleteDC(memory);
        memory = nullptr;
        return std::exchange(bitmap, nullptr);
    }
    ~WhiteBitmap() {
        if (bitmap) {
            // GDI does not delete a bitmap that is still selected in a context, so the displaced
            // one goes back first.
            if (memory) SelectObject(memory, displaced);
            DeleteObject(bitmap);
        }
        if (memory) DeleteDC(memory);
    }
};

// The DIB's colour entries by its bit count (or its own count when it
// names fewer), and whether it fits the block it lies in.
bool DibFits(const uint8_t* dib, size_t block, size_t* header) {
    if (block < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    // Works on a copy of the header, so the checks do not depend on the alignment of the block.
    std::memcpy(&h, dib, sizeof h);
    // biSize may be larger than the basic header but not than the block. A negative height, which
    // marks a top-down image, is accepted. The 32767 bounds also keep the size arithmetic below
    // well inside 64 bits.
    if (h.biSize < sizeof h || h.biSize > block || h.biWidth <= 0 || h.biWidth > 32767 ||
        h.biHeight == 0 || std::abs(int64_t(h.biHeight)) > 32767 || h.biPlanes != 1)
        return false;
    const uint32_t bits = h.biBitCount;
    uint64_t entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    // A smaller count shortens the table: 8 bits with biClrUsed 16 gives 16 entries, or 64 bytes.
    // Zero means the full table, and a count above the full size is ignored.
    if (entries && h.biClrUsed && h.biClrUsed < entries) entries = h.biClrUsed;
    const uint64_t masks = h.biCompression == BI_BITFIELDS ? 12 : 0;
    *header = size_t(h.biSize + masks + 4 * entries);
    // Rows are padded to 32 bits. At 24 bits a width of 5 needs 120 bits, and (120 + 31) / 32 * 4
    // gives 16 bytes a row.
    const uint64_t image =
        (uint64_t(h.biWidth) * bits + 31) / 32 * 4 * uint64_t(std::abs(int64_t(h.biHeight)));
    // Compressed images are refused, since their length does not follow from their dimensions.
    return h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS ? false
                                                                        : *header + image <= block;
}

// One attempt of ML_MetaToPict at dpi: memFullErr when the bitmap would
// pass 1 MB above 72 dpi or cannot be had.
OSErr MetaToPictAt(const ScrapRecord* scrap, HDC owner, const PictureRecord& record,
                   const MetaFlatHeader& h, int dpi, int bitsPerPixel, Handle pict) {
    // The header's left and top are zero, so right and bottom are the size in points; 216 points
    // at 150 dpi are 450 pixels.
    const int64_t width = int64_t(h.right) * dpi / 72, height = int64_t(h.bottom) * dpi / 72;
    // At 32 bits a picture of 216 x 144 points needs 900 * 600 * 4 = 2160000 bytes at 300 dpi and
    // is refused, but 540000 at 150 dpi and passes. At 72 dpi the limit is lifted, because no
    // lower attempt follows.
    if (width * height * bitsPerPixel / 8 >= 0x100000 && dpi > 72) return memFullErr;
    // Rect holds 16-bit coordinates, so a larger side would be cut by the casts below.
    if (width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX) return memFullErr;
    const Rect target{0, 0, int16_t(width), int16_t(height)};
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    if (DrawMetaFileToBitmap(owner, &record, PaletteOf(scrap), &target, &memory, &bitmap) != noErr)
        return memFullErr;
    OSErr result;
    {
        // The inner scope puts the old palette back before the context is deleted.
        RealizedPalette palette(memory, PaletteOf(scrap));
        result = BitmapToPictData(scrap, memory, bitmap, pict, int16_t(dpi));
    }
    // The context goes before the bitmap, since a bitmap still selected in a context cannot be
    // deleted.
    DeleteDC(memory);
    DeleteObject(bitmap);
    return result;
}

}  // namespace

// Fixes the stored layout: six 16-bit words at offsets 0 to 10, then three 32-bit values at 12, 16
// and 20. Written field by field, it does not depend on struct padding or byte order. ReadMetaFlat
// must mirror any change.
QXTOOLS_API void WriteMetaFlatHeader(const MetaFlatHeader& h, uint8_t out[kMetaFlatHeaderBytes]) {
    const int16_t words[] = {h.left, h.top, h.right, h.bottom, h.unitsPerInch, h.signature};
    for (size_t i = 0; i < 6; ++i) PutLE(out + 2 * i, uint16_t(words[i]), 2);
    PutLE(out + 12, uint32_t(h.mapMode), 4);
    PutLE(out + 16, uint32_t(h.xExt), 4);
    PutLE(out + 20, uint32_t(h.yExt), 4);
}

// On success the caller owns the new metafile, which GDI builds from its own copy of the bits. On
// failure *metafile is null and *header is left as it was.
QXTOOLS_API OSErr ReadMetaFlat(const void* bytes, size_t size, MetaFlatHeader* header,
                               HMETAFILE* metafile) {
    *metafile = nullptr;
    const auto* b = static_cast<const uint8_t*>(bytes);
    // This check comes first so that the subtraction of the header's size further down cannot wrap
    // below zero.
    if (!b || size < kMetaFlatHeaderBytes) return memFullErr;
    MetaFlatHeader h;
    int16_t* words[] = {&h.left, &h.top, &h.right, &h.bottom, &h.unitsPerInch, &h.signature};
    for (size_t i = 0; i < 6; ++i) *words[i] = int16_t(GetLE(b + 2 * i, 2));
    h.mapMode = int32_t(GetLE(b + 12, 4));
    h.xExt = int32_t(GetLE(b + 16, 4));
    h.yExt = int32_t(GetLE(b + 20, 4));
    if (h.signature != kMetaFlatSignature || size - kMetaFlatHeaderBytes > UINT32_MAX)
        return memFullErr;
    *metafile = SetMetaFileBitsEx(UINT(size - kMetaFlatHeaderBytes), b + kMetaFlatHeaderBytes);
    if (!*metafile) return memFullErr;
    *header = h;
    return noErr;
}

// Left and top are zero, so right and bottom are the size in points, while mode and extents are
// kept unchanged for playback. An anisotropic picture of 5080 x 2540 gets right 144, bottom 72 and
// 2540 units per inch.
QXTOOLS_API void BuildMetaFlatHeader(const METAFILEPICT* picture, MetaFlatHeader* header) {
    int64_t width = 0, height = 0;
    PointSize(picture->mm, picture->xExt, picture->yExt, &width, &height);
    *header = MetaFlatHeader{0,
                             0,
                             Clamp16(width),
                             Clamp16(height),
                             int16_t(MapModeUnitsPerInch(picture->mm)),
                             kMetaFlatSignature,
                             picture->mm,
                             picture->xExt,
                             picture->yExt};
}

QXTOOLS_API void CopySwapRect(const void* source, Rect* out) {
    const auto* b = static_cast<const uint8_t*>(source);
    // The source words are big-endian, so the bytes 00 48 give 72. They lie in the order top,
    // left, bottom, right, hence the swapped indices below. All four are read before *out is
    // written.
    auto word = [b](int i) { return int16_t(uint16_t(b[2 * i] << 8 | b[2 * i + 1])); };
    *out = Rect{word(1), word(0), word(3), word(2)};
}

QXTOOLS_API OSErr ML_BitmapToPict(const ScrapRecord* scrap, HBITMAP bitmap, HPALETTE palette,
                                  Handle pict) {
    OwnerContext owner(scrap);
    if (!owner.dc()) return -1;
    // A palette passed in wins over the scrap's own. Declared after owner, it is undone first,
    // while the context is still held.
    RealizedPalette realized(owner.dc(), palette ? palette : PaletteOf(scrap));
    return BitmapToPictData(scrap, owner.dc(), bitmap, pict, 72);
}

QXTOOLS_API OSErr ML_DIBToPict(const ScrapRecord* scrap, HGLOBAL dib, HPALETTE palette,
                               Handle pict) {
    const auto* bytes = dib ? static_cast<const uint8_t*>(GlobalLock(dib)) : nullptr;
    // A null handle and a failed lock both end here with -1, before there is anything to unlock.
    if (!bytes) return -1;
    // The default covers both a DIB that does not fit and a bitmap that cannot be created; only a
    // missing context changes it to -1.
    OSErr result = memFullErr;
    size_t header = 0;
    if (!DibFits(bytes, GlobalSize(dib), &header)) {
        DebugTrace("DIBToPict: the DIB does not fit its block.\r\n");
    } else {
        OwnerContext owner(scrap);
        if (!owner.dc()) {
            result = -1;
        } else {
            RealizedPalette realized(owner.dc(), palette ? palette : PaletteOf(scrap));
            const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes);
            // The palette has to be realised by now, because the pixels are converted to the
            // context's colours at this point. DibFits supplied the offset at which they begin.
            if (HBITMAP bitmap = CreateDIBitmap(owner.dc(), &info->bmiHeader, CBM_INIT,
                                                bytes + header, info, DIB_RGB_COLORS)) {
                result = BitmapToPictData(scrap, owner.dc(), bitmap, pict, 72);
                DeleteObject(bitmap);
            }
        }
    }
    GlobalUnlock(dib);
    // Only memFullErr empties the handle; after any other error its contents stay as they are.
    if (result == memFullErr && pict) MemSetHandleSize(pict, 0);
    return result;
}

QXTOOLS_API OSErr ML_MetaToPict(const ScrapRecord* scrap, const METAFILEPICT* picture,
                                Handle pict) {
    MetaFlatHeader h;
    BuildMetaFlatHeader(picture, &h);
    const int units = h.unitsPerInch ? h.unitsPerInch : MapModeUnitsPerInch(picture->mm);
    MetaFlatHeader scaled = h;
    // The record's frame is in the picture's own units, not points: 72 points at 2540 units per
    // inch become 2540. The unscaled h still goes to MetaToPictAt, which works out pixels from
    // points.
    scaled.right = Clamp16(int64_t(h.right) * units / 72);
    scaled.bottom = Clamp16(int64_t(h.bottom) * units / 72);
    PictureRecord record = PicMetaRecord(scaled, *picture);
    record.unitsPerInch = uint16_t(units);
    OwnerContext owner(scrap);
    if (!owner.dc()) return memFullErr;
    const int bits = GetDeviceCaps(owner.dc(), BITSPIXEL) * GetDeviceCaps(owner.dc(), PLANES);
    // Steps down through at most 300, 150 and 72 dpi, never above the picture's own units. For
    // 2540 units that is 300, 150, 72; for 254 it is 254, 150, 72; for 100 it is 100, 72; for 72 a
    // single attempt. Every kind of failure leads to the next step.
    for (int limit = 300;;) {
        const int dpi = std::min(units, limit);
        if (MetaToPictAt(scrap, owner.dc(), record, h, dpi, bits, pict) == noErr) return noErr;
        if (dpi <= 72) break;
        limit = dpi <= 150 ? 72 : 150;
    }
    // A failed attempt may have left partial data, so the handle is emptied.
    MemSetHandleSize(pict, 0);
    return memFullErr;
}

QXTOOLS_API OSErr ML_PictToMeta(const ScrapRecord* scrap, Handle pict, HGLOBAL* out) {
    *out = nullptr;
    uint32_t size = 0;
    // Ten bytes are the 2-byte size and the 8-byte frame that start PICT data; the frame is read
    // from offset 2.
    if (!pict || MemGetHandleSize(pict, &size) != noErr || size < 10) return memFullErr;
    Rect frame;
    CopySwapRect(*pict + 2, &frame);
    OwnerContext owner(scrap);
    if (!owner.dc()) return memFullErr;
    GrafPort port{};
    port.dc = owner.dc();
    port.portRect = frame;
    ML_OpenPort(&port);
    // Swaps the port's context for a recording metafile, so the drawing below is recorded and not
    // shown. On failure the port is restored and still has to be closed.
    if (!MakeMetaFile(&port, nullptr, &frame, owner.dc())) {
        ClosePort(&port);
        return memFullErr;
    }
    ML_DrawPicture(&port, pict, &frame);
    ClosePort(&port);
    // Read only after the port is closed. The port started zeroed and MakeMetaFile does not set
    // this field, so null means no metafile came out.
    HMETAFILE metafile = port.finishedMetafile;
    if (!metafile) return memFullErr;
    // Points become hundredths of a millimetre: 72 * 635 / 18 = 2540, one inch.
    const METAFILEPICT picture{MM_ANISOTROPIC, (frame.right - frame.left) * 635 / 18,
                               (frame.bottom - frame.top) * 635 / 18, metafile};
    // Once the block exists, it carries the metafile to the caller; without it nobody else holds
    // the handle, so it is deleted here.
    if (NewMetafilePict(picture, out) != noErr) {
        DeleteMetaFile(metafile);
        return memFullErr;
    }
    return noErr;
}

// With copy the record gets a metafile of its own; without it, record and picture share one
// handle, and only one of them may delete it.
QXTOOLS_API OSErr ML_MetaToPicMeta(const ScrapRecord*, const METAFILEPICT* picture, Handle record,
                                   Boolean copy) {
    if (!record || MemSetHandleSize(record, sizeof(PictureRecord)) != noErr) return memFullErr;
    MetaFlatHeader h;
    BuildMetaFlatHeader(picture, &h);
    PictureRecord r = PicMetaRecord(h, *picture);
    if (copy) {
        r.metafile.hMF = CopyMetaFileA(picture->hMF, nullptr);
        if (!r.metafile.hMF) return memFullErr;
    }
    // Written last, so a failed metafile copy never leaves a half-filled record, though the handle
    // has already been resized.
    std::memcpy(*record, &r, sizeof r);
    return noErr;
}

// The counterpart of ML_MetaToPicMeta, with the same rule for copy: without it the new block names
// the record's own metafile.
QXTOOLS_API OSErr ML_PicMetaToMeta(const ScrapRecord*, const PictureRecord* record, HGLOBAL* out,
                                   Boolean copy) {
    METAFILEPICT picture = record->metafile;
    if (copy) {
        picture.hMF = CopyMetaFileA(picture.hMF, nullptr);
        if (!picture.hMF) {
            *out = nullptr;
            return memFullErr;
        }
    }
    if (NewMetafilePict(picture, out) != noErr) {
        // Only the duplicate made here is deleted; a shared handle still belongs to the record.
        if (copy) DeleteMetaFile(picture.hMF);
        return memFullErr;
    }
    return noErr;
}

QXTOOLS_API OSErr ML_MetaToMetaFlat(const ScrapRecord*, const METAFILEPICT* picture, Handle flat) {
    // A call without a buffer returns the size needed, and zero means that the metafile cannot be
    // read. The sum below is 64 bits wide so that adding the header cannot wrap.
    const UINT bits = GetMetaFileBitsEx(picture->hMF, 0, nullptr);
    if (!bits || !flat || uint64_t(bits) + kMetaFlatHeaderBytes > kMaxHandleSize ||
        MemSetHandleSize(flat, uint32_t(bits + kMetaFlatHeaderBytes)) != noErr)
        return memFullErr;
    MetaFlatHeader h;
    BuildMetaFlatHeader(picture, &h);
    // Taken after the resize, so that it points to the block at its new size.
    auto* out = reinterpret_cast<uint8_t*>(*flat);
    WriteMetaFlatHeader(h, out);
    GetMetaFileBitsEx(picture->hMF, bits, out + kMetaFlatHeaderBytes);
    return noErr;
}

// The metafile is wrapped, not copied. If the block cannot be allocated, the caller still holds
// it.
QXTOOLS_API OSErr ML_MetaFlatToMeta(const ScrapRecord*, const MetaFlatHeader* header,
                                    HMETAFILE metafile, HGLOBAL* out) {
    return NewMetafilePict(METAFILEPICT{header->mapMode, header->xExt, header->yExt, metafile},
                           out);
}

// The header, when given, sets the size; otherwise the PICT's frame does. The metafile decides
// what is drawn: it is played if present, else the PICT is drawn. One point becomes one pixel, and
// on success the caller owns the bitmap.
QXTOOLS_API OSErr DrawPictureToBitmap(const ScrapRecord* scrap, const MetaFlatHeader* header,
                                      HMETAFILE metafile, Handle pict, HBITMAP* out) {
    *out = nullptr;
    Rect frame{};
    if (header) {
        frame = Rect{header->left, header->top, header->right, header->bottom};
    } else {
        uint32_t size = 0;
        if (!pict || MemGetHandleSize(pict, &size) != noErr || size < 10) return memFullErr;
        CopySwapRect(*pict + 2, &frame);
    }
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Moved to the origin, because the bitmap starts at 0,0 wherever the source frame lay.
    frame = Rect{0, 0, int16_t(width), int16_t(height)};
    OwnerContext owner(scrap);
    WhiteBitmap target;
    if (!owner.dc() || !target.Make(owner.dc(), width, height)) return memFullErr;
    const int saved = SaveDC(target.memory);
    GrafPort port{};
    port.dc = target.memory;
    port.portRect = frame;
    ML_OpenPort(&port);
    if (PaletteOf(scrap)) {
        PortSelectPalette(&port, PaletteOf(scrap));
        RealizePalette(target.memory);
    }
    if (metafile) {
        MetaFlatHeader h = header ? *header : MetaFlatHeader{};
        PictureRecord record = PicMetaRecord(h, METAFILEPICT{h.mapMode, h.xExt, h.yExt, metafile});
        // The mode has to be set first, since GDI ignores window and viewport extents in the fixed
        // modes. Extents of 2540 x 2540 on a 72 x 72 bitmap then map 2540 units to 72 pixels.
        SetMapMode(target.memory, MM_ANISOTROPIC);
        SetWindowOrgEx(target.memory, 0, 0, nullptr);
        // Without an extent the default window stays, since GDI rejects a zero one. Extents may be
        // negative as a mere ratio, so their size alone is used.
        if (h.xExt != 0) SetWindowExtEx(target.memory, std::abs(h.xExt), std::abs(h.yExt), nullptr);
        SetViewportOrgEx(target.memory, 0, 0, nullptr);
        SetViewportExtEx(target.memory, width, height, nullptr);
        PlayMetaFileInPort(&port, metafile, &record);
    } else {
        ML_DrawPicture(&port, pict, &frame);
    }
    ClosePort(&port);
    // Goes back to the state in which the target bitmap was selected, dropping the mapping and
    // objects chosen since; Take then deselects the bitmap.
    RestoreDC(target.memory, saved);
    *out = target.Take();
    return noErr;
}

QXTOOLS_API OSErr ML_PictToBitmap(const ScrapRecord* scrap, Handle pict, HBITMAP* out) {
    return DrawPictureToBitmap(scrap, nullptr, nullptr, pict, out);
}

// The size comes from BuildMetaFlatHeader, so an anisotropic picture 5080 units wide gives a
// bitmap 144 pixels wide.
QXTOOLS_API OSErr ML_MetaToBitmap(const ScrapRecord* scrap, const METAFILEPICT* picture,
                                  HBITMAP* out) {
    MetaFlatHeader h;
    BuildMetaFlatHeader(picture, &h);
    return DrawPictureToBitmap(scrap, &h, picture->hMF, nullptr, out);
}
