// Changing the active field's text from commands, scripts and the record
// layer: the update bracket (its nesting count, whether the change takes
// the whole text, the editor's drawing put off and switched on again),
// Select All of the field, replacing the selection by a value, and
// bringing the selection into view.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/records/value_accessors.h"

struct DocumentRecord;

// The running step's select-entire-contents option (bit 0x10 of the second
// byte of its option word).
constexpr uint32_t kStepSelectsEntireContents = 0x10u << 8;

// Begins a change of the active field's text (the caller has pushed the
// port; UpdateActiveFieldDisplay pops it). Raises the nesting count; the
// result says whether the change takes the whole text: asked for, the
// running step selects the entire contents, or the editor does not draw
// now (an undrawable window, or an editor hidden behind controls, whose
// drawing is switched off) unless a script runs and whole was not asked.
// False without an editor.
bool BeginFieldUpdate(bool whole);
// Ends the change: the value counts as changed (unless read only), the
// editor draws again where it may, and at the outermost level a control's
// choice is stored at once and typed text is brought into view. Lowers
// the count and pops the port.
void UpdateActiveFieldDisplay();
// Pushes the port, makes the field's current and begins an update; the
// whole text is selected when the update takes it whole, else the user's
// selection stays. The caller ends with UpdateActiveFieldDisplay.
void SelectAllInField();
// Replaces the editor's selection (or its whole text) by the accessor's
// text and runs, the undo kind recorded first. 0, or 200 (the record or
// file may not be changed) / 201 (the field may not be) with nothing
// changed, when no editor is active or it is read only and that is not
// allowed.
int16_t SelectInActiveField(FieldValueAccessor* accessor, bool allowReadOnly, bool whole,
                            int16_t undoKind);
// The document's commands with a plain text (Macintosh set): the whole
// text replaced unless whole is false. 200 when the document holds no
// active field.
int16_t SelectInActiveField(DocumentRecord* document, const std::string& text, int16_t undoKind,
                            bool whole = true);
// The insertion step: an empty accessor deletes the selection (all of the
// text with replaceAll); otherwise its text, in the window's formats for
// a field, goes in with its runs zoomed to the window.
void InsertAccessorText(FieldValueAccessor* accessor, bool replaceAll);
