// Recording: the metafile DC, the records drawing calls append to it, its
// object table, and CreateMetaFileA / CloseMetaFile.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/dc.h"
#include "gdi/metafile.h"
#include "gdi/metafile_objects.h"
#include "win/errors.h"
#include "win/files.h"

namespace plat::gdi {

void MetaDc::Append(WORD function, const std::vector<WORD>& params) {
    const size_t words = kMetaRecordHeaderWords + params.size();
    PutDword(records, static_cast<DWORD>(words));
    PutWord(records, function);
    for (WORD w : params) PutWord(records, w);
    maxRecordWords = std::max(maxRecordWords, words);
}

}  // namespace plat::gdi

namespace plat::gdi::meta {

std::atomic<int> openRecorders{0};

namespace {

// The open metafile DCs (under the drawing lock).
std::vector<MetaDc*>& Recorders() {
    static std::vector<MetaDc*> list;
    return list;
}

std::vector<WORD> Words(std::initializer_list<int> params) {
    std::vector<WORD> w;
    w.reserve(params.size() + 2);
    for (int v : params) w.push_back(static_cast<WORD>(v));
    return w;
}

// The slot holding h, written with its creation record on first use; -1
// when h is no object a metafile can hold.
int SlotOf(MetaDc& m, HGDIOBJ h) {
    auto found = std::find(m.slots.begin(), m.slots.end(), h);
    if (found != m.slots.end()) return static_cast<int>(found - m.slots.begin());
    const Object* o = FindObject(h);
    WORD function = 0;
    std::vector<WORD> params;
    if (!o || !CreationRecord(*o, function, params)) return -1;
    m.Append(function, params);
    // The lowest free slot, as playback fills its table.
    auto free = std::find(m.slots.begin(), m.slots.end(), nullptr);
    if (free == m.slots.end()) free = m.slots.insert(m.slots.end(), nullptr);
    *free = h;
    return static_cast<int>(free - m.slots.begin());
}

bool UsesSource(DWORD rop) {
    const unsigned index = rop >> 16 & 0xFF;
    return ((index >> 2 ^ index) & 0x33) != 0;
}

}  // namespace

bool IsRecorderSlow(HDC hdc) {
    auto lock = Lock();
    const Object* o = FindObject(hdc);
    return o && o->type == OBJ_METADC;
}

BOOL Record(HDC hdc, WORD function, std::initializer_list<int> params) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    m->Append(function, Words(params));
    return TRUE;
}

BOOL RecordLong(HDC hdc, WORD function, DWORD value, std::initializer_list<int> params) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    std::vector<WORD> w{static_cast<WORD>(value), static_cast<WORD>(value >> 16)};
    for (int v : params) w.push_back(static_cast<WORD>(v));
    m->Append(function, w);
    return TRUE;
}

BOOL RecordPoints(HDC hdc, WORD function, const POINT* points, int count) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    if (!points || count < 0 || count > 0x7FFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<WORD> w{static_cast<WORD>(count)};
    for (int i = 0; i < count; ++i) {
        w.push_back(static_cast<WORD>(points[i].x));
        w.push_back(static_cast<WORD>(points[i].y));
    }
    m->Append(function, w);
    return TRUE;
}

BOOL RecordPolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    if (!points || !counts || polygons <= 0 || polygons > 0x7FFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<WORD> w{static_cast<WORD>(polygons)};
    size_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0 || counts[i] > 0x7FFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        w.push_back(static_cast<WORD>(counts[i]));
        total += static_cast<size_t>(counts[i]);
    }
    for (size_t i = 0; i < total; ++i) {
        w.push_back(static_cast<WORD>(points[i].x));
        w.push_back(static_cast<WORD>(points[i].y));
    }
    m->Append(META_POLYPOLYGON, w);
    return TRUE;
}

