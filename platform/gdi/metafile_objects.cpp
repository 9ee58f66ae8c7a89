// The records that make a metafile's objects, written from the objects
// themselves: pens, brushes (pattern brushes as packed DIBs), fonts,
// palettes and regions.
#include "gdi/metafile_objects.h"

#include <algorithm>
#include <cstring>

namespace plat::gdi {

namespace {

void PutBytes(std::vector<WORD>& out, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i += 2)
        out.push_back(static_cast<WORD>(p[i] | (i + 1 < n ? p[i + 1] << 8 : 0)));
}

void PutLong(std::vector<WORD>& out, DWORD d) {
    out.push_back(static_cast<WORD>(d));
    out.push_back(static_cast<WORD>(d >> 16));
}

// A BITMAPINFOHEADER for a bottom-up DIB of `bpp` bits and `colours` table
// entries.
void PutInfoHeader(std::vector<uint8_t>& b, int width, int height, int bpp, size_t imageBytes,
                   DWORD colours) {
    PutDword(b, 40);
    PutDword(b, static_cast<DWORD>(width));
    PutDword(b, static_cast<DWORD>(height));
    PutWord(b, 1);
    PutWord(b, static_cast<unsigned>(bpp));
    PutDword(b, BI_RGB);
    PutDword(b, static_cast<DWORD>(imageBytes));
    PutDword(b, 0);
    PutDword(b, 0);
    PutDword(b, colours);
    PutDword(b, 0);
}

std::vector<WORD> MonoDib(const uint32_t* pixels, int width, int height, ptrdiff_t stride) {
    const size_t rowBytes = (static_cast<size_t>(width) + 31) / 32 * 4;
    std::vector<uint8_t> b;
    PutInfoHeader(b, width, height, 1, rowBytes * static_cast<size_t>(height), 2);
    PutDword(b, 0);         // black
    PutDword(b, 0xFFFFFF);  // white
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x)
            if (pixels[y * stride + x] & kPixelMask)
                row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    std::vector<WORD> out;
    PutBytes(out, b.data(), b.size());
    return out;
}

WORD Short(int v) {
    return static_cast<WORD>(v);
}

std::vector<WORD> RegionWords(const Region& r) {
    // Bands of the canonical form become scans: top, bottom and x pairs.
    std::vector<WORD> scans;
    WORD scanCount = 0, maxScan = 0;
    const std::vector<Box>& rects = r.Rects();
    for (size_t i = 0; i < rects.size();) {
        size_t j = i;
        while (j < rects.size() && rects[j].top == rects[i].top) ++j;
        const WORD xs = static_cast<WORD>(2 * (j - i));
        scans.push_back(xs);
        scans.push_back(Short(rects[i].top));
        scans.push_back(Short(rects[i].bottom));
        for (size_t k = i; k < j; ++k) {
            scans.push_back(Short(rects[k].left));
            scans.push_back(Short(rects[k].right));
        }
        scans.push_back(xs);
        ++scanCount;
        maxScan = std::max(maxScan, xs);
        i = j;
    }
    const Box b = r.Empty() ? Box{} : r.Bounds();
    std::vector<WORD> out{0,
                          6,
                          0,
                          0,
                          static_cast<WORD>(22 + 2 * scans.size()),
                          scanCount,
                          maxScan,
                          Short(b.left),
                          Short(b.top),
                          Short(b.right),
                          Short(b.bottom)};
    out.insert(out.end(), scans.begin(), scans.end());
    return out;
}

}  // namespace

std::vector<WORD> PackedDib24(const uint32_t* pixels, int width, int height, ptrdiff_t stride) {
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b;
    PutInfoHeader(b, width, height, 24, rowBytes * static_cast<size_t>(height), 0);
    for (int y = height - 1; y >= 0; --y) {
        const uint32_t* row = pixels + y * stride;
        for (int x = 0; x < width; ++x) {
            b.push_back(static_cast<uint8_t>(row[x]));
            b.push_back(static_cast<uint8_t>(row[x] >> 8));
            b.push_back(static_cast<uint8_t>(row[x] >> 16));
        }
        b.resize(b.size() + rowBytes - static_cast<size_t>(width) * 3, 0);
    }
    std::vector<WORD> out;
    PutBytes(out, b.data(), b.size());
    return out;
}

void PutPackedBytes(std::vector<WORD>& out, const void* p, size_t n) {
    PutBytes(out, static_cast<const uint8_t*>(p), n);
}

bool CreationRecord(const Object& o, WORD& function, std::vector<WORD>& p) {
    p.clear();
    switch (o.type) {
        case OBJ_PEN: {
            const LOGPEN& l = static_cast<const Pen&>(o).log;
            function = META_CREATEPENINDIRECT;
            p = {static_cast<WORD>(l.lopnStyle), Short(l.lopnWidth.x), Short(l.lopnWidth.y)};
            PutLong(p, l.lopnColor);
            return true;
        }
        case OBJ_BRUSH: {
            const Brush& b = static_cast<const Brush&>(o);
            if (b.pattern.empty()) {
                function = META_CREATEBRUSHINDIRECT;
                p = {static_cast<WORD>(b.log.lbStyle)};
                PutLong(p, b.log.lbColor);
                p.push_back(static_cast<WORD>(b.log.lbStyle == BS_HATCHED ? b.log.lbHatch : 0));
                return true;
            }
            // A monochrome pattern keeps taking the DC's colours: BS_PATTERN.
            function = META_DIBCREATEPATTERNBRUSH;
            p = {static_cast<WORD>(b.monoPattern ? BS_PATTERN : BS_DIBPATTERN), DIB_RGB_COLORS};
            const std::vector<WORD> dib =
                b.monoPattern
                    ? MonoDib(b.pattern.data(), b.patternWidth, b.patternHeight, b.patternWidth)
                    : PackedDib24(b.pattern.data(), b.patternWidth, b.patternHeight,
                                  b.patternWidth);
            p.insert(p.end(), dib.begin(), dib.end());
            return true;
        }
        case OBJ_FONT: {
            const LOGFONTA& f = static_cast<const Font&>(o).log;
            function = META_CREATEFONTINDIRECT;
            p = {Short(f.lfHeight), Short(f.lfWidth), Short(f.lfEscapement), Short(f.lfOrientation),
                 Short(f.lfWeight)};
            const uint8_t flags[8] = {f.lfItalic,  f.lfUnderline,     f.lfStrikeOut,
                                      f.lfCharSet, f.lfOutPrecision,  f.lfClipPrecision,
                                      f.lfQuality, f.lfPitchAndFamily};
            PutBytes(p, flags, sizeof flags);
            uint8_t face[LF_FACESIZE] = {};
            std::memcpy(face, f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE - 1));
            PutBytes(p, face, sizeof face);
            return true;
        }
        case OBJ_PAL: {
            const std::vector<PALETTEENTRY>& e = static_cast<const Palette&>(o).entries;
            function = META_CREATEPALETTE;
            p = {kMetaVersion, static_cast<WORD>(e.size())};
            PutPaletteEntries(p, e.data(), e.size());
            return true;
        }
        case OBJ_REGION:
            function = META_CREATEREGION;
            p = RegionWords(static_cast<const RegionObject&>(o).region);
            return true;
        default:
            return false;
    }
}

void PutPaletteEntries(std::vector<WORD>& out, const PALETTEENTRY* e, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        out.push_back(static_cast<WORD>(e[i].peRed | e[i].peGreen << 8));
        out.push_back(static_cast<WORD>(e[i].peBlue | e[i].peFlags << 8));
    }
}

}  // namespace plat::gdi
