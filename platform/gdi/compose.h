// Composing opaque layers onto a surface (internal to the platform layer):
// how the window layer builds the screen from the top-level windows'
// surfaces over the desktop.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/region.h"
#include "gdi/surface.h"

namespace plat::gdi {

// An opaque picture: its pixels, placed with their top-left pixel at
// (left, top) of the target.
struct Layer {
    Surface pixels;
    int32_t left = 0, top = 0;
};

// Writes every pixel of `area` (which lies on the target) once: from the
// first of the layers, topmost first, that covers it, else `background`.
void ComposeLayers(const Surface& target, const Region& area, const std::vector<Layer>& topFirst,
                   uint32_t background);

}  // namespace plat::gdi
