// Spacing values in pixels and the room a line has; the process-wide tab
// interval and line unit.
#include "text/para_spacing.h"

#include <algorithm>

#include "toolbox/fixed.h"

namespace text {
namespace {

ParaUnits gUnits;

int16_t Pixels(Fixed value) {
    return std::clamp<int16_t>(FixRound(value), 0, kMaxLineHeight);
}

// A space (before or after): points as they are, every other unit
// converted at the editor's scale.
int16_t SpacePixels(Fixed value, int16_t unit) {
    return Pixels(unit == kParaUnitPoints ? value : SpacingPixels(value, unit, kEditorScale));
}

// Brings LineWidth's 64-bit result back into a Fixed, holding it at the limits instead of
// wrapping.
Fixed SaturatedFixed(int64_t v) {
    return Fixed(std::clamp<int64_t>(v, kFixedMin, kFixedMax));
}

}  // namespace

const ParaUnits& CurrentParaUnits() {
    return gUnits;
}

void SetParaUnits(Fixed tabInterval, Fixed lineUnit) {
    gUnits.tabInterval = tabInterval > 0 ? tabInterval : kStandardTabInterval;
    gUnits.lineUnit = lineUnit > 0 ? lineUnit : kStandardLineUnit;
}

int16_t SpacingUnit(int16_t units, int16_t which) {
    if (which < kSpacingLine || which > kSpacingAfter) return 0;
    // For units 0x321 this gives 1 for the line spacing, 2 for the space before and 3 for the
    // space after. The mask also removes the sign bits that the shift brings in.
    return int16_t((units >> (4 * which)) & 0xF);
}

// Lines use the process-wide line unit and ignore scale: 1.5 lines at 16.0 is 24.0. At a scale of
// 72.0 half an inch is 36.0 and one centimetre about 28.35. Points and unknown units come back
// unchanged.
Fixed SpacingPixels(Fixed value, int16_t unit, Fixed scale) {
    switch (unit) {
        case kParaUnitLines:
            return FixMul(value, gUnits.lineUnit);
        case kParaUnitInches:
            return FixMul(value, scale);
        case kParaUnitCm:
            return FixMul(value, FixDiv(scale, kCentimetresPerInch));
        default:
            return value;
    }
}

int16_t SpacedLineHeight(const ParaStyle& style, int16_t naturalHeight) {
    const int16_t unit = SpacingUnit(style.units, kSpacingLine);
    Fixed height;
    if (unit == kParaUnitLines) {
        if (style.lineSpacing == kFixedOne)
            return std::clamp<int16_t>(naturalHeight, 1, kMaxLineHeight);
        // Line spacing in lines multiplies the natural height: 12 pixels at 1.5 give 18.
        height = FixMul(Long2Fix(naturalHeight), style.lineSpacing);
    } else {
        // In every other unit the natural height plays no part: a quarter of an inch is 18 pixels
        // for any font.
        height = unit == kParaUnitPoints ? style.lineSpacing
                                         : SpacingPixels(style.lineSpacing, unit, kEditorScale);
    }
    // A zero or negative spacing still gives 1 pixel, so lines keep advancing.
    return std::max<int16_t>(Pixels(height), 1);
}

int16_t SpaceBeforePixels(const ParaStyle& style) {
    return SpacePixels(style.spaceBefore, SpacingUnit(style.units, kSpacingBefore));
}

int16_t SpaceAfterPixels(const ParaStyle& style) {
    return SpacePixels(style.spaceAfter, SpacingUnit(style.units, kSpacingAfter));
}

// With edges 0 and 200, margins of 10 and an indent of 20, the width is 179, or 159 on the first
// line. A negative indent widens the first line, and the result is below 0 when the margins leave
// no room.
Fixed LineWidth(const ParaStyle& style, int32_t leftEdge, int32_t rightEdge, bool firstLine) {
    int64_t width = (int64_t(rightEdge) << 16) - style.rightMargin - (int64_t(leftEdge) << 16) -
                    style.leftMargin - kFixedOne;
    if (firstLine) width -= style.indent;
    return SaturatedFixed(width);
}

bool ClearCrampedMargins(ParaStyle& style, int32_t leftEdge, int32_t rightEdge) {
    const int64_t left = (int64_t(leftEdge) << 16) + style.leftMargin;
    const int64_t right = (int64_t(rightEdge) << 16) - style.rightMargin;
    // Between edges 0 and 100, margins of 60 and 50 fail the first test; margins of 10 with an
    // indent of 85 fail the second, as 95 is not below 90.
    if (left < right && left + style.indent < right) return false;
    style.leftMargin = style.rightMargin = style.indent = 0;
    return true;
}

}  // namespace text
