// A port's pen: size, pattern and transfer mode, its location, and pattern
// bitmaps and brushes.
#include "graphics/patterns.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

// The binary raster operation of each pattern mode, 8 to 15. A set pattern
// bit is black, and black is all zero bits on the device, so the sense of
// the bits is turned round: "pattern or" (set bits darken) is destination
// AND pen.
constexpr int kRop2OfPatternMode[8] = {
    R2_COPYPEN,      // pattern copy
    R2_MASKPEN,      // pattern or
    R2_NOTXORPEN,    // pattern exclusive-or
    R2_MERGENOTPEN,  // pattern clear
    R2_NOTCOPYPEN,   // inverted pattern copy
    R2_MASKNOTPEN,   // inverted pattern or
    R2_XORPEN,       // inverted pattern exclusive-or
    R2_MERGEPEN,     // inverted pattern clear
};

int Rop2Of(int16_t mode) {
    return mode >= kPatCopy && mode <= kNotPatBic ? kRop2OfPatternMode[mode - kPatCopy] : R2_NOP;
}

}  // namespace

HBRUSH PatternBrush(const Pattern& pattern) {
    HBITMAP bitmap = PatternToBitmap(&pattern);
    if (!bitmap) return nullptr;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

}  // namespace graphics

QXTOOLS_API void ML_PenSize(GrafPtr port, int16_t width, int16_t height) {
    port->pnSize = PenSize{width, height};
}

QXTOOLS_API void ML_PenPat(GrafPtr port, const Pattern* pattern) {
    port->pnPat = *pattern;
}

QXTOOLS_API void ML_BackPat(GrafPtr port, const Pattern* pattern) {
    port->bkPat = *pattern;
}

QXTOOLS_API void ML_PenMode(GrafPtr port, int16_t mode) {
    if (mode == port->pnMode) return;
    port->pnMode = mode;
    const int rop = graphics::Rop2Of(mode);
    SetROP2(port->dc, rop);
    if (port->portKind == kPicturePort) SetROP2(port->refDC, rop);
}

QXTOOLS_API void ML_PenNormal(GrafPtr port) {
    ML_PenSize(port, 1, 1);
    ML_PenMode(port, kPatCopy);
    ML_PenPat(port, &graphics::kBlackPattern);
}

QXTOOLS_API void ML_GetPen(GrafPtr port, Point* location) {
    *location = port->pnLoc;
}

QXTOOLS_API void ML_GetPenState(GrafPtr port, PenState* state) {
    *state = PenState{port->pnLoc, port->pnSize, port->pnMode, port->pnPat};
}

QXTOOLS_API void ML_SetPenState(GrafPtr port, const PenState* state) {
    ML_MoveTo(port, PointH(state->location), PointV(state->location));
    ML_PenSize(port, state->size.width, state->size.height);
    ML_PenMode(port, state->mode);
    ML_PenPat(port, &state->pattern);
}

QXTOOLS_API void ML_MoveTo(GrafPtr port, int16_t h, int16_t v) {
    MoveToEx(port->dc, h, v, nullptr);
    if (port->portKind == kPicturePort) MoveToEx(port->refDC, h, v, nullptr);
    port->pnLoc = MakePoint(h, v);
}

QXTOOLS_API void ML_Move(GrafPtr port, int16_t dh, int16_t dv) {
    ML_MoveTo(port, static_cast<int16_t>(PointH(port->pnLoc) + dh),
              static_cast<int16_t>(PointV(port->pnLoc) + dv));
}

QXTOOLS_API HBITMAP PatternToBitmap(const Pattern* pattern) {
    // Rows padded to 16 bits; the bits inverted so that set bits are 0,
    // which a monochrome pattern draws in the text colour.
    uint8_t bits[16] = {};
    for (int i = 0; i < 8; ++i) bits[2 * i] = static_cast<uint8_t>(~pattern->rows[i]);
    return CreateBitmap(8, 8, 1, 1, bits);
}
