// What the frame, the script steps and the plug-in call-backs ask of a
// document window: the mouse-down dispatch over the front window, the
// cursor over it, minimising, sizing to the content, and the current
// layout's name and the layout count.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/support/window_events.h"
#include "toolbox/window_records.h"

// A click on a background window only brings it forward (refused with a
// beep while a script is paused, and when the field being edited cannot
// be committed). In the front document window: while a script runs, or
// outside the content, the status area takes it; in the content, while
// the Set Tab Order tool is on and no modeless dialog is current, a beep;
// else the mode's area takes it (Browse, Find and Layout; Preview none).
void DocumentWindowMouseDown(WindowPtr window, const WindowEvent* event);
// The cursor for the mouse position: nothing while a script runs; the
// arrow without a window or while a modeless dialog is current; the I-beam
// over the content while a field of the window is entered as text (its
// current row placed); else the arrow.
void AdjustDocumentCursor(WindowPtr window);
// The field being edited in this window committed first (nothing when
// refused); the window minimised; the menus recomputed; the front document
// made the current one.
void MinimizeDocumentWindow(WindowPtr window);
// The window rectangle (in/out) fitted to the mode's content size plus the
// window's frame, within bounds; list view counts as 8000 high.
void SizeWindowToContent(DocumentRecord* document, Rect* windowRect, const Rect& bounds);
// The current layout's key (length-prefixed; empty for none) and the
// file's layout count.
void GetCurrentLayoutName(const DocumentRecord* document, uint8_t* name);
int16_t GetLayoutCount(const DocumentRecord* document);
// The Set Tab Order tool's flag (owned by that tool; clicks in the content
// beep while it is set).
bool& TabOrderToolOn();
