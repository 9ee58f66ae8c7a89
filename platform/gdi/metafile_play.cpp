// Playing metafiles: PlayMetaFile, EnumMetaFile and PlayMetaFileRecord.
// The bits come from containers, the clipboard and files, so every count is
// checked against the record before it is read: a record too short for
// what it says is skipped, a slot outside the table is skipped, and a
// record size below 3 words or past the end ends the metafile.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "gdi/metafile.h"
#include "win/errors.h"
#include "win/memory.h"

using namespace plat::gdi;

namespace {

// A record's parameters: n words from p (unaligned, little-endian).
struct Params {
    const uint8_t* p;
    size_t n;
    WORD U(size_t i) const { return Word(p + 2 * i); }
    int S(size_t i) const { return static_cast<int16_t>(U(i)); }
    DWORD L(size_t i) const { return Dword(p + 2 * i); }
    const uint8_t* Bytes(size_t i) const { return p + 2 * i; }
};

// The fewest parameter words each function reads before its own counts.
struct MinParams {
    WORD function;
    uint8_t words;
};
constexpr MinParams kMinParams[] = {
    {META_SETBKMODE, 1},
    {META_SETMAPMODE, 1},
    {META_SETROP2, 1},
    {META_SETPOLYFILLMODE, 1},
    {META_SETSTRETCHBLTMODE, 1},
    {META_SETTEXTCHAREXTRA, 1},
    {META_RESTOREDC, 1},
    {META_INVERTREGION, 1},
    {META_PAINTREGION, 1},
    {META_SELECTCLIPREGION, 1},
    {META_SELECTOBJECT, 1},
    {META_SETTEXTALIGN, 1},
    {META_DIBCREATEPATTERNBRUSH, 2},
    {META_DELETEOBJECT, 1},
    {META_SETBKCOLOR, 2},
    {META_SETTEXTCOLOR, 2},
    {META_SETTEXTJUSTIFICATION, 2},
    {META_SETWINDOWORG, 2},
    {META_SETWINDOWEXT, 2},
    {META_SETVIEWPORTORG, 2},
    {META_SETVIEWPORTEXT, 2},
    {META_OFFSETWINDOWORG, 2},
    {META_OFFSETVIEWPORTORG, 2},
    {META_LINETO, 2},
    {META_MOVETO, 2},
    {META_OFFSETCLIPRGN, 2},
    {META_FILLREGION, 2},
    {META_SETMAPPERFLAGS, 2},
    {META_SELECTPALETTE, 1},
    {META_CREATEPENINDIRECT, 5},
    {META_CREATEFONTINDIRECT, 9},
    {META_CREATEBRUSHINDIRECT, 4},
    {META_POLYGON, 1},
    {META_POLYLINE, 1},
    {META_SCALEWINDOWEXT, 4},
    {META_SCALEVIEWPORTEXT, 4},
    {META_EXCLUDECLIPRECT, 4},
    {META_INTERSECTCLIPRECT, 4},
    {META_ELLIPSE, 4},
    {META_RECTANGLE, 4},
    {META_SETPIXEL, 4},
    {META_FRAMEREGION, 4},
    {META_TEXTOUT, 1},
    {META_POLYPOLYGON, 1},
    {META_ROUNDRECT, 6},
    {META_PATBLT, 6},
    {META_ESCAPE, 2},
    {META_CREATEREGION, 11},
    {META_ARC, 8},
    {META_PIE, 8},
    {META_CHORD, 8},
    {META_DIBBITBLT, 8},
    {META_EXTTEXTOUT, 4},
    {META_DIBSTRETCHBLT, 10},
    {META_SETDIBTODEV, 9},
    {META_STRETCHDIB, 11},
    {META_SETPALENTRIES, 2},
    {META_CREATEPALETTE, 2},
};

size_t MinWords(WORD function) {
    for (const MinParams& m : kMinParams)
        if (m.function == function) return m.words;
    return 0;
}

// A playing metafile's own saves on its DC: RESTOREDC reaches no further
// back than the metafile saved. Objects DELETEOBJECT could not delete
// (still selected) are deleted at the end.
struct Playback {
    HDC hdc = nullptr;
    int base = 0;   // the save level the metafile started from
    int depth = 0;  // saves of its own
    std::vector<HGDIOBJ> leftovers;
};
Playback* active = nullptr;  // drawing is the main thread's

// A packed DIB copied into a block of exactly the bytes the record has
// left, so that every DIB call on it stays inside them.
class DibCopy {
  public:
    DibCopy(const uint8_t* p, size_t bytes, UINT usage) {
        if (bytes < 4) return;
        block_ = GlobalAlloc(GMEM_FIXED, bytes);
        if (!block_) return;
        std::memcpy(block_, p, bytes);
        if (!ReadDibHeader(block_, usage, true, header_) || header_.headerBytes > bytes) return;
        size_ = bytes;
        ok_ = true;
    }
    ~DibCopy() { GlobalFree(block_); }
    DibCopy(const DibCopy&) = delete;
    DibCopy& operator=(const DibCopy&) = delete;
    // Whether `rows` rows of bits follow the header inside the record.
    bool Holds(size_t rows) const {
        return ok_ && rows <= static_cast<size_t>(header_.layout.height) &&
               header_.headerBytes + rows * header_.layout.stride <= size_;
    }
    bool Whole() const { return Holds(static_cast<size_t>(header_.layout.height)); }
    const BITMAPINFO* Info() const { return static_cast<const BITMAPINFO*>(block_); }
    const void* Bits() const { return static_cast<const BYTE*>(block_) + header_.headerBytes; }
    const DibHeader& Header() const { return header_; }

