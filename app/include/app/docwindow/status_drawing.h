// Drawing the status area by mode (counts, the book with its slider and
// number box, the bottom row of zoom and mode controls) and its clicks.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/files/document_record.h"
#include "toolbox/types.h"

// The bottom row's items 21 ... 28 moved down to a port's bottom, each the
// bars' thickness high, the mode pop-up after the toggle (or, in Layout,
// after the part-label button). Index 0 is item 21.
// A text of the status area at a baseline point of the current port (cut
// at 255 characters), and its width.
void StatusText(int16_t h, int16_t v, const std::string& text);
int16_t StatusTextWidth(const std::string& text);
std::array<Rect, 8> PositionBottomStrip(const DocumentRecord* document, int16_t portBottom);
// Into the current port, whose bottom is given: the strip (counts, book,
// number box) and the bottom row.
void DrawStatusAreaInPort(DocumentRecord* document, int16_t portBottom);
// Into the window: nothing while the area is hidden; while a script runs
// the strip is invalidated to be drawn later.
void DrawStatusArea(DocumentRecord* document, bool erase);
// A click in the window outside the content: the bottom row's zoom items,
// toggle and mode pop-up, the book's pages, slider, track and number box.
// Nothing while a script runs. True when the area took it.
bool StatusAreaClick(DocumentRecord* document, Point where, bool withoutTracking = false);
