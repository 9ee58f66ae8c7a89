// Text in ports: the port's font number, size, face and mode become an
// operating-system font through the font table and the font cache; text is
// drawn and measured in the Macintosh character set, mapped to Windows ANSI
// on a copy (the caller's bytes are never written, so a read-only or shared
// text is safe and a failure cannot leave it half converted). Small bitmap
// fonts are stretched from their real size, condensed and extended text is
// spaced by a quarter of the average width, and bold below a face's minimum
// bold size is drawn twice one pixel apart.
#include "graphics/port_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/library_state.h"
#include "graphics/gdi_cache.h"
#include "graphics/memory_bitmap.h"
#include "graphics/port_library.h"
#include "graphics/port_objects.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"
#include "toolbox/ports.h"
#include "toolbox/system_charset.h"
#include "win/gdi.h"
#include "win/gdi_text.h"

namespace graphics {
namespace {

constexpr uint8_t kBold = 0x01, kItalic = 0x02, kUnderline = 0x04, kCondense = 0x20, kExtend = 0x40,
                  kStrikeOut = 0x80;
constexpr uint8_t kCarriageReturn = 13;
constexpr int16_t kOpaqueMode = 0, kBackgroundColourMode = 3, kGreyMode = 16;
constexpr int kSmallBitmapFontMax = 7;             // points
constexpr DWORD kPaintBrushWhereBlack = 0xB8074A;  // D' = P where the source is black
constexpr int kBlackOnWhite = 1;                   // stretch mode of small text

int16_t gTextAngle = 0;  // tenths of a degree; 0 except inside ML_DrawAngleText

}  // namespace

std::string WindowsText(GrafPtr port, const uint8_t* bytes, int32_t count) {
    if (count <= 0) return {};
    std::string text(reinterpret_cast<const char*>(bytes), size_t(count));
    if (port->mapText && !isDBCSCharSet(port->realisedCharSet))
        MapText(reinterpret_cast<unsigned char*>(text.data()), count, kMapMacToWin, 0);
    return text;
}

SIZE Extent(HDC dc, const std::string& text) {
    SIZE size{0, 0};
    if (qxtools::Library().win32s)
        GetTextExtentPointA(dc, text.data(), int(text.size()), &size);
    else
        GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
    return size;
}

namespace {

int16_t FontTypeOf(int16_t font) {
    int16_t type = 0;
    GetFontType(font, &type);
    return type;
}

}  // namespace

Fixed SmallFontScaleOf(GrafPtr port, const TEXTMETRICA& metrics) {
    if (port->txSize > kSmallBitmapFontMax || port->portKind == kPrinterPort) return 0;
    const int16_t type = FontTypeOf(port->realisedFont);
    if (type == kTrueTypeFont || type == kManagerFont) return 0;
    if (metrics.tmPitchAndFamily & TMPF_VECTOR) return 0;
    const int32_t height = metrics.tmAscent + metrics.tmDescent;
    if (height <= 0) return 0;
    return Fixed((int64_t(port->txSize) << 16) / height);
}

int32_t ExtraSpacing(GrafPtr port, int32_t averageWidth) {
    if (!(port->txFace & (kCondense | kExtend))) return 0;
    const int32_t quarter = averageWidth >> 2;
    const int32_t d = quarter > 1 ? quarter - 1 : 1;
    return (port->txFace & kCondense) ? -d : d;
}

void RealiseFont(GrafPtr port) {
    LOGFONTA& lf = port->logFont;
    bool changed = false;
    if (port->realisedFont != port->txFont) {
        uint8_t name[256];
        GetFontName(port->txFont, name);
        const size_t n = std::min<size_t>(name[0], LF_FACESIZE - 1);
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        std::memcpy(lf.lfFaceName, name + 1, n);
        std::memcpy(port->requestedFace, lf.lfFaceName, sizeof port->requestedFace);
        uint8_t charSet = 0;
        GetWinFontInfo(port->txFont, &lf.lfPitchAndFamily, &charSet);
        port->realisedFont = port->txFont;
        changed = true;
    }
    const uint8_t charSet = GetCharSet(port->realisedFont);
    if (charSet != port->realisedCharSet) {
        port->realisedCharSet = lf.lfCharSet = charSet;
        changed = true;
    }
    if (port->realisedSize != port->txSize) {
        lf.lfHeight = -port->txSize;
        port->realisedSize = port->txSize;
        changed = true;
    }
    if (port->realisedFace != port->txFace) {
        const uint8_t face = port->txFace;
        lf.lfWeight = (face & kBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (face & kItalic) ? 1 : 0;
        lf.lfUnderline = (face & kUnderline) ? 1 : 0;
        lf.lfStrikeOut = (face & kStrikeOut) ? 1 : 0;
        port->realisedFace = face;
        changed = true;
    }
    if (lf.lfEscapement != gTextAngle) {
        lf.lfEscapement = gTextAngle;
        changed = true;
    }
    if (!changed) return;
    const bool managerFont = FontTypeOf(port->realisedFont) == kManagerFont;
    HFONT font = AcquireFont(port, lf);
    if (!font) return;
    if (managerFont) ATMForceExactWidth();
    HFONT displaced = PortSelectFont(port, font);
    if (managerFont) ATMClearAllForce();
    // The port holds its font's reference; what it held before goes back.
    ReleaseCachedObject(CacheKind::Fonts, displaced ? static_cast<HGDIOBJ>(displaced) : font);
}

void SetTextAngle(int16_t angle) {
    gTextAngle = angle;
}

// Bold is faked on a window or device port whose face is bold below the
// face's minimum bold size: the bit is cleared while the run lives, so a
// plain font is realised.
PreparedText::PreparedText(GrafPtr p, const uint8_t* bytes, int32_t count)
    : port(p),
      fakedBold(p->portKind == kWindowOrDevicePort && (p->txFace & kBold) &&
                p->txSize < GetMinBoldSize(p->txFont)) {
    if (fakedBold) port->txFace = uint8_t(port->txFace & ~kBold);
    RealiseFont(port);
    std::memset(&metrics, 0, sizeof metrics);
    GetTextMetricsA(port->refDC, &metrics);
    scale = SmallFontScaleOf(port, metrics);
    extra = scale ? 0 : ExtraSpacing(port, metrics.tmAveCharWidth);
    text = WindowsText(port, bytes, count);
}

PreparedText::~PreparedText() {
    if (fakedBold) port->txFace = uint8_t(port->txFace | kBold);
}

int32_t PreparedText::Width(SIZE extent) const {
    const int32_t plain = extent.cx - metrics.tmOverhang;
    if (scale) return int32_t((int64_t(plain) * scale) >> 16);
    return plain + int32_t(text.size()) * extra;
}

}  // namespace graphics

using namespace graphics;

QXTOOLS_API void RealisePortFont(GrafPtr port) {
    RealiseFont(port);
}

QXTOOLS_API int16_t ML_TextWidth(GrafPtr port, const void* text, int16_t first, int16_t count) {
    if (count <= 0) return 0;
    PreparedText run(port, static_cast<const uint8_t*>(text) + first, count);
    return int16_t(run.Width(Extent(port->refDC, run.text)));
}

QXTOOLS_API int16_t ML_CharWidth(GrafPtr port, int16_t character) {
    const uint8_t byte = uint8_t(character);
    return ML_TextWidth(port, &byte, 0, 1);
}

QXTOOLS_API int16_t ML_StringWidth(GrafPtr port, ConstStr255Param string) {
    return ML_TextWidth(port, string, 1, string[0]);
}

QXTOOLS_API void ML_GetFontInfo(GrafPtr port, FontInfo* info) {
    PreparedText run(port, nullptr, 0);
    const TEXTMETRICA& m = run.metrics;
    const auto scaled = [&](LONG value) {
        return int16_t(run.scale ? (int64_t(value) * run.scale) >> 16 : value);
    };
    info->ascent = scaled(m.tmAscent);
    info->descent = scaled(m.tmDescent);
    info->widMax = scaled(m.tmMaxCharWidth);
    info->leading = scaled(m.tmExternalLeading);
}

QXTOOLS_API Fixed SmallFontScale(GrafPtr port, int32_t ascentPlusDescent) {
    RealiseFont(port);
    TEXTMETRICA metrics;
    std::memset(&metrics, 0, sizeof metrics);
    GetTextMetricsA(port->refDC, &metrics);
    if (!SmallFontScaleOf(port, metrics) || ascentPlusDescent <= 0) return 0;
    return Fixed((int64_t(port->txSize) << 16) / ascentPlusDescent);
}

QXTOOLS_API int32_t CondenseExtendAdjust(GrafPtr port, int32_t averageWidth) {
    RealiseFont(port);
    TEXTMETRICA metrics;
    std::memset(&metrics, 0, sizeof metrics);
    GetTextMetricsA(port->refDC, &metrics);
    return SmallFontScaleOf(port, metrics) ? 0 : ExtraSpacing(port, averageWidth);
}

QXTOOLS_API const unsigned char* MacToWinCharTable(void) {
    // The run's mapping setting applied to every code: the same table
    // MapText uses, settled by the first mapping.
    static unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
    MapText(table, 256, kMapMacToWin, 0);
    return table;
}
