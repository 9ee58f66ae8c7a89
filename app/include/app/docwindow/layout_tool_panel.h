// Layout mode's tools in the status area: the eight drawing tools, the
// Field and Part tools, and the pen and fill controls (fill colour and
// pattern, pen colour and pattern, line width) with their swatches. A tool
// is chosen by a click and locked (kept after one use) by a second click
// within the double-click time; the pointer is always locked.
//
// The current tool and its lock live in the window's record; the previous
// tool, its lock and the last release time are shared by every window and
// survive mode switches.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/document_record.h"
#include "toolbox/types.h"

struct ImageStrip;

// Tools 1 to 8 of the tool grid.
enum : uint8_t {
    kPointerTool = 1,
    kTextTool = 2,
    kLineTool = 3,
    kRectangleTool = 4,
    kRoundedTool = 5,
    kOvalTool = 6,
    kButtonTool = 7,
    kPortalTool = 8,
    kLayoutToolCount = 8,
};
// Status items of the pen and fill controls.
enum : uint8_t {
    kItemFillColour = 2,
    kItemFillPattern = 3,
    kItemPenColour = 4,
    kItemPenPattern = 5,
    kItemLineWidth = 6,
    kItemPenLabel = 7,
    kItemFillLabel = 8,
    kItemPenSwatch = 9,
    kItemFillSwatch = 10,
    kItemLineWidthLabel = 11,
    kItemToolGrid = 20,
    kAllPenFillButtons = 36,
};
// Codes handed to the layout code with the item chosen.
enum : int16_t {
    kLineWidthCode = 5,
    kPenPatternCode = 6,
    kPenColourCode = 7,
    kFillPatternCode = 8,
    kFillColourCode = 9,
    kOtherColourCode = 20,
};

struct LayoutToolMemory {
    uint8_t previousTool = kTextTool;
    uint8_t previousLocked = 1;
    uint32_t lastRelease = 0;  // ticks of the last release on a tool
};
LayoutToolMemory& LayoutTools();
// The start-up state (tests too).
void ResetLayoutTools();

// Whether a press released on a tool locks it: it was current and locked,
// it is the pointer, the tools-stay-selected preference is on, or it was
// current and the release came within the double-click time of the last
// one (the difference taken as an absolute value).
bool ToolLocksOnRelease(uint8_t tool, bool wasCurrent, bool wasLocked, uint32_t now,
                        uint32_t lastRelease, uint32_t doubleClickTicks, bool keepTools);

// Drawing into the current port (the whole window's).
void DrawToolPanel(DocumentRecord* window);
void DrawPenFillIndicators(DocumentRecord* window);
// One button of items 2 to 6, or kAllPenFillButtons; pressed shows it down.
void DrawPenFillButtons(DocumentRecord* window, uint8_t item, bool pressed = false);

// A click in the status area of a Layout window (whole-window
// coordinates): the tool grid, the Field and Part tools. True when the
// point was on one (a refused commit of the field being edited then does
// nothing more).
bool ToolPanelClick(DocumentRecord* window, Point where);
// A click on the pen and fill pop-ups (items 2 to 6); true when on one.
bool PenFillPopUpClick(DocumentRecord* window, Point where);
// Program code selects a tool; tool 0 goes back to the previous tool (the
// pointer when the pointer is not current).
void SelectLayoutTool(DocumentRecord* window, uint8_t tool, bool locked);

// A pen or fill sample in a rectangle (already inside its frame): pattern
// 1 shows the no-pattern picture of the tool panel's strip (bitmap 350;
// none: nothing) centred; a
// fill paints the rectangle, a pen draws a horizontal line through the
// middle, and a vertical one too with bothLines, each width pixels thick
// (a hairline 1) and centred as (extent - width) / 2.
void DrawAttributeSample(const Rect& inside, bool fill, bool bothLines, int8_t pattern,
                         uint32_t colour, int8_t width, ImageStrip* strip);
