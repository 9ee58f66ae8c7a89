// Layout mode's tools as the document window reaches them, least forms
// until the layout editor is built: the outline drag that moves a guide,
// the graphic rulers (plain scales in the window's unit with their
// tracking marks), and the object tools, which log their call (support/
// call_log.h) and change nothing. A click with the pointer selects or
// deselects the object under it, nothing more.
//
// Units: points of the current port (window part 4 of Layout mode: the
// layout's pixels at the zoom) unless said otherwise; layout units are
// points (1/72 inch).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "toolbox/types.h"

struct DocumentRecord;

// ---- The outline drag -----------------------------------------------------------------------

// Axes a drag may move along.
enum : uint8_t { kDragBothAxes = 0, kDragHorizontal = 1, kDragVertical = 2 };

struct OutlineDrag {
    Rect outline{};   // the outline at the start (port pixels)
    Point start = 0;  // the press
    uint8_t axis = kDragBothAxes;
    Rect limit{};    // the outline's top-left may move within it
    Rect visible{};  // the content shown: beyond it the view scrolls on the drag's axis
    // Scrolls the view by (dh, dv) pixels, selects the port again and
    // gives the content now shown; none: the view never scrolls. The
    // port's coordinates are the content's, so the outline and the mouse
    // keep their meaning across a scroll.
    std::function<Rect(int32_t dh, int32_t dv)> scroll;
    // Shows the outline's extent on the rulers wherever it is drawn (the
    // coordinates of an axis the drag does not move are -1: that ruler
    // shows nothing) and clears them (all -1) when the drag ends; it
    // leaves the port as it found it. None: no marks.
    std::function<void(const Rect& extent)> marks;
};
struct OutlineDragResult {
    int32_t dh = 0, dv = 0;  // the move in pixels
    bool accepted = false;   // released within 25 pixels of the view, Escape not pressed
};
// Pixels beyond the visible content where a release still drops.
constexpr int16_t kReleaseSlop = 25;
// Follows the mouse while its button stays down, the outline drawn by
// inversion (every drawing is undone before the next and at the end, and
// before each scroll), held to the limit on the drag's axis.
OutlineDragResult DragOutlineRegion(DocumentRecord* window, const OutlineDrag& drag);
// The outline moved by (dh, dv) inverted in the current port: a line one
// pixel wide or high whole, a wider outline by its frame.
void InvertDragOutline(const Rect& outline, int32_t dh, int32_t dv);
// The move the mouse at a point asks for, held to the axis and the limit.
void OutlineDragOffset(const OutlineDrag& drag, Point mouse, int32_t* dh, int32_t* dv);

// ---- The graphic rulers ---------------------------------------------------------------------

// Sets of ruler bands: 1 the text ruler, 2 the horizontal band, 4 the
// vertical band.
enum : uint8_t { kTextRulerBand = 1, kHorizontalBand = 2, kVerticalBand = 4 };
// A band's thickness in pixels: 18 on screens of 96 pixels per inch or
// less, 20 above.
int16_t GraphicRulerBand(int16_t pixelsPerInch);
int16_t RulerBandSize();
// The bands the window shows: in Layout 6 with the graphic rulers, with 1
// for the text ruler; in Browse and Find 1 for the text ruler; else 0.
uint8_t GetRulerFlags(const DocumentRecord* window);
// The rectangle the set's bands take (the whole window's coordinates).
void GetRulerBounds(const DocumentRecord* window, uint8_t set, Rect* bounds);
// The bands drawn as scales in the window's unit (0 inches, 1
// centimetres, 2 pixels) from the layout's origin, then any marks shown.
void DrawGraphicRulers(DocumentRecord* window);
// The tick spacing of a unit in layout units (the smallest tick) and the
// ticks between two labelled ones.
struct RulerScale {
    double tick = 9;
    int16_t ticksPerLabel = 8;
};
RulerScale RulerScaleOf(uint8_t unit);
// Marks of the mouse (window coordinates of part 4; (-1, -1) hides them)
// and of a rectangle's extent (part 4 pixels; an axis whose two ends are
// -1 is left unmarked, (-1, -1, -1, -1) clears them), drawn by
// inversion on the bands: a mark shown is always removed before the next
// is drawn, and ClearRulerMarksOf removes every mark of a window (before a
// scroll or when it is deactivated).
void TrackMouseOnRulers(DocumentRecord* window, Point at);
void ShowSelectionOnRulers(DocumentRecord* window, uint8_t set, const Rect& extent);
void ClearRulerMarksOf(DocumentRecord* window);
// Whether the window has a mark on its rulers.
bool RulerMarksShown(const DocumentRecord* window);

// ---- The object tools -----------------------------------------------------------------------

// A pen or fill choice (code 5 line width, 6 pen pattern, 7 pen colour, 8
// fill pattern, 9 fill colour, 20 the other colour) and the item chosen.
void ApplyPenFillCommand(DocumentRecord* window, int16_t code, int16_t item);
// A new field dragged out from the Field tool, a new part from the Part
// tool (offset: the press's distance below the tool's top).
void DragNewField(DocumentRecord* window, Point from);
void DragNewPart(DocumentRecord* window, Point from, int16_t offset);
// The handles of the selection, an object's own click, the current
// tool's click: each false (not taken) in this form but the tool's, which
// takes a pointer click (LayoutModeClick) and logs the others.
bool SelectionHandleClick(DocumentRecord* window, Point at);
bool ObjectOwnClick(DocumentRecord* window, Point at);
bool InPlaceObjectClick(DocumentRecord* window, Point at);
bool LayoutToolClick(DocumentRecord* window, Point at);
// Deselects every object of the current layout (ending text editing);
// redraw: invalidate the content.
void DeselectLayoutObjects(DocumentRecord* window, bool redraw);
// The pointer's click: the object under the point (layout units) becomes
// the selection, or with shift is added or taken away; on none everything
// is deselected. True when the selection changed.
bool SelectLayoutObjectAt(DocumentRecord* window, Point at, bool shift);
