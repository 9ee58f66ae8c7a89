// The program's 3-D look: edges, frames, boxes, solid fills, etched lines
// and buttons drawn into the current port through the toolbox's 3-D
// painter, with plain black-and-white fallbacks where the screen has one
// bit per pixel; the button colours they use; rectangle placement.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/types.h"

// Edge sides (the low four bits of a sides argument).
enum : int16_t { kSideLeft = 1, kSideTop = 2, kSideRight = 4, kSideBottom = 8, kAllSides = 15 };

struct ButtonColours {
    RGBColor face{}, highlight{}, shadow{}, text{};
};
// The screen shows more than one bit per pixel; set by Load3DColors.
bool& ColorScreen();
const ButtonColours& ButtonColors();
// Reads the button colours (and whether the screen shows colour) again:
// at start-up and whenever the system colours change.
void Load3DColors();

// The sunken edge when any of sunken's low three bits is set, else the
// raised one, on the sides of sides' low four bits.
void Draw3DEdge(const Rect* rect, int16_t sunken, int16_t sides);
// With colour the edge on all sides; without, a 1-pixel frame.
void Draw3DFrame(const Rect* rect, int16_t sunken, bool colour);
// A frame with colour when the screen shows more than one bit per pixel.
void Draw3DBox(const Rect* rect, int16_t sunken);
// The rectangle filled with the colour; the port's colours and pen stay.
void FillRectSolid(const Rect* rect, const RGBColor* colour);
// A 1-pixel line from h to h + length inclusive (leftwards for a length
// of 0 or less) at v; Draw3DLine the same vertically. Solid fills on a
// colour screen, pen lines in black or white otherwise.
void Draw3DHLine(int16_t h, int16_t v, int16_t length, const RGBColor* colour);
void Draw3DLine(int16_t h, int16_t v, int16_t length, const RGBColor* colour);
// Kind 0: an etched line across the rectangle's top (the shadow at the top,
// the highlight below it); any other kind draws nothing.
void DrawEtchedSeparator(const Rect* rect, int16_t kind);
// A button face with the raised edge strips of a button up, or down.
void Draw3DButton(const Rect* rect, bool down);
// A push-button frame control: state bit 0 inactive, 1 pushed, 2 checked.
void DrawFrameControlItem(const Rect* rect, uint8_t state);

// The current port's colours, or black (foreground) and white (background)
// where the screen shows no colour.
void SetForeRGBIfColor(const RGBColor* colour);
void SetBackRGBIfColor(const RGBColor* colour);
void GetForeRGBIfColor(RGBColor* colour);
void GetBackRGBIfColor(RGBColor* colour);

// Moves inner (its size kept): its centre onto outer's (halves toward
// zero); its left edge to outer's left + offset; its right edge to outer's
// right - margin.
void CenterRect(const Rect* outer, Rect* inner);
void AlignRectLeft(const Rect* outer, Rect* inner, int16_t offset);
void AlignRectRight(const Rect* outer, Rect* inner, int16_t margin);
