// Realising logical fonts: face, file and size for the device, metrics and
// advances, and the glyph cache.
#include "fonts/realised_font.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "fonts/font_settings.h"

#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include "gdi/display.h"
#include "plat/ui.h"
#include "text/cp1252.h"
#include "win/oem.h"

namespace plat::fonts {
namespace {

// Glyphs are hinted for monochrome output; advances are the outlines' own
// at the realised size, rounded to whole pixels, so that they scale with the
// size and agree with the files' metrics.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP;
// The stand-ins for one-bit screen faces are hinted at small sizes by
// FreeType's own hinter, which puts their stems on whole pixels (two wide in
// bold), instead of by the files' instructions, which leave small text with
// uneven gaps ("Sim ple") and one-pixel bold stems.
constexpr FT_Int32 kScreenLoadFlags = kLoadFlags | FT_LOAD_FORCE_AUTOHINT;
constexpr double kSmallEm = 20;  // device pixels: small text, up to 14 points on the screen
constexpr FT_Int32 kAdvanceFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
constexpr size_t kMaxRealised = 64;

struct Cache {
    std::map<std::string, std::unique_ptr<RealFont>> fonts;
    size_t glyphBytes = 0;
    size_t limit = size_t{16} << 20;
    int64_t wholeGlyphPixels = int64_t{1} << 20;  // 1/16 of the default limit
};

Cache& TheCache() {
    static Cache c;
    return c;
}

// The Unicode character of each cp1252 code (0 where it has none).
const std::array<uint32_t, 256>& AnsiToUnicode() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const std::string u = Cp1252ToUtf8(std::string(1, static_cast<char>(c)));
            const auto* b = reinterpret_cast<const unsigned char*>(u.data());
            if (u.size() == 1)
                t[c] = b[0];
            else if (u.size() == 2)
                t[c] = (b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu);
            else if (u.size() == 3)
                t[c] = (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
            if (t[c] == 0xFFFD) t[c] = 0;
        }
        return t;
    }();
    return table;
}

