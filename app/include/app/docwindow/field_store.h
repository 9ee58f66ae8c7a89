// Storing the active field's value: the editor's text read into a value
// accessor (dates typed short rewritten in the window's format), stored
// through the record layer with the field's checks, and the two document
// hooks that keep the editor and the stored value in step while a field is
// edited (a read of the field gives the editor's text; a store into it from
// elsewhere, a calculation or a script, replaces the editor's text).
//
// Nothing typed is thrown away: a store the record layer refuses leaves the
// text, its selection and the value-changed flag as they were, so that the
// exit is refused and the user can retry, copy the text or revert.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/value_accessors.h"

// The answer of a quiet store (one into the record the caller is about to
// delete or revert) whose value failed a check: nothing was stored, the
// stored value is back on the screen. Distinct from 1 (the user chose to
// revert) and from the checks' own codes, which keep the field active.
constexpr int16_t kQuietlyRefused = 520;
// The editor's text could not be copied out (memory ran out).
constexpr int16_t kEditorCopyFailed = 2;

// The active field's value stored when it changed: 0 stored (or nothing
// to store), 1 the user reverted the value (it is on the screen again),
// kQuietlyRefused, 500-509 a failed check (the field stays active), other
// codes errors of the store (the text stays as typed). finish: the edit
// ends here (the undo record is reset); mode: run the field's checks;
// quiet: failed checks are not shown, they refuse quietly. Acts only on a
// field (not a small box) shown as text, a container (its object's key),
// controls or a pop-up menu. Stored with finish in a window that spells as
// the user types, the word typed last is checked.
int16_t StoreActiveFieldValue(uint8_t finish, uint8_t mode, uint8_t quiet);

// The editor's whole text (or its selection) into the accessor: its short
// buffer when it has no handle (or the field is not text and it has one;
// at most 255 bytes), else the handle with the runs and paragraphs of a
// styled text field (dropped when the text has the field's own style). A
// date field's value is normalised. 0, or kEditorCopyFailed with length 0.
int16_t ReadEditorValueInto(FieldValueAccessor* accessor, bool selectionOnly);

// A date typed into the accessor (short buffer, else the handle's first
// 255 bytes) that parses with at most the year assumed is written back in
// the format of the accessor's document (none: the system's). Anything
// else is left as typed.
void NormalizeDateText(FieldValueAccessor* accessor);

// The check call-back of a quiet store: any failure refuses the value
// (kQuietlyRefused) and a running script records the failure as its error.
void QuietValidationAnswer(FieldRefRecord* ref, int16_t* code);

// The document hooks installed while a field is edited. The read hook
// answers a read of the active field in the edit's instance with the
// editor's text (false: answered); the store hook puts a value stored into
// the active field from elsewhere into the editor, stores it at once and
// answers the field's read-only flag (false: answered, true: the record
// layer stores as usual).
bool LiveFieldValueCallback(RelationInstance* holder, FieldRefRecord* ref,
                            FieldValueAccessor* accessor, int16_t* error);
bool FieldValueChangedCallback(RelationInstance* holder, FieldRefRecord* ref,
                               FieldValueAccessor* accessor, int16_t* error);
// Installs both on the edit's instance (entering a field), or removes them.
void InstallFieldValueCallbacks(bool install);
