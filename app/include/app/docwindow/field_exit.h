// Leaving the active field: the edit ended by its kind (ExitCurrentField,
// doc_window.h), the field returned to its resting display, the shared
// editor emptied and parked, and whether the field must be drawn again from
// the record because its formats show the value otherwise than typed.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// Returns the active field to its resting display and clears the edit
// state: the editor deactivated and emptied without drawing, what it covered
// invalidated (all of it when the field must be redrawn, else only where it
// grew past the field), the value list and pop-up menu gone, the document
// hooks removed and the undo kind 0. Nothing for no field, a layout object
// or a portal row.
void EndFieldDisplay();

// Sets *redraw when the active field must be drawn again at exit (never
// clears it): rotated, or its object's formats show numbers, dates or times
// otherwise than typed, or it has its own scroll bar or object flags that
// the resting display draws. True when it set it.
bool NeedsRedrawAtExit(bool* redraw);
// The same rule for a pop-up menu field's text rectangle.
bool PopupMenuNeedsRedraw();
// Whether a field of the type shown with the object's attribute record
// (formats at their places) shows a stored value otherwise than typed: a
// number not "as entered", a date of any style but "as entered", a time
// not "as entered".
bool FormatsRedrawValue(uint8_t fieldType, const uint8_t* attributes);

// The active field's frame (its editor's bounds for a text display)
// invalidated, erased first when asked and the window is drawable.
void InvalidateFieldArea(bool erase);
// Counts InvalidateFieldArea calls (tests: whether a field was redrawn).
uint32_t FieldAreaInvalidations();
