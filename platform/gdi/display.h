// The display (internal to the platform layer): its settings, its surface
// and its system palette, and the resolution of COLORREF values.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/gdi_objects.h"
#include "plat/ui.h"

namespace plat::gdi {

const ScreenSettings& Screen();
// The screen's pixels (the desktop layer the window layer composes).
Surface ScreenSurface();

// The colours the display shows in the palette modes (the 16 VGA colours,
// or the system palette entries in use); empty in true colour.
const std::vector<uint32_t>& DisplayColours();
// The nearest colour the display shows.
uint32_t SnapToDisplay(uint32_t pixel);
// A COLORREF as the DC resolves it: PALETTEINDEX through its palette,
// PALETTERGB and RGB as they are (the target then snaps it).
uint32_t ResolveColour(const Dc& dc, COLORREF color);
// The entries of the DC's selected palette.
const std::vector<PALETTEENTRY>& DcPalette(const Dc& dc);

// 256-colour mode: places the palette's colours in the system palette.
// Returns how many entries changed.
UINT RealizeInSystemPalette(const Palette& palette);
// Told, without the drawing lock, that a realisation through a DC of the
// window changed the system palette (the window layer registers it and
// sends WM_PALETTECHANGED).
using PaletteChangedListener = void (*)(HWND window);
void SetPaletteChangedListener(PaletteChangedListener listener);
// The 256 entries of the system palette (unused ones black).
std::vector<uint32_t> SystemPalette();
void ResetDisplay();

}  // namespace plat::gdi