// The symbol encoding's letters: Greek, in the order of the Latin alphabet.
constexpr char32_t kSymbolUpper[26] = {
    0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399, 0x3D1, 0x39A, 0x39B, 0x39C,
    0x39D, 0x39F, 0x3A0, 0x398, 0x3A1, 0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
constexpr char32_t kSymbolLower[26] = {
    0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9, 0x3D5, 0x3BA, 0x3BB, 0x3BC,
    0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1, 0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};

FT_UInt SymbolGlyph(FT_Face ft, BYTE code) {
    // The face's own encoding: symbol files carry it as their character map
    // (under the codes themselves, or 0xF000 above them), else FreeType's
    // reading of the file's built-in encoding.
    for (int i = 0; i < ft->num_charmaps; ++i) {
        const FT_Encoding e = ft->charmaps[i]->encoding;
        FT_Set_Charmap(ft, ft->charmaps[i]);
        FT_UInt g = FT_Get_Char_Index(ft, code);
        if (!g && e == FT_ENCODING_MS_SYMBOL) g = FT_Get_Char_Index(ft, 0xF000u + code);
        if (g) {
            FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
            return g;
        }
    }
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    char32_t u = code;
    if (code >= 'A' && code <= 'Z') u = kSymbolUpper[code - 'A'];
    if (code >= 'a' && code <= 'z') u = kSymbolLower[code - 'a'];
    return FT_Get_Char_Index(ft, u);
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// Pixels a screen-hinted glyph moves right to sit in the middle of the pen's
// advance (`whole`, the outline's rounded): the hinter's own advance (26.6)
// differs, and the gaps on either side share the difference.
int HintedShift(int whole, FT_Pos hinted) {
    const int difference = whole - static_cast<int>((hinted + 32) >> 6);
    return (difference + 1) >> 1;  // half, rounded up (C++20: >> floors negatives)
}

// The pixels FreeType's renderers give a loaded outline, from the pen in
// device pixels (y down): a monochrome box rounds each edge to the nearest
// pixel centre (one that would be empty keeps the pixel the outline covers
// most), a grey one takes every pixel the outline touches. nullopt where the
// renderers refuse the outline (edges past 16 bits, which their arithmetic
// cannot hold).
std::optional<gdi::Box> RenderedBox(const FT_Outline& outline, bool grey) {
    FT_BBox c;
    FT_Outline_Get_CBox(&outline, &c);
    auto edges = [grey](FT_Pos from, FT_Pos to) {
        if (grey) return std::pair<FT_Pos, FT_Pos>{from >> 6, (to + 63) >> 6};
        FT_Pos lo = (from + 31) >> 6, hi = (to + 32) >> 6;
        if (lo == hi) {
            if (((from + 31) & 63) - 31 + ((to + 32) & 63) - 32 < 0)
                --lo;
            else
                ++hi;
        }
        return std::pair<FT_Pos, FT_Pos>{lo, hi};
    };
    const auto [x0, x1] = edges(c.xMin, c.xMax);
    const auto [y0, y1] = edges(c.yMin, c.yMax);  // upwards
    if (x0 < -0x8000 || x1 > 0x7FFF || y0 < -0x8000 || y1 > 0x7FFF) return std::nullopt;
    return gdi::Box{static_cast<int32_t>(x0), static_cast<int32_t>(-y1), static_cast<int32_t>(x1),
                    static_cast<int32_t>(-y0)};
}

gdi::Box Meet(const gdi::Box& a, const gdi::Box& b) {
    return gdi::Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
}

int64_t Area(const gdi::Box& b) {
    return b.Empty() ? 0 : int64_t{b.right - b.left} * (b.bottom - b.top);
}

void SetIdentity(FT_Face ft) {
    FT_Set_Transform(ft, nullptr, nullptr);
}

// Chooses the file for the weight and slant wanted; a style without its
// file is made from the nearest one (emboldened, sheared).
std::string StyleFile(const Face& f, bool bold, bool italic, bool& synthBold, bool& synthItalic) {
    const int want = (bold ? kBold : 0) | (italic ? kItalic : 0);
    for (int drop : {0, int{kBold}, int{kItalic}, kBold | kItalic}) {
        const int style = want & ~drop;
        if (!f.files[style].empty()) {
            synthBold = (want & kBold) && !(style & kBold);
            synthItalic = (want & kItalic) && !(style & kItalic);
            return f.files[style];
        }
    }
    return {};
}

std::unique_ptr<RealFont> Realise(const LOGFONTA& lf, const Device& dev, const gdi::DcState& s,
                                  const std::string& name) {
    auto rf = std::make_unique<RealFont>();
    rf->face = ChooseFace(dev, name, lf.lfPitchAndFamily);
    const Face& face = rf->face;
    const bool raster = face.kind == FaceKind::Raster;
    rf->fontType = raster                          ? RASTER_FONTTYPE
                   : face.kind == FaceKind::Device ? DEVICE_FONTTYPE
                                                   : TRUETYPE_FONTTYPE;
    const std::string file = StyleFile(face, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0,
                                       rf->synthBold, rf->synthItalic);
    rf->ft = file.empty() ? nullptr : OpenFace(file);
    if (!rf->ft) return nullptr;
    FT_Face ft = rf->ft;
    const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    const double upem = ft->units_per_EM;
    const double winAscent = os2 ? os2->usWinAscent : ft->ascender;
    const double winDescent = os2 ? os2->usWinDescent : -ft->descender;

    // Height: lfHeight < 0 the em, > 0 the cell, 0 twelve points.
    const double sx = ScaleX(s), sy = ScaleY(s);
    int cell = 0;
    // The em may be a fraction of a pixel (a size in points through a
    // mapping mode); the cell and every advance are whole pixels.
    double em = 0;
    if (lf.lfHeight == 0)
        em = 12.0 * dev.dpiY / 72;
    else if (lf.lfHeight < 0)
        em = -static_cast<double>(lf.lfHeight) * sy;
    else {
        cell = std::max(1, Round(lf.lfHeight * sy));
        em = cell * upem / (winAscent + winDescent);
    }
    if (raster) {
        // The nearest size not larger (the smallest when all are).
        const int points = Round(em * 72.0 / dev.dpiY);
        int chosen = face.points.front();
        for (int p : face.points)
            if (p <= points) chosen = p;
        em = Round(chosen * dev.dpiY / 72.0);
        cell = 0;
    }
    em = std::clamp(em, 1.0, 16384.0);
    double emWidth = em;
    if (!raster) {
        if (lf.lfWidth != 0 && os2 && os2->xAvgCharWidth > 0)
            emWidth = std::abs(lf.lfWidth) * sx * upem / os2->xAvgCharWidth;
        else if (std::abs(sx - sy) > 1e-9)
            emWidth = em * sx / sy;
        rf->escapement = lf.lfEscapement % 3600;
    }
    emWidth = std::clamp(emWidth, 1.0, 16384.0);
    rf->em = em;
    rf->emWidth = emWidth;
    if (FT_New_Size(ft, &rf->size) != 0) return nullptr;
    FT_Activate_Size(rf->size);
    FT_Set_Char_Size(ft, std::lround(emWidth * 64), std::lround(em * 64), 72, 72);
    SetIdentity(ft);

    // Character map.
    const bool oem = lf.lfCharSet == OEM_CHARSET && !face.symbolEncoding;
    if (!face.symbolEncoding && FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL);
    for (int c = 0; c < 256; ++c) {
        BYTE code = static_cast<BYTE>(c);
        if (face.symbolEncoding) {
            rf->glyphIndex[c] = c >= 0x20 ? SymbolGlyph(ft, code) : 0;
            continue;
        }
        if (oem) {
            char in = static_cast<char>(c), out = 0;
            OemToCharBuffA(&in, &out, 1);
            code = static_cast<BYTE>(out);
        }
        const uint32_t u = AnsiToUnicode()[code];
        rf->glyphIndex[c] =
            u ? FT_Get_Char_Index(ft, ft->charmap && ft->charmap->encoding == FT_ENCODING_MS_SYMBOL
                                          ? 0xF000u + code
                                          : u)
              : 0;
    }
    rf->advance.fill(-1);
    TEXTMETRICA& tm = rf->tm;
    tm.tmAscent = Round(winAscent * em / upem);
    tm.tmDescent =
        cell ? std::max(0, cell - static_cast<int>(tm.tmAscent)) : Round(winDescent * em / upem);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - Round(em));
    if (hhea) {
        const double gap =
            hhea->Ascender - hhea->Descender + hhea->Line_Gap - winAscent - winDescent;
        tm.tmExternalLeading = std::max(0, Round(gap * em / upem));
    }
    tm.tmAveCharWidth =
        os2 && os2->xAvgCharWidth ? Round(os2->xAvgCharWidth * emWidth / upem) : rf->Advance('x');
    if (FT_IS_FIXED_WIDTH(ft)) tm.tmAveCharWidth = rf->Advance('x');
    tm.tmMaxCharWidth =
        std::max(rf->Advance('W'),
                 Round(static_cast<double>(ft->bbox.xMax - ft->bbox.xMin) * emWidth / upem));
    tm.tmWeight = rf->synthBold ? std::max<LONG>(lf.lfWeight, FW_BOLD)
                  : os2         ? os2->usWeightClass
                                : FW_NORMAL;
    tm.tmOverhang = rf->synthBold ? 1 : 0;
    tm.tmDigitizedAspectX = dev.dpiX;
    tm.tmDigitizedAspectY = dev.dpiY;
    tm.tmFirstChar = raster ? 0x20 : 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = raster ? 0x80 : 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    BYTE pf = face.pitchAndFamily & 0xF0;
    if (!FT_IS_FIXED_WIDTH(ft) && (face.pitchAndFamily & 3) != FIXED_PITCH) pf |= TMPF_FIXED_PITCH;
    if (face.kind == FaceKind::TrueType) pf |= TMPF_VECTOR | TMPF_TRUETYPE;
    if (face.kind == FaceKind::Device) pf |= TMPF_VECTOR | TMPF_DEVICE;
    tm.tmPitchAndFamily = pf;
    tm.tmCharSet = face.symbolEncoding ? SYMBOL_CHARSET : oem ? OEM_CHARSET : face.charset;

    rf->underlinePos = std::max(1, Round(-ft->underline_position * em / upem));
    rf->underlineSize = std::max(1, Round(ft->underline_thickness * em / upem));
    rf->strikePos = os2 && os2->yStrikeoutPosition ? Round(os2->yStrikeoutPosition * em / upem)
                                                   : tm.tmAscent / 3;
    rf->strikeSize = std::max(1, os2 ? Round(os2->yStrikeoutSize * em / upem) : rf->underlineSize);
    return rf;
}

// The cache's key: the face name, then the other fields' bytes (built
// for every text call, so without formatting), then the device's faces.
std::string KeyOf(const LOGFONTA& lf, const Device& dev, const gdi::DcState& s) {
    const long fields[] = {long(lf.lfHeight), long(lf.lfWidth), long(lf.lfEscapement),
                           long(lf.lfWeight), lf.lfItalic,      lf.lfUnderline,
                           lf.lfStrikeOut,    lf.lfCharSet,     lf.lfPitchAndFamily,
                           long(dev.dpiX),    long(dev.dpiY),   dev.printer ? 1L : 0L};
    const double scales[] = {ScaleX(s), ScaleY(s)};
    std::string out(lf.lfFaceName, strnlen(lf.lfFaceName, 31));
    out += '|';
    out.append(reinterpret_cast<const char*>(fields), sizeof fields);
    out.append(reinterpret_cast<const char*>(scales), sizeof scales);
    for (const Face& f : dev.deviceFaces) out += "|" + f.name;
    return out;
}

}  // namespace

