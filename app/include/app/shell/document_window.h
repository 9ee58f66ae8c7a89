// The procedures of the document windows (MDI children of "QXPRO3DOC"),
// of the floating Size palette ("QXPROFLOAT") and of the in-field pop-up
// list ("QXPRO3POPUPLIST"): the platform's messages turned into the events
// and calls of the document window code and the layout tools, with
// activation, switching and closing guarded while a field cannot be left,
// a script runs or is paused, or a modeless dialog is open.
//
// A document window's record is the toolbox's window record bound on
// WM_CREATE; its reference value is the document's number in the table.
// Its open flag (clear while minimised) is kept with the window.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/window_records.h"
#include "win/types.h"

LRESULT CALLBACK DocumentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PaletteWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PopupListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A virtual key turned into the document's key code (key data -1 marks
// Home and End inside a field; F2 and F3 set the function-key flag).
// False when the key arrives as WM_CHAR or is not the document's; Ctrl
// with a digit runs the Script menu's item whose command key is the digit
// (when enabled) and answers false.
bool TranslateDocumentKey(uint32_t* key, int32_t* keyData, bool* functionKey);
// A key (WM_KEYDOWN after translation, or WM_CHAR) as an event to the
// handler of the key target: Browse and Find, Layout, the status area or
// layout text.
void DocumentKey(DocumentRecord* document, uint32_t key, int32_t keyData, bool functionKey);
// A click of the client area (keyFlags: WM_*BUTTONDOWN's wParam; point:
// its lParam) as a mouse-down event to the document window's click handler.
void DocumentMouseDown(WindowPtr window, WPARAM keyFlags, LPARAM point, bool right);
// WM_HSCROLL or WM_VSCROLL: lines and pages step, the thumb's release
// moves; tracking does nothing.
void DocumentScroll(DocumentRecord* document, UINT message, WPARAM wParam, LPARAM lParam);
// A wheel turn of delta (120 a notch; positive away from the user): whole
// notches step layouts (control), records (Browse showing a form) or lines.
// Smaller deltas add up per window until they make a notch.
void DocumentWheel(bool control, int32_t delta, DocumentRecord* document);
// The context menu the keyboard asks for, where the selection or the
// field being edited is.
void DocumentContextMenu(DocumentRecord* document);

// The document of a document window; none for any other window.
DocumentRecord* DocumentRecordOf(HWND window);
// A record is bound to the window and its open flag is set.
bool IsDocumentWindowOpen(HWND window, WindowPtr* record);

// Ticks: a refused switch's countdown lapses after this; a refused click's
// hit tests outside the front window stay refused this long.
constexpr uint32_t kCountdownLapse = 30, kRefusedClickTicks = 60;
