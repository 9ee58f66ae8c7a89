// Host-wide text settings (internal to the platform layer; the program sets
// font smoothing through SystemParametersInfoA).
#pragma once

#include <cstddef>

namespace plat::fonts {

// Grey-level coverage for text drawn on the screen; off by default, as NT
// 4.0 draws.
bool FontSmoothing();
void SetFontSmoothing(bool on);

// Glyph bitmaps of more pixels than this (2^20 by default, restored by
// ResetFonts) are rendered only where they are visible, each time they are
// drawn, and never cached: a few of them would empty the glyph cache.
void SetWholeGlyphPixels(size_t pixels);

}  // namespace plat::fonts
