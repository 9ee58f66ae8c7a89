// The virtual screen shown through the window's own surface, without a
// renderer: only the damaged rectangles are scaled into the surface and sent
// to the desktop, so a blinking caret costs a caret's pixels, not a screen's.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "win/types.h"

namespace qxsdl {

// The last picture of the virtual screen, one 0x00RRGGBB value a screen
// pixel: the window's surface is lost when the window changes size, and is
// then filled again from here.
struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;

    // A new screen size; what both sizes hold is kept, the rest is black.
    void Resize(int newWidth, int newHeight);
};

// Copies the damaged rectangles of `pixels` (`stride` values a row) into the
// frame, then shows them in the window at `scale`. False when the window's
// surface cannot be had (SDL's error says why).
bool PresentRects(SDL_Window* window, int scale, Frame& frame, const uint32_t* pixels, int stride,
                  const RECT* rects, int count);

// Shows the whole frame again (a new surface after a change of size).
bool PresentFrame(SDL_Window* window, int scale, const Frame& frame);

}  // namespace qxsdl
