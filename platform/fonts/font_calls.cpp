// Logical fonts and the metrics of the selected font, in logical units.
#include <cmath>
#include <cstring>

#include "fonts/text_run.h"
#include "gdi/dc.h"
#include "win/errors.h"

using namespace plat::gdi;
using namespace plat::fonts;

namespace {

// Runs f on the DC and its realised font under the drawing lock.
template <class R, class F>
R WithFont(HDC hdc, R failed, F f) {
    // Held until f returns, so the DC and font that f receives by reference must not be kept
    // beyond it. f does not run when the handle is no DC; the caller then gets `failed`.
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    return dc ? f(*dc, FontOf(*dc)) : failed;
}

// The realised metrics are in device units. Heights are converted along y and widths along x, and
// the remaining fields, such as weight and character set, are copied as they are.
TEXTMETRICA LogicalMetrics(const DcState& s, const TEXTMETRICA& d) {
    TEXTMETRICA tm = d;
    for (LONG TEXTMETRICA::*f :
         {&TEXTMETRICA::tmHeight, &TEXTMETRICA::tmAscent, &TEXTMETRICA::tmDescent,
          &TEXTMETRICA::tmInternalLeading, &TEXTMETRICA::tmExternalLeading})
        tm.*f = LogicalY(s, d.*f);
    for (LONG TEXTMETRICA::*f :
         {&TEXTMETRICA::tmAveCharWidth, &TEXTMETRICA::tmMaxCharWidth, &TEXTMETRICA::tmOverhang})
        tm.*f = LogicalX(s, d.*f);
    return tm;
}

// Serves both width calls. The range is inclusive and limited to single-byte codes, and out needs
// last - first + 1 places: codes 65 to 67 fill out[0] to out[2].
BOOL Widths(HDC hdc, UINT first, UINT last, INT* out) {
    if (!out || first > last || last > 0xFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(hdc, FALSE, [&](Dc& dc, RealFont& f) {
        // The counter is a UINT because a BYTE would wrap from 0xFF to 0 and the loop would not
        // end when last is 0xFF.
        for (UINT c = first; c <= last; ++c)
            out[c - first] = LogicalX(dc.state, f.Advance(static_cast<BYTE>(c)));
        return TRUE;
    });
}

// Serves both extent calls. Null text is accepted with a count of 0; the width is then that of no
// characters, and the height is still the font's.
BOOL Extent(HDC hdc, LPCSTR text, int c, LPSIZE size) {
    if (!size || c < 0 || (c > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(hdc, FALSE, [&](Dc& dc, RealFont& f) {
        // Summed in device units and converted once at the end, so rounding does not build up from
        // character to character.
        long total = 0;
        for (int a :
             Advances(f, dc.state, std::string_view(text ? text : "", static_cast<size_t>(c))))
            total += a;
        size->cx = LogicalX(dc.state, total);
        size->cy = LogicalY(dc.state, f.tm.tmHeight);
        return TRUE;
    });
}

// Copies with a terminating zero and cuts what does not fit; size counts the zero.
void CopyName(char* to, size_t size, const std::string& from) {
    std::snprintf(to, size, "%s", from.c_str());
}

}  // namespace

extern "C" {

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->log = *lplf;
    // A caller may fill the whole array, so the zero is forced here and later readers can treat
    // the name as a C string.
    font->log.lfFaceName[LF_FACESIZE - 1] = 0;
    // Taken once the object is complete; adding it to the object table is the part that needs the
    // lock. Ownership passes to the table, and the caller gets a handle.
    auto lock = Lock();
    return HandleAs<HFONT>(AddObject(std::move(font)));
}

// Packs the arguments into a LOGFONTA and leaves creation to CreateFontIndirectA. Any non-zero
// flag becomes 1, and the byte-sized fields keep the low byte of their argument.
HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = bItalic ? 1 : 0;
    lf.lfUnderline = bUnderline ? 1 : 0;
    lf.lfStrikeOut = bStrikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    // Copies at most LF_FACESIZE - 1 characters into a zeroed structure, so the name stays
    // terminated although strncpy adds no zero to a cut one. A null name leaves it empty.
    if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    return WithFont(hdc, 0, [&](Dc&, RealFont& f) {
        // Counts the terminating zero, which the copying path leaves out of its result: for
        // "Arial" a null buffer gives 6, a copy into a large one 5.
        const int length = static_cast<int>(f.face.name.size()) + 1;
        if (!lpName) return length;
        if (c <= 0) return 0;
        // Keeps one place of the c for the zero: with c = 4, "Arial" is cut to "Ari" and 3 is
        // returned.
        const int n = std::min(c - 1, length - 1);
        std::memcpy(lpName, f.face.name.data(), static_cast<size_t>(n));
        lpName[n] = 0;
        return n;
    });
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
    if (!lptm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(hdc, FALSE, [&](Dc& dc, RealFont& f) {
        *lptm = LogicalMetrics(dc.state, f.tm);
        return TRUE;
    });
}

// Builds the structure and its four strings in a buffer of full size, then copies as much as the
// caller has room for. A null potm asks for the size needed.
UINT WINAPI GetOutlineTextMetricsA(HDC hdc, UINT cjCopy, OUTLINETEXTMETRICA* potm) {
    return WithFont(hdc, 0u, [&](Dc& dc, RealFont& f) -> UINT {
        // The code below reads f.ft without a check and so relies on fonts of this type having
        // one.
        if (f.fontType != TRUETYPE_FONTTYPE) return 0;
        const std::string family = f.face.name;
        const std::string style = f.ft->style_name ? f.ft->style_name : "Regular";
        const std::string full = family + (style == "Regular" ? "" : " " + style);
        // The family counts twice, as it is stored both as family and as face name; the 4 is for
        // the terminating zeros. "Arial" with style "Regular" needs 5 * 2 + 7 + 5 + 4 = 26 bytes
        // after the structure.
        const UINT size = static_cast<UINT>(sizeof(OUTLINETEXTMETRICA) + family.size() * 2 +
                                            style.size() + full.size() + 4);
        if (!potm) return size;
        std::vector<char> buffer(size, 0);
        auto* o = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
        o->otmSize = size;
        o->otmTextMetrics = LogicalMetrics(dc.state, f.tm);
        // Takes font units to device units: with f.em 16 and 2048 units per em, 1024 units become
        // 8, which y and x then convert to logical units.
        const double scale = static_cast<double>(f.em) / f.ft->units_per_EM;
        // Font units are at most 16 bits: exact as doubles.
        auto y = [&](long units) {
            return LogicalY(dc.state, std::lround(static_cast<double>(units) * scale));
        };
        auto x = [&](long units) {
            return LogicalX(dc.state, std::lround(static_cast<double>(units) * scale));
        };
        o->otmEMSquare = f.ft->units_per_EM;
        o->otmAscent = y(f.ft->ascender);
        o->otmDescent = y(f.ft->descender);
        // FreeType's descender is normally negative, hence the plus: a height of 2300, ascender
        // 1900 and descender -300 leave a gap of 100 font units.
        o->otmLineGap = static_cast<UINT>(y(f.ft->height - f.ft->ascender + f.ft->descender));
        o->otmrcFontBox =
            RECT{x(f.ft->bbox.xMin), y(f.ft->bbox.yMax), x(f.ft->bbox.xMax), y(f.ft->bbox.yMin)};
        o->otmsCharSlopeRise = 1;
        o->otmItalicAngle = f.tm.tmItalic ? -120 : 0;
        o->otmfsSelection = (f.tm.tmItalic ? 1 : 0) | (f.tm.tmUnderlined ? 2 : 0) |
                            (f.tm.tmStruckOut ? 16 : 0) | (f.tm.tmWeight >= FW_BOLD ? 32 : 0);
        o->otmMacAscent = o->otmAscent;
        o->otmMacDescent = o->otmDescent;
        o->otmMacLineGap = o->otmLineGap;
        o->otmsStrikeoutSize = static_cast<UINT>(LogicalY(dc.state, f.strikeSize));
        o->otmsStrikeoutPosition = LogicalY(dc.state, f.strikePos);
        o->otmsUnderscoreSize = LogicalY(dc.state, f.underlineSize);
        o->otmsUnderscorePosition = -LogicalY(dc.state, f.underlinePos);
        size_t at = sizeof(OUTLINETEXTMETRICA);
        // Stores the string's offset from the start of the structure in the pointer field, not an
        // address, so the values stay right after the copy to potm. Each call moves `at` past the
        // text and its zero, and the strings lie in the order of the calls.
        auto put = [&](LPSTR OUTLINETEXTMETRICA::*field, const std::string& text) {
            o->*field = reinterpret_cast<LPSTR>(static_cast<uintptr_t>(at));
            CopyName(buffer.data() + at, text.size() + 1, text);
            at += text.size() + 1;
        };
        put(&OUTLINETEXTMETRICA::otmpFamilyName, family);
        put(&OUTLINETEXTMETRICA::otmpFaceName, family);
        put(&OUTLINETEXTMETRICA::otmpStyleName, style);
        put(&OUTLINETEXTMETRICA::otmpFullName, full);
        // A smaller cjCopy cuts the data, possibly within the strings, while otmSize still tells
        // the full size. The result is the number of bytes copied.
        const UINT n = std::min(cjCopy, size);
        std::memcpy(potm, buffer.data(), n);
        return n;
    });
}

BOOL WINAPI GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) {
    return Widths(hdc, iFirst, iLast, lpBuffer);
}

BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) {
    return Widths(hdc, iFirst, iLast, lpBuffer);
}

// Takes the same inclusive single-byte range as the width calls, and lpABC needs one element for
// each code. Fonts that are not TrueType give FALSE.
BOOL WINAPI GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC) {
    if (!lpABC || wFirst > wLast || wLast > 0xFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(hdc, FALSE, [&](Dc& dc, RealFont& f) {
        if (f.fontType != TRUETYPE_FONTTYPE) return FALSE;
        for (UINT c = wFirst; c <= wLast; ++c) {
            const ABC d = f.AbcOf(static_cast<BYTE>(c));
            lpABC[c - wFirst] =
                ABC{LogicalX(dc.state, d.abcA), static_cast<UINT>(LogicalX(dc.state, d.abcB)),
                    LogicalX(dc.state, d.abcC)};
        }
        return TRUE;
    });
}

BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz) {
    return Extent(hdc, lpString, c, lpsz);
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    return Extent(hdc, lpString, c, psizl);
}