BOOL RecordTextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    if (count < 0 || count > 0x7FFF || (count && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<WORD> w{static_cast<WORD>(count)};
    PutPackedBytes(w, text, static_cast<size_t>(count));
    w.push_back(static_cast<WORD>(y));
    w.push_back(static_cast<WORD>(x));
    m->Append(META_TEXTOUT, w);
    return TRUE;
}

BOOL RecordExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                      UINT count, const INT* dx) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    if (count > 0x7FFF || (count && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool withRect = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
    std::vector<WORD> w{
        static_cast<WORD>(y), static_cast<WORD>(x), static_cast<WORD>(count),
        static_cast<WORD>(withRect ? options : options & ~(ETO_OPAQUE | ETO_CLIPPED))};
    if (withRect)
        for (LONG v : {rect->left, rect->top, rect->right, rect->bottom})
            w.push_back(static_cast<WORD>(v));
    PutPackedBytes(w, text, count);
    if (dx)
        for (UINT i = 0; i < count; ++i) w.push_back(static_cast<WORD>(dx[i]));
    m->Append(META_EXTTEXTOUT, w);
    return TRUE;
}

HGDIOBJ RecordedObject(HDC hdc, UINT type) {
    HGDIOBJ selected = nullptr;
    int stock = -1;
    {
        auto lock = Lock();
        MetaDc* m = Get<MetaDc>(hdc);
        if (!m) return nullptr;
        switch (type) {
            case OBJ_PEN:
                selected = m->pen, stock = BLACK_PEN;
                break;
            case OBJ_BRUSH:
                selected = m->brush, stock = WHITE_BRUSH;
                break;
            case OBJ_FONT:
                selected = m->font, stock = SYSTEM_FONT;
                break;
            case OBJ_PAL:
                selected = m->palette, stock = DEFAULT_PALETTE;
                break;
            default:
                return nullptr;
        }
    }
    return selected ? selected : GetStockObject(stock);
}

HGDIOBJ RecordSelect(HDC hdc, HGDIOBJ h) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return nullptr;
    const Object* o = FindObject(h);
    HGDIOBJ* selected = nullptr;
    if (o) {
        switch (o->type) {
            case OBJ_PEN:
                selected = &m->pen;
                break;
            case OBJ_BRUSH:
                selected = &m->brush;
                break;
            case OBJ_FONT:
                selected = &m->font;
                break;
            case OBJ_PAL:
                selected = &m->palette;
                break;
            case OBJ_REGION:
                break;
            default:
                o = nullptr;
        }
    }
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const int slot = SlotOf(*m, h);
    if (o->type == OBJ_REGION) {
        m->Append(META_SELECTCLIPREGION, {static_cast<WORD>(slot)});
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SIMPLEREGION));
    }
    m->Append(o->type == OBJ_PAL ? META_SELECTPALETTE : META_SELECTOBJECT,
              {static_cast<WORD>(slot)});
    HGDIOBJ old = *selected;
    *selected = h;
    return old;
}

int RecordSaveDC(HDC hdc) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return 0;
    m->Append(META_SAVEDC, {});
    return ++m->saveDepth;
}

BOOL RecordRestoreDC(HDC hdc, int saved) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    const int level = saved < 0 ? m->saveDepth + 1 + saved : saved;
    if (saved == 0 || level < 1 || level > m->saveDepth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m->Append(META_RESTOREDC, {static_cast<WORD>(saved)});
    m->saveDepth = level - 1;
    return TRUE;
}

BOOL RecordRegionCall(HDC hdc, WORD function, HRGN region, HBRUSH brush, int w, int h) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    if (!Get<RegionObject>(region) || (brush && !Get<Brush>(brush))) return FALSE;
    std::vector<WORD> p{static_cast<WORD>(SlotOf(*m, region))};
    if (brush) p.push_back(static_cast<WORD>(SlotOf(*m, brush)));
    if (function == META_FRAMEREGION) {
        p.push_back(static_cast<WORD>(h));
        p.push_back(static_cast<WORD>(w));
    }
    m->Append(function, p);
    return TRUE;
}

int RecordEscape(HDC hdc, int escape, int count, LPCSTR data) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return 0;
    if (count < 0 || count > 0xFFFF || (count && !data)) return SP_ERROR;
    std::vector<WORD> p{static_cast<WORD>(escape), static_cast<WORD>(count)};
    PutPackedBytes(p, data, static_cast<size_t>(count));
    m->Append(META_ESCAPE, p);
    return 1;
}

BOOL RecordBlt(HDC hdc, int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs,
               DWORD rop) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return FALSE;
    if (!UsesSource(rop)) {
        m->Append(META_PATBLT,
                  {static_cast<WORD>(rop), static_cast<WORD>(rop >> 16), static_cast<WORD>(h),
                   static_cast<WORD>(w), static_cast<WORD>(y), static_cast<WORD>(x)});
        return TRUE;
    }
    const Dc* src = Get<Dc>(source);
    if (!src) return FALSE;
    // The source's pixels as a DIB of exactly the rectangle read; pixels
    // off its surface are black.
    POINT corner;
    if (!ToDevice(src->state, std::min(xs, xs + ws), std::min(ys, ys + hs), corner)) return FALSE;
    const int width = std::abs(ws), height = std::abs(hs);
    if (width == 0 || height == 0 || int64_t{width} * height > (1 << 24)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const Target t = TargetOf(*src);
    const int top = std::clamp(corner.y, 0, t.height),
              bottom = std::clamp(corner.y + height, 0, t.height);
    if (top < bottom) {
        const Surface s = t.Open(top, bottom);
        if (s.pixels)
            for (int row = top; row < bottom; ++row)
                for (int col = std::max(corner.x, 0); col < std::min(corner.x + width, t.width);
                     ++col)
                    pixels[static_cast<size_t>(row - corner.y) * static_cast<size_t>(width) +
                           static_cast<size_t>(col - corner.x)] = s.At(col, row) & kPixelMask;
    }
    // Mirroring stays with the destination's signs.
    if ((ws < 0) != (w < 0)) w = -w;
    if ((hs < 0) != (h < 0)) h = -h;
    const bool stretch = ws != w || hs != h;
    std::vector<WORD> p{static_cast<WORD>(rop), static_cast<WORD>(rop >> 16)};
    if (stretch) {
        p.push_back(static_cast<WORD>(height));
        p.push_back(static_cast<WORD>(width));
    }
    for (int v : {0, 0, h, w, y, x}) p.push_back(static_cast<WORD>(v));
    const std::vector<WORD> dib = PackedDib24(pixels.data(), width, height, width);
    p.insert(p.end(), dib.begin(), dib.end());
    m->Append(stretch ? META_DIBSTRETCHBLT : META_DIBBITBLT, p);
    return TRUE;
}

