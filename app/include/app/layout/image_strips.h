// Image strips: a bitmap resource of the resource library cut into cells of
// one size, kept as an image list with magenta as its mask; the tool
// buttons draw their pictures from them. Also the height the layout tools
// keep of their palette's strip.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "win/commctrl.h"

struct ImageStrip {
    int16_t bitmapId = 0;
    int16_t cellWidth = 0, cellHeight = 0;  // pixels
    int16_t cells = 0;                      // the bitmap's width / cellWidth
    HIMAGELIST images = nullptr;
};

// A strip of bitmap `bitmapId`; null when the bitmap is missing, holds no
// whole cell, or memory runs out.
ImageStrip* NewImageStrip(int16_t bitmapId, int16_t cellWidth, int16_t cellHeight);
// Frees the strip and its image list; null is ignored.
void DisposeImageStrip(ImageStrip* strip);
// The cell size (both 0 for no strip); every cell of a strip has the same.
void GetImageStripSize(const ImageStrip* strip, int16_t cell, int16_t* width, int16_t* height);

// The layout tools' palette strip height (the palette bitmap's + 12); 0
// until the tools are built.
int16_t& PaletteStripHeight();
