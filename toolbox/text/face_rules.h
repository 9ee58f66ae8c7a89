// How a style is drawn and measured: the port face and size its face word
// asks for, and the values stored styles may hold made safe (a size of 0 or
// below is 12, a font number outside the font table is font 1).
#pragma once

#include <cstdint>

#include "toolbox/text_measure.h"

namespace text {

constexpr uint8_t kPortUnderline = 0x04;  // underline in the port's face byte
constexpr uint8_t kNonBreakingBlank = 0xCA;

// Blanks for word underline and title case: control codes, space, 0xCA.
inline bool IsBlank(uint8_t c) {
    return c <= 0x20 || c == kNonBreakingBlank;
}

// Sizes of 0 or below are 12.
int16_t UsableSize(int16_t size);
// Superscript and subscript: size/2 + 1 below 16 points, else size/2.
int16_t HalfSize(int16_t size);
// Small capitals: size - size/4, at least 1.
int16_t SmallCapsSize(int16_t size);

// The port face and size of a style: the face byte with underline added for
// word underline and removed when small capitals go with an underline; the
// size halved for superscript and subscript.
struct DrawnFace {
    uint8_t face;
    int16_t size;
};
DrawnFace DrawnFaceOf(uint16_t faceWord, int16_t size);

// The style with a usable size and a font number the font table holds.
RunStyle Usable(RunStyle style);

}  // namespace text
