// The 3-D primitives over the toolbox's painter, and their monochrome
// fallbacks.
#include "app/docwindow/three_d_drawing.h"

#include "app/layout/drawer_state.h"
#include "app/support/colours.h"
#include "app/support/toolbox_context.h"
#include "toolbox/ports.h"
#include "toolbox/ui_painter.h"
#include "win/draw.h"
#include "win/gdi_device_contexts.h"
#include "win/system_colours.h"

namespace {

// Draws button-style edges, frames, lines and fills into CurrentPort, and does the rectangle
// arithmetic for placing content. Load3DColors sets the colour flag and the system button colours,
// so it has to run before drawing that relies on them. On a colour screen lines are thin fills
// made by FillRectSolid, otherwise they are pen strokes in black or white. The colour getters and
// setters follow the same flag, while Draw3DBox asks for the screen depth at each call.
bool g_colorScreen = true;
ButtonColours g_colours;

constexpr Pattern kBackgroundOnly = {{0, 0, 0, 0, 0, 0, 0, 0}};

// The painter's push-button state bits from a tool state byte.
uint32_t PushButtonState(uint8_t state) {
    // The three bits are independent: a state of 5 gives a push button that is both inactive and
    // checked. Bits above 4 are ignored.
    uint32_t bits = DFCS_BUTTONPUSH;
    if (state & 1) bits |= DFCS_INACTIVE;
    if (state & 2) bits |= DFCS_PUSHED;
    if (state & 4) bits |= DFCS_CHECKED;
    return bits;
}

// A strip of a button's edge: its sides as offsets, a small offset n
// counting from the rectangle's left (top) edge and kFromFar - n standing
// for n pixels before its right (bottom) edge.
struct EdgeStrip {
    int16_t left, top, right, bottom;
    uint32_t edge, side;
};
constexpr int16_t kFromFar = 100;

// Offsets of 50 and up count back from the far side, so near offsets must stay below 50. With left
// 10, top 20, right 90 and bottom 44, the strip {2, kFromFar - 2, kFromFar - 2, kFromFar - 1}
// becomes left 12, top 42, right 88, bottom 43.
Rect StripRect(const Rect& r, const EdgeStrip& s) {
    const auto h = [&](int16_t o) {
        return int16_t(o >= kFromFar / 2 ? r.right + (o - kFromFar) : r.left + o);
    };
    const auto v = [&](int16_t o) {
        return int16_t(o >= kFromFar / 2 ? r.bottom + (o - kFromFar) : r.top + o);
    };
    return Rect{h(s.left), v(s.top), h(s.right), v(s.bottom)};
}

// Every strip here and in kButtonDown is one pixel thick and asks the painter for a single side.
// At the top left the long strips start two pixels in and the square {1, 1, 2, 2} joins them,
// which cuts the corner.
constexpr EdgeStrip kButtonUp[] = {
    {0, kFromFar - 1, kFromFar, kFromFar, EDGE_RAISED, BF_BOTTOM},
    {0, 2, 1, kFromFar, BDR_RAISEDINNER, BF_LEFT},
    {1, 1, 2, 2, BDR_RAISEDINNER, BF_LEFT},
    {2, 0, kFromFar - 2, 1, BDR_RAISEDINNER, BF_TOP},
    {kFromFar - 2, 1, kFromFar - 1, 2, BDR_RAISEDOUTER, BF_RIGHT},
    {kFromFar - 2, 2, kFromFar - 1, kFromFar - 1, BDR_RAISEDINNER, BF_RIGHT},
    {kFromFar - 1, 2, kFromFar, kFromFar - 1, BDR_RAISEDOUTER, BF_RIGHT},
};
constexpr EdgeStrip kButtonDown[] = {
    {kFromFar - 1, 0, kFromFar, kFromFar, EDGE_RAISED, BF_RIGHT},
    {2, kFromFar - 2, kFromFar - 2, kFromFar - 1, BDR_RAISEDINNER, BF_BOTTOM},
    {2, kFromFar - 1, kFromFar - 1, kFromFar, BDR_RAISEDOUTER, BF_BOTTOM},
    {1, kFromFar - 2, 2, kFromFar - 1, BDR_RAISEDINNER, BF_LEFT},
    {0, 2, 1, kFromFar - 2, BDR_RAISEDINNER, BF_LEFT},
    {1, 1, 2, 2, BDR_RAISEDINNER, BF_LEFT},
    {2, 0, kFromFar - 1, 1, BDR_RAISEDINNER, BF_TOP},
};

// A pen line from (h, v) by (dh, dv) in black or white, the pen's colour kept.
void PenLine(int16_t h, int16_t v, int16_t dh, int16_t dv, const RGBColor* colour) {
    // Only the foreground colour is put back; the pen stays where the line ended.
    RGBColor saved{};
    ML_GetForeColor(CurrentPort, &saved);
    ML_ForeColor(CurrentPort, NearestBlackOrWhite(colour));
    ML_MoveTo(CurrentPort, h, v);
    ML_Line(CurrentPort, dh, dv);
    ML_RGBForeColor(CurrentPort, &saved);
}

}  // namespace

