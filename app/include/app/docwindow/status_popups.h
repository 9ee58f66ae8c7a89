// The status area's pop-up menus (the layouts pop-up, the bottom row's
// mode pop-up, Find's symbols pop-up) and Find's Omit box.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/files/document_record.h"
#include "toolbox/menus.h"
#include "toolbox/types.h"
#include "win/types.h"

// Ids of the temporary pop-up menus.
inline constexpr int16_t kModePopUpMenuId = 10200, kSymbolsPopUpMenuId = 10400;
// The toolbox flags the layouts pop-up is tracked with: Layout lists the
// layouts hidden from Browse too.
inline constexpr int16_t kLayoutsPopUpFlagsLayout = 0x88, kLayoutsPopUpFlags = 0x81;

// Tracks a pop-up menu with its top-left corner at a screen point, over the
// item's rectangle (local) of the window; the item chosen, 0 for none.
using StatusMenuTracker = int16_t (*)(MenuHandle menu, const Rect& item, Point screen,
                                      int16_t flags, HWND window);
// Installs another tracker (tests choose an item); none: the real one.
// Gives back the one replaced.
StatusMenuTracker SetStatusMenuTracker(StatusMenuTracker tracker);

// Tracks a menu below-left of an item of the window's status area (whole
// window coordinates) with the installed tracker; the item chosen, 0 for
// none.
int16_t TrackStatusPopUp(DocumentRecord* document, MenuHandle menu, const Rect& item,
                         int16_t flags);

// The layouts pop-up at item 0 (from a click, or F2): the window's layouts
// menu rebuilt when out of date, the current layout checked, and a
// different layout chosen switched to.
void LayoutPopUpClick(DocumentRecord* document);
// Switches the window to the layout at a place of its layouts menu.
void SwitchToLayoutAt(DocumentRecord* document, int16_t item);

// The mode pop-up of the bottom row: items 1 ... 4 of the window's Mode
// menu without mnemonics or shortcut text, disabled where they are, the
// current mode checked; another mode chosen runs as that menu's command.
// Refused while the Set Tab Order tool is on.
void ModePopUpClick(DocumentRecord* document, const Rect& item);
// The mode pop-up's label: the current mode's item of the Mode menu as the
// pop-up shows it (the mode's name while the menu is not there).
std::string ModePopUpLabel(const DocumentRecord* document);
// The layouts pop-up's label: the current layout's item of the layouts
// menu, the menu rebuilt first when the window asks for it; empty when the
// layout has no item.
std::string LayoutsPopUpLabel(DocumentRecord* document);
// A menu item's text as the pop-up shows it: "&" markers gone, cut at
// the first tab.
std::string PopUpItemText(const std::string& menuText);

// Find's symbols pop-up: the chosen symbol inserted into the find field
// being entered (errors reported).
void SymbolsPopUp(DocumentRecord* document);

// Find's Omit box: checked when the current request omits; a click
// commits the field being entered (without saving) and toggles it.
bool RequestOmits(const DocumentRecord* document);
void OmitBoxClick(DocumentRecord* document);
