// Scrolling a document window while something is dragged over it or a
// selection is extended past its edge.
//
// Units: points in the content's pixels; times in ticks.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/document_record.h"
#include "toolbox/types.h"

// The drag settings: the band along the edges that scrolls (pixels), the
// wait before the first scroll and between scrolls (ticks).
struct DragScrollSettings {
    int16_t inset = 11;
    uint32_t delay = 3;
    uint32_t interval = 3;
};
DragScrollSettings& DragScrolling();

// The deltas a point near the edge of the visible rectangle asks for (0
// inside); fast doubles the step limit; ticksPast is how long past the
// planned next scroll it is (0 before scrolling started). False when
// neither delta is left after clamping.
bool AutoScrollDelta(DocumentRecord* document, Point at, bool fast, int32_t ticksPast, int32_t* dh,
                     int32_t* dv);
// Keeps the timing of a drag's scrolling: starts on a first direction,
// stops on none, restarts on a new one, scrolls when the interval has
// passed. True while scrolling goes on. now: the tick count.
bool AutoScrollStep(DocumentRecord* document, int32_t dh, int32_t dv, uint32_t now);
// A point outside the visible rectangle: scroll by the zoomed 20 units
// plus the overshoot on each axis where it lies outside.
void AutoScrollToPoint(DocumentRecord* document, Point at);
