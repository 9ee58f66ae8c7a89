// Bitmaps of the resource library drawn into the current port.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Draws bitmap base + index of the resource library at its own size with
// its top-left corner at the point: mode 0 copies, 1 ANDs with the
// destination (black on white), 2 draws NOT (source XOR destination), 3
// NOT source OR destination. Nothing when the bitmap does not load.
void DrawBitmapResource(int16_t base, int16_t index, Point topLeft, int16_t mode);
