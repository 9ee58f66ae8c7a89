// Scroll bars inside the window manager (internal to the platform layer).
#pragma once

#include "user/frames.h"
#include "user/scroll_geometry.h"
#include "win/gdi.h"

namespace plat::user {

// Draws the window's WS_VSCROLL and WS_HSCROLL bars (and the box where they
// meet) into its window DC, f being its frame.
void PaintWindowBars(HWND hwnd, HDC dc, const FrameLayout& f);
// Follows the mouse pressed at `screen` on a bar (SB_HORZ, SB_VERT or
// SB_CTL) until release: the arrows and the track repeat on the clock, the
// thumb is dragged. Messages taken meanwhile pass the MSGF_SCROLLBAR hooks.
void TrackScrollBar(HWND hwnd, int bar, POINT screen);

}  // namespace plat::user
