// The drawing of qxdesk's Text Styles window, also drawn by the text tests
// into their golden images: one line per extended style flag and common
// pairs, run colours reduced both ways, and runs turned a quarter, a half
// and three quarters.
#pragma once

#include "toolbox/ports.h"

namespace qxdesk {

constexpr int kStyleSamplerWidth = 420;
constexpr int kStyleSamplerHeight = 330;
// The turned runs' part: its top and height.
constexpr int kAngleSamplerTop = 330;
constexpr int kAngleSamplerHeight = 150;

// Draws on an open port whose origin is the client's corner (the font table
// built, the case tables loaded, the editor started on `current`, which is
// made to name the port). Leaves the port's text settings at defaults.
void DrawStyleSampler(GrafPtr* current, GrafPtr port);
// Three framed runs turned 900, 1800 and 2700 from `top` down.
void DrawAngleSampler(GrafPtr* current, GrafPtr port, int top);

}  // namespace qxdesk
