// Enumerating the faces a device offers: the table's order, then the fonts
// folder's faces by name; a named family gives its styles, or a raster
// face's sizes.
#include <strings.h>

#include <cstring>
#include <vector>

#include "fonts/realised_font.h"
#include "gdi/dc.h"
#include "win/mul_div.h"

using namespace plat::gdi;
using namespace plat::fonts;

namespace {

// Answers the three font enumeration calls from the face table. Each entry point passes a family
// name and a character set to Run, which has Collect turn the matching faces into a list of Entry
// records. Describe fills a record by realising a font for the face, so the metrics reported are
// those of a realised font rather than table values. The records are complete copies, which lets
// Run hand them to the caller's procedure once Collect has released the lock.
struct Entry {
    ENUMLOGFONTEXA log{};
    NEWTEXTMETRICEXA metrics{};
    DWORD type = 0;
};

const char* const kStyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};

// Builds a request for one style and size, realises it, then reports the result. The size becomes
// a negative lfHeight, an em height at the device's vertical resolution: 12 points at 96 dpi give
// -16.
Entry Describe(const Face& face, const Device& device, int points, int style) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(points, device.dpiY, 72);
    lf.lfWeight = (style & kBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & kItalic) ? 1 : 0;
    lf.lfCharSet = face.charset;
    lf.lfPitchAndFamily = face.pitchAndFamily;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.name.c_str());
    Entry e;
    // A default DcState goes in, so the state of the caller's DC has no part in the metrics.
    RealFont& f = FontFor(lf, device, DcState{});
    e.type = f.fontType;
    TEXTMETRICA& tm = e.metrics.ntmTm;
    // Writes the TEXTMETRICA part alone; the ntm fields are filled one by one below.
    static_cast<TEXTMETRICA&>(tm) = f.tm;
    // The flags follow the style asked for, while lfWeight further down comes from the realised
    // metrics.
    e.metrics.ntmTm.ntmFlags = (style & kBold ? NTM_BOLD : 0) | (style & kItalic ? NTM_ITALIC : 0) |
                               (style == kRegular ? NTM_REGULAR : 0);
    e.metrics.ntmTm.ntmSizeEM = f.ft ? f.ft->units_per_EM : 0;
    e.metrics.ntmTm.ntmCellHeight = static_cast<UINT>(f.tm.tmHeight);
    e.metrics.ntmTm.ntmAvgWidth = static_cast<UINT>(f.tm.tmAveCharWidth);
    e.metrics.ntmFontSig.fsCsb[0] = face.charset == ANSI_CHARSET ? FS_LATIN1 : 0;
    LOGFONTA& out = e.log.elfLogFont;
    // Italic, pitch and name stay as requested. The height changes meaning: the negative em height
    // is replaced by the positive cell height tmHeight.
    out = lf;
    out.lfHeight = f.tm.tmHeight;
    out.lfWidth = f.tm.tmAveCharWidth;
    out.lfWeight = f.tm.tmWeight;
    out.lfCharSet = f.tm.tmCharSet;
    out.lfOutPrecision =
        e.type == TRUETYPE_FONTTYPE ? 3 : 1;  // OUT_STROKE_PRECIS / OUT_STRING_PRECIS
    out.lfClipPrecision = 2;                  // CLIP_STROKE_PRECIS
    out.lfQuality = 1;                        // DRAFT_QUALITY
    const std::string styleName = kStyleNames[style];
    const std::string full = face.name + (style == kRegular ? "" : " " + styleName);
    std::snprintf(reinterpret_cast<char*>(e.log.elfFullName), sizeof e.log.elfFullName, "%s",
                  full.c_str());
    std::snprintf(reinterpret_cast<char*>(e.log.elfStyle), sizeof e.log.elfStyle, "%s",
                  styleName.c_str());
    std::snprintf(reinterpret_cast<char*>(e.log.elfScript), sizeof e.log.elfScript, "%s",
                  face.charset == SYMBOL_CHARSET ? "Symbol" : "Western");
    return e;
}

// What the DC's device offers under `family` (all faces when empty),
// collected under the lock; the callbacks run after.
bool Collect(HDC hdc, const char* family, BYTE charset, std::vector<Entry>& out) {
    auto lock = Lock();
    const Dc* dc = Get<Dc>(hdc);
    if (!dc) return false;
    // Held as a local for the whole loop, because FacesFor returns pointers into its deviceFaces.
    const Device device = DeviceOf(*dc);
    for (const Face* face : FacesFor(device)) {
        if (charset != DEFAULT_CHARSET && face->charset != charset) continue;
        // Without a family each face gives one entry: a raster face in its first size, another at
        // 12 points.
        if (!family || !*family) {
            const int points = face->kind == FaceKind::Raster ? face->points.front() : 12;
            out.push_back(Describe(*face, device, points, kRegular));
            continue;
        }
        if (strcasecmp(face->name.c_str(), family) != 0) continue;
        if (face->kind == FaceKind::Raster) {
            // One entry for each size, so "Courier" gives three: 10, 12 and 15 points.
            for (int points : face->points)
                out.push_back(Describe(*face, device, points, kRegular));
        } else {
            // Regular is listed even when its path is empty, the other styles when they have a
            // file. "Symbol" names a regular file alone and so gives one entry.
            for (int style : {kRegular, kBold, kItalic, kBoldItalic})
                if (!face->files[style].empty() || style == kRegular)
                    out.push_back(Describe(*face, device, 12, style));
        }
    }
    return true;
}

// Returns 0 for a null procedure or a handle that is no DC, 1 when nothing matched, and otherwise
// the last callback's result. A callback returning 0 ends the enumeration.
int Run(HDC hdc, const char* family, BYTE charset, FONTENUMPROCA proc, LPARAM lParam) {
    std::vector<Entry> entries;
    if (!proc || !Collect(hdc, family, charset, entries)) return 0;
    int result = 1;
    for (const Entry& e : entries) {
        result = proc(&e.log.elfLogFont, &e.metrics.ntmTm, e.type, lParam);
        if (!result) break;
    }
    return result;
}

}  // namespace

extern "C" {

int WINAPI EnumFontFamiliesA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam) {
    return Run(hdc, lpLogfont, DEFAULT_CHARSET, lpProc, lParam);
}

int WINAPI EnumFontsA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam) {
    return Run(hdc, lpLogfont, DEFAULT_CHARSET, lpProc, lParam);
}

int WINAPI EnumFontFamiliesExA(HDC hdc, LPLOGFONTA lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam,
                               DWORD) {
    if (!lpLogfont) return 0;
    // One byte longer than lfFaceName and zeroed, so a name filling all LF_FACESIZE bytes still
    // ends in a zero.
    char family[LF_FACESIZE + 1] = "";
    std::memcpy(family, lpLogfont->lfFaceName, LF_FACESIZE);
    return Run(hdc, family, lpLogfont->lfCharSet, lpProc, lParam);
}

}  // extern "C"
