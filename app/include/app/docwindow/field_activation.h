// Entering a field in Browse or Find: the record layer, having committed
// the field being left and begun the record's edit, hands the resolved
// field to ActivateField, which fills the edit state, binds the shared
// editor (or the control standing for the field), loads the value, places
// the editor over the field (a rotated field unrotated about its centre,
// a portal field at its row) and passes the mouse-down that entered it on.
//
// Units: window pixels unless called layout units.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/value_accessors.h"
#include "toolbox/types.h"

struct DocumentRecord;

// What entered the field: a mouse-down at a point (window pixels), an
// event already consumed, or no click (Tab, a script, a command).
enum : int16_t { kEntryNoClick = 0, kEntryMouseDown = 1, kEntryConsumed = 2 };
struct FieldEntryEvent {
    int16_t what = kEntryNoClick;
    Point where = 0;
    uint16_t modifiers = 0;  // shift 0x0200 extends the selection
};

// The click that the next field entry of the record layer comes from: the
// record area's click code sets it before it calls the field entering
// commands (record_selection.h), whose activation takes it (once). A
// command that enters no field leaves it: the click code then drops it
// with TakePendingFieldEntry, so that no later entry takes it for a click.
void SetPendingFieldEntry(const FieldEntryEvent& event);
// The pending click (what kEntryNoClick when none), cleared.
FieldEntryEvent TakePendingFieldEntry();

// Activates the field for the record number (its portal row's record, 1
// outside portals); the event's what may turn from mouse-down to consumed.
void ActivateField(const FieldRefRecord* ref, FieldEntryEvent* event, int32_t record);
// Copies the field into the edit state and binds the editor or control.
void PrepareActiveField(const FieldRefRecord* ref);
// The field's frame and text rectangles (and, for repeated fields, the
// whole of its repetitions) in window pixels for the record; true when the
// window is the front window.
bool GetFieldRects(DocumentRecord* window, const FieldRefRecord* ref, int32_t record,
                   bool inActivePortal, Rect* text, Rect* frame, Rect* whole);
// The portal object's frame (its rows) in window pixels for the current
// record; false when the window has no such portal.
bool GetPortalRect(DocumentRecord* window, int16_t portal, Rect* rect);
// Reads the active field's value into the shared editor. A value that
// cannot be loaded whole (too long for the editor, or memory ran out)
// leaves the field read-only and reports 2011; the stored value is kept.
void LoadActiveFieldValue();
// The record layer's binding before it goes to a field: edit window,
// field kind, the window's current relation.
void BindEditWindow(DocumentRecord* window);
// Ends portal scrolling and clears the edit state.
void EndPortalEdit();
// The window, or none when it formats values with the system's formats.
DocumentRecord* ValueFormatWindow(DocumentRecord* window);

// Half the double-click time (ticks): a click released sooner into a
// select-entire field selects all of it.
uint32_t SelectAllWindowTicks();
// Whether a field with the options entered by the event selects its whole
// text, the click having been released after elapsedTicks: never after a
// drag (consumed), always from Tab, a click only within the window above.
bool SelectsAllOnEntry(uint16_t options, int16_t what, uint32_t elapsedTicks);
