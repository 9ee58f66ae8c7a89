// A port's foreground and background colours: the eight classic colour
// constants and RGB colours, given to the contexts as colour values.
#include "graphics/port_colours.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

struct ClassicColour {
    int32_t constant;
    RGBColor rgb;
};

constexpr ClassicColour kClassicColours[] = {
    {kBlackColor, {0, 0, 0}},
    {kWhiteColor, {0xFF00, 0xFF00, 0xFF00}},
    {kYellowColor, {0xFF00, 0xFF00, 0}},
    {kMagentaColor, {0xFF00, 0, 0xFF00}},
    {kRedColor, {0xFF00, 0, 0}},
    {kCyanColor, {0, 0xFF00, 0xFF00}},
    {kGreenColor, {0, 0xFF00, 0}},
    {kBlueColor, {0, 0, 0xFF00}},
};

// A constant outside the table gives black, for the background as well as the foreground.
RGBColor Classic(int32_t constant) {
    for (const ClassicColour& c : kClassicColours)
        if (c.constant == constant) return c.rgb;
    return RGBColor{0, 0, 0};
}

using SetColour = COLORREF(WINAPI*)(HDC, COLORREF);

// Gives the contexts the colour value only when it differs from the one
// they last got.
void Apply(GrafPtr port, const RGBColor& rgb, COLORREF GrafPort::*cached, SetColour set) {
    const COLORREF value = ColourValue(rgb);
    // One cached value stands for both contexts of a picture port, so a colour set on a context
    // directly, bypassing Apply, goes unnoticed and a later call with the cached colour is
    // skipped.
    if (value == port->*cached) return;
    set(port->dc, value);
    if (port->portKind == kPicturePort) set(port->refDC, value);
    port->*cached = value;
}

void ApplyFore(GrafPtr port) {
    Apply(port, port->rgbFgColor, &GrafPort::textColour, SetTextColor);
}

void ApplyBack(GrafPtr port) {
    Apply(port, port->rgbBkColor, &GrafPort::backColour, SetBkColor);
}

}  // namespace
}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_ForeColor(GrafPtr port, int32_t colour) {
    port->fgColor = colour;
    // ApplyFore reads rgbFgColor, so it must be stored first. For an unknown constant fgColor
    // still keeps the number given, while the RGB colour becomes black.
    port->rgbFgColor = Classic(colour);
    ApplyFore(port);
}

QXTOOLS_API void ML_BackColor(GrafPtr port, int32_t colour) {
    port->bkColor = colour;
    port->rgbBkColor = Classic(colour);
    ApplyBack(port);
}

// Leaves fgColor at the last classic constant, so the two fields may disagree; drawing colours
// come from rgbFgColor.
QXTOOLS_API void ML_RGBForeColor(GrafPtr port, const RGBColor* colour) {
    port->rgbFgColor = *colour;
    ApplyFore(port);
}

// The background also colours the clear bits of pattern brushes, which the brush cache reads from
// rgbBkColor.
QXTOOLS_API void ML_RGBBackColor(GrafPtr port, const RGBColor* colour) {
    port->rgbBkColor = *colour;
    ApplyBack(port);
}

// Gives back the 16-bit components as stored, not the colour value handed to the contexts.
QXTOOLS_API void ML_GetForeColor(GrafPtr port, RGBColor* colour) {
    *colour = port->rgbFgColor;
}

QXTOOLS_API void ML_GetBackColor(GrafPtr port, RGBColor* colour) {
    *colour = port->rgbBkColor;
}
