// Colour values of the drawing model (internal to QXTOOLS): what a port's
// RGB colours become on a device context.
#pragma once

#include "toolbox/grafport.h"

namespace graphics {

// The palette-relative value of the components' high bytes, 0x02BBGGRR; the
// low bytes are dropped.
inline COLORREF ColourValue(const RGBColor& c) {
    return 0x02000000u | static_cast<COLORREF>(c.blue >> 8) << 16 |
           static_cast<COLORREF>(c.green >> 8) << 8 | static_cast<COLORREF>(c.red >> 8);
}

// Whether two colours give the same colour value.
inline bool SameColourValue(const RGBColor& a, const RGBColor& b) {
    return ColourValue(a) == ColourValue(b);
}

}  // namespace graphics
