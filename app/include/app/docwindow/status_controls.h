// The status area's mode controls (the Find button, Omit box and symbols
// pop-up of Find; the paused script's Continue and Cancel), the find
// symbols' insertion, and which item a point names for context help.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/files/document_record.h"
#include "toolbox/types.h"

// Errors of a find symbol's insertion: no text field being entered, the
// insertion refused.
inline constexpr int16_t kNoFieldBeingEntered = 3850, kInsertionRefused = 201;

// The controls the mode shows now: Find 29 ... 32 (the Find button not
// while paused), the paused label and Continue 33, 34 and Cancel 35 only
// while the script may be cancelled.
std::vector<uint8_t> VisibleModeControls(const DocumentRecord* document);
// Draws them into the current port.
void DrawModeControls(DocumentRecord* document);
// A button of the status area and where it stands now.
struct StatusButtonAt {
    uint8_t id = 0;
    Rect rect{};
};
// Follows a press from a point while the mouse button stays down, the
// button under the mouse shown pressed (inverted, so that drawing it twice
// takes it away); the id of the button released on, kItemNone for none.
uint8_t TrackStatusButton(DocumentRecord* document, const std::vector<StatusButtonAt>& buttons,
                          Point where);
// A click on one of them (none: false). The Find button and Continue run
// ContinueButton, Cancel runs CancelButton, the Omit box and the symbols
// pop-up go to the installed pop-up action.
bool ModeControlsClick(DocumentRecord* document, Point where);
// The symbol of the pop-up's item 1 ... 13 put in place of the selection of
// the find field being entered; 0, or the error (reported).
int16_t InsertFindSymbol(DocumentRecord* document, int16_t item);

// The cursor kind over a point of the status strip: the I-beam (1) over
// the number box while it is edited, kind 11 over the Field and Part tools
// in Layout, else the arrow (0).
inline constexpr int16_t kStatusIBeamCursor = 1, kStatusToolCursor = 11;
int16_t StatusAreaCursor(const DocumentRecord* document, Point where);

// Context help: the topic (170 Browse, 171 Layout, 172 Find, 173
// Preview), the help index of the item (resource "HLPX" 1100) and the
// rectangle to highlight (the item's, or its group's); none where no item
// of the mode lies.
struct StatusHelp {
    uint16_t topic = 0;
    uint8_t index = 0;
    Rect rect{};
};
std::optional<StatusHelp> StatusAreaHelpAt(DocumentRecord* document, Point where,
                                           int16_t portBottom);
