// The active field on the screen: its rectangles, its port, the redraw of
// the record area around it (the record drawing leaves the field's box to
// the shared editor, which draws itself there), its invalidation when it
// moves or is left, and the editor's active look with the window's.
//
// Units: rectangles in whole-window pixels (the field part's coordinates).
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/document_record.h"
#include "app/records/value_accessors.h"
#include "toolbox/types.h"
#include "win/types.h"

// The active field's view and bounds: for a text display without its own
// scroll bar the editor's view rectangle and bounds, otherwise the field's
// text and frame rectangles. False when nothing is active (display kinds
// none and portal row); else whether the window's current row is placed.
bool GetActiveFieldRects(Rect* view, Rect* bounds);
// The text and frame rectangles of any field of a shown record (its
// portal row's record inside portals, 1 outside); the active field's own
// when it is that field of that record. False when the window shows no
// such field.
bool GetFieldRectsForRecord(DocumentRecord* window, RelationInstance* instance, int32_t record,
                            const FieldRefRecord* field, Rect* text, Rect* frame);
// The editor's selection region (a new region the caller deletes) for a
// text display when selectionOnly is set, else the region of the field's
// view rectangle. Null when nothing is active.
HRGN ActiveSelectionRegion(bool selectionOnly);
// The window scrolled by distance pixels (down positive): the active
// field's rectangles and the editor move with it (withPortal: the active
// portal's rows too). Nothing for another window's field.
void OffsetActiveField(DocumentRecord* window, int32_t distance, bool withPortal);
// The window's scrolled picture moved by (dh, dv) pixels (right and down
// positive): the active field moves the other way with its pixels.
void ScrollActiveField(DocumentRecord* window, int32_t dh, int32_t dv);
// Invalidates the active field's bounds so the next update draws them;
// with erase (and a drawable window) they are erased first, so nothing of
// the editor's picture stays.
void InvalidateActiveField(bool erase);
// The window was activated or deactivated: the shared editor of a text
// display in a drawable window follows (deactivated, it keeps its
// selection as an outline).
void ActivateFieldEditor(bool activate);
// Makes the edit window's field part current: the Size palette's own port
// for a Size cell, the status area for the record-number box, else the
// whole window (the active portal's rows as the clip inside a portal).
void SetFieldPort();
// While it lives the field's port is current in its whole-window part (the
// caller's port and part come back after): the editor's caret and
// selection are drawn in the field's own points, whatever part the caller
// had current.
class FieldPortScope {
  public:
    FieldPortScope();
    ~FieldPortScope();
    FieldPortScope(const FieldPortScope&) = delete;
    FieldPortScope& operator=(const FieldPortScope&) = delete;
};

// Whether the window can be drawn into now: it has a port with a visible
// region and the edit's drawing is not put off.
bool FieldWindowDrawable(const DocumentRecord* window);

// The bracket around a redraw of the record area. Protect answers whether
// the active field is protected: the field (with draw, drawn now by the
// editor or the controls) is kept out of the clip of every part the
// record drawing selects until Restore, which gives the clip back. The
// saved clip is the caller's to hand to Restore.
struct SavedFieldClip {
    bool protecting = false;
    Rect box{};  // whole-window pixels; empty: the field is drawn with the record
};
// Restore (draw, or always for a container) marks what the record drawing
// drew plain: the selected portal row highlighted, an active container
// framed and, when its OLE object is open in its server, hatched.
bool ProtectActiveFieldForUpdate(DocumentRecord* window, SavedFieldClip* saved, bool draw);
void RestoreAfterUpdate(DocumentRecord* window, SavedFieldClip* saved, bool draw);
// The active field's frame painted with diagonal lines ORed over it (an
// OLE object open in its server), in the current port.
void HatchActiveField();
// Called by the record drawing after it selected a part: takes the
// protected box out of the current clip (nothing outside the bracket).
void ClipOutProtectedField(DocumentRecord* window);
