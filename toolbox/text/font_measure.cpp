// Measuring a style on a port: the device's text metrics and the widths of
// the 256 Macintosh codes (the upper half as their Windows characters) and
// of one double-byte character, then the style's own changes: half sizes
// with the full size's ascent and descent, a deeper descent for double
// underline, blanks without underline, small capitals and case.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/library_state.h"
#include "graphics/port_text.h"
#include "text/face_rules.h"
#include "text/metric_cache.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"
#include "toolbox/ports.h"
#include "win/gdi.h"
#include "win/gdi_text.h"

namespace text {
namespace {

constexpr uint8_t kPortBold = 0x01;
constexpr Fixed kMinDoubleUnderlineDescent = 4 << 16;
// The representative double-byte character of each code set, lead byte
// first: none, Japanese, traditional Chinese, Korean, simplified Chinese.
constexpr uint16_t kDoubleByteSample[5] = {0, 0x889F, 0xA4E9, 0xA1FE, 0xDEB8};

int16_t CodeSetOf(int16_t font) {
    return OIUWinCharSetToCodeSet(GetCharSet(font));
}

// Widths of the Windows codes 0-255: the 32-bit call (not under Win32s),
// else the 16-bit one, else one extent per character.
void DeviceWidths(HDC dc, INT* raw) {
    if (!qxtools::Library().win32s && GetCharWidth32A(dc, 0, 255, raw)) return;
    if (GetCharWidthA(dc, 0, 255, raw)) return;
    for (int c = 0; c < 256; ++c) raw[c] = graphics::Extent(dc, std::string(1, char(c))).cx;
}

INT DoubleByteWidth(HDC dc, uint16_t code) {
    INT width = 0;
    if (code == 0) {
        if (!qxtools::Library().win32s && GetCharWidth32A(dc, 0, 0, &width)) return width;
        if (GetCharWidthA(dc, 0, 0, &width)) return width;
    } else if (!qxtools::Library().win32s && GetCharWidth32A(dc, code, code, &width)) {
        return width;
    }
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    return graphics::Extent(dc, std::string(bytes, code ? 2 : 1)).cx;
}

}  // namespace

void MeasureFont(GrafPtr port, int16_t font, uint8_t face, int16_t size, FontMetrics& m,
                 Fixed* widths) {
    // Bold too small to be drawn bold on the screen is measured plain.
    if ((face & kPortBold) && port->portKind == kWindowOrDevicePort && size < GetMinBoldSize(font))
        face = uint8_t(face & ~kPortBold);
    ML_TextFont(port, font);
    ML_TextFace(port, face);
    ML_TextSize(port, size);
    RealisePortFont(port);
    const HDC dc = port->refDC ? port->refDC : port->dc;
    TEXTMETRICA tm;
    std::memset(&tm, 0, sizeof tm);
    GetTextMetricsA(dc, &tm);

    const Fixed scale = SmallFontScale(port, tm.tmAscent + tm.tmDescent);
    const auto scaled = [scale](int32_t v) {
        return scale ? Fixed(int64_t(v) * scale) : Fixed(int64_t(v) << 16);
    };
    m = FontMetrics{};
    m.ascent = scale ? std::max<Fixed>(scaled(tm.tmAscent), 1 << 16) : scaled(tm.tmAscent);
    m.descent = scaled(tm.tmDescent);
    m.leading = scaled(tm.tmExternalLeading);
    m.widMax = scaled(tm.tmMaxCharWidth);

    const int32_t extra = CondenseExtendAdjust(port, tm.tmAveCharWidth) - tm.tmOverhang;
    const bool printer = port->portKind == kPrinterPort;
    const auto entry = [&](int32_t measured) {
        const int32_t w = measured + extra;
        if (printer) return Fixed(int64_t(w) << 16);
        const int32_t pixels = scale ? int32_t((int64_t(w) * scale + 0x8000) >> 16) : w;
        return Fixed(int64_t(std::max(pixels, 1)) << 16);
    };
    INT raw[256];
    DeviceWidths(dc, raw);
    const unsigned char* toWindows = MacToWinCharTable();
    for (int c = 0; c < 256; ++c) widths[c] = entry(raw[c < 128 ? c : toWindows[c]]);
    const int16_t codeSet = CodeSetOf(font);
    const uint16_t sample = codeSet >= 1 && codeSet <= 4 ? kDoubleByteSample[codeSet] : 0;
    widths[256] = entry(DoubleByteWidth(dc, sample));
}

namespace {

void FillStyle(GrafPtr port, const RunStyle& style, FontMetrics& m, Fixed* widths) {
    const uint16_t word = style.face;
    const DrawnFace drawn = DrawnFaceOf(word, style.size);
    MeasureFont(port, style.font, drawn.face, drawn.size, m, widths);
    m.plainAscent = m.ascent;
    m.plainDescent = m.descent;
    if (word & kDoubleUnderline) m.descent = std::max(m.descent, kMinDoubleUnderlineDescent);

    FontMetrics other;
    Fixed scratch[kWidthEntries];
    if (word & (kSuperscript | kSubscript)) {
        MeasureFont(port, style.font, drawn.face, UsableSize(style.size), other, scratch);
        if (word & kSuperscript) {
            m.ascent = std::max(other.ascent / 2 + m.ascent, other.ascent);
            m.descent = std::max(m.descent, other.descent);
        } else {
            m.descent = std::max(other.ascent / 4 + m.descent, other.descent);
            m.ascent = std::max(m.ascent, other.ascent);
        }
        m.leading = std::max(m.leading, other.leading);
    }
    if (word & kWordUnderline) {
        MeasureFont(port, style.font, uint8_t(drawn.face & ~kPortUnderline), drawn.size, other,
                    scratch);
        OIUCopyBlankEntries(scratch, widths);
    }
    if (word & kSmallCaps) {
        MeasureFont(port, style.font, drawn.face, SmallCapsSize(drawn.size), other, scratch);
        OIUFoldCaseTable(scratch, widths, kCaseUpper);
    }
    const uint16_t caseBits = word & kTitleCase;
    if (caseBits == kAllCaps || caseBits == kAllLowerCase) {
        std::memcpy(scratch, widths, sizeof scratch);
        OIUFoldCaseTable(scratch, widths, caseBits == kAllCaps ? kCaseUpper : kCaseLower);
    }
}

}  // namespace

void MeasureStyle(GrafPtr port, const RunStyle& style, FontMetrics& m, Fixed* widths) {
    const int16_t font = port->txFont, size = port->txSize;
    const uint8_t face = port->txFace;
    FillStyle(port, style, m, widths);
    ML_TextFont(port, font);
    ML_TextFace(port, face);
    ML_TextSize(port, size);
}

}  // namespace text
