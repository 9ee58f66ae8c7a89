// Patterned drawing on high-resolution printers: until its two-layer path is
// built, every pattern takes the ordinary pattern brush.
#include "graphics/printer_patterns.h"

namespace graphics {

bool UsePrinterPatternPath(GrafPtr, const Pattern&) {
    return false;
}

void DrawPatternOnPrinter(GrafPtr, int16_t, const Pattern&, const void*, int16_t, POINT) {}

}  // namespace graphics
