// Clicks and keys in a Browse or Find window's record area: a click
// selects the record under it (in a list), enters the field hit or selects
// the portal row, tracks and runs a button, or flashes the record; Tab
// moves between fields, Enter (and Return in Find mode) ends the field or
// goes on with the paused script or the find.
//
// Thread: the program's main thread only.
#pragma once

#include "app/docwindow/record_hit.h"
#include "app/support/window_events.h"

// Entry from the window's mouse-down (whole-window coordinates). A window
// that may not show its layout ignores the click.
void RecordAreaMouseDown(DocumentRecord* window, const WindowEvent* event);
void RecordAreaClick(DocumentRecord* window, const WindowEvent* event);
// Follows the mouse until it is released; when released over the button
// (the hit's object), its step runs. point: the click's record-area point.
void TrackButton(const RecordHit& hit, Point point);
// Tab, Enter and Return; any other key goes to the field being edited.
void RecordAreaKeyDown(DocumentRecord* window, const WindowEvent* event);
