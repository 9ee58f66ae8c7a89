// The swatch menus: the colour, pattern and line-width pop-up menus of the
// layout tools and the tool panels, whose items are small squares in a
// grid drawn by the program when the window system asks; and the Font menu
// rebuilt when the installed fonts change.
//
// Menus by id: 16 line width (bitmap items); 17, 67 and 69 patterns; 18,
// 66 and 68 colours. A swatch item's command id is (menu << 8) | item.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/menu_calls.h"
#include "toolbox/menus.h"
#include "win/owner_draw.h"

// (The menus' numbers and the pattern list are app/support/menu_calls.h's.)
constexpr int16_t kPatternItems = 64;

// The side of a swatch in pixels: 17 on screens of more than 96 pixels per
// inch, else 13; set each time a grid is laid out.
int16_t SwatchCellSize();
// The colours of the colour menus: the screen's (88, 16 or 8); set by
// MakeColorMenu.
int16_t ColorMenuCount();
// The colour of colour item n (from 1): with 88 colours entry n - 1 of
// the palette as a palette-relative value, else entry n - 1 of the window
// system's 16 ("CLUT501"). False for an item past the table's entries.
bool MenuColorValue(int16_t item, uint32_t* value);

// Items 1 to count become owner-drawn swatches in a grid of columns
// columns and rows rows: item i in row (i - 1) / columns, column
// (i - 1) mod columns (the Windows menu is column-major).
void MakeSwatchGrid(MenuHandle menu, int16_t count, int16_t columns, int16_t rows);
// 64 pattern swatches in 8 x 8.
void MakePatternMenu(MenuHandle menu);
// By the screen's colours: 88 in 11 x 8, 16 in 4 x 4, or the eight named
// colours of the menu's resource left as a text menu.
void MakeColorMenu(MenuHandle menu);
// The same for a given number of colours.
void LayOutColorMenu(MenuHandle menu, int16_t colours);

// The owner-draw handler of the frame window, the document windows and the
// dialogs: swatches drawn here; the pop-up lists', the font menu's and the
// line-width menu's items handed on.
void DrawSwatchMenuItem(const DRAWITEMSTRUCT* draw);

// The Font menu made again from its resource and the installed faces.
void RebuildFontMenu();
// After the installed fonts changed: the fonts-changed bit set (the next
// refresh pass redraws the windows), the font table and the font cache
// file read again, and the Font menu rebuilt.
void RefreshFonts();