  private:
    HGLOBAL block_ = nullptr;
    DibHeader header_;
    size_t size_ = 0;
    bool ok_ = false;
};

HGDIOBJ PatternBrush(const Params& a) {
    const UINT style = a.U(0), usage = a.U(1) & 1;
    DibCopy dib(a.Bytes(2), 2 * (a.n - 2), style == BS_PATTERN ? DIB_RGB_COLORS : usage);
    if (!dib.Whole()) return nullptr;
    if (style != BS_PATTERN) return CreateDIBPatternBrushPt(dib.Info(), usage);
    // Monochrome: the pattern takes the DC's colours, as the bitmap it
    // was made from did.
    const DibLayout& l = dib.Header().layout;
    HBITMAP mono = CreateBitmap(l.width, l.height, 1, 1, nullptr);
    HDC screen = CreateCompatibleDC(nullptr);
    HBRUSH brush = nullptr;
    if (mono && screen &&
        SetDIBits(screen, mono, 0, static_cast<UINT>(l.height), dib.Bits(), dib.Info(),
                  DIB_RGB_COLORS))
        brush = CreatePatternBrush(mono);
    DeleteDC(screen);
    DeleteObject(mono);
    return brush;
}

HGDIOBJ RegionFromRecord(const Params& a) {
    // nextInChain, type, count (2), size, scans, max scan, bounds (4), scans.
    const size_t scans = a.U(5);
    std::vector<Box> boxes;
    size_t at = 11;
    for (size_t s = 0; s < scans; ++s) {
        if (at + 3 > a.n) break;
        const size_t xs = a.U(at);
        if (xs % 2 || at + 3 + xs + 1 > a.n) break;
        const int top = a.S(at + 1), bottom = a.S(at + 2);
        for (size_t i = 0; i < xs; i += 2)
            boxes.push_back(Box{a.S(at + 3 + i), top, a.S(at + 4 + i), bottom});
        at += 3 + xs + 1;
    }
    auto r = std::make_unique<RegionObject>();
    r->region = Region::FromBoxes(boxes.data(), boxes.size());
    auto lock = Lock();
    return AddObject(std::move(r));
}

HGDIOBJ FontFromRecord(const Params& a) {
    LOGFONTA f{};
    f.lfHeight = a.S(0);
    f.lfWidth = a.S(1);
    f.lfEscapement = a.S(2);
    f.lfOrientation = a.S(3);
    f.lfWeight = a.S(4);
    const uint8_t* b = a.Bytes(5);
    f.lfItalic = b[0];
    f.lfUnderline = b[1];
    f.lfStrikeOut = b[2];
    f.lfCharSet = b[3];
    f.lfOutPrecision = b[4];
    f.lfClipPrecision = b[5];
    f.lfQuality = b[6];
    f.lfPitchAndFamily = b[7];
    const size_t faceBytes = std::min<size_t>(2 * (a.n - 9), LF_FACESIZE - 1);
    std::memcpy(f.lfFaceName, a.Bytes(9), faceBytes);
    f.lfFaceName[faceBytes] = 0;
    return CreateFontIndirectA(&f);
}

HGDIOBJ PaletteFromRecord(const Params& a) {
    const size_t count = a.U(1);
    if (count == 0 || 2 + 2 * count > a.n) return nullptr;
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = kMetaVersion;
    lp->palNumEntries = static_cast<WORD>(count);
    PALETTEENTRY* e = lp->palPalEntry;
    for (size_t i = 0; i < count; ++i) std::memcpy(&e[i], a.Bytes(2 + 2 * i), 4);
    return CreatePalette(lp);
}

HGDIOBJ PenFromRecord(const Params& a) {
    return CreatePen(a.S(0) & 0xFF, a.S(1), a.L(3));
}

HGDIOBJ BrushFromRecord(const Params& a) {
    // Only the kinds a record can carry whole: no pointers.
    const UINT style = a.U(0);
    if (style != BS_SOLID && style != BS_NULL && style != BS_HATCHED) return nullptr;
    const LOGBRUSH b{style, a.L(1), a.U(3)};
    return CreateBrushIndirect(&b);
}

HGDIOBJ EmptyRegion() {
    return CreateRectRgn(0, 0, 0, 0);
}

// The creation records: what each makes, and what it leaves in its slot
// when it makes nothing (so that the slots after it stay where the
// recorder put them).
struct Creator {
    WORD function;
    HGDIOBJ (*make)(const Params&);
    int placeholderStock;  // -1: an empty region
};
constexpr Creator kCreators[] = {
    {META_CREATEPENINDIRECT, PenFromRecord, NULL_PEN},
    {META_CREATEBRUSHINDIRECT, BrushFromRecord, NULL_BRUSH},
    {META_DIBCREATEPATTERNBRUSH, PatternBrush, NULL_BRUSH},
    {META_CREATEFONTINDIRECT, FontFromRecord, SYSTEM_FONT},
    {META_CREATEPALETTE, PaletteFromRecord, DEFAULT_PALETTE},
    {META_CREATEREGION, RegionFromRecord, -1},
};

const Creator* CreatorOf(WORD function) {
    for (const Creator& c : kCreators)
        if (c.function == function) return &c;
    return nullptr;
}

std::vector<POINT> Points(const Params& a, size_t at, size_t count) {
    std::vector<POINT> pts(count);
    for (size_t i = 0; i < count; ++i) pts[i] = POINT{a.S(at + 2 * i), a.S(at + 2 * i + 1)};
    return pts;
}

void Restore(HDC hdc, int saved) {
    Playback* p = active && active->hdc == hdc ? active : nullptr;
    if (!p) {
        RestoreDC(hdc, saved);
        return;
    }
    const int level = saved < 0 ? p->depth + 1 + saved : saved;
    if (level < 1 || level > p->depth) return;
    if (RestoreDC(hdc, p->base + level)) p->depth = level - 1;
}

// Plays one record of n parameter words with the object table.
BOOL Play(HDC hdc, HGDIOBJ* table, size_t objects, WORD function, const Params& a) {
    if (a.n < MinWords(function)) return FALSE;
    auto object = [&](size_t slot) -> HGDIOBJ { return slot < objects ? table[slot] : nullptr; };
    switch (function) {
        case META_SAVEDC: {
            const int level = SaveDC(hdc);
            if (level && active && active->hdc == hdc) ++active->depth;
            return level != 0;
        }
        case META_RESTOREDC:
            Restore(hdc, a.S(0));
            return TRUE;
        case META_SETBKMODE:
            return SetBkMode(hdc, a.S(0)) != 0;
        case META_SETMAPMODE:
            return SetMapMode(hdc, a.S(0)) != 0;
        case META_SETROP2:
            return SetROP2(hdc, a.S(0)) != 0;
        case META_SETPOLYFILLMODE:
            return SetPolyFillMode(hdc, a.S(0)) != 0;
        case META_SETSTRETCHBLTMODE:
            return SetStretchBltMode(hdc, a.S(0)) != 0;
        case META_SETTEXTCHAREXTRA:
            SetTextCharacterExtra(hdc, a.S(0));
            return TRUE;
        case META_SETTEXTALIGN:
            return SetTextAlign(hdc, a.U(0)) != GDI_ERROR;
        case META_SETBKCOLOR:
            return SetBkColor(hdc, a.L(0)) != CLR_INVALID;
        case META_SETTEXTCOLOR:
            return SetTextColor(hdc, a.L(0)) != CLR_INVALID;
        case META_SETTEXTJUSTIFICATION:
            return SetTextJustification(hdc, a.S(1), a.S(0));
        case META_SETMAPPERFLAGS:
            return SetMapperFlags(hdc, a.L(0)) != GDI_ERROR;
        case META_SETWINDOWORG:
            return SetWindowOrgEx(hdc, a.S(1), a.S(0), nullptr);
        case META_SETWINDOWEXT:
            return SetWindowExtEx(hdc, a.S(1), a.S(0), nullptr);
        case META_SETVIEWPORTORG:
            return SetViewportOrgEx(hdc, a.S(1), a.S(0), nullptr);
        case META_SETVIEWPORTEXT:
            return SetViewportExtEx(hdc, a.S(1), a.S(0), nullptr);
        case META_OFFSETWINDOWORG:
            return OffsetWindowOrgEx(hdc, a.S(1), a.S(0), nullptr);
        case META_OFFSETVIEWPORTORG:
            return OffsetViewportOrgEx(hdc, a.S(1), a.S(0), nullptr);
        case META_SCALEWINDOWEXT:
            return ScaleWindowExtEx(hdc, a.S(3), a.S(2), a.S(1), a.S(0), nullptr);
        case META_SCALEVIEWPORTEXT:
            return ScaleViewportExtEx(hdc, a.S(3), a.S(2), a.S(1), a.S(0), nullptr);
        case META_MOVETO:
            return MoveToEx(hdc, a.S(1), a.S(0), nullptr);
        case META_LINETO:
            return LineTo(hdc, a.S(1), a.S(0));
        case META_POLYLINE:
        case META_POLYGON: {
            const size_t count = a.U(0);
            if (1 + 2 * count > a.n) return FALSE;
            const std::vector<POINT> pts = Points(a, 1, count);
            const int c = static_cast<int>(count);
            return function == META_POLYLINE ? Polyline(hdc, pts.data(), c)
                                             : Polygon(hdc, pts.data(), c);
        }
        case META_POLYPOLYGON: {
            const size_t polygons = a.U(0);
            if (polygons == 0 || 1 + polygons > a.n) return FALSE;
            std::vector<INT> counts(polygons);
            size_t total = 0;
            for (size_t i = 0; i < polygons; ++i) total += counts[i] = a.U(1 + i);
            if (1 + polygons + 2 * total > a.n) return FALSE;
            const std::vector<POINT> pts = Points(a, 1 + polygons, total);
            return PolyPolygon(hdc, pts.data(), counts.data(), static_cast<int>(polygons));
        }
        case META_RECTANGLE:
            return Rectangle(hdc, a.S(3), a.S(2), a.S(1), a.S(0));
        case META_ELLIPSE:
            return Ellipse(hdc, a.S(3), a.S(2), a.S(1), a.S(0));
        case META_ROUNDRECT:
            return RoundRect(hdc, a.S(5), a.S(4), a.S(3), a.S(2), a.S(1), a.S(0));
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            const int v[8] = {a.S(7), a.S(6), a.S(5), a.S(4), a.S(3), a.S(2), a.S(1), a.S(0)};
            auto call = function == META_ARC ? Arc : function == META_PIE ? Pie : Chord;
            return call(hdc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        }
        case META_SETPIXEL:
            return SetPixel(hdc, a.S(3), a.S(2), a.L(0)) != CLR_INVALID;
        case META_PATBLT:
            return PatBlt(hdc, a.S(5), a.S(4), a.S(3), a.S(2), a.L(0));
        case META_TEXTOUT: {
            const size_t count = a.U(0), words = (count + 1) / 2;
            if (1 + words + 2 > a.n) return FALSE;
            return TextOutA(hdc, a.S(2 + words), a.S(1 + words),
                            reinterpret_cast<LPCSTR>(a.Bytes(1)), static_cast<int>(count));
        }
        case META_EXTTEXTOUT: {
            const UINT count = a.U(2), options = a.U(3);
            size_t at = 4;
            RECT rect{};
            const bool withRect = options & (ETO_OPAQUE | ETO_CLIPPED);
            if (withRect) {
                if (at + 4 > a.n) return FALSE;
                rect = RECT{a.S(4), a.S(5), a.S(6), a.S(7)};
                at += 4;
            }
            const size_t words = (count + 1) / 2;
            if (at + words > a.n) return FALSE;
            const LPCSTR text = reinterpret_cast<LPCSTR>(a.Bytes(at));
            at += words;
            std::vector<INT> dx;
            if (at + count <= a.n && count)
                for (size_t i = 0; i < count; ++i) dx.push_back(a.S(at + i));
            return ExtTextOutA(hdc, a.S(1), a.S(0), options, withRect ? &rect : nullptr, text,
                               count, dx.empty() ? nullptr : dx.data());
        }
        case META_INTERSECTCLIPRECT:
            return IntersectClipRect(hdc, a.S(3), a.S(2), a.S(1), a.S(0)) != ERROR;
        case META_EXCLUDECLIPRECT:
            return ExcludeClipRect(hdc, a.S(3), a.S(2), a.S(1), a.S(0)) != ERROR;
        case META_OFFSETCLIPRGN:
            return OffsetClipRgn(hdc, a.S(1), a.S(0)) != ERROR;
        case META_SELECTCLIPREGION: {
            HGDIOBJ r = object(a.U(0));
            return r && SelectClipRgn(hdc, static_cast<HRGN>(r)) != ERROR;
        }
        case META_FILLREGION:
        case META_FRAMEREGION: {
            HGDIOBJ r = object(a.U(0)), b = object(a.U(1));
            if (!r || !b) return FALSE;
            return function == META_FILLREGION
                       ? FillRgn(hdc, static_cast<HRGN>(r), static_cast<HBRUSH>(b))
                       : FrameRgn(hdc, static_cast<HRGN>(r), static_cast<HBRUSH>(b), a.S(3),
                                  a.S(2));
        }
        case META_INVERTREGION:
        case META_PAINTREGION: {
            HGDIOBJ r = object(a.U(0));
            if (!r) return FALSE;
            return function == META_INVERTREGION ? InvertRgn(hdc, static_cast<HRGN>(r))
                                                 : PaintRgn(hdc, static_cast<HRGN>(r));
        }
        case META_SELECTOBJECT: {
            HGDIOBJ o = object(a.U(0));
            return o && SelectObject(hdc, o);
        }
        case META_SELECTPALETTE: {
            HGDIOBJ o = object(a.U(0));
            return o && SelectPalette(hdc, static_cast<HPALETTE>(o), FALSE);
        }
        case META_REALIZEPALETTE:
            return RealizePalette(hdc) != GDI_ERROR;
        case META_SETPALENTRIES: {
            const UINT start = a.U(0), count = a.U(1);
            if (2 + 2 * size_t{count} > a.n) return FALSE;
            std::vector<PALETTEENTRY> e(count);
            if (count) std::memcpy(e.data(), a.Bytes(2), 4 * size_t{count});
            HPALETTE pal = static_cast<HPALETTE>(GetCurrentObject(hdc, OBJ_PAL));
            return pal && SetPaletteEntries(pal, start, count, e.data());
        }
        case META_DELETEOBJECT: {
            const size_t slot = a.U(0);
            HGDIOBJ o = object(slot);
            if (!o) return FALSE;
            if (!DeleteObject(o) && active) active->leftovers.push_back(o);
            table[slot] = nullptr;
            return TRUE;
        }
        case META_ESCAPE: {
            const size_t count = a.U(1);
            if (2 + (count + 1) / 2 > a.n) return FALSE;
            return Escape(hdc, a.S(0), static_cast<int>(count),
                          reinterpret_cast<LPCSTR>(a.Bytes(2)), nullptr) > 0;
        }
        case META_DIBBITBLT:
        case META_DIBSTRETCHBLT: {
            // The form without a bitmap has one reserved word more than the
            // source fields and no DIB: a pattern and destination operation.
            const bool stretch = function == META_DIBSTRETCHBLT;
            const size_t fixed = stretch ? 10 : 8;
            if (a.n == static_cast<size_t>(function >> 8))
                return PatBlt(hdc, a.S(a.n - 1), a.S(a.n - 2), a.S(a.n - 3), a.S(a.n - 4), a.L(0));
            const int srcH = stretch ? a.S(2) : a.S(4), srcW = stretch ? a.S(3) : a.S(5);
            const size_t d = stretch ? 6 : 4;  // destination height, width, y, x
            const int ySrc = a.S(stretch ? 4 : 2), xSrc = a.S(stretch ? 5 : 3);
            DibCopy dib(a.Bytes(fixed), 2 * (a.n - fixed), DIB_RGB_COLORS);
            if (!dib.Whole()) return FALSE;
            return StretchDIBits(hdc, a.S(d + 3), a.S(d + 2), a.S(d + 1), a.S(d), xSrc, ySrc, srcW,
                                 srcH, dib.Bits(), dib.Info(), DIB_RGB_COLORS, a.L(0)) != 0;
        }
        case META_STRETCHDIB: {
            const UINT usage = a.U(2) & 1;
            DibCopy dib(a.Bytes(11), 2 * (a.n - 11), usage);
            if (!dib.Whole()) return FALSE;
            return StretchDIBits(hdc, a.S(10), a.S(9), a.S(8), a.S(7), a.S(6), a.S(5), a.S(4),
                                 a.S(3), dib.Bits(), dib.Info(), usage, a.L(0)) != 0;
        }
        case META_SETDIBTODEV: {
            const UINT usage = a.U(0) & 1, lines = a.U(1);
            DibCopy dib(a.Bytes(9), 2 * (a.n - 9), usage);
            if (!dib.Holds(lines)) return FALSE;
            return SetDIBitsToDevice(hdc, a.S(8), a.S(7), static_cast<DWORD>(a.S(6)),
                                     static_cast<DWORD>(a.S(5)), a.S(4), a.S(3), a.U(2), lines,
                                     dib.Bits(), dib.Info(), usage) != 0;
        }
        default: {
            const Creator* creator = CreatorOf(function);
            if (!creator) return FALSE;
            // The lowest free slot, as the recorder gave it.
            for (size_t slot = 0; slot < objects; ++slot) {
                if (table[slot]) continue;
                HGDIOBJ made = creator->make(a);
                table[slot] = made ? made
                              : creator->placeholderStock < 0
                                  ? EmptyRegion()
                                  : GetStockObject(creator->placeholderStock);
                return made != nullptr;
            }
            return FALSE;
        }
    }
}

// Walks the records of checked bits: f(record, words) for each until
// META_EOF, the end of the bits or a size that does not fit; false when f
// asks to stop.
template <class F>
bool Walk(const std::vector<uint8_t>& bits, F f) {
    MetaHeader h;
    if (!ReadMetaHeader(bits.data(), bits.size(), h)) return false;
    size_t limit = bits.size();
    if (h.sizeWords >= kMetaHeaderBytes / 2)
        limit = std::min<size_t>(limit, size_t{h.sizeWords} * 2);
    for (size_t at = kMetaHeaderBytes; at + 2 * kMetaRecordHeaderWords <= limit;) {
        const size_t words = Dword(bits.data() + at);
        if (words < kMetaRecordHeaderWords || words > (limit - at) / 2) break;
        if (Word(bits.data() + at + 4) == META_EOF) break;
        if (!f(bits.data() + at, words)) return false;
        at += 2 * words;
    }
    return true;
}

// Plays or enumerates: a copy of the bits (the call-back may delete the
// metafile), the DC saved around it and the table's objects deleted after.
template <class F>
BOOL Run(HDC hdc, HMETAFILE hmf, F each) {
    std::vector<uint8_t> bits;
    {
        auto lock = Lock();
        const Metafile* m = Get<Metafile>(hmf);
        if (!m) return FALSE;
        bits = m->bits;
    }
    MetaHeader h;
    if (!ReadMetaHeader(bits.data(), bits.size(), h)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::vector<HGDIOBJ> table(std::max<size_t>(h.objects, 1));
    Playback playback;
    playback.hdc = hdc;
    playback.base = hdc ? SaveDC(hdc) : 0;
    Playback* outer = std::exchange(active, &playback);
    const bool all = Walk(bits, [&](const uint8_t* record, size_t words) {
        return each(reinterpret_cast<HANDLETABLE*>(table.data()), record, words, h.objects);
    });
    active = outer;
    if (playback.base) RestoreDC(hdc, playback.base);
    for (HGDIOBJ o : table)
        if (o) DeleteObject(o);
    for (HGDIOBJ o : playback.leftovers) DeleteObject(o);
    return all;
}

}  // namespace

extern "C" {

BOOL WINAPI PlayMetaFile(HDC hdc, HMETAFILE hmf) {
    return Run(hdc, hmf,
               [&](HANDLETABLE* table, const uint8_t* record, size_t words, size_t objects) {
                   Play(hdc, table->objectHandle, objects, Word(record + 4),
                        Params{record + 6, words - kMetaRecordHeaderWords});
                   return true;
               });
}

BOOL WINAPI EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC proc, LPARAM param) {
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<uint32_t> copy;
    return Run(hdc, hmf,
               [&](HANDLETABLE* table, const uint8_t* record, size_t words, size_t objects) {
                   // Each record copied to aligned memory for the call-back to read.
                   copy.assign((2 * words + 3) / 4 + 1, 0);
                   std::memcpy(copy.data(), record, 2 * words);
                   return proc(hdc, table, reinterpret_cast<METARECORD*>(copy.data()),
                               static_cast<int>(objects), param) != 0;
               });
}

BOOL WINAPI PlayMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandleTable, LPMETARECORD lpMR,
                               UINT noObjs) {
    if (!lpMR || (noObjs && !lpHandleTable)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* record = reinterpret_cast<const uint8_t*>(lpMR);
    const size_t words = Dword(record);
    if (words < kMetaRecordHeaderWords) return FALSE;
    HGDIOBJ* table = lpHandleTable ? lpHandleTable->objectHandle : nullptr;
    return Play(hdc, table, noObjs, Word(record + 4),
                Params{record + 6, words - kMetaRecordHeaderWords});
}

}  // extern "C"
