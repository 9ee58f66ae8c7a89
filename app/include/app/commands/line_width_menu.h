// The line-width pop-up menu's pictures (a black bar of each width beside
// its text) and the sizes of the program's owner-drawn menu items.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/menus.h"
#include "win/owner_draw.h"

// The line-width menu's number.
constexpr int16_t kLineWidthMenu = 16;

// Items 3 to the last get a monochrome picture: the bar, as thick as the
// number at the start of the item's text (in points, or in screen pixels
// of that many points when the preferences scale line widths), then the
// text. The pictures belong to the menu.
void BuildLineWidthMenuPictures(MenuHandle menu);

// Fills in the width and height asked for by a measure-item message.
void MeasureOwnerMenuItem(MEASUREITEMSTRUCT* measure);
