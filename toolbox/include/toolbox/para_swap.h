// Byte order of stored paragraph styles and paragraph scraps: the program
// stores them big-endian and swaps them in place.
//
// ParaStyle, 272 bytes: 0 reserved; 2, 6, 10, 14, 18, 22 six Fixed (margins,
// indent, line spacing, space before and after); 26 justification; 28
// units; 30 the tab count (0 to 20), kept in the machine's order also when
// stored; 32 twenty 12-byte tab stops (kind, leader, alignment character,
// reserved: 16-bit; position: Fixed).
//
// ParaScrap, a handle: 0 element count, 2 total tab count (16-bit); then the
// elements, each: 0 start offset (32-bit), 4 the 28 spacing bytes (as a
// ParaStyle's 2..29), 32 the tab count n (16-bit), 34 n tab stops.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

constexpr uint32_t kParaStyleSize = 272;
constexpr int16_t kParaStyleMaxTabs = 20;

// Swaps the six Fixed, justification and units, and each of the tabs the
// count names (at most 20).
QXTOOLS_API void QTESwapParaStyle(void* paraStyle);
// direction 0: native to stored order; otherwise stored to native. Counts
// are read in the machine's order; elements that would run past the
// handle's size are left alone.
QXTOOLS_API void QTESwapParaScrap(Handle paraScrap, int16_t direction);
