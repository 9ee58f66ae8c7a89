// What the frame window asks of the objects active in place in document
// windows. No object can be embedded yet, so none is ever active.
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

// An object of a document window is active in place (its user interface:
// IsOleInPlaceUIActive).
bool IsOleInPlaceActive();
bool IsOleInPlaceUIActive();
// Gives the OLE library the frame's client rectangle for the active object's
// tools; false when no object is active in place.
bool ResizeInPlaceFrame(HWND frame);
