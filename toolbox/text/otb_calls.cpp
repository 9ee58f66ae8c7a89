// The five exported measurement and drawing calls. They work in the port the
// program's current-port variable names; a face word without extended
// flags measures like the port itself, any other through the metric cache
// with the port's font and size, the face word and black.
#include <algorithm>

#include "text/editor_start.h"
#include "text/face_rules.h"
#include "text/metric_cache.h"
#include "toolbox/intl_text.h"
#include "toolbox/ports.h"
#include "toolbox/text_measure.h"

namespace text {
namespace {

constexpr uint8_t kCarriageReturn = 13, kSpace = 0x20;
constexpr int16_t kRightJustified = -1, kLeftJustified = 0, kLeftAsWell = 2;
constexpr int16_t kClipReachUp = 128, kClipReachRight = 1, kPrinterClipReachRight = 127,
                  kRightJustifiedReach = 127;

// Adding 0x8000, half of a 16.16 unit, before the shift rounds to the nearest pixel, with halves
// going up: 0x18000 (1.5) gives 2 and -0x18000 gives -1. The clamp saturates a large 64-bit sum
// that would otherwise wrap in 16 bits.
int16_t Rounded(int64_t fixed) {
    return int16_t(std::clamp<int64_t>((fixed + 0x8000) >> 16, -32768, 32767));
}

// A width is a distance: condensed faces of a few points may sum below 0.
int16_t Distance(int64_t pixels) {
    return int16_t(std::clamp<int64_t>(pixels, 0, 32767));
}

// Usable runs first because LookUp takes only a usable style. The entry is not held here, so its
// pointers are to be used before another look-up can replace it.
Measured StyleOnPort(GrafPtr port, uint16_t face) {
    return LookUp(port, Usable(RunStyle{port->txFont, port->txSize, face, 0, 0, 0}));
}

// A plain cast would turn a count of 40000 into -25536; the clamp measures the first 32767 bytes
// instead.
int16_t ClampedCount(int32_t count) {
    return int16_t(std::min<int32_t>(count, 32767));
}

}  // namespace

// The width in pixels of bytes [0, count) in the port with the face word.
int16_t StyleWidth(GrafPtr port, uint16_t face, const uint8_t* text, int32_t count) {
    if (count <= 0) return 0;
    if (face & kExtendedFlags) {
        const Measured m = StyleOnPort(port, face);
        // The fractions survive until the one rounding at the end: ten characters of 0.4 give 4,
        // where rounding each would give 0.
        if (m.widths) return Distance(Rounded(SumWidths(m.widths, face, text, count)));
    }
    // The port's own width, also when the cache cannot hold the style.
    return Distance(ML_TextWidth(port, text, 0, ClampedCount(count)));
}

}  // namespace text

using namespace text;

int64_t SumWidths(const Fixed* widths, uint16_t face, const uint8_t* text, int32_t count) {
    int64_t sum = 0;
    // The whole mask is compared, so a face with only some of its bits takes the plain path, one
    // table entry per byte.
    if ((face & kTitleCase) != kTitleCase) {
        for (int32_t i = 0; i < count; ++i) sum += widths[text[i]];
        return sum;
    }
    // The first byte is cased as if a 0 came before it, whatever precedes the run in its text.
    uint8_t previous = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += widths[OIUToCase(text[i], previous, 0, kCaseTitle)];
        // The byte is remembered as it stands in the text, not as cased, so each step sees the
        // original neighbour.
        previous = text[i];
    }
    return sum;
}

QXTOOLS_API int16_t OTBTextWidth(const void* text, int16_t first, int16_t count,
                                 const uint16_t* face) {
    GrafPtr port = SubsystemPortRef().Port();
    if (!port || !text || !face || count <= 0 || first < 0) return 0;
    return StyleWidth(port, *face, static_cast<const uint8_t*>(text) + first, count);
}

// Only the low byte counts: 0x141 is measured as 0x41.
QXTOOLS_API int16_t OTBCharWidth(int16_t character, const uint16_t* face) {
    const uint8_t byte = uint8_t(character);
    return OTBTextWidth(&byte, 0, 1, face);
}

