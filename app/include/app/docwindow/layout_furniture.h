// What Layout mode's content carries beside the layout's objects: the two
// T-squares (a vertical and a horizontal guide the designer drags across
// the layout), the graphic rulers' tracking marks, context help and
// cursors over them, the order a content click is offered to its
// handlers, the start-up defaults of the mode's floating windows, and the
// scrollable size of a Layout window.
//
// Units: a T-square's place is kept in layout units (DocumentRecord::
// tSquareH: the vertical line's horizontal place; tSquareV: the
// horizontal line's vertical place); on screen it lies at ZoomValue(place)
// plus the zoom offset in window part 4's coordinates (the layout's
// pixels, the scroll included). Points passed in are part 4's unless
// said otherwise.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/document_record.h"
#include "app/support/window_events.h"
#include "toolbox/types.h"

// The window flags the Show and Arrange menus switch (bits 1-6, 8-13 and
// 23): DocumentRecord::windowFlags alone carries them, for the menus, the
// drawing and the stored state (viewFlags never holds them).
inline constexpr uint32_t kWindowFlagsOfMenus = 0x00803F7Eu;

// Every T-square and ruler mark is drawn by inversion, so each drawing is
// undone by drawing it again at the same place.
void DrawTSquares(DocumentRecord* window);
// Invalidates a 2-pixel band around each line named.
void InvalidateTSquares(DocumentRecord* window, bool vertical, bool horizontal);
// Where the two lines cross, in the window's client coordinates.
Point TSquareCrossing(DocumentRecord* window);
// After the T-squares option of the current window was toggled: shown,
// they are placed in the middle of the visible area; hidden, they keep
// their place for the next time. Both lines are redrawn.
void ShowTSquares(bool shown);
// The vertical line is caught from x - 1 to x + 1, the horizontal from
// y - 1 to y + 1 (the vertical first); a catch drags it (pointer tool,
// T-squares shown). True when the click was on one.
bool TrackTSquareClick(DocumentRecord* window, Point at);
// A Layout content click before the objects see it: the Set Tab Order
// tool's while it is on, else the T-squares'.
bool LayoutContentClick(DocumentRecord* window, Point at);
// The cursor kind over the content: the pointer's 0, or 9 near the
// vertical T-square, 8 near the horizontal one (within 2 pixels); the
// text tool's 1; any other tool's 2.
int16_t LayoutContentCursor(DocumentRecord* window, Point at);
// Context help over the part labels (item 1) and the T-squares (item 3),
// group 174; at is in the whole window's coordinates. False when neither
// is under the point.
struct LayoutHelpHit {
    uint16_t group = 174;
    uint16_t item = 0;
    Rect rect{};
};
bool HitLayoutHelpItem(DocumentRecord* window, Point at, LayoutHelpHit* hit);
// After ruler units, the grid or ruler visibility changed: with ruler
// lines shown the whole content (the grid covers it), else the ruler
// bands shown are erased and drawn again.
void InvalidateRulers(DocumentRecord* window);
// Whether this program is the active application; tracking marks stay off
// while another is. The frame keeps it.
bool& ApplicationActive();
// The mouse's marks on the current window's rulers follow the mouse
// (Show) or go (Hide); a rectangle's extent (part 4 pixels) is shown on
// both rulers or cleared. Only while the program is active, for a Layout
// window with graphic rulers and access to its layout.
void ShowDragFeedback();
void HideDragFeedback();
void ShowRulerMarks(const Rect& extent);
void ClearRulerMarks();
// Start-up: the modal tool off, no floating window yet, and the Size
// palette's and the Set Tab Order dialog's default places from the frame
// window's rectangle (right edge R, bottom edge B): the palette (R - 114,
// B - 129 - caption height, R - 15, B - 15), the dialog's top-left
// (R - 230, B - 170).
struct LayoutFurnitureDefaults {
    Rect sizePalette{};
    Point tabOrderTopLeft = 0;
};
const LayoutFurnitureDefaults& LayoutFurniture();
void InitLayoutFurniture();
// The Layout-mode press in the content (event->where in the whole
// window's coordinates): the layout's edit lock taken, the field being
// edited left (unless a layout text or tab-order box is edited), then the
// point offered to the handlers of LayoutMouseDownOrder in turn until one
// takes it.
void LayoutContentMouseDown(DocumentRecord* window, const WindowEvent* event);
using LayoutClickHandler = bool (*)(DocumentRecord* window, Point at);
struct LayoutClickEntry {
    const char* name;
    LayoutClickHandler handler;
};
// The handlers in the order they are offered a click: the selection's
// handles (pointer tool), the content click, the part labels, an object
// active in place, the object's own click, the part boundaries, the tool.
const LayoutClickEntry* LayoutMouseDownOrder(size_t* count);
// The scrollable size of a Layout window in pixels: 8,000 layout units
// each way at the zoom, the height with the page's top and bottom margins
// when margins are shown, the width with the label column when part labels
// stand at the left.
void GetLayoutDocumentSize(DocumentRecord* window, int32_t* width, int32_t* height);
// T-square places a stored window state may bring: inside the 8,000-unit
// layout; another is no place.
constexpr int16_t kLayoutExtent = 8000;