// Walks the string with a running total, which yields the positions, the count that fits and the
// full size in one pass. lpnFit and lpnDx may be null.
BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                                  INT* lpnFit, INT* lpnDx, LPSIZE lpSize) {
    if (!lpSize || cchString < 0 || (cchString > 0 && !lpszString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(hdc, FALSE, [&](Dc& dc, RealFont& f) {
        const std::vector<int> adv = Advances(
            f, dc.state,
            std::string_view(lpszString ? lpszString : "", static_cast<size_t>(cchString)));
        long total = 0;
        int fit = 0;
        for (size_t i = 0; i < adv.size(); ++i) {
            total += adv[i];
            // Converted from the total, not added up from converted widths. With device and
            // logical units equal, advances of 7, 6 and 8 give positions 7, 13 and 21, and an
            // nMaxExtent of 15 gives a fit of 2.
            const int logical = LogicalX(dc.state, total);
            if (lpnDx) lpnDx[i] = logical;
            // A negative limit means no limit, so every character counts as fitting.
            if (nMaxExtent < 0 || logical <= nMaxExtent)
                fit = static_cast<int>(i) + 1;
            else if (!lpnDx) {
                // The rest only adds to the size.
                for (size_t j = i + 1; j < adv.size(); ++j) total += adv[j];
                // Leaving early is possible only without lpnDx, whose remaining entries would
                // otherwise stay unfilled.
                break;
            }
        }
        if (lpnFit) *lpnFit = fit;
        // Covers the whole string, not just the part that fits.
        lpSize->cx = LogicalX(dc.state, total);
        lpSize->cy = LogicalY(dc.state, f.tm.tmHeight);
        return TRUE;
    });
}

}  // extern "C"
