// A paragraph's spacing and margins in pixels: the process-wide default tab
// interval and line unit, spacing values converted by their units, line
// heights after line spacing, spaces before and after, the width a line
// has and the margins that leave it none.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "text/para_style.h"
#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

constexpr Fixed kStandardTabInterval = 36 << 16;
constexpr Fixed kStandardLineUnit = 16 << 16;
constexpr Fixed kEditorScale = 72 << 16;
constexpr Fixed kCentimetresPerInch = 166461;  // 2.54
constexpr int16_t kMaxLineHeight = 32767;

// Shared by every editor, set when an editor is set up (36.0 and 16.0, or
// what its zoom makes of them). A value not above 0 is taken as the
// standard one: a tab interval of 0 would never advance.
struct ParaUnits {
    Fixed tabInterval = kStandardTabInterval;
    Fixed lineUnit = kStandardLineUnit;
};
const ParaUnits& CurrentParaUnits();
void SetParaUnits(Fixed tabInterval, Fixed lineUnit);

// The unit nibble of a spacing value (kSpacingLine, kSpacingBefore,
// kSpacingAfter); 0 for another which.
int16_t SpacingUnit(int16_t units, int16_t which);
// The value in pixels at the scale (ConvertToPixels).
Fixed SpacingPixels(Fixed value, int16_t unit, Fixed scale);

// Line height after line spacing, 1..kMaxLineHeight.
int16_t SpacedLineHeight(const ParaStyle& style, int16_t naturalHeight);
// Space before and after in whole pixels, 0..kMaxLineHeight (negative
// values count as 0).
int16_t SpaceBeforePixels(const ParaStyle& style);
int16_t SpaceAfterPixels(const ParaStyle& style);

// The width a line has between the destination's edges (pixels): right
// edge less right margin, less left edge and left margin, less 1, less the
// indent on a paragraph's first line.
Fixed LineWidth(const ParaStyle& style, int32_t leftEdge, int32_t rightEdge, bool firstLine);
// Margins that leave no room (the left margin not left of the right one,
// with or without the indent) all become 0; true when they did.
bool ClearCrampedMargins(ParaStyle& style, int32_t leftEdge, int32_t rightEdge);

}  // namespace text

#pragma GCC visibility pop
