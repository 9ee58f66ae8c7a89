// Questions and erasures on a port's area: whether a window's port shows
// anything, and the window colour behind an erased rectangle.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/grafport.h"
#include "toolbox/types.h"

// False when the window's visible flag is clear; else whether its visible
// region holds anything.
bool PortHasVisibleArea(GrafPtr port);
// Erases the rectangle of the current port in the system's window colour,
// the port's background colour put back after.
void EraseRectInWindowColor(const Rect* rect);
