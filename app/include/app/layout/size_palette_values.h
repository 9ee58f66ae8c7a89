// The six values the Size palette of Layout mode shows: left, top, right,
// bottom, width and height of the selection (or of the object being
// dragged), in points (layout units) from the page rectangle's top-left.
// The layout tools show new values after every selection change and
// every move; the palette redraws (DrawSizePalette) only when a value
// changed, and nothing is kept while it is closed. All six zero dims the
// palette.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

struct DocumentRecord;

struct SizeValues {
    int16_t left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    bool operator==(const SizeValues&) const = default;
};
// Open while the shell shows the palette.
void SetSizePaletteOpen(bool open);
bool SizePaletteOpen();
const SizeValues& SizePaletteShown();
bool SizePaletteAllZero();
// The rectangle (layout units; zoomed: the port's pixels at the window's
// zoom, taken back to units) moved by the page rectangle's top-left, with
// its width and height; a negative left or top clears the palette.
void ShowRectInSizePalette(DocumentRecord* window, const Rect& rect, bool zoomed);
void ClearSizePalette();
// A point (layout units, moved by the page's corner) as a rectangle one
// unit wide and high.
void ShowPointInSizePalette(DocumentRecord* window, Point at);
// The bounds of the selected objects of the window's current layout
// (deleted ones skipped; layout units); false when none is selected.
bool SelectionBounds(DocumentRecord* window, Rect* bounds);
// The selection's bounds in the palette; cleared when clear is set or
// nothing is selected.
void ShowSelectionInSizePalette(DocumentRecord* window, bool clear);