RealFont::~RealFont() {
    if (size) FT_Done_Size(size);
}

const Glyph& RealFont::GlyphOf(BYTE code, bool grey, const gdi::Box& visible) {
    auto& slots = grey ? greyGlyphs : glyphs;
    if (slots[code]) return *slots[code];
    auto g = std::make_unique<Glyph>();
    const bool screen = ScreenHinted(grey);
    const int whole = screen ? Advance(code) - (synthBold ? 1 : 0) : 0;  // before the transform
    FT_Activate_Size(size);
    const double angle = escapement * M_PI / 1800.0;
    FT_Matrix m;
    const double shear = synthItalic ? 0.2 : 0.0;
    const double c = std::cos(angle), s = std::sin(angle);
    // Rotation after the shear: [c -s; s c] x [1 shear; 0 1].
    m.xx = static_cast<FT_Fixed>(c * 65536);
    m.xy = static_cast<FT_Fixed>((c * shear - s) * 65536);
    m.yx = static_cast<FT_Fixed>(s * 65536);
    m.yy = static_cast<FT_Fixed>((s * shear + c) * 65536);
    FT_Set_Transform(ft, &m, nullptr);
    const bool loaded =
        FT_Load_Glyph(ft, glyphIndex[code], screen ? kScreenLoadFlags : kLoadFlags) == 0;
    const int shift = loaded && screen ? HintedShift(whole, ft->glyph->advance.x) : 0;
    if (loaded && ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
        // The grey renderer oversamples outlines that overlap themselves.
        !(grey && (ft->glyph->outline.flags & FT_OUTLINE_OVERLAP))) {
        const std::optional<gdi::Box> box = RenderedBox(ft->glyph->outline, grey);
        if (box && Area(*box) > TheCache().wholeGlyphPixels) {
            RenderPart(*box, visible, grey, shift);
            SetIdentity(ft);
            return part;
        }
    }
    if (loaded &&
        FT_Render_Glyph(ft->glyph, grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
        const FT_Bitmap& b = ft->glyph->bitmap;
        const int extra = synthBold ? 1 : 0;
        g->left = ft->glyph->bitmap_left + shift;
        g->top = ft->glyph->bitmap_top;
        g->width = static_cast<int>(b.width) + (b.width ? extra : 0);
        g->height = static_cast<int>(b.rows);
        g->bits.assign(static_cast<size_t>(g->width) * g->height, 0);
        for (int y = 0; y < g->height; ++y) {
            const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
            uint8_t* out = g->bits.data() + static_cast<size_t>(y) * g->width;
            for (unsigned x = 0; x < b.width; ++x) {
                const uint8_t v = grey ? row[x] : (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                out[x] = std::max(out[x], v);
                if (extra) out[x + 1] = std::max(out[x + 1], v);  // one-pixel emboldening
            }
        }
    }
    SetIdentity(ft);
    Cache& cache = TheCache();
    cache.glyphBytes += g->bits.size() + sizeof(Glyph);
    if (cache.glyphBytes > cache.limit) {
        // Over the bound: every font's bitmaps go (advances stay).
        for (auto& [key, f] : cache.fonts)
            for (auto* set : {&f->glyphs, &f->greyGlyphs})
                for (auto& slot : *set) slot.reset();
        cache.glyphBytes = g->bits.size() + sizeof(Glyph);
    }
    slots[code] = std::move(g);
    return *slots[code];
}

void RealFont::RenderPart(const gdi::Box& whole, const gdi::Box& visible, bool grey, int shift) {
    part = Glyph{};
    const int extra = synthBold ? 1 : 0;
    // The whole glyph as drawn: moved by the hinting shift, a column wider
    // when emboldened.
    const gdi::Box out = Meet(visible, gdi::Box{whole.left + shift, whole.top,
                                                whole.right + shift + extra, whole.bottom});
    if (out.Empty()) return;
    // The outline's pixels those need, with a margin: monochrome dropout
    // control looks at a pixel's neighbours, which must be the ones the whole
    // rendering has.
    constexpr int kMargin = 8;
    const gdi::Box src = Meet(whole, gdi::Box{out.left - shift - extra - kMargin, out.top - kMargin,
                                              out.right - shift + kMargin, out.bottom + kMargin});
    const int w = src.right - src.left, h = src.bottom - src.top;
    const int pitch = grey ? w : (w + 7) / 8;
    std::vector<uint8_t> buffer(static_cast<size_t>(pitch) * h, 0);
    FT_Bitmap bitmap{};
    bitmap.width = static_cast<unsigned>(w);
    bitmap.rows = static_cast<unsigned>(h);
    bitmap.pitch = pitch;
    bitmap.buffer = buffer.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = grey ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
    // Whole pixels, so the renderer meets the outline on the same grid.
    FT_Outline& outline = ft->glyph->outline;
    FT_Outline_Translate(&outline, -FT_Pos{src.left} * 64, FT_Pos{src.bottom} * 64);
    if (FT_Outline_Get_Bitmap(ft->glyph->library, &outline, &bitmap) != 0) return;
    auto at = [&](int x, int y) -> uint8_t {  // an outline pixel, 0 off the whole glyph
        if (x < src.left || x >= src.right) return 0;
        const uint8_t* row = buffer.data() + static_cast<ptrdiff_t>(y - src.top) * pitch;
        const int i = x - src.left;
        return grey ? row[i] : (row[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
    };
    part.left = out.left;
    part.top = -out.top;
    part.width = out.right - out.left;
    part.height = out.bottom - out.top;
    part.bits.assign(static_cast<size_t>(part.width) * part.height, 0);
    for (int y = out.top; y < out.bottom; ++y) {
        uint8_t* row = part.bits.data() + static_cast<size_t>(y - out.top) * part.width;
        for (int x = out.left; x < out.right; ++x)
            row[x - out.left] =
                extra ? std::max(at(x - shift, y), at(x - shift - 1, y)) : at(x - shift, y);
    }
}

bool RealFont::ScreenHinted(bool grey) const {
    return !grey && face.kind == FaceKind::Raster && escapement == 0 && em < kSmallEm;
}

int RealFont::Advance(BYTE code) {
    int& a = advance[code];
    if (a < 0) {
        FT_Activate_Size(size);
        SetIdentity(ft);
        a = FT_Load_Glyph(ft, glyphIndex[code], kAdvanceFlags) == 0
                ? static_cast<int>((ft->glyph->linearHoriAdvance + 0x8000) >> 16)
                : 0;
        if (synthBold) ++a;
    }
    return a;
}

ABC RealFont::AbcOf(BYTE code) {
    FT_Activate_Size(size);
    SetIdentity(ft);
    ABC abc{0, 0, Advance(code)};
    const bool screen = ScreenHinted(false);
    const int whole = abc.abcC - (synthBold ? 1 : 0);
    if (FT_Load_Glyph(ft, glyphIndex[code], screen ? kScreenLoadFlags : kLoadFlags) == 0) {
        const FT_Glyph_Metrics& m = ft->glyph->metrics;
        abc.abcA = static_cast<int>(m.horiBearingX >> 6) +
                   (screen ? HintedShift(whole, ft->glyph->advance.x) : 0);
        abc.abcB = static_cast<UINT>((m.width + 63) >> 6) + (synthBold ? 1 : 0);
        abc.abcC = Advance(code) - abc.abcA - static_cast<int>(abc.abcB);
    }
    return abc;
}

double ScaleX(const gdi::DcState& s) {
    return s.windowExt.cx ? std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx) : 1.0;
}

double ScaleY(const gdi::DcState& s) {
    return s.windowExt.cy ? std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy) : 1.0;
}

Device DeviceOf(const gdi::Dc& dc) {
    if (dc.fontDevice) return *dc.fontDevice;
    Device d;
    d.dpiX = d.dpiY = gdi::Screen().dpi;
    return d;
}

BOOL SetDeviceOf(HDC hdc, std::shared_ptr<const Device> device) {
    auto lock = gdi::Lock();
    gdi::Dc* dc = gdi::Get<gdi::Dc>(hdc);
    if (dc) dc->fontDevice = std::move(device);
    return dc ? TRUE : FALSE;
}

RealFont& FontFor(const LOGFONTA& lf, const Device& dev, const gdi::DcState& state) {
    Cache& cache = TheCache();
    const std::string key = KeyOf(lf, dev, state);
    auto it = cache.fonts.find(key);
    if (it == cache.fonts.end()) {
        if (cache.fonts.size() >= kMaxRealised) {
            cache.fonts.clear();
            cache.glyphBytes = 0;
        }
        std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
        std::unique_ptr<RealFont> rf = Realise(lf, dev, state, name);
        if (!rf) rf = Realise(lf, dev, state, "");  // the face's files are missing
        it = cache.fonts.emplace(key, std::move(rf)).first;
    }
    FT_Activate_Size(it->second->size);
    return *it->second;
}

RealFont& FontOf(const gdi::Dc& dc) {
    const gdi::Font* font = static_cast<const gdi::Font*>(gdi::FindObject(dc.state.font));
    const LOGFONTA lf = font && font->type == OBJ_FONT ? font->log : StockFont(SYSTEM_FONT);
    return FontFor(lf, DeviceOf(dc), dc.state);
}

LOGFONTA StockFont(int index) {
    struct Stock {
        int index;
        const char* face;
        LONG height;  // device pixels at 96 dpi: cell (> 0) or em (< 0)
        LONG weight;
        BYTE charset, pitchAndFamily;
    };
    static constexpr Stock kStock[] = {
        {SYSTEM_FONT, "System", 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
        {DEVICE_DEFAULT_FONT, "System", 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
        {SYSTEM_FIXED_FONT, "Courier", 16, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN},
        {ANSI_FIXED_FONT, "Courier", 13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN},
        {OEM_FIXED_FONT, "Courier", 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN},
        {ANSI_VAR_FONT, "MS Sans Serif", -11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
        {DEFAULT_GUI_FONT, "MS Sans Serif", -11, FW_NORMAL, ANSI_CHARSET,
         VARIABLE_PITCH | FF_SWISS},
    };
    LOGFONTA lf{};
    for (const Stock& s : kStock)
        if (s.index == index) {
            lf.lfHeight = s.height;
            lf.lfWeight = s.weight;
            lf.lfCharSet = s.charset;
            lf.lfPitchAndFamily = s.pitchAndFamily;
            snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", s.face);
        }
    return lf;
}

void ResetFonts() {
    SetFontSmoothing(false);
    TheCache().limit = Cache{}.limit;
    TheCache().wholeGlyphPixels = Cache{}.wholeGlyphPixels;
    TheCache().fonts.clear();
    TheCache().glyphBytes = 0;
    ResetFaces();
}

}  // namespace plat::fonts

namespace plat::fonts {
namespace {
bool smoothing = false;
}  // namespace

bool FontSmoothing() {
    return smoothing;
}

void SetFontSmoothing(bool on) {
    smoothing = on;
}

void SetWholeGlyphPixels(size_t pixels) {
    auto lock = gdi::Lock();
    TheCache().wholeGlyphPixels = static_cast<int64_t>(std::min<size_t>(pixels, INT64_MAX));
}

}  // namespace plat::fonts

namespace plat {

void SetFontFolders(const std::vector<std::string>& linuxFolders) {
    auto lock = gdi::Lock();
    fonts::SetFontFolders(linuxFolders);
    fonts::TheCache().fonts.clear();
    fonts::TheCache().glyphBytes = 0;
}

void SetGlyphCacheLimit(size_t bytes) {
    auto lock = gdi::Lock();
    fonts::TheCache().limit = bytes;
}

size_t GlyphCacheBytes() {
    auto lock = gdi::Lock();
    return fonts::TheCache().glyphBytes;
}

}  // namespace plat