// The reference is writable, so a caller can switch the monochrome fallbacks on or off without a
// reload.
bool& ColorScreen() {
    return g_colorScreen;
}

const ButtonColours& ButtonColors() {
    return g_colours;
}

void Load3DColors() {
    HDC dc = GetDC(nullptr);
    // Both tests must hold for monochrome: a screen with four planes of one bit each still counts
    // as colour.
    g_colorScreen = !(GetDeviceCaps(dc, PLANES) == 1 && GetDeviceCaps(dc, BITSPIXEL) == 1);
    ReleaseDC(nullptr, dc);
    GetSysColorRGB(COLOR_BTNFACE, &g_colours.face);
    GetSysColorRGB(COLOR_BTNHIGHLIGHT, &g_colours.highlight);
    GetSysColorRGB(COLOR_BTNSHADOW, &g_colours.shadow);
    GetSysColorRGB(COLOR_BTNTEXT, &g_colours.text);
}

void Draw3DEdge(const Rect* rect, int16_t sunken, int16_t sides) {
    // Only the low three bits of sunken count, so 1 to 7 draw sunken, while 0 and 8 draw raised.
    const uint32_t edge = (sunken & 7) ? EDGE_SUNKEN : EDGE_RAISED;
    WinUiDrawEdge(CurrentPort, rect, edge, uint32_t(sides & kAllSides));
}

void Draw3DFrame(const Rect* rect, int16_t sunken, bool colour) {
    if (colour)
        Draw3DEdge(rect, sunken, kAllSides);
    else
        ML_FrameRect(CurrentPort, rect);
}

void Draw3DBox(const Rect* rect, int16_t sunken) {
    Draw3DFrame(rect, sunken, ScreenColorDepth() > 1);
}

void FillRectSolid(const Rect* rect, const RGBColor* colour) {
    RGBColor savedBack{};
    ML_GetBackColor(CurrentPort, &savedBack);
    // The pattern is copied by value because the ML_BackPat call below replaces the one in the
    // port.
    const Pattern savedPattern = CurrentPort->bkPat;
    RGBColor fill{};
    // The trip through a COLORREF cuts each 16-bit channel to the eight bits Windows keeps, so the
    // fill matches what GDI can express.
    RGBFromColorRef(ColorRefFromRGB(colour), &fill);
    ML_RGBBackColor(CurrentPort, &fill);
    // Erasing paints with the background pattern as well as the colour, so a pattern left in the
    // port would show through the fill without this.
    ML_BackPat(CurrentPort, &kBackgroundOnly);
    ML_EraseRect(CurrentPort, rect);
    ML_BackPat(CurrentPort, &savedPattern);
    ML_RGBBackColor(CurrentPort, &savedBack);
}

void Draw3DHLine(int16_t h, int16_t v, int16_t length, const RGBColor* colour) {
    if (!g_colorScreen) {
        PenLine(h, v, length, 0, colour);
        return;
    }
    // Both end pixels are included, as with a pen line, so length + 1 pixels are filled. From h =
    // 10, a length of 3 covers 10 to 13 and a length of -3 covers 7 to 10; a length of 0 leaves
    // one pixel.
    const Rect r = length > 0 ? Rect{h, v, int16_t(h + length + 1), int16_t(v + 1)}
                              : Rect{int16_t(h + length), v, int16_t(h + 1), int16_t(v + 1)};
    FillRectSolid(&r, colour);
}

