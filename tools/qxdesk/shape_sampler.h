// The drawing of qxdesk's Toolbox shapes window, also drawn by the graphics
// tests into their golden image: every shape family in every operation and
// pattern, and a scrolled strip, drawn through a port.
#pragma once

#include "toolbox/ports.h"

namespace qxdesk {

// The client size the drawing needs.
constexpr int kShapeSamplerWidth = 340;
constexpr int kShapeSamplerHeight = 290;

// Draws on an open port whose local origin is the client's corner: a row
// per shape family (rectangle, oval, round rectangle, arc, polygon, region),
// a column per operation (frame with a black and with a grey pen, paint,
// fill in three patterns, erase over black, invert over half black); then a
// strip of bars scrolled left, its uncovered end erased. Leaves the port's
// pen at its defaults.
void DrawShapeSampler(GrafPtr port);

}  // namespace qxdesk
