// The drawing of qxdesk's Lines window, also drawn by the graphics tests
// into their golden image: lines in every pattern mode, pen size and
// pattern, drawn through a port.
#pragma once

#include "toolbox/ports.h"

namespace qxdesk {

// The client size the drawing needs.
constexpr int kLineSamplerWidth = 280;
constexpr int kLineSamplerHeight = 290;

// Draws on an open port whose local origin is the client's corner: a row
// per pattern mode (pattern copy first), each over a band half black, with
// lines of four pen sizes in four patterns crossing the band; then a row in
// colours. Leaves the port's pen, mode and colours at their defaults.
void DrawLineSampler(GrafPtr port);

}  // namespace qxdesk