void Draw3DLine(int16_t h, int16_t v, int16_t length, const RGBColor* colour) {
    if (!g_colorScreen) {
        PenLine(h, v, 0, length, colour);
        return;
    }
    // The same end-pixel rule as in Draw3DHLine, applied downwards for a positive length and
    // upwards for a negative one.
    const Rect r = length > 0 ? Rect{h, v, int16_t(h + 1), int16_t(v + length + 1)}
                              : Rect{h, int16_t(v + length), int16_t(h + 1), int16_t(v + 1)};
    FillRectSolid(&r, colour);
}

void DrawEtchedSeparator(const Rect* rect, int16_t kind) {
    if (kind != 0) return;
    // One less than the width, because the line calls add the end pixel: from left 10 to right 50
    // the length is 39 and the fill stops exactly at 50.
    const int16_t length = int16_t(rect->right - rect->left - 1);
    static constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF}, kBlack{0, 0, 0};
    const RGBColor& light = g_colorScreen ? g_colours.highlight : kWhite;
    const RGBColor& dark = g_colorScreen ? g_colours.shadow : kBlack;
    Draw3DHLine(rect->left, int16_t(rect->top + 1), length, &light);
    Draw3DHLine(rect->left, rect->top, length, &dark);
}

void Draw3DButton(const Rect* rect, bool down) {
    const Rect face{int16_t(rect->left + 1), int16_t(rect->top + 1), int16_t(rect->right - 1),
                    int16_t(rect->bottom - 1)};
    // The face goes down first, since some strips lie inside it and would be painted over.
    FillRectSolid(&face, &g_colours.face);
    for (const EdgeStrip& s : down ? kButtonDown : kButtonUp) {
        const Rect strip = StripRect(*rect, s);
        WinUiDrawEdge(CurrentPort, &strip, s.edge, s.side);
    }
}

void DrawFrameControlItem(const Rect* rect, uint8_t state) {
    WinUiDrawFrameControl(CurrentPort, rect, DFC_BUTTON, PushButtonState(state));
}

void SetForeRGBIfColor(const RGBColor* colour) {
    if (g_colorScreen)
        ML_RGBForeColor(CurrentPort, colour);
    else
        ML_ForeColor(CurrentPort, kClassicBlack);
}

void SetBackRGBIfColor(const RGBColor* colour) {
    if (g_colorScreen)
        ML_RGBBackColor(CurrentPort, colour);
    else
        ML_BackColor(CurrentPort, kClassicWhite);
}

// On a monochrome screen the port is not read; the answer is the black that SetForeRGBIfColor
// would set, so a saved colour can be handed back to it.
void GetForeRGBIfColor(RGBColor* colour) {
    if (g_colorScreen)
        ML_GetForeColor(CurrentPort, colour);
    else
        *colour = RGBColor{0, 0, 0};
}

void GetBackRGBIfColor(RGBColor* colour) {
    if (g_colorScreen)
        ML_GetBackColor(CurrentPort, colour);
    else
        *colour = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

// The inner size is kept and an odd pixel falls to the right or bottom: a width of 13 in 20 leaves
// 3 on the left and 4 on the right. An inner rectangle larger than the outer one overhangs both
// sides.
void CenterRect(const Rect* outer, Rect* inner) {
    const int16_t width = int16_t(inner->right - inner->left);
    const int16_t height = int16_t(inner->bottom - inner->top);
    inner->left = int16_t(outer->left + (outer->right - outer->left - width) / 2);
    inner->top = int16_t(outer->top + (outer->bottom - outer->top - height) / 2);
    inner->right = int16_t(inner->left + width);
    inner->bottom = int16_t(inner->top + height);
}

// Top and bottom are untouched, so this can follow CenterRect to keep the vertical centring and
// replace only the horizontal place.
void AlignRectLeft(const Rect* outer, Rect* inner, int16_t offset) {
    const int16_t width = int16_t(inner->right - inner->left);
    inner->left = int16_t(outer->left + offset);
    inner->right = int16_t(inner->left + width);
}

void AlignRectRight(const Rect* outer, Rect* inner, int16_t margin) {
    const int16_t width = int16_t(inner->right - inner->left);
    inner->right = int16_t(outer->right - margin);
    inner->left = int16_t(inner->right - width);
}
