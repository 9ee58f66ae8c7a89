// The engine's own copy of the standard Macintosh <-> Windows character
// tables (Mac Roman and Windows code page 1252): a pair of inverse
// permutations of 0 to 255 whose first 128 entries are the identity. Every
// character both sets hold maps to itself across the pair, except the euro
// sign: Windows 0x80 goes to Macintosh 0xAD, and Macintosh 0xDB (the euro's
// place) to the currency sign Windows 0xA4 it held before. The characters
// that only one set holds are paired in ascending order of both codes, so
// that the pair stays a permutation.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"

namespace engine {

ENGINE_INTERNAL extern const uint8_t kMacToWin[256];
ENGINE_INTERNAL extern const uint8_t kWinToMac[256];

}  // namespace engine
