// The drawing of qxdesk's Toolbox text window, also drawn by the graphics
// tests into their golden images: text through a port in several faces,
// sizes, styles and modes, and the 3-D painter's edges, buttons and check
// boxes.
#pragma once

#include "toolbox/ports.h"

namespace qxdesk {

// The client size the drawing needs.
constexpr int kTextSamplerWidth = 460;
constexpr int kTextSamplerHeight = 330;
// Where the painter's part begins, and its height.
constexpr int kPainterSamplerTop = 250;
constexpr int kPainterSamplerHeight = 80;

// The font table's number of a face (0, the system font, when it has none).
int16_t FontNumber(const char* face);

// Draws on an open port whose local origin is the client's corner (the font
// table built, the painter made): a line per face and size, one per style,
// one per mode over a grey band, then DrawPainterSampler at its top. Leaves
// the port's text settings at their defaults.
void DrawTextSampler(GrafPtr port);
// The current painter's edges (every kind, 3-D and mono), push buttons,
// check boxes and a combo arrow, from `top` down.
void DrawPainterSampler(GrafPtr port, int top);

}  // namespace qxdesk
