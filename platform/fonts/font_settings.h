// Host-wide text settings (internal to the platform layer; the program sets
// font smoothing through SystemParametersInfoA).
#pragma once

namespace plat::fonts {

// Grey-level coverage for text drawn on the screen; off by default, as NT
// 4.0 draws.
bool FontSmoothing();
void SetFontSmoothing(bool on);

}  // namespace plat::fonts
