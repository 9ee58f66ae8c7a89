// Layout mode's own menus: Mode (23), Show (24), Arrange (25) and Format
// (26), and the ruler-units pop-up (27) of the Size palette. Each item
// calls one layout operation (app/layout/layout_menu_calls.h) or switches
// one of the window's options (DocumentRecord::windowFlags, bit n the
// option's number below).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

enum : int16_t {
    kShowMenu = 24,
    kArrangeMenu = 25,
    kLayoutFormatMenu = 26,
    kRulerUnitsMenu = 27,
};
// View flag bits the Show and Arrange menus switch.
enum : int16_t {
    kViewAutoGrid = 1,
    kViewRulerLines = 2,
    kViewTSquares = 3,
    kViewGraphicRulers = 4,
    kViewSizePalette = 5,
    kViewSampleData = 6,
    kViewPageMargins = 8,
    kViewFieldBoundaries = 9,
    kViewTextBoundaries = 10,
    kViewButtons = 11,
    kViewSlidingObjects = 12,
    kViewNonPrinting = 13,
    kViewTextRuler = 23,
};
// Ruler units of a window (DocumentRecord::rulerUnit).
enum : uint8_t { kUnitsInches = 0, kUnitsCentimetres = 1, kUnitsPixels = 2 };

// Flips option `bit` of the window: in windowFlags for the Show and
// Arrange menus' options (kWindowFlagsOfMenus), else in viewFlags.
void ToggleViewFlag(DocumentRecord* window, int16_t bit);

// Leaves the current field first (a refusal stops the command); items 1
// to 4 switch modes, 6 to 15 the layout commands and dialogs.
void LayoutModeMenuCommand(DocumentRecord* window, int16_t item);
// Flips the item's view flag, then its follow-up calls; every item but
// Size and T-Squares redraws the layout.
void ShowMenuCommand(DocumentRecord* window, int16_t item);
// Arrange codes to the selected objects, Set Alignment, AutoGrid.
void ArrangeMenuCommand(DocumentRecord* window, int16_t item);
// The field is left (Text... keeps layout text of this window in editing,
// so the dialog formats its selection) and the layout's edit lock taken;
// either refused: nothing. Then the item's dialog.
void LayoutFormatMenuCommand(DocumentRecord* window, int16_t item);
// 1 pixels, 2 inches, 3 centimetres; the rulers and the Size palette
// redrawn.
void UnitsMenuCommand(DocumentRecord* window, int32_t item);
// The check marks of the units pop-up for the window's units.
void CheckUnitsMenu(DocumentRecord* window);
