// Mouse-downs while a field is active: whether the click belongs to the
// active field (its text, a drag of its selection, its context menu, the
// controls standing for it) or ends the edit; a rotated field's click
// mapped back onto the layout; the start of a drag of the selected text.
//
// Units: points in whole-window pixels; times in ticks.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/window_events.h"
#include "toolbox/types.h"
#include "win/types.h"

struct DocumentRecord;

// A mouse-down in the window's content while an edit may be under way.
// True when the click was consumed; a click on a rotated field's
// repetitions may have its where rewritten onto the layout as laid out
// (the caller hit-tests again with it).
bool FieldClick(DocumentRecord* window, WindowEvent* event);
// A click in the shared editor's text: the caret placed or the selection
// extended (shift), words on a double click; the ruler follows and the
// next keystroke starts a new typing undo step.
void EditorClick(Point point, bool shift);
// A mouse-down in the selected text (or anywhere in an active container,
// whose whole frame is dragged): true when a drag of the selection
// was started (the button still down after the drag delay, or moved by
// the drag distance); false when released first (a caret click).
bool TrackSelectionDrag(const WindowEvent* event);

// A point in the whole area of a rotated field's repetitions as edited
// (unrotated) mapped back into the area as laid out (rotation in tenths of
// a degree: 900, 1800 or 2700; others leave the point).
Point MapRotatedClick(Point where, const Rect& edited, const Rect& laidOut, int16_t rotation);

// The drag settings ("DragMinDist" pixels and "DragDelay" milliseconds of
// the [windows] section, read once); the delay in ticks.
struct DragStartSettings {
    int16_t distance = 2;
    uint32_t delayTicks = 12;
};
const DragStartSettings& DragStart();
// One look at the mouse during TrackSelectionDrag: still waiting, a caret
// click (released), or a drag (moved by the distance either way, or held
// past the delay).
enum class DragDecision : uint8_t { kWait, kCaret, kDrag };
DragDecision DecideSelectionDrag(Point down, Point now, bool stillDown, uint32_t elapsedTicks,
                                 const DragStartSettings& settings);

// Seams of the parts that build on clicks: the drag of selected text
// (given the selection region in window and in global coordinates; none
// installed: drag and drop is not available) and the click on the
// controls of a check-box, radio-button or pop-up-menu field. Null
// uninstalls.
using SelectionDragStarter = void (*)(const WindowEvent* event, HRGN local, HRGN global);
using FieldControlClicker = void (*)(Point where, const WindowEvent* event);
void SetSelectionDragStarter(SelectionDragStarter starter);
void SetFieldControlClicker(FieldControlClicker clicker);