int RecordDib(HDC hdc, WORD function, std::initializer_list<int> params, DWORD rop,
              const BITMAPINFO* info, const void* bits, UINT usage, int lines) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return 0;
    DibHeader h;
    if (!bits || !ReadDibHeader(info, usage, true, h)) return 0;
    const size_t rows = std::min<size_t>(static_cast<size_t>(std::max(lines, 0)),
                                         static_cast<size_t>(h.layout.height));
    const size_t bitsBytes = rows * h.layout.stride;
    if (!FitsKnownBlock(bits, bitsBytes)) return 0;
    std::vector<WORD> p;
    if (function == META_STRETCHDIB) {
        p.push_back(static_cast<WORD>(rop));
        p.push_back(static_cast<WORD>(rop >> 16));
    }
    for (int v : params) p.push_back(static_cast<WORD>(v));
    if (function == META_SETDIBTODEV) p[1] = static_cast<WORD>(rows);  // the lines the record holds
    // The header as given, with its colour table, then the bits.
    std::vector<uint8_t> packed(
        static_cast<const uint8_t*>(static_cast<const void*>(info)),
        static_cast<const uint8_t*>(static_cast<const void*>(info)) + h.headerBytes);
    packed.insert(packed.end(), static_cast<const uint8_t*>(bits),
                  static_cast<const uint8_t*>(bits) + bitsBytes);
    PutPackedBytes(p, packed.data(), packed.size());
    m->Append(function, p);
    return static_cast<int>(rows);
}

void ForgetObject(HGDIOBJ h) {
    if (openRecorders.load(std::memory_order_relaxed) == 0) return;
    auto lock = Lock();
    for (MetaDc* m : Recorders()) {
        auto found = std::find(m->slots.begin(), m->slots.end(), h);
        if (found == m->slots.end()) continue;
        m->Append(META_DELETEOBJECT, {static_cast<WORD>(found - m->slots.begin())});
        *found = nullptr;
    }
}

void RecordPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    if (openRecorders.load(std::memory_order_relaxed) == 0 || !entries) return;
    auto lock = Lock();
    for (MetaDc* m : Recorders()) {
        if (m->palette != palette) continue;
        std::vector<WORD> p{static_cast<WORD>(start), static_cast<WORD>(count)};
        PutPaletteEntries(p, entries, count);
        m->Append(META_SETPALENTRIES, p);
    }
}

void ForgetRecorders() {
    Recorders().clear();
    openRecorders = 0;
}

}  // namespace plat::gdi::meta

using namespace plat::gdi;

namespace {

bool WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    HANDLE f = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    return CloseHandle(f) && ok;
}

}  // namespace

namespace plat::gdi {

bool WriteMetafileBits(const std::string& file, const std::vector<uint8_t>& bits) {
    return WriteWholeFile(file, bits);
}

}  // namespace plat::gdi

extern "C" {

HDC WINAPI CreateMetaFileA(LPCSTR pszFile) {
    auto m = std::make_unique<MetaDc>();
    m->pen = Stock(BLACK_PEN);
    m->brush = Stock(WHITE_BRUSH);
    m->font = Stock(SYSTEM_FONT);
    m->palette = Stock(DEFAULT_PALETTE);
    if (pszFile) {
        // Made now, so that a name that cannot be written fails here.
        if (!WriteWholeFile(pszFile, {})) return nullptr;
        m->file = pszFile;
    }
    auto lock = Lock();
    MetaDc* raw = m.get();
    HDC h = HandleAs<HDC>(AddObject(std::move(m)));
    meta::Recorders().push_back(raw);
    ++meta::openRecorders;
    return h;
}

HMETAFILE WINAPI CloseMetaFile(HDC hdc) {
    auto lock = Lock();
    MetaDc* m = Get<MetaDc>(hdc);
    if (!m) return nullptr;
    m->Append(META_EOF, {});
    MetaHeader header;
    header.type = m->file ? 2 : 1;
    header.sizeWords = static_cast<DWORD>((kMetaHeaderBytes + m->records.size()) / 2);
    header.objects = static_cast<WORD>(m->slots.size());
    header.maxRecordWords = static_cast<DWORD>(m->maxRecordWords);
    std::vector<uint8_t> bits = MetaHeaderBytes(header);
    bits.insert(bits.end(), m->records.begin(), m->records.end());
    const std::optional<std::string> file = m->file;
    std::erase(meta::Recorders(), m);
    --meta::openRecorders;
    RemoveObject(hdc);
    if (file && !WriteMetafileBits(*file, bits)) return nullptr;
    return AddMetafile(std::move(bits));
}

}  // extern "C"
