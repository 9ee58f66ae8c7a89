// The active portal of a document window: the portal a field is edited in
// or whose row is selected. Its rows scroll by pixels with its own
// vertical bar while it is active (when the portal shows one), the edited
// row is kept in view, and a selected row is highlighted. Leaving it draws
// the portal again from its stored first row.
//
// Units: window pixels; scroll positions and maxima in 32 bits.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/layout/object_records.h"
#include "toolbox/types.h"

struct DocumentRecord;

struct ActivePortalState {
    DocumentRecord* window = nullptr;
    int16_t portal = -1;  // object index; -1 none
    LayoutObjectEntry entry{};
    int16_t rowsShown = 0, rowHeight = 0;
    Rect firstRow{};  // relative to the rows area
    Rect rowsArea{};
    int32_t rowRecord = 0;   // edited or selected row's record; 0 none
    int32_t firstShown = 1;  // record in the first row
    int32_t position = 0, maximum = 0;
    int32_t remainder = 0;  // pixels the first row is cut off at the top (<= 0)
    bool scrolling = false, hasBar = false, barPlaced = false, highlighted = false;
    Rect bar{};
};
ActivePortalState& ActivePortal();

// ---- The arithmetic -----------------------------------------------------------------------------

// The scroll maximum: (records - 1) rows below the first row's bottom,
// less the visible height; never below 0 (wide enough for any count).
int32_t PortalScrollMaximum(int32_t records, int16_t rowHeight, int16_t firstRowBottom,
                            int16_t visibleHeight);
// The first shown record (from 1) and the remainder (<= 0) at a position.
struct PortalOffset {
    int32_t firstShown = 1, remainder = 0;
};
PortalOffset PortalOffsetAt(int32_t position, int16_t rowHeight);
// The distance (pixels; negative: up) that brings record r into the rows
// shown: to the top when above them, to the bottom when below; 0 when in.
int32_t RowIntoViewDistance(int32_t record, int32_t firstShown, int16_t rowsShown,
                            int16_t rowHeight, int32_t remainder);

// ---- The window
// -----------------------------------------------------------------------------------

// Makes the portal the window's active portal for the row's record (Browse
// mode, portal not -1); a record past the related records ends it.
void SetActivePortal(DocumentRecord* window, int16_t portal, int32_t record);
// The scrolling for that many related records.
void SetupPortalScroll(DocumentRecord* window, int32_t records);
// Moves the position by the distance; the first shown record, remainder
// and the active field follow.
void SetPortalScrollPos(DocumentRecord* window, int32_t distance);
// Scrolls by the distance, clamped to 0 .. maximum; the rows redrawn.
void ScrollPortal(DocumentRecord* window, int32_t distance, bool invalidateBar);
void ScrollPortalRowIntoView(DocumentRecord* window);
// Ends the scrolling; a scrolled portal is drawn again from its first row.
void EndPortalScroll(DocumentRecord* window);
// The active row's rectangle (window pixels); false without one.
bool PortalRowRect(Rect* row);
// The selected row inverted, or erased and redrawn.
void HighlightPortalRow(DocumentRecord* window, bool erase);
void SelectPortalRow(DocumentRecord* window, int16_t portal, int32_t record, bool highlight);

// The window's active portal ends with its edit: a highlighted row is
// erased and a scrolled portal drawn again from its stored first row.
void EndActivePortal(DocumentRecord* window);
// No active portal (its state forgotten, nothing drawn).
void ClearActivePortal();
// A mouse-down at the point (window pixels) in the active portal's bar:
// tracked (arrows by 12 pixels, pages by the visible rows, the thumb
// dragged), the portal scrolled as it goes; false, nothing done, when the
// point is not on the bar of a portal that scrolls.
bool PortalBarClick(DocumentRecord* window, Point where);
// The active portal's bar drawn (after the window's content).
void DrawActivePortalBar(DocumentRecord* window);
