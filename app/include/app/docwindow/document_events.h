// The document window code's handlers of what its window procedure
// receives (keys by mode, clicks, scrolling, the wheel's steps, context
// menus, activation and sizing) and of the in-field pop-up list, in their
// least form until Browse, Find, Layout and Preview draw and act: each
// records what it received (support/window_events.h). Where the headless
// window already acts they act through it: Tab enters the next field, a
// step goes to the neighbouring record, activation makes the document
// current. The window's content shows the file's name and record count.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/docwindow/document_updates.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/documents.h"
#include "app/support/window_events.h"
#include "toolbox/types.h"
#include "toolbox/window_records.h"
#include "win/types.h"

struct MINMAXINFO;

// A document window's two scroll bars.
enum : uint8_t { kVerticalScrollBar = 0, kHorizontalScrollBar = 1 };
// Scroll codes: a line (24 units) or a page up or down, the top, the end.
enum : int16_t {
    kScrollLineUp = 20,
    kScrollLineDown = 21,
    kScrollPageUp = 22,
    kScrollPageDown = 23,
    kScrollHome = 115,
    kScrollEnd = 119,
};
// GoToLayout's steps to the next and the previous layout.
constexpr int16_t kNextLayout = -1, kPreviousLayout = -2;

// A mouse-down in the window's content or status area (the port's logical
// coordinates): in Browse and Find the record area's click
// (record_clicks.h), with the right button the mode's context menu.
void DocumentClick(WindowPtr window, const WindowEvent* event);
// Keys of Browse and Find mode (the record area's keys), of
// layout text edited while a modeless dialog is current, and of the status
// area (F2 and F3 with the function-key marker).
void BrowseKey(DocumentRecord* document, const WindowEvent* event);
void LayoutTextKey(DocumentRecord* document, const WindowEvent* event);
void StatusAreaKey(DocumentRecord* document, int32_t key, uint16_t modifiers);
void ScrollDocumentWindow(DocumentRecord* document, uint8_t bar, int16_t code);
void SetScrollThumb(DocumentRecord* document, uint8_t bar, int16_t position);
// The next or previous record (Find mode: request) of the window's set;
// nothing at either end or when the field's commit is refused.
void StepRecord(DocumentRecord* document, bool next);
void GoToLayout(DocumentRecord* document, int16_t layout);
// A document window activated: its document becomes the current one, its
// Mode menu stands in the bar, the menus are recomputed; in both
// directions the text ruler is flagged (unless drawing is deferred).
void ActivateDocumentWindow(WindowPtr window, bool activate);
void SetDocumentContentSize(DocumentRecord* document, int16_t height, int16_t width);
// flag: 1 from the frame, 0 from the document window.
void AdjustZoomedMinMax(MINMAXINFO* info, uint8_t flag);
void SetCursorForWindow();
// The Browse and Find context menu at a screen point: Cut, Copy, Paste
// and the Format menu's text submenus; a choice runs as from the bar for
// the front document window.
void BrowseContextMenu(Point at);
// The document record of a document window; none for another window.
DocumentRecord* DocumentOfWindow(WindowPtr window);
// Brings the active field's caret or selection (a container's or portal
// row's frame) into view (field_selection.cpp); redraw: draw now when in
// front, else let the update draw; partly: a partial view suffices.
void ScrollSelectionIntoView(uint8_t redraw, uint8_t partly);

// How the active field is being entered: 0 none, 2 a field of a record
// as text, 3 a field or portal row selected whole, 5 a field of a find
// request.
uint8_t FieldEntryKind();
// The active field's rectangle on the document's layout; false when no
// field of the document is active or it has no object.
bool ActiveFieldRect(DocumentRecord* document, Rect* rect);

// The content of a window that shows no document, inside its own update
// bracket: white.
void DrawDocumentContent(WindowPtr window);
// Whether the active container's movie plays; its controller's time.
bool MoviePlaying();
void MovieTask();

// The open in-field pop-up list (its window record; null when none) and
// the document whose field shows it.
WindowPtr InFieldPopupList();
DocumentRecord* PopupListOwner();
void SetInFieldPopupList(WindowPtr list, DocumentRecord* owner);
// An event for the open list: forced, or a key-down of Backspace, Tab,
// Escape or Delete (8, 9, 0x35, 127), closes it without a choice; any
// other takes the selected row. A null event closes it without a choice.
// The forced flag back; nothing while no list is open.
bool DismissPopupList(const WindowEvent* event, bool forced);

// Tests: no pop-up list.
void ResetDocumentEventsForTest();
