// Shapes and pictures drawn turned: a layout object with a rotation is laid
// out in its unturned frame (UnturnedFrame) and turned with it about the
// frame's centre, as its text is (DrawTextInFrame). Nothing is drawn
// outside the object's frame, so its region stays what GetObjectRegion
// gives.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/flavor_lists.h"
#include "toolbox/types.h"

// A point of the frame's unturned layout turned by angle (tenths of a
// degree, anticlockwise on a port whose y runs down) about the frame's
// centre; x and y in pixels.
struct TurnedPoint {
    double h = 0, v = 0;
};
TurnedPoint TurnAboutCentre(const Rect& frame, int16_t angle, double h, double v);

// Shape kinds as the drawing knows them.
enum class TurnedShape : uint8_t { kLine, kRect, kRoundRect, kOval };
// The shape of the unturned frame turned by angle, filled in the port's
// foreground colour (fill) or framed with the port's pen of that width
// (frame); corner: the rounded rectangle's corner diameter in pixels. A
// quarter or half turn of a rectangle, rounded rectangle or oval gives the
// same shape in the frame: the caller draws those unturned.
void PaintTurnedShape(TurnedShape shape, const Rect& frame, int16_t angle, int16_t corner);
void FrameTurnedShape(TurnedShape shape, const Rect& frame, int16_t angle, int16_t corner,
                      int16_t penWidth);

// Container data as DrawContainerValue draws it, laid out in the unturned
// frame and turned about the frame's centre; pixels the picture leaves
// undrawn keep what lies below. Angle 0 draws as DrawContainerValue does.
void DrawTurnedContainerValue(const FlavorList& value, const Rect& frame, uint32_t passFlags,
                              int16_t angle);
