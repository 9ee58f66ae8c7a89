// Bitmaps drawn with one colour transparent, into the current port or a
// device context.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/windows.h"

// The bitmap at the rectangle's top-left in the current port (its clip
// applied first), at the bitmap's own size; pixels of the transparent
// colour (0x00BBGGRR) keep what lies below. offscreen: composed in a
// bitmap of its own first and copied in one blit (no flicker).
void DrawBitmapMasked(HBITMAP bitmap, const Rect* rect, int16_t offscreen, uint32_t transparent);
// The same on a device context, at the rectangle's top-left.
void BlitMasked(HDC dc, HBITMAP bitmap, const Rect* rect, int16_t offscreen, uint32_t transparent);