// Byte 0 of the string is its length and the characters start at byte 1, hence the 1 passed as
// first.
QXTOOLS_API int16_t OTBStringWidth(ConstStr255Param string, const uint16_t* face) {
    if (!string) return 0;
    return OTBTextWidth(string, 1, string[0], face);
}

QXTOOLS_API void OTBGetFontInfo(const uint16_t* face, int16_t info[4]) {
    // The four words are cleared before any check, so a return without a port or face leaves
    // zeros; info itself must point to four words.
    info[0] = info[1] = info[2] = info[3] = 0;
    GrafPtr port = SubsystemPortRef().Port();
    if (!port || !face) return;
    const Measured m = StyleOnPort(port, *face);
    // Without a cached entry the port's own metrics, already whole pixels, are copied; the cached
    // ones are fixed-point and need rounding.
    if (!m.metrics) {
        FontInfo plain;
        ML_GetFontInfo(port, &plain);
        info[0] = plain.ascent;
        info[1] = plain.descent;
        info[2] = plain.widMax;
        info[3] = plain.leading;
        return;
    }
    info[0] = Rounded(m.metrics->ascent);
    info[1] = Rounded(m.metrics->descent);
    info[2] = Rounded(m.metrics->widMax);
    info[3] = Rounded(m.metrics->leading);
}

QXTOOLS_API void OTBDrawStringPtr(ConstStr255Param string, const Rect* rect, int16_t justification,
                                  int16_t lineHeight, int16_t ascent, const uint16_t* face, int16_t,
                                  int16_t clip, int16_t option, int32_t) {
    // This comes before the checks, so the option is passed on even when nothing is drawn.
    qte::KeepPortOption(option);
    GrafPtr port = SubsystemPortRef().Port();
    if (!port || !string || !rect || !face) return;
    const uint8_t* text = string + 1;
    int32_t count = string[0];
    // Underlines would show under trailing blanks and returns.
    if (*face & kAnyUnderline)
        while (count > 0 && (text[count - 1] == kSpace || text[count - 1] == kCarriageReturn))
            --count;
    if (count == 0) return;

    int32_t width = StyleWidth(port, *face, text, count);
    if (*face & kFaceItalic) {
        int16_t info[4];
        OTBGetFontInfo(face, info);
        // Half the widest character is added for italics. It shifts only right-justified and
        // centred text: with widMax 12 the start moves 6 or 3 pixels to the left.
        width += info[2] / 2;
    }
    int32_t x;
    // Any other value centres: in a rectangle from 100 to 200, a width of 40 starts at 130 and a
    // width of 140 at 80, left of the rectangle.
    if (justification == kLeftJustified || justification == kLeftAsWell)
        x = rect->left;
    else if (justification == kRightJustified)
        x = rect->right - width;
    else
        x = (rect->right - rect->left - width) / 2 + rect->left;

    HRGN saved = nullptr;
    if (clip) {
        saved = NewRgn();
        ML_GetClip(port, saved);
        // Room right of the rectangle is 1 pixel, or 127 on a printer, plus 127 when
        // right-justified: 128 and 254 in that case.
        const int32_t reach =
            (port->portKind == kPrinterPort ? kPrinterClipReachRight : kClipReachRight) +
            (justification == kRightJustified ? kRightJustifiedReach : 0);
        const Rect grown{int16_t(std::max(rect->left - 1, -32768)),
                         int16_t(std::max(rect->top - kClipReachUp, -32768)),
                         int16_t(std::min(rect->right + reach, 32767)), rect->bottom};
        HRGN area = NewRgn();
        RectRgn(area, &grown);
        // The intersection goes into area, so drawing stays within the caller's clip and saved is
        // kept intact for restoring it.
        SectRgn(saved, area, area);
        ML_SetClip(port, area);
        DisposeRgn(area);
    }
    // The baseline is the rectangle's top plus the ascent: top 20, ascent 11 and line height 15
    // give baseline 31 with 4 pixels below it.
    StyledRun run{text,
                  count,
                  *face,
                  port->txSize,
                  ascent,
                  int16_t(lineHeight - ascent),
                  int16_t(std::clamp(x, -32768, 32767)),
                  int16_t(std::clamp(rect->top + ascent, -32768, 32767)),
                  *rect,
                  0};
    DrawStyledRun(port, run);
    if (saved) {
        ML_SetClip(port, saved);
        DisposeRgn(saved);
    }
}
