// The screen's resolution and the size of the layout tools' selection
// handles that follows from it.
#pragma once

#include <cstdint>

// Vertical pixels per inch of the screen; turns layout units into pixels.
extern int16_t gScreenPixelsPerInch;
// Selection handles: 6 pixels on screens of more than 96 pixels per inch,
// else 4; and half of that.
extern int16_t gHandleSize;
extern int16_t gHalfHandleSize;

void InitScreenUnits();
